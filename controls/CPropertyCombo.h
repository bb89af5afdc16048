// The drop-down the property list opens in a cell (control id 4661), filled
// with a copy of the list's option list. Choosing an item (closing the list)
// or Enter ends it with the chosen item; Escape ends it without storing. When
// it loses the focus it hands the chosen text and item data to the list
// (LVN_ENDLABELEDIT), or nothing when no item is chosen, and deletes itself.
#pragma once

#include "platform/WinTypes.h"

#include <QComboBox>
#include <QStringList>

class CPropertyListCtrl;

class CPropertyCombo : public QComboBox {
public:
    CPropertyCombo(CPropertyListCtrl* list, int row, int column, const QStringList& options);

    int Row() const { return m_row; }
    int Column() const { return m_column; }
    bool Escaped() const { return m_escape; }
    // Selects the first item whose text begins with text (case ignored).
    void SelectStartingWith(const QString& text);
    // Hands the choice to the list (nothing after Escape or without a
    // choice) once, then goes.
    void End();

    void hidePopup() override;

protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CPropertyListCtrl* m_list;
    int m_row;
    int m_column;
    QStringList m_options;
    bool m_escape = false;
    bool m_ended = false;
    bool m_closingList = false;
};

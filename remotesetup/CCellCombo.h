// The in-place choice editor of the setup grids: a drop-down list over a
// cell. Each item carries a value (its item data); choosing an item other
// than the current one closes the list and sends the parent (the grid)
// UM_CELL_COMMIT with wParam that value and lParam 0. Closing the list hides
// the combo once the events already waiting have run; losing the focus
// closes the list. The combo never writes anything itself.
#pragma once

#include "platform/WinTypes.h"

#include <QComboBox>

class CCellCombo : public QComboBox {
public:
    explicit CCellCombo(QWidget* parent = nullptr);

    // Makes the combo a hidden child of parent with control id.
    void Create(QWidget* parent, UINT id);

    // Adds an item; returns its index.
    int AddString(const QString& text, DWORD data);
    // 0 outside the items.
    DWORD GetItemData(int index) const;
    void ResetContent();
    // Selects the first item whose text begins with text (case ignored) and
    // returns its index; with none the combo shows no selection and -1 is
    // returned.
    int SelectString(const QString& text);

    // What a click on an item of the list does: when it is not the current
    // item it becomes the current one and is committed.
    void ChooseItem(int index);

    void hidePopup() override;

protected:
    // The selection changed by the user: the list closes and the item's data
    // goes to the parent.
    virtual void OnSelChange();

    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    // The current item the user has last seen chosen; a choice equal to it
    // changes nothing.
    int m_lastIndex = -1;
};

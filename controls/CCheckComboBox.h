// A combo box whose every item has a check box: a multi-choice filter of the
// search pages. Each item keeps its own check state (0 or 1), which follows
// the item when items are inserted or deleted.
//
// Toggling: Space on the closed combo or in the open list toggles the current
// item; a click in the check-box area of the closed combo toggles its current
// item without opening the list; a click on an item's box in the open list
// toggles it and keeps the list open, a click on its text selects it and
// closes the list. The parent receives WM_COMMAND with MAKELONG(id, 0) after
// every toggle by the user, the toggled item being the current one, and MAKELONG(id, CBN_SELCHANGE) when an item of
// the open list is clicked, before the click is handled.
#pragma once

#include "platform/WinTypes.h"

#include <QComboBox>

class CCheckComboBox : public QComboBox {
public:
    explicit CCheckComboBox(QWidget* parent = nullptr);

    // Places the combo at rect in parent with control id and shows it; the
    // selection field takes the height of an item.
    void Create(const QRect& rect, QWidget* parent, UINT id);

    // The old state (0 or 1), -1 outside the items; on a change the combo and
    // its open list are repainted.
    int SetCheck(int index, bool on);
    // 0 or 1 (0 outside the items).
    int GetCheck(int index) const;
    void SetCheckAll(bool on);

    bool IsListOpen() const;
    // Character height + external leading + 2.
    int ItemHeight() const;
    // The width of the check-box area at the left of every item.
    int CheckBoxWidth() const;

    // Draws item (its check box, then a space and its text) into rect.
    void DrawItem(QPainter& painter, const QRect& rect, int item, bool selected, bool focused);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Makes the item the current one, toggles it and tells the parent
    // (code 0).
    void ToggleByUser(int index);
    void Notify(WORD code);
    bool ClickOnClosedBox(QMouseEvent* event);

    bool m_swallowNextUp = false;
};

// What the owner-drawn mask combos (bit mask, icon mask, mode mask) share: a
// drop list whose clicks toggle items instead of choosing one, so the list
// stays open and the combo's selection never changes; items drawn by the
// combo; a commit to the parent (UM_CELL_COMMIT) when the list closes; the
// list closed when the combo loses the focus.
//
// The combos are cell editors: the owner creates one hidden, fills it, sets
// its mask, places it on a cell, shows it and gives it the focus; on commit
// the combo hides itself and the owner stores the value.
#pragma once

#include "platform/WinTypes.h"

#include <QColor>
#include <QComboBox>

class CMaskComboBase : public QComboBox {
public:
    ~CMaskComboBase() override;

    // Places the combo at rect in parent with control id; it stays hidden.
    void Create(const QRect& rect, QWidget* parent, UINT id);

    // Adds an item with item data 0; returns its index.
    int AddString(const QString& text);
    // 0 outside the items.
    DWORD GetItemData(int index) const;
    // False outside the items.
    bool SetItemData(int index, DWORD data);

    bool IsListOpen() const;
    // The height of every item of the list.
    int ItemHeight() const;

    // Draws item (-1: the closed face) into rect.
    virtual void DrawItem(QPainter& painter, const QRect& rect, int item, bool selected) = 0;

    // Rendered face and list items, for checks of what is drawn.
    QImage RenderItem(int item, bool selected, QSize size);

    void showPopup() override;

protected:
    explicit CMaskComboBase(QWidget* parent);

    // A click on item of the open list.
    virtual void OnListClick(int item) = 0;
    // The list has closed; the pending events ran first.
    virtual void OnCloseUp() = 0;

    // Hides the combo and sends the parent UM_CELL_COMMIT.
    void Commit(WPARAM wParam, LPARAM lParam);
    // Repaints the face and the open list.
    void RepaintAll();

    struct ItemInk {
        QColor text;
        QColor back;
    };
    // The list colours: inactive items in the inactive pair and never as
    // selected, else selected or normal.
    static ItemInk Ink(bool inactive, bool selected);
    // Fills rect with the ink's background and writes text 2 pixels in.
    void DrawItemText(QPainter& painter, const QRect& rect, const QString& text, const ItemInk& ink);
    // A check box in rect, greyed when inactive.
    void DrawCheckBox(QPainter& painter, const QRect& rect, bool checked, bool inactive);
    void DrawFocus(QPainter& painter, const QRect& rect);
    // A list item with a check box from the left edge to the item height + 4
    // (1 pixel inside top and bottom) and the text after it; returns the text
    // rectangle.
    QRect DrawCheckItem(QPainter& painter, const QRect& rect, const QString& text, bool checked, bool inactive,
                        const ItemInk& ink);

    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_listShown = false;
};

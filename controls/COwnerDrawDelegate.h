// An item delegate that hands every item of a view to its owner's drawing
// function: owner-drawn lists (the drop lists of the mask combos, the check
// combo's list) and the property list's cells.
#pragma once

#include <QAbstractItemDelegate>

#include <functional>

class COwnerDrawDelegate : public QAbstractItemDelegate {
public:
    // painter, item rectangle, row, column, selected.
    using DrawFunction = std::function<void(QPainter&, const QRect&, int, int, bool)>;
    using HeightFunction = std::function<int()>;

    COwnerDrawDelegate(QObject* parent, DrawFunction draw, HeightFunction height);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    DrawFunction m_draw;
    HeightFunction m_height;
};

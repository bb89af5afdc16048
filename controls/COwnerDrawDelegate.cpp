/*
 * Hands the painting and sizing of each item to two functions given by the owner. paint passes the
 * item rectangle, row, column and selected state, and sizeHint keeps the offered width with the
 * owner's height.
 */
#include "controls/COwnerDrawDelegate.h"

#include <QPainter>

COwnerDrawDelegate::COwnerDrawDelegate(QObject* parent, DrawFunction draw, HeightFunction height)
    : QAbstractItemDelegate(parent), m_draw(std::move(draw)), m_height(std::move(height))
{
}

void COwnerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    m_draw(*painter, option.rect, index.row(), index.column(), option.state & QStyle::State_Selected);
    painter->restore();
}

QSize COwnerDrawDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), m_height());
}

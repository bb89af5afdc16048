/*
 * A read-only, two-column table with single-row selection. Each row carries its text colour in a
 * custom item role, and the local delegate draws every cell from that role instead of using the
 * style's item painting. Rows are only appended (AddRow) or all cleared (DeleteAllItems); ItemText
 * and ItemColour read them back by row.
 */
#include "remotesetup/CDvrLogList.h"

#include "controls/ControlWindows.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// AddRow stores a row's colour under this role; the delegate and ItemColour read it.
constexpr int kColourRole = Qt::UserRole + 1;

// Every row in its own colour; selection swaps text and background.
class CDvrLogListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // An item without colour data gives an invalid QColor here.
        const QColor text = index.data(kColourRole).value<QColor>();
        const QColor back = option.palette.color(QPalette::Base);
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        // A selected cell is filled with the row's text colour, and its text is drawn in the base
        // colour.
        painter->fillRect(option.rect, selected ? text : back);
        painter->setPen(selected ? back : text);
        painter->setFont(option.font);
        // The text is inset 2 px on the left and top only, and clipped to one line.
        painter->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
};

}  // namespace

CDvrLogList::CDvrLogList(QWidget* parent) : QTableWidget(parent)
{
    setColumnCount(2);
    setItemDelegate(new CDvrLogListDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    // Fixed widths of 168 + 460 = 628 px; the last column does not stretch.
    setColumnWidth(0, 168);
    setColumnWidth(1, 460);
}

void CDvrLogList::Create(const QRect& rect, QWidget* parent, UINT id)
{
    // Reparents a list built without a parent; the page uses it that way.
    setParent(parent);
    SetDlgCtrlID(this, id);
    setGeometry(rect);
    show();
}

void CDvrLogList::SetHeadings(const QString& dateTime, const QString& log)
{
    setHorizontalHeaderLabels({dateTime, log});
}

void CDvrLogList::DeleteAllItems()
{
    setRowCount(0);
}

void CDvrLogList::AddRow(const QString& dateTime, const QString& log, const QColor& colour)
{
    const int row = rowCount();
    insertRow(row);
    const QString texts[2] = {dateTime, log};
    for (int column = 0; column < 2; ++column) {
        auto* item = new QTableWidgetItem(texts[column]);
        // Both cells get the same colour, so ItemColour needs to read only column 0.
        item->setData(kColourRole, colour);
        setItem(row, column, item);
    }
}

QString CDvrLogList::ItemText(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    // A row or column without an item gives an empty string.
    return cell ? cell->text() : QString();
}

QColor CDvrLogList::ItemColour(int row) const
{
    const QTableWidgetItem* cell = item(row, 0);
    return cell ? cell->data(kColourRole).value<QColor>() : QColor();
}

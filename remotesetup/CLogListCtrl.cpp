/*
 * Shows a list that keeps no cell text of its own: the CLogListModel holds only the headings, the
 * row count and a CellSource, and CLogListDelegate paints each cell by asking the control's Cell
 * for it. Cell checks the row and column against the model before it calls the source, so cells
 * outside the list come back empty. One value per cell, its image, picks both the colour from
 * RowColor and the column-0 icon from one shared image list. SetCellSource and RedrawItems refresh
 * the model and repaint the viewport, so changed data is fetched again.
 */
#include "remotesetup/CLogListCtrl.h"

#include "controls/CVirtualTableModel.h"
#include "controls/ControlWindows.h"
#include "controls/SkinResources.h"
#include "platform/CImageList.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr UINT kTypeIconsBitmap = 5636;
constexpr int kIconSize = 16;
constexpr int kIconTextGap = 20;

const CImageList& TypeIcons()
{
    // Built once, on first use, and shared by every list and by TypeIcon; if Create fails, the key
    // colour is not set and the list is kept as it is.
    static const CImageList icons = [] {
        CImageList list;
        if (list.Create(LoadSkinBitmap(kTypeIconsBitmap), kIconSize))
            list.SetKeyColor(qRgb(0, 0, 0));
        return list;
    }();
    return icons;
}

// Draws every cell itself: the row colour decides fill and text.
class CLogListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The constructor installs the delegate with the control as its parent, and this cast
        // relies on that.
        const auto* list = static_cast<const CLogListCtrl*>(parent());
        const LogListCell cell = list->Cell(index.row(), index.column());
        const QColor colour = CLogListCtrl::RowColor(cell.image);
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        // Unselected cells are always white with coloured text; a selected row is filled with its
        // type colour and its text turns white.
        painter->fillRect(option.rect, selected ? colour : QColor(Qt::white));
        QRect textRect = option.rect.adjusted(2, 0, -2, 0);
        if (index.column() == 0) {
            // Centres the 16-pixel icon vertically: with the fixed 18-pixel rows, top = rect.top +
            // (18 - 16) / 2 = rect.top + 1.
            const int top = option.rect.top() + (option.rect.height() - kIconSize) / 2;
            // Image values outside 0..3 draw icon 0, and RowColor maps them to black, so an
            // unknown type looks like type 0.
            TypeIcons().Draw(*painter, cell.image < 0 || cell.image > 3 ? 0 : cell.image, QPoint(option.rect.left(), top));
            // Text in column 0 starts 20 pixels in, 4 past the icon's right edge; the other
            // columns keep the 2-pixel inset.
            textRect.setLeft(option.rect.left() + kIconTextGap);
        }
        painter->setPen(selected ? QColor(Qt::white) : colour);
        painter->setFont(option.font);
        const QString text = option.fontMetrics.elidedText(cell.text, Qt::ElideNone, textRect.width(), Qt::TextSingleLine);
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
        painter->restore();
    }
};

}  // namespace

class CLogListModel : public CVirtualTableModel {
public:
    using CVirtualTableModel::CVirtualTableModel;

    CLogListCtrl::CellSource m_source;
};

// The model is a child of the control. Single-row selection, no editing, no grid and hidden fixed
// 18-pixel row headers give a plain list look.
CLogListCtrl::CLogListCtrl(QWidget* parent) : QTableView(parent), m_model(new CLogListModel(this))
{
    setModel(m_model);
    setItemDelegate(new CLogListDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(18);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionsMovable(false);
}

CLogListCtrl::~CLogListCtrl() = default;

// Reparents an already constructed control and gives it the rectangle and control id of a child
// window.
void CLogListCtrl::Create(const QRect& rect, QWidget* parent, UINT id)
{
    setParent(parent);
    setGeometry(rect);
    SetDlgCtrlID(this, id);
    show();
}

void CLogListCtrl::InsertColumn(int column, const QString& heading, int width)
{
    m_model->InsertColumn(column, heading);
    // The width goes to the clamped index: a column of 9 in a 3-column list sizes column 2, and a
    // negative width becomes 0.
    setColumnWidth(std::clamp(column, 0, ColumnCount() - 1), std::max(0, width));
}

void CLogListCtrl::SetColumnHeading(int column, const QString& heading)
{
    m_model->SetHeading(column, heading);
}

int CLogListCtrl::ColumnCount() const
{
    return static_cast<int>(m_model->Headings().size());
}

void CLogListCtrl::SetCellSource(CellSource source)
{
    // A new source repaints at once, so every visible cell is fetched from it; the row count is
    // not changed.
    m_model->m_source = std::move(source);
    RedrawItems();
}

void CLogListCtrl::SetItemCount(int count)
{
    m_model->SetRows(count);
}

int CLogListCtrl::ItemCount() const
{
    return m_model->Rows();
}

void CLogListCtrl::RedrawItems()
{
    // Refreshes the model, then repaints the viewport, so the delegate asks Cell again for each
    // visible cell.
    m_model->Refresh();
    viewport()->update();
}

int CLogListCtrl::SelectedRow() const
{
    // With a missing selection model this gives -1, the same as with no selection; under single
    // selection, the first selected row is the only one.
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void CLogListCtrl::SelectRow(int row)
{
    // Out-of-range rows, -1 included, clear the selection instead of being ignored.
    if (row < 0 || row >= ItemCount())
        clearSelection();
    else
        selectRow(row);
}

int CLogListCtrl::RowAtPoint(const QPoint& viewportPoint) const
{
    // Only y counts, so a point right of the last column still finds its row; below the last row,
    // rowAt gives -1.
    return rowAt(viewportPoint.y());
}

LogListCell CLogListCtrl::Cell(int row, int column) const
{
    // An unset source or an out-of-range row or column yields a default cell: empty text, image 0,
    // black with icon 0.
    if (!m_model->m_source || row < 0 || row >= ItemCount() || column < 0 || column >= ColumnCount())
        return {};
    return m_model->m_source(row, column);
}

QColor CLogListCtrl::RowColor(int image)
{
    switch (image) {
    case 1: return QColor(0, 0, 128);
    case 2: return QColor(255, 0, 0);
    case 3: return QColor(128, 0, 0);
    default: return QColor(0, 0, 0);
    }
}

QImage CLogListCtrl::TypeIcon(int image)
{
    // Unlike the delegate, this passes image through with no clamp to 0..3.
    return TypeIcons().GetCell(image);
}

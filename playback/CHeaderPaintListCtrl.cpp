/*
 * A QTableView on a private virtual model that stores only a row count, headings and two
 * callbacks, and answers each display and decoration request by calling the owner's TextSource and
 * IconSource. While the count is zero, paintEvent fills the viewport with the hint text before the
 * table's own painting.
 */
#include "playback/CHeaderPaintListCtrl.h"

#include "controls/CVirtualTableModel.h"
#include "lang/LanguageFile.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr UINT kStrNoItems = 61412;

}  // namespace

class CHeaderPaintListModel : public CVirtualTableModel {
public:
    using CVirtualTableModel::CVirtualTableModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Rows at or past the count answer with an empty value.
        if (!index.isValid() || index.row() >= Rows())
            return {};
        if (role == Qt::DisplayRole && m_text)
            return m_text(index.row(), index.column());
        // The icon shows only in column 0, and only when a source is set, a picture was given and
        // the source says yes for the row.
        if (role == Qt::DecorationRole && index.column() == 0 && m_iconSource && !m_icon.isNull() && m_iconSource(index.row()))
            return m_icon;
        return {};
    }

    CHeaderPaintListCtrl::TextSource m_text;
    CHeaderPaintListCtrl::IconSource m_iconSource;
    QPixmap m_icon;
};

CHeaderPaintListCtrl::CHeaderPaintListCtrl(QWidget* parent) : QTableView(parent), m_model(new CHeaderPaintListModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setIconSize(QSize(16, 16));
    // Fixed-pitch text keeps the columns' characters aligned.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    verticalHeader()->hide();
    // Rows keep a fixed height of 18 pixels and cannot be resized.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(18);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
}

CHeaderPaintListCtrl::~CHeaderPaintListCtrl() = default;

void CHeaderPaintListCtrl::InsertColumn(int column, const QString& heading, int width)
{
    m_model->InsertColumn(column, heading);
    setColumnWidth(column, width);
}

void CHeaderPaintListCtrl::SetSources(TextSource text, IconSource icon)
{
    m_model->m_text = std::move(text);
    m_model->m_iconSource = std::move(icon);
    // The current count is set again so that the rows are asked for afresh through the new
    // sources.
    m_model->SetRows(m_model->Rows());
}

void CHeaderPaintListCtrl::SetIcon(const QImage& icon)
{
    m_model->m_icon = QPixmap::fromImage(icon);
}

void CHeaderPaintListCtrl::SetItemCount(int count)
{
    m_model->SetRows(count);
    viewport()->update();
}

int CHeaderPaintListCtrl::ItemCount() const
{
    return m_model->Rows();
}

int CHeaderPaintListCtrl::SelectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    // -1 stands for no selection.
    return rows.isEmpty() ? -1 : rows.front().row();
}

void CHeaderPaintListCtrl::SelectRow(int row)
{
    // A row out of range clears the selection instead of selecting.
    if (row < 0 || row >= m_model->Rows())
        clearSelection();
    else
        selectRow(row);
}

QString CHeaderPaintListCtrl::HintText()
{
    return LoadLangString(kStrNoItems);
}

void CHeaderPaintListCtrl::paintEvent(QPaintEvent* event)
{
    // The hint is painted only while the model has no rows.
    if (m_model->Rows() == 0) {
        QPainter painter(viewport());
        const QRect area = viewport()->rect();
        painter.fillRect(area, Qt::white);
        painter.setPen(Qt::black);
        painter.setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
        painter.drawText(area.adjusted(0, 10, 0, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, HintText());
    }
    QTableView::paintEvent(event);
}

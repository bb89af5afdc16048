/*
 * A table view of the event list that CEventInfoPanel holds, storing no rows of its own. Model
 * keeps only the row count and headers and asks the panel for cell text. Delegate draws each cell,
 * reading the marker fields that the panel's CellText leaves in the list and the row state sent
 * back through UM_EVENTLIST_ITEM_STATE. TakeRows drops rows at the front and appends new ones
 * while the viewport holds still. On an event whose m_SystemRev is 0, the context menu offers
 * Play: it checks that the event's DVR is logged in, selects that DVR in the tree and asks its
 * session for the recording at the event's time.
 */
#include "panels/CEventInfoList.h"

#include "panels/CEventInfoPanel.h"
#include "panels/CDvrTreePane.h"
#include "panels/CTreePanel.h"
#include "panels/EventInfoTexts.h"

#include "services/AppGlobals.h"
#include "controls/CDvrTreeCtrl.h"
#include "controls/ControlWindows.h"
#include "controls/SkinResources.h"
#include "controls/TreeItemData.h"
#include "db/DbTables.h"
#include "lang/LanguageFile.h"
#include "services/MainViewState.h"
#include "services/SessionEntry.h"
#include "services/ViewGlobals.h"
#include "services/ViewMessages.h"
#include "platform/CPrompt.h"

#include <QAbstractTableModel>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Widths of the five columns, applied by InitColumns.
constexpr int kColumnWidths[CEventInfoList::kColumns] = {120, 120, 130, 140, 158};
// Header texts are cut to this many characters.
constexpr int kMaxHeaderChars = 64;
constexpr int kRowHeight = 18;
constexpr UINT kKindBitmap = 5603;
constexpr int kKindIconSize = 16;
constexpr int kMarkerWidth = 8, kMarkerHeight = 16, kMarkerStep = 9;
constexpr COLORREF kRevisedColor = 0xFF0000;  // blue
constexpr int kDeselectDvr = 17;
constexpr int kDeselectFavorite = 49;
constexpr UINT kDvrTreeTab = 3401;

constexpr UINT kStrNotConnected = 61431;
constexpr UINT kStrNoAccess = 61432;
constexpr UINT kStrFindError = 61433;
constexpr UINT kStrNoFile = 61434;

// White is transparent in the list's bitmaps.
QImage WhiteTransparent(QImage image)
{
    // Converted so that every pixel is a QRgb. Pure white, at any alpha, becomes fully
    // transparent.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                line[x] = 0;
    }
    return image;
}

// A channel marker: filled for a set channel, an outline for a clear one.
void DrawMarker(QPainter& painter, int x, int y, bool set)
{
    // The cell is inset 3 pixels top and bottom: 7 wide and 10 tall with these constants, and
    // markers start 9 pixels apart.
    const QRect cell(x, y + 3, kMarkerWidth - 1, kMarkerHeight - 6);
    if (set)
        painter.fillRect(cell, QColor(0, 128, 0));
    else
        painter.fillRect(cell, QColor(200, 200, 200));
    painter.setPen(QColor(64, 64, 64));
    painter.drawRect(cell);
}

void ShowStop(QWidget* owner, UINT text)
{
    CPrompt::MessageBox(owner, LoadLangString(text), QString::fromLatin1(kAppTitle), MB_OK | MB_ICONERROR);
}

}  // namespace

// The rows as the page gives them; nothing is read before it is drawn.
class CEventInfoList::Model : public QAbstractTableModel {
public:
    explicit Model(CEventInfoList* list) : QAbstractTableModel(list), m_list(list) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_count; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kColumns; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // CellText may leave marker state in the list. It is cleared at once, so only
        // Delegate::paint, which calls CellText itself, uses that state.
        const QString text = m_list->m_panel->CellText(index.row(), index.column());
        m_list->m_markerCount = 0;
        m_list->m_sensorMarkers = m_list->m_motionMarkers = m_list->m_cameraMarkers = 0;
        return text;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumns)
            return m_headers[section];
        if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    void SetCount(int count)
    {
        // A reset, because every row may have changed.
        beginResetModel();
        m_count = std::max(count, 0);
        endResetModel();
    }
    void RemoveFront(int rows)
    {
        // Clamped to the count: removing 15 of 10 rows removes 10.
        rows = std::min(rows, m_count);
        if (rows <= 0)
            return;
        beginRemoveRows(QModelIndex(), 0, rows - 1);
        m_count -= rows;
        endRemoveRows();
    }
    void Append(int rows)
    {
        if (rows <= 0)
            return;
        // New rows go at the end: with 5 rows, adding 3 inserts rows 5 to 7.
        beginInsertRows(QModelIndex(), m_count, m_count + rows - 1);
        m_count += rows;
        endInsertRows();
    }
    void SetHeader(int column, const QString& text)
    {
        m_headers[column] = text;
        emit headerDataChanged(Qt::Horizontal, column, column);
    }
    int Count() const { return m_count; }

private:
    CEventInfoList* m_list;
    int m_count = 0;
    QString m_headers[kColumns];
};

// Draws each cell as the list's owner draws it.
class CEventInfoList::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(CEventInfoList* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        CEventInfoPanel* panel = m_list->m_panel;
        const int row = index.row();
        const int column = index.column();
        // The text first: it leaves the markers of the Information cell.
        const QString text = panel->CellText(row, column);
        // Only one marker mask is drawn, with sensor markers ahead of motion and motion ahead of
        // camera.
        const int markers = m_list->m_markerCount;
        const WORD mask = m_list->m_sensorMarkers ? m_list->m_sensorMarkers
                          : m_list->m_motionMarkers ? m_list->m_motionMarkers
                                                    : m_list->m_cameraMarkers;
        m_list->m_markerCount = 0;
        m_list->m_sensorMarkers = m_list->m_motionMarkers = m_list->m_cameraMarkers = 0;
        DWORD state = 0;
        ::SendMessage(HwndOf(panel), CEventInfoPanel::UM_EVENTLIST_ITEM_STATE, WPARAM(row), reinterpret_cast<LPARAM>(&state));

        painter->save();
        QRect r = option.rect;
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const QPalette& palette = option.palette;
        painter->fillRect(r, selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base));
        painter->setPen(selected ? palette.color(QPalette::HighlightedText) : (state & 1) ? ColorFromRef(kRevisedColor) : QColor(Qt::black));
        // Text and icons are inset 6 pixels on the left and 7 on the right.
        r.adjust(6, 0, -7, 0);
        if (column == 3) {
            // The icon index picks a 16-pixel slice of the strip: index 2 starts at x 32.
            const int icon = int((state >> 16) & 3);
            const QImage& icons = m_list->m_kindIcons;
            if (!icons.isNull())
                painter->drawImage(QPoint(r.left(), r.top()), icons, QRect(icon * kKindIconSize, 0, kKindIconSize, kKindIconSize));
            r.setLeft(r.left() + 20);
        }
        // When the Information cell has a mask, at most 16 markers replace its text; marker i is
        // filled when bit i is set.
        if (column == 4 && mask) {
            for (int i = 0; i < markers && i < 16; ++i)
                DrawMarker(*painter, r.left() + kMarkerStep * i, r.top(), ((mask >> i) & 1) != 0);
        } else {
            painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        }
        painter->restore();
    }

private:
    CEventInfoList* m_list;
};

CEventInfoList::CEventInfoList(CEventInfoPanel* panel, QWidget* parent)
    : QTableView(parent), m_panel(panel), m_model(new Model(this)), m_delegate(new Delegate(this))
{
    SetDlgCtrlID(this, kControlId);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    // Scrolled by the pixel: the place in the rows is kept as it is when
    // rows come at the end. By whole rows, a list scrolled to its end shows
    // its last row on the bottom edge and the first one cut; one more row
    // then puts a whole row on the top edge and moves every row under the
    // pointer.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);
    m_kindIcons = WhiteTransparent(LoadSkinBitmap(kKindBitmap));
    // Every change of current row, including to none (-1), goes to the panel.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { m_panel->OnItemChanged(current.isValid() ? current.row() : -1); });
}

CEventInfoList::~CEventInfoList()
{
    delete m_menu;
}

void CEventInfoList::InitColumns()
{
    setShowGrid(true);
    for (int c = 0; c < kColumns; ++c)
        setColumnWidth(c, kColumnWidths[c]);
}

void CEventInfoList::SetColumnTexts(const QString (&texts)[kColumns])
{
    hide();
    for (int c = 0; c < kColumns; ++c)
        m_model->SetHeader(c, texts[c].left(kMaxHeaderChars));
    show();
}

void CEventInfoList::SetItemCount(int count)
{
    m_model->SetCount(count);
}

int CEventInfoList::ItemCount() const
{
    return m_model->Count();
}

void CEventInfoList::TakeRows(int removed, int added)
{
    // The rows in view stay in view, to the pixel: the place moves up with
    // the rows that go (the selection moves with its row by itself).
    const int top = TopRow();
    const int hidden = TopRowHidden();
    m_model->RemoveFront(removed);
    // Scrolling corrects for rows that go, but never for added ones, which arrive below.
    if (removed > 0 && top >= 0)
        ScrollToTop(std::max(0, top - removed), top >= removed ? hidden : 0);
    m_model->Append(added);
}

void CEventInfoList::SelectRow(int r, bool show)
{
    // Out-of-range rows are ignored. setCurrentIndex fires currentRowChanged, so the panel hears
    // of the row.
    if (r < 0 || r >= m_model->Count())
        return;
    const QModelIndex index = m_model->index(r, 0);
    if (show)
        scrollTo(index, QAbstractItemView::EnsureVisible);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int CEventInfoList::TopRow() const
{
    // -1 when there are no rows.
    return rowAt(0);
}

int CEventInfoList::TopRowHidden() const
{
    const int top = TopRow();
    // A top row at viewport position -5 has 5 pixels hidden.
    return top < 0 ? 0 : std::max(0, -rowViewportPosition(top));
}

void CEventInfoList::ScrollToTop(int r, int hidden)
{
    if (r < 0 || r >= m_model->Count())
        return;
    // The scroll range of the rows as they are now, not as they were
    // before a change still to be laid out.
    updateGeometries();
    // Rows are 18 pixels high, so row 7 with 4 hidden scrolls to 130.
    verticalScrollBar()->setValue(verticalHeader()->sectionPosition(r) + std::max(0, hidden));
}

int CEventInfoList::SelectedRow() const
{
    const QModelIndex current = selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void CEventInfoList::contextMenuEvent(QContextMenuEvent* event)
{
    // The global position is mapped into the viewport, where rowAt and indexAt work.
    OnContextMenu(viewport()->mapFromGlobal(event->globalPos()));
    event->accept();
}

void CEventInfoList::OnContextMenu(const QPoint& pos)
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || pos.y() < 0)
        return;
    m_menuRow = index.row();
    SelectRow(m_menuRow);
    // When the panel cannot reach the row, it stays selected but no menu opens.
    if (!m_panel->MoveToRow(m_menuRow))
        return;
    m_menuEvent = m_panel->Record();
    // Events with a nonzero m_SystemRev get no menu.
    if (m_menuEvent.m_SystemRev != 0)
        return;
    // Refreshes are blocked while the menu is open and released when it hides.
    m_panel->SetRefreshBlock(true);
    delete m_menu;
    m_menu = new QMenu(this);
    QAction* play = m_menu->addAction(QStringLiteral("Play"));
    play->setData(kPlayCommand);
    // The language file names the menu's first popup.
    QMenu holder;
    QMenu* popup = holder.addMenu(QStringLiteral("Event"));
    popup->addAction(play);
    // The holder menu is translated, and the action it shares with m_menu shows the translated
    // text. The action belongs to m_menu, so it outlives holder.
    TranslateMenu(int(kMenuId), &holder);
    m_menu->addAction(play);
    connect(play, &QAction::triggered, this, [this] { OnPlay(); });
    connect(m_menu, &QMenu::aboutToHide, this, [this] { m_panel->SetRefreshBlock(false); });
    // popup does not block; the function returns while the menu is still shown.
    m_menu->popup(viewport()->mapToGlobal(pos));
}

void CEventInfoList::OnPlay()
{
    // CheckEventDvr shows its own message, so the no-file message appears only when it passed and
    // PlayEvent returned false.
    if (CheckEventDvr() && !PlayEvent())
        ShowStop(this, kStrNoFile);
    viewport()->update();
}

bool CEventInfoList::CheckEventDvr()
{
    MainViewState* view = m_panel->View();
    const QString mac = EventMacText(m_menuEvent.m_DvrMac);
    // A DVR that is not logged in is looked up in the user's USERDVR table by MAC. A row there
    // means not connected; no row means no access.
    if (m_panel->SessionOfMac(mac))
        return true;
    CUserDvrTable rows;
    LONG count = 0;
    const QString statement = QStringLiteral("SELECT * FROM USERDVR_%1 WHERE DVR_MAC = ?").arg(view->m_userIndex);
    if (SUCCEEDED(rows.Open(view->m_userIndex, statement, false, DbParams{mac})))
        rows.CountSelected(count);
    ShowStop(this, count > 0 ? kStrNotConnected : kStrNoAccess);
    return false;
}

bool CEventInfoList::PlayEvent()
{
    MainViewState* view = m_panel->View();
    const EventListRecord& rec = m_menuEvent;
    const QDateTime moment(rec.m_RemoteDate.ToQDate(), rec.m_RemoteTime.ToQTime());
    const QString mac = EventMacText(rec.m_DvrMac);
    // A motion event limits playback to its motion channels, taken as 16 bits; any other event
    // uses 0xFFFF.
    const DWORD channels = (rec.m_EventType & 0xFF) == kEventTypeMotion ? DWORD(WORD(rec.m_MotionChannel)) : 0xFFFF;
    SessionEntry* entry = m_panel->SessionOfMac(mac);
    // A DVR that logged out since the check returns true, so no message is shown.
    if (!entry)
        return true;
    CAppDvrSession* session = entry->session.get();
    CTreePanel* treePanel = view->Navigation().TreePanel();
    if (!treePanel)
        return false;
    // A different DVR, or a favourite, is deselected first.
    if (TreeItemData* current = treePanel->SelectedNode()) {
        if (current->IsDvr() && current->object != session)
            ::SendMessage(view->ViewTarget(), UM_VIEW_SELECT_NODE, WPARAM(current), kDeselectDvr);
        else if (!current->IsDvr() && current->IsFavorite())
            ::SendMessage(view->ViewTarget(), UM_VIEW_SELECT_NODE, WPARAM(current), kDeselectFavorite);
    }
    CDvrTreePane* pane = treePanel->DvrPane();
    HTREEITEM item = pane ? pane->FindDvrNode(entry->dvrIndex) : nullptr;
    TreeItemData* record = item ? pane->Tree().GetNodeRecord(item) : nullptr;
    if (!record)
        return false;
    // Its camera nodes, and with them the channel layout through which Live
    // View later asks the DVR for the shown cameras.
    pane->EnsureCameraNodes(item);
    treePanel->SetSelectedNode(record);
    // The DVR whose recording plays is the chosen one: Control works on it
    // as on a DVR chosen in the tree (closing the node chosen before greyed
    // the tab).
    view->Navigation().ControlTab().Enable(true);
    view->Navigation().TreeTab(0).Enable(true);
    ::SendMessage(view->ViewTarget(), kDvrTreeTab, kDvrTreeTab, 1);
    pane->Tree().viewport()->update();
    ::PostMessage(view->ViewTarget(), UM_SAVE_USER_MODE, 0, 2);
    const QTime clock = moment.time();
    // Seconds within the hour: 14:07:30 gives 450. These fields are set before the search runs.
    PendingEventPlay.seconds = clock.minute() * 60 + clock.second();
    PendingEventPlay.cameraMask = channels;
    // A failed search shows its own message and still returns true, so OnPlay adds none.
    if (!session->FindRemoteFileAt(moment, channels))
        ShowStop(this, kStrFindError);
    return true;
}

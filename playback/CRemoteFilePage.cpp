/*
 * Shows the dialog's recorded-file entries in two views over the same data. One is a tree whose
 * root items are recording days; a day's file items are added only when that day is first
 * expanded, which arrives as TVN_ITEMEXPANDING through OnMessage. The other is a table whose
 * RemoteFileListModel is told only the entry count. Each tree item stores an index into the
 * owner's m_entries as item data, and table row n is entry n, so GetSelectedRemoteFile maps either
 * view's selection back to an entry name. FillRemoteFileTree has to run again whenever the dialog
 * rebuilds m_entries, because stored indices refer to the list they were made from.
 */
#include "playback/CRemoteFilePage.h"

#include "playback/COpenFileDialog.h"
#include "playback/PageControls.h"
#include "playback/FileTexts.h"
#include "playback/OpenFileMessages.h"
#include "playback/RemoteFileDays.h"
#include "playback/RemoteFileListModel.h"

#include "controls/SkinResources.h"
#include "lang/LanguageFile.h"

#include <QHeaderView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableView>

namespace {

constexpr UINT kDiskStrip = 5629;
constexpr UINT kDayBitmap = 5610;
constexpr UINT kStrRecording = 61226;
constexpr int kImageSize = 16;

// The nine disk pictures and the day picture in one strip.
QImage PageStrip()
{
    // Ten 16-pixel cells: cells 0 to 8 take the first nine cells of the disk bitmap and cell 9 the
    // day bitmap, which is the cell kDayImage (9) names for day nodes. The white fill is the same
    // colour the constructor gives as key colour.
    QImage strip(kImageSize * 10, kImageSize, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    const QImage disks = LoadSkinBitmap(kDiskStrip);
    // A bitmap that fails to load is skipped, leaving its cells white.
    if (!disks.isNull())
        p.drawImage(QPoint(0, 0), disks, QRect(0, 0, kImageSize * 9, kImageSize));
    const QImage day = LoadSkinBitmap(kDayBitmap);
    if (!day.isNull())
        p.drawImage(QPoint(kImageSize * 9, 0), day, QRect(0, 0, kImageSize, kImageSize));
    p.end();
    return strip;
}

}  // namespace

CRemoteFilePage::CRemoteFilePage(COpenFileDialog* owner, QWidget* parent) : QWidget(parent), m_owner(owner)
{
    setFont(owner->DialogFont());
    m_images.Create(PageStrip(), kImageSize);
    m_images.SetKeyColor(qRgb(255, 255, 255));

    m_list = new QTableView(this);
    NameControl(m_list, 1043);
    // The model reads entries through the owner and pictures from m_images; the page only gives it
    // the row count, in FillRemoteFileTree.
    m_model = new RemoteFileListModel(owner, &m_images, m_list);
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setShowGrid(false);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(18);
    m_list->setColumnWidth(0, 300);
    m_list->setColumnWidth(1, 100);
    m_list->setColumnWidth(2, 100);
    m_list->setIconSize(QSize(kImageSize, kImageSize));
    // Both views are filtered so that keys PassKeyToDialog takes reach the dialog instead of the
    // view.
    m_list->installEventFilter(this);
    QObject::connect(m_list, &QTableView::doubleClicked, this,
                     [this](const QModelIndex&) { ::PostMessage(m_owner->GetSafeHwnd(), UM_OPENFILE_ACCEPT, 0, 0); });

    m_tree.Create(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, QRect(0, 0, 100, 100), this, kTreeId);
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    m_tree.installEventFilter(this);

    m_treeButton = new QPushButton(QStringLiteral("Tree View"), this);
    NameControl(m_treeButton, 1045);
    m_listButton = new QPushButton(QStringLiteral("List View"), this);
    NameControl(m_listButton, 1047);
    m_refreshButton = new QPushButton(QStringLiteral("Refresh"), this);
    NameControl(m_refreshButton, 1040);
    for (QPushButton* button : {m_treeButton, m_listButton, m_refreshButton}) {
        button->setAutoDefault(false);
        button->resize(90, 26);
    }
    // Checkable so that ShowTreeView can mark which view is active.
    m_treeButton->setCheckable(true);
    m_listButton->setCheckable(true);
    QObject::connect(m_treeButton, &QPushButton::clicked, this, [this] { ShowTreeView(true); });
    QObject::connect(m_listButton, &QPushButton::clicked, this, [this] { ShowTreeView(false); });
    QObject::connect(m_refreshButton, &QPushButton::clicked, this, [this] { m_owner->RequestFileList(); });

    // Built from whatever entries the dialog holds when the page is created.
    FillRemoteFileTree();
    TranslateDialog(int(kTemplateId), this);
}

CRemoteFilePage::~CRemoteFilePage()
{
    // Runs in the destructor body, while m_tree and m_images both still exist.
    m_tree.SetImageList(nullptr, TVSIL_NORMAL);
    m_tree.DeleteAllItems();
}

void CRemoteFilePage::FillRemoteFileTree()
{
    const std::vector<FileEntry>& entries = m_owner->m_entries;
    // Clearing also drops day children made by earlier expansions; they are made again when a day
    // is expanded.
    m_tree.DeleteAllItems();
    HTREEITEM last = nullptr;
    // Each day node stores the index of one entry of its day from DayNodeEntries; FillDay passes
    // that index to DayChildren to list the day's files.
    for (int index : remote_file_days::DayNodeEntries(entries)) {
        const QString text = entries[std::size_t(index)].Start().toString(QStringLiteral("yyyy/MM/dd"));
        last = m_tree.InsertItem(text, kDayImage, kDayImage, TVI_ROOT, TVI_LAST);
        m_tree.SetItemData(last, std::uintptr_t(index));
        m_tree.SetItemHasChildren(last, true);
    }
    // Only the last day is expanded. GetChildItem below finds children only if that expansion
    // filled the day through FillDay; otherwise the day node itself is selected.
    if (last) {
        m_tree.Expand(last, TVE_EXPAND);
        const std::vector<int> children = remote_file_days::DayChildren(entries, int(m_tree.GetItemData(last)));
        // The loop selects the walk-th child. Example: walk 3 with five children selects the
        // third; walk 0 leaves selected null and the day is selected; walk 7 with five children
        // stops when child runs out and selects the fifth.
        const int walk = remote_file_days::ChildrenToWalk(entries, children, COpenFileDialog::Now());
        HTREEITEM child = m_tree.GetChildItem(last);
        if (!child) {
            m_tree.SelectItem(last);
        } else {
            HTREEITEM selected = nullptr;
            for (int n = 0; n < walk && child; ++n, child = m_tree.GetNextSiblingItem(child))
                selected = child;
            m_tree.SelectItem(selected ? selected : last);
        }
    }
    // Row n of the list is entry n, which GetSelectedRemoteFile relies on.
    m_model->SetItemCount(int(entries.size()));
    // Every fill switches to the tree view, even if the list view was shown before.
    ShowTreeView(true);
}

void CRemoteFilePage::FillDay(HTREEITEM day)
{
    // Only a day node holds recordings; a recording never gets children.
    if (!day || m_tree.GetParentItem(day) || m_tree.GetChildItem(day))
        return;
    const std::vector<FileEntry>& entries = m_owner->m_entries;
    // Loaded once per fill and passed to FormatRemoteFileItem for each file of the day.
    const QString marker = LoadLangString(kStrRecording);
    for (int index : remote_file_days::DayChildren(entries, int(m_tree.GetItemData(day)))) {
        const FileEntry& entry = entries[std::size_t(index)];
        // The disk's image serves as both the normal and the selected picture.
        const int image = m_owner->DiskImage(entry.diskNumber);
        HTREEITEM item = m_tree.InsertItem(FormatRemoteFileItem(entry, m_owner->DiskName(entry.diskNumber), marker), image,
                                           image, day, TVI_LAST);
        m_tree.SetItemData(item, std::uintptr_t(index));
    }
}

void CRemoteFilePage::ShowTreeView(bool tree)
{
    m_treeButton->setChecked(tree);
    m_listButton->setChecked(!tree);
    m_tree.setVisible(tree);
    m_list->setVisible(!tree);
}

bool CRemoteFilePage::IsTreeShown() const
{
    // isHidden rather than isVisible, so the answer holds even while the page or dialog is not on
    // screen.
    return !m_tree.isHidden();
}

QString CRemoteFilePage::GetSelectedRemoteFile() const
{
    const std::vector<FileEntry>& entries = m_owner->m_entries;
    int index = -1;
    if (IsTreeShown()) {
        HTREEITEM item = m_tree.GetSelectedItem();
        // Only a file item counts: an item without a parent is a day, and an item with children is
        // a day too.
        if (!item || m_tree.ItemHasChildren(item) || !m_tree.GetParentItem(item))
            return QString();
        index = int(m_tree.GetItemData(item));
    } else {
        const QModelIndexList rows = m_list->selectionModel() ? m_list->selectionModel()->selectedRows() : QModelIndexList();
        if (rows.isEmpty())
            return QString();
        // With several rows selected the lowest row number is taken, whatever order selectedRows
        // returns.
        index = rows.front().row();
        for (const QModelIndex& row : rows)
            index = std::min(index, row.row());
    }
    // Item data or a row beyond the current list gives an empty name instead of an out-of-range
    // read.
    if (index < 0 || index >= int(entries.size()))
        return QString();
    return QString::fromLatin1(entries[std::size_t(index)].name);
}

LRESULT CRemoteFilePage::OnMessage(UINT msg, WPARAM, LPARAM lParam)
{
    // lParam is read as a NotifyHeader; a zero lParam and every other message do nothing, and the
    // result is always 0.
    if (msg == WM_NOTIFY && lParam)
        OnTreeNotify(*reinterpret_cast<NotifyHeader*>(lParam));
    return 0;
}

void CRemoteFilePage::OnTreeNotify(NotifyHeader& header)
{
    // Notifications from any control other than this page's tree are ignored.
    if (header.hwndFrom != m_tree.GetSafeHwnd())
        return;
    switch (header.code) {
    case TVN_ITEMEXPANDING:
        // For this code the header begins an NMTREEVIEW; itemNew is the day being expanded.
        FillDay(reinterpret_cast<NMTREEVIEW&>(header).itemNew.hItem);
        return;
    case NM_DBLCLK:
        ::PostMessage(m_owner->GetSafeHwnd(), UM_OPENFILE_ACCEPT, 0, 0);
        return;
    default:
        return;
    }
}

bool CRemoteFilePage::eventFilter(QObject* watched, QEvent* event)
{
    // Tab moves on among the dialog's controls by itself.
    if (PassKeyToDialog(event, m_owner))
        return true;
    return QWidget::eventFilter(watched, event);
}

void CRemoteFilePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Both views share the area above a 40-pixel button strip; buttons sit 5 pixels from the
    // edges. Example: a 400×300 page gives 400×260 views, Refresh (90×26) at (305, 269), Tree View
    // at (5, 269), List View at (100, 269).
    const int w = width();
    const int h = height();
    m_tree.setGeometry(0, 0, w, h - 40);
    m_list->setGeometry(0, 0, w, h - 40);
    const QSize button = m_refreshButton->size();
    m_refreshButton->move(w - button.width() - 5, h - button.height() - 5);
    m_treeButton->move(5, h - m_treeButton->height() - 5);
    m_listButton->move(5 + m_treeButton->width() + 5, h - m_listButton->height() - 5);
}

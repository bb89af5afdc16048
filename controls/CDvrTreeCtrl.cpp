/*
 * Draws the navigation-tree items itself and frees the TreeItemData record kept as each item's
 * data. SetNodeImage stores a record and picks the item's images through NodeImageOf, and the
 * TVN_DELETEITEM reflection frees the record when its item goes. Custom draw asks for a post-paint
 * stage for each item. In that stage DrawItemText clears the text area and redraws the label,
 * adding two state icons for a camera, in colours chosen from the record's kind and state, the
 * selection and the shown node reported by m_shownNode.
 */
#include "controls/CDvrTreeCtrl.h"

#include "controls/ControlWindows.h"
#include "controls/WinDrawText.h"

#include "platform/CImageList.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

namespace {

// The kind of a record as the navigation trees tell it: the high nibble.
constexpr DWORD kKindNibble = 0xF0000000;

DWORD KindOf(const TreeItemData* record)
{
    // Only the top four bits decide the kind; the other bits are ignored here.
    return record->kind & kKindNibble;
}

}  // namespace

CDvrTreeCtrl::CDvrTreeCtrl() = default;

CDvrTreeCtrl::~CDvrTreeCtrl()
{
    // The base class no longer reaches our reflection while it is destroyed,
    // so the records go here.
    DeleteAllItems();
    // The tree's list pointer is cleared before m_imageList is destroyed along with this object.
    CTreeCtrl::SetImageList(nullptr, TVSIL_NORMAL);
}

void CDvrTreeCtrl::SetImageList(std::unique_ptr<CImageList> list, int kind)
{
    CTreeCtrl::SetImageList(list.get(), kind);
    m_imageList = std::move(list);
    // With 30 images the offset is 15, so a selected online DVR (image 2) shows image 17; with no
    // list the offset is 0.
    m_selectedOffset = m_imageList ? m_imageList->GetImageCount() / 2 : 0;
}

int CDvrTreeCtrl::NodeImageOf(const TreeItemData* record)
{
    // A group has no record and gets IMAGE_GROUP.
    if (!record)
        return IMAGE_GROUP;
    const DWORD state = record->State();
    switch (KindOf(record)) {
    case NODE_DVR:
        // States 2 and 3, 16 and 17, and 18 and 19 share images, and any state not listed shows
        // the DVR as offline.
        switch (state) {
        case 1: return IMAGE_DVR_ONLINE;
        case 2:
        case 3: return IMAGE_DVR_LOG_DOWNLOAD;
        case 4: return IMAGE_DVR_FAILED;
        case 16:
        case 17: return IMAGE_DVR_RECORDING;
        case 18:
        case 19: return IMAGE_DVR_RECORDING_LOG_DOWNLOAD;
        default: return IMAGE_DVR_OFFLINE;
        }
    case NODE_FAVORITE:
        return state == 1 ? IMAGE_FAVORITE_WITH_MAP : IMAGE_FAVORITE;
    case NODE_CAMERA:
        return (state & CAMERA_STATE_VIDEO) ? IMAGE_CAMERA_VIDEO : IMAGE_CAMERA_NO_VIDEO;
    default:
        return -1;
    }
}

void CDvrTreeCtrl::SetNodeImage(HTREEITEM item, TreeItemData* record)
{
    // A record handed to an item that does not exist is freed at once.
    if (!IsItem(item)) {
        delete record;
        return;
    }
    TreeItemData* old = GetNodeRecord(item);
    // Handing the same record again keeps it; only a different earlier record is freed.
    if (old && old != record)
        delete old;
    SetItemData(item, reinterpret_cast<std::uintptr_t>(record));
    const int image = NodeImageOf(record);
    // For example, IMAGE_CAMERA_VIDEO (4) with an offset of 15 gives a selected image of 19.
    if (image >= 0)
        SetItemImage(item, image, image + m_selectedOffset);
}

TreeItemData* CDvrTreeCtrl::GetNodeRecord(HTREEITEM item) const
{
    return reinterpret_cast<TreeItemData*>(GetItemData(item));
}

bool CDvrTreeCtrl::OnNotifyReflect(NotifyHeader& header, LRESULT& result)
{
    switch (header.code) {
    case NM_CLICK: {
        // The item under the pointer becomes the selected item.
        const QPoint point = viewport()->mapFromGlobal(GetLastMessagePos());
        if (HTREEITEM item = HitTest(point))
            SelectItem(item);
        result = 0;
        return true;
    }
    case TVN_DELETEITEM: {
        auto& nm = reinterpret_cast<NMTREEVIEW&>(header);
        if (auto* record = reinterpret_cast<TreeItemData*>(nm.itemOld.lParam)) {
            record->object = nullptr;
            delete record;
            // The item keeps no pointer to the freed record.
            if (IsItem(nm.itemOld.hItem))
                SetItemData(nm.itemOld.hItem, 0);
        }
        result = 0;
        return true;
    }
    case NM_CUSTOMDRAW:
        result = OnCustomDraw(reinterpret_cast<NMTVCUSTOMDRAW*>(&header));
        return true;
    default:
        return false;
    }
}

void CDvrTreeCtrl::OnLButtonDblClk(QPoint)
{
    // No expanding or collapsing: the pane decides what a double click does.
    NotifyHeader header;
    Notify(NM_DBLCLK, header);
}

LRESULT CDvrTreeCtrl::OnCustomDraw(NMTVCUSTOMDRAW* draw)
{
    // The item stage asks for a post-paint stage, so the tree paints the item first and
    // DrawItemText then paints over its text; returning CDRF_SKIPDEFAULT after that ends the item.
    switch (draw->dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        return CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPOSTPAINT:
        DrawItemText(draw);
        return CDRF_SKIPDEFAULT;
    default:
        return CDRF_DODEFAULT;
    }
}

void CDvrTreeCtrl::DrawItemText(NMTVCUSTOMDRAW* draw)
{
    QRect r;
    // Without a painter or a text rectangle for the item, nothing is drawn.
    if (!draw->painter || !GetItemRect(draw->item, &r, TRUE))
        return;
    QPainter& painter = *draw->painter;
    const QString text = GetItemText(draw->item);
    const int w = QFontMetrics(painter.font()).horizontalAdvance(text);
    const QColor back = ColorFromRef(m_backColour);
    const bool selected = draw->uItemState & CDIS_SELECTED;
    constexpr UINT kTextFlags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    painter.fillRect(r, back);

    const TreeItemData* record = GetNodeRecord(draw->item);
    if (!record) {
        // A group.
        COLORREF ink = kNormalText;
        if (selected) {
            // Fills begin 4 pixels left of the text rectangle and are 20 high: a selected group
            // gets w + 10 of highlight, an unselected one w + 20 of background.
            painter.fillRect(QRect(r.left() - 4, r.top(), w + 10, 20), ColorFromRef(kHighlightFill));
            ink = kSelectedText;
        } else {
            painter.fillRect(QRect(r.left() - 4, r.top(), w + 20, 20), back);
        }
        painter.setPen(ColorFromRef(ink));
        DrawWinText(painter, text, r.adjusted(1, 0, 1, 0), kTextFlags);
        return;
    }

    const DWORD kind = KindOf(record);
    // n counts the 20-pixel slots the fill covers besides the text. Example: a selected camera
    // with text 60 wide fills 20 * 3 + 60 - 10 = 110 pixels.
    int n = 0;
    if (kind == NODE_DVR || kind == NODE_FAVORITE)
        n = 1;
    else if (kind == NODE_CAMERA)
        n = 3;
    else
        return;  // another kind keeps the tree's own drawing

    const TreeItemData* shown = m_shownNode ? m_shownNode() : nullptr;
    QColor ink;
    // The shown node keeps its orange text whether or not it is selected; only its fill follows
    // the selection.
    if (shown == record) {
        painter.fillRect(QRect(r.left() - 4, r.top(), 20 * n + w - 10, 20),
                         selected ? ColorFromRef(kHighlightFill) : back);
        ink = ColorFromRef(kShownNodeText);
    } else if (!selected) {
        painter.fillRect(QRect(r.left() - 4, r.top(), 20 * n + w, 20), back);
        // An unavailable camera that is neither selected nor shown takes the palette's window-text
        // colour.
        ink = (kind == NODE_CAMERA && (record->State() & CAMERA_STATE_NOT_AVAILABLE))
                  ? QApplication::palette().color(QPalette::Active, QPalette::WindowText)
                  : ColorFromRef(kNormalText);
    } else {
        painter.fillRect(QRect(r.left() - 4, r.top(), 20 * n + w - 10, 20), ColorFromRef(kHighlightFill));
        ink = ColorFromRef(kSelectedText);
    }

    int shift = 1;
    if (kind == NODE_CAMERA) {
        // A selected camera draws the selected variants of its icons, from the second half of the
        // list.
        const int offset = selected ? m_selectedOffset : 0;
        const int motion = ((record->State() & CAMERA_STATE_MOTION) ? IMAGE_MOTION : IMAGE_NO_MOTION) + offset;
        const int recording =
            ((record->State() & CAMERA_STATE_RECORDING) ? IMAGE_RECORDING : IMAGE_NOT_RECORDING) + offset;
        if (m_imageList) {
            // The motion icon sits 3 pixels left of the text rectangle and the recording icon 20
            // pixels further right; the name then starts 41 pixels in, after both icons.
            m_imageList->Draw(painter, motion, QPoint(r.left() - 3, r.top()));
            m_imageList->Draw(painter, recording, QPoint(r.left() + 17, r.top()));
        }
        shift = 41;
    }
    painter.setPen(ink);
    DrawWinText(painter, text, r.adjusted(shift, 0, shift, 0), kTextFlags);
}

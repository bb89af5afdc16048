// Styles, item states, notification codes and notification records of the
// tree control (CTreeCtrl) and the controls built on it.
//
// A tree sends its notifications as WM_NOTIFY (wParam its control id, lParam
// a record that starts with a NotifyHeader) to its notify window, by default
// its parent widget. A tree class may handle a notification itself first
// (reflection); the owner then does not see it.
#pragma once

#include "controls/ControlDefs.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>

class QPainter;

// An item of a tree: an opaque handle, valid until the item is deleted.
struct TreeItemNode;
using HTREEITEM = TreeItemNode*;

// Insert positions and the invisible root, for InsertItem's parent and after.
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(~std::uintptr_t(0xFFFF));
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(~std::uintptr_t(0xFFFE));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(~std::uintptr_t(0xFFFD));

// Styles.
constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;

// Item states.
constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_DROPHILITED = 0x0008;
constexpr UINT TVIS_BOLD = 0x0010;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr UINT TVIS_EXPANDEDONCE = 0x0040;

// Expand actions.
constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVE_TOGGLE = 0x0003;

// Causes of a selection change.
constexpr UINT TVC_UNKNOWN = 0x0000;
constexpr UINT TVC_BYMOUSE = 0x0001;
constexpr UINT TVC_BYKEYBOARD = 0x0002;

// Image lists.
constexpr int TVSIL_NORMAL = 0;
constexpr int TVSIL_STATE = 2;

// Hit test results.
constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ABOVE = 0x0100;
constexpr UINT TVHT_BELOW = 0x0200;
constexpr UINT TVHT_TORIGHT = 0x0400;
constexpr UINT TVHT_TOLEFT = 0x0800;

// Colours: the system default.
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

// Notification codes common to the controls.
constexpr UINT NM_CLICK = 0U - 2U;
constexpr UINT NM_DBLCLK = 0U - 3U;
constexpr UINT NM_RCLICK = 0U - 5U;
constexpr UINT NM_CUSTOMDRAW = 0U - 12U;

// Tree notification codes.
constexpr UINT TVN_KEYDOWN = 0U - 412U;
constexpr UINT TVN_SELCHANGING = 0U - 450U;
constexpr UINT TVN_SELCHANGED = 0U - 451U;
constexpr UINT TVN_ITEMEXPANDING = 0U - 454U;
constexpr UINT TVN_ITEMEXPANDED = 0U - 455U;
constexpr UINT TVN_BEGINDRAG = 0U - 456U;
constexpr UINT TVN_DELETEITEM = 0U - 458U;
constexpr UINT TVN_BEGINLABELEDIT = 0U - 459U;
constexpr UINT TVN_ENDLABELEDIT = 0U - 460U;
// The moves and the end of a drag that the tree started with TVN_BEGINDRAG:
// the tree keeps the mouse until the button is released (action 1, dropped)
// or Escape is pressed or the tree loses the mouse (action 0, cancelled).
// Record NMTREEVIEW: itemNew the dragged item, ptDrag the pointer (client
// coordinates of the tree).
constexpr UINT UMN_TREE_DRAG_MOVE = 1130;
constexpr UINT UMN_TREE_DRAG_END = 1131;

// One item as a notification describes it.
struct TVITEM {
    HTREEITEM hItem = nullptr;
    UINT state = 0;                  // TVIS_ bits
    const QString* pszText = nullptr;  // label texts (label edits), else null
    std::uintptr_t lParam = 0;       // the item data
};

// TVN_SELCHANGING (return non-zero to refuse), TVN_SELCHANGED,
// TVN_ITEMEXPANDING (return non-zero to refuse), TVN_ITEMEXPANDED,
// TVN_BEGINDRAG, TVN_DELETEITEM (itemOld), UMN_TREE_DRAG_MOVE/END.
struct NMTREEVIEW {
    NotifyHeader hdr;
    UINT action = 0;  // TVC_ cause, TVE_ action, or 1 for a drop
    TVITEM itemOld;
    TVITEM itemNew;
    QPoint ptDrag;
};

// TVN_BEGINLABELEDIT (return non-zero to refuse the edit) and
// TVN_ENDLABELEDIT (item.pszText the new text, null when the edit was
// cancelled; return non-zero to give the item the new text).
struct NMTVDISPINFO {
    NotifyHeader hdr;
    TVITEM item;
};

// TVN_KEYDOWN: wVKey the virtual key (VirtualKeys.h).
struct NMTVKEYDOWN {
    NotifyHeader hdr;
    WORD wVKey = 0;
    UINT flags = 0;
};

// NM_CUSTOMDRAW: the stages of a paint, each with its painter.
constexpr DWORD CDDS_PREPAINT = 0x00000001;
constexpr DWORD CDDS_POSTPAINT = 0x00000002;
constexpr DWORD CDDS_ITEM = 0x00010000;
constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
constexpr DWORD CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;

constexpr LRESULT CDRF_DODEFAULT = 0x00;
constexpr LRESULT CDRF_SKIPDEFAULT = 0x04;
constexpr LRESULT CDRF_NOTIFYPOSTPAINT = 0x10;
constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x20;

constexpr UINT CDIS_SELECTED = 0x0001;
constexpr UINT CDIS_FOCUS = 0x0010;

struct NMTVCUSTOMDRAW {
    NotifyHeader hdr;
    DWORD dwDrawStage = 0;
    QPainter* painter = nullptr;     // the tree's painter, its font the tree's font
    QRect rc;                        // the client area (paint stages) or the item's row
    HTREEITEM item = nullptr;        // item stages
    UINT uItemState = 0;             // CDIS_ bits
    std::uintptr_t lItemlParam = 0;  // the item data
    COLORREF clrText = 0;            // item pre-paint: the colours the tree will use; may be changed
    COLORREF clrTextBk = 0;
    int iLevel = 0;                  // 0 for top-level items
};

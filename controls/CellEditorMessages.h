// Messages of the in-place cell editors and the property list, and the
// notification record with which a property editor ends.
#pragma once

#include "controls/ControlDefs.h"

#include "platform/WinTypes.h"

#include <QString>

// A cell editor (mask combo, range edit) tells its parent the user's result:
// wParam the mask or the chosen value, lParam a second value (the channel
// mask of the mode-mask combo, else 0). Sent.
constexpr UINT UM_CELL_COMMIT = WM_USER + 232;

// The property list tells its notify window that a cell was stored: wParam
// the row, lParam the column. Sent.
constexpr UINT UM_PROPLIST_CHANGED = WM_USER + 1;
// The property list asks its notify window for the choices of a drop-down
// cell right before it opens: wParam the row, lParam the column. Sent; the
// receiver refills the list's option list before returning.
constexpr UINT UM_PROPLIST_GETOPTIONS = WM_USER + 2;

// A control's command to its owner: wParam MAKELONG(control id, code),
// lParam 0. Sent.
constexpr UINT WM_COMMAND = 0x0111;
constexpr WORD BN_CLICKED = 0;
constexpr WORD CBN_SELCHANGE = 1;

// Property editors' control ids.
constexpr UINT IDC_PROPERTY_EDIT = 4660;
constexpr UINT IDC_PROPERTY_COMBO = 4661;
constexpr UINT IDC_PROPERTY_BROWSE_FILE = 4661;
constexpr UINT IDC_PROPERTY_BROWSE_FOLDER = 4662;

// WM_NOTIFY code with which an editor ends: SendMessage(list, WM_NOTIFY,
// list id, pointer to a LabelEditEnd).
constexpr UINT LVN_ENDLABELEDIT = static_cast<UINT>(-106);
constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_PARAM = 0x0004;

struct LabelEditEnd {
    NotifyHeader hdr;         // hwndFrom the list, idFrom the editor's id
    UINT mask = LVIF_TEXT;    // LVIF_PARAM when param is given
    int item = -1;            // the row
    int subItem = 0;          // the column
    const QString* text = nullptr;  // the editor's text; null after Escape
    int textLength = 0;
    LPARAM param = 0;         // the chosen drop-down item's data
};

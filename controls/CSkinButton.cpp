/*
 * Builds a skinned button through the shared base, which sends its presses and leaves, and, when a
 * tip is given, registers it under the string of its id.
 */
#include "controls/CSkinButton.h"

#include "controls/CBalloonTip.h"
#include "controls/ControlStrings.h"

CSkinButton::CSkinButton() : CSkinButtonBase(true) {}

BOOL CSkinButton::Create(const QRect& rect, QWidget* parent, UINT id, UINT message, HWND notify, CBalloonTip* tip)
{
    CreateButton(rect, parent, id, message, notify);
    if (tip)
        tip->AddTool(this, LoadControlString(id), id);
    return TRUE;
}

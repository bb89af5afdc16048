/*
 * Lets the operator move the selected pane's PTZ camera to one of nine presets or save its
 * position as one. Two mode buttons post UM_PRESET_MODE with their id, which sets the mode; a
 * chosen key becomes a command through PresetCommand, sent through the global view.
 */
#include "live/CPresetPopup.h"

#include "live/CKUVView.h"
#include "live/PtzCommands.h"
#include "live/PtzMessages.h"
#include "services/ViewGlobals.h"

#include <QKeyEvent>

CPresetPopup::CPresetPopup(QWidget* view, CSkinButton* presetButton, CBalloonTip* tip)
    : CPtzPopup(view, presetButton, kHeight, UM_PRESET_BUTTON), m_tip(tip)
{
}

void CPresetPopup::OnInitDialog()
{
    CPtzPopup::OnInitDialog();
    // Both mode buttons sit below the keys, side by side; their bottom edge, 86 + 24, is the
    // pop-up's full height of 110.
    m_modeButtons[0].Create(QRect(0, 86, 46, 24), this, kMoveButton, UM_PRESET_MODE, GetSafeHwnd(), m_tip);
    m_modeButtons[1].Create(QRect(46, 86, 46, 24), this, kSaveButton, UM_PRESET_MODE, GetSafeHwnd(), m_tip);
    SetMode(0);
}

void CPresetPopup::SetMode(int mode)
{
    m_mode = mode;
    m_modeButtons[0].SetCheck(mode == 0);
    m_modeButtons[1].SetCheck(mode == 1);
}

void CPresetPopup::OnKeyChosen(int key)
{
    const PtzCommand command = PresetCommand(m_mode, key);
    // Without a global view a chosen key does nothing.
    if (GlobalView)
        GlobalView->SendPtzToTarget(command.command, command.value);
}

LRESULT CPresetPopup::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == UM_PRESET_MODE) {
        if (wParam == kMoveButton || wParam == kSaveButton)
            SetMode(int(wParam - kMoveButton));
        return 0;
    }
    return CPtzPopup::OnMessage(msg, wParam, lParam);
}

void CPresetPopup::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        SetMode(m_mode == 0 ? 1 : 0);
        return;
    }
    CPtzPopup::keyPressEvent(event);
}

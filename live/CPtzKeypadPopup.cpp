/*
 * Maps each key of the PTZ keypad pop-up through KeypadCommand to a PTZ command and value, sent
 * through the global view when there is one.
 */
#include "live/CPtzKeypadPopup.h"

#include "live/CKUVView.h"
#include "live/PtzCommands.h"
#include "live/PtzMessages.h"
#include "services/ViewGlobals.h"

CPtzKeypadPopup::CPtzKeypadPopup(QWidget* view, CSkinButton* auxiliaryButton)
    : CPtzPopup(view, auxiliaryButton, kHeight, UM_PTZ_KEY)
{
}

void CPtzKeypadPopup::OnKeyChosen(int key)
{
    const PtzCommand command = KeypadCommand(key);
    if (GlobalView)
        GlobalView->SendPtzToTarget(command.command, command.value);
}

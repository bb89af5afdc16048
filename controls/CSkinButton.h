// The skinned push or toggle button of the main window and its pop-ups.
// Presses (event 0) and leaves while pressed (event 2) are sent to the notify
// window; clicks (1) and releases outside (2) are posted. A toggle (strip of
// more than 6 cells) reports only clicks unless SendPressForToggle is set.
#pragma once

#include "controls/CSkinButtonBase.h"

class CBalloonTip;

class CSkinButton : public CSkinButtonBase {
public:
    CSkinButton();

    // rect in the parent's client pixels; message 0 means the id; notify 0
    // means the parent (which must be a message target to hear anything).
    // With a tip, the button is registered with the text of string id.
    virtual BOOL Create(const QRect& rect, QWidget* parent, UINT id, UINT message = 0, HWND notify = 0,
                        CBalloonTip* tip = nullptr);

    // A toggle also reports presses and releases without a click.
    bool SendPressForToggle = false;

protected:
    bool ReportsPressForToggle() const override { return SendPressForToggle; }
};

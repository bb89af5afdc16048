// The Auxiliary keypad pop-up (dialog 5400): keys 1-9 send the keypad
// commands of the PTZ camera of the selected pane.
#pragma once

#include "live/CPtzPopup.h"

class CPtzKeypadPopup : public CPtzPopup {
public:
    static constexpr int kDialogId = 5400;
    static constexpr int kHeight = 92;

    CPtzKeypadPopup(QWidget* view, CSkinButton* auxiliaryButton);

protected:
    void OnKeyChosen(int key) override;
};

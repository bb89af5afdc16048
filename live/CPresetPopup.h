// The preset pop-up (dialog 5300): nine preset buttons that move the PTZ
// camera of the selected pane to a preset or save its position as one, as
// the mode buttons Preset Move and Preset Save choose. The digit keys choose
// presets, Left and Right switch the mode.
#pragma once

#include "live/CPtzPopup.h"

class CBalloonTip;

class CPresetPopup : public CPtzPopup {
public:
    static constexpr int kDialogId = 5300;
    static constexpr int kHeight = 110;
    static constexpr UINT kMoveButton = 3871;
    static constexpr UINT kSaveButton = 3872;

    CPresetPopup(QWidget* view, CSkinButton* presetButton, CBalloonTip* tip);

    // Creates the keys and the mode buttons, mode 0 (move).
    void OnInitDialog() override;
    // 0 move, 1 save.
    int Mode() const { return m_mode; }
    CSkinButton& ModeButton(int mode) { return m_modeButtons[mode]; }

protected:
    void OnKeyChosen(int key) override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetMode(int mode);

    CBalloonTip* m_tip;
    CSkinButton m_modeButtons[2];
    int m_mode = 0;
};

// The remote-setup page Camera Setup: a live picture of the selected camera
// of the DVR being set up, its settings in words ("Camera Information"), and
// the grid of every camera's brightness, contrast, saturation, AGC, PTZ
// controller, port and ID and label, edited straight in the view's
// configuration block (Configuration Apply sends it).
//
// The live pane borrows the setup session's channels as the setup pages'
// consumer (2): the page lends it every channel of the DVR and asks for the
// selected camera's alone; when the page goes it gives them all back.
#pragma once

#include "remotesetup/CRemoteSetupPage.h"

#include "services/CVideoPane.h"

#include <QFont>

class CAppDvrSession;
class CCameraSettingsGrid;
class QGroupBox;
class QLabel;

class CCameraSetupPage : public CRemoteSetupPage {
public:
    static constexpr int kPageIndex = 2;
    static constexpr int kTemplateId = 4502;
    static constexpr int kInfoGroupId = 4002;
    static constexpr int kFirstValueId = 4004;  // 4004, 4006, ... 4018
    static constexpr int kInfoRows = 8;
    static constexpr int kCaptionId = 4020;
    static constexpr int kGridId = 4021;
    static constexpr QRect kPaneRect{QPoint(14, 12), QPoint(369, 303)};

    CCameraSetupPage();
    ~CCameraSetupPage() override;

    int SelectedCamera() const { return m_selected; }
    CVideoPane& Pane() { return m_pane; }
    QGroupBox* InfoGroup() const { return m_infoGroup; }
    CCameraSettingsGrid* Grid() const { return m_grid; }
    // The value shown in row 0-7 of the information panel.
    QString InfoValue(int row) const;

protected:
    void OnPageFill() override;
    void OnConfigBlockChanged() override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // UM_SETTING_CHANGED: row the selected camera, column -1 a new selection.
    void OnSettingChanged(int row, int column);
    void RefreshInfo();
    // The view's audio channel mask from the block: the cameras whose sound
    // is sent over the network.
    void ReadAudioChannels();
    // Camera is in the view's audio channel mask.
    bool HasSound(int camera) const;
    // Gives the channels back and lets the view's selection and audio go; once.
    void ReleaseLive();
    CAppDvrSession* Session() const;

    QFont m_font;
    BITMAPINFOHEADER m_header;
    CVideoPane m_pane;
    QGroupBox* m_infoGroup = nullptr;
    QLabel* m_values[kInfoRows] = {};
    QLabel* m_caption = nullptr;
    CCameraSettingsGrid* m_grid = nullptr;
    QString m_captionText;
    int m_model = 0;
    int m_cameras = 0;
    int m_selected = -1;
    bool m_released = false;
};

// The remote-setup page System Information: the DVR's model and versions,
// modules, MAC address, temperatures, fans, video standard, the span of the
// recordings, the disks and a row of lamps per kind of channel. It asks the
// DVR for a fresh status record every 3 seconds; the view copies each reply
// into the configuration block and tells the page. With the DVR's Control
// right its sensor buttons trigger sensor inputs and its output buttons
// switch alarm outputs. It edits nothing of the configuration.
#pragma once

#include "remotesetup/CRemoteSetupPage.h"

#include <QFont>
#include <QHash>

class CSkinToggleButton;
class QLabel;
class QFrame;
struct DvrStatusRecord;

class CSystemInfoPage : public CRemoteSetupPage {
public:
    static constexpr int kPageIndex = 0;
    static constexpr int kTemplateId = 4500;
    static constexpr UINT kStatusTimer = 4;
    static constexpr UINT kStatusPeriodMs = 3000;
    static constexpr UINT kFirstChannelId = 3801;
    static constexpr int kChannels = 16;
    static constexpr int kAudioChannels = 8;
    static constexpr int kOutputs = 8;

    CSystemInfoPage();
    ~CSystemInfoPage() override;

    // The text a static of the page shows (0 ids give an empty text).
    QString ShownText(UINT id) const;
    bool IsShown(UINT id) const;
    Qt::Alignment TextAlignment(UINT id) const;
    int SensorButtonCount() const { return m_sensorCount; }
    int OutputButtonCount() const { return m_outputCount; }
    CSkinToggleButton* SensorButton(int n) const;
    CSkinToggleButton* OutputButton(int n) const;
    // Lamp rows: 0 camera input, 1 video recording, 2 audio, 3 motion; null
    // for a channel the model does not have.
    CSkinToggleButton* Lamp(int row, int n) const;

    void UpdateLayout();
    void ShowStatus();
    void OnSensorButton(int n);
    void OnOutputButton(int n);

protected:
    void OnPageFill() override;
    void OnConfigBlockChanged() override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* AddText(UINT id, const QString& text, const QRect& rect, const QFont& font);
    QFrame* AddFrame(UINT id, const QRect& rect, bool line);
    void SetText(UINT id, const QString& text);
    void ShowControl(UINT id, bool show);
    void ShowDisks(const DvrStatusRecord& status);
    bool HasControlRight() const;
    // The block's status part, null without a view.
    const DvrStatusRecord* Status() const;

    QFont m_titleFont;
    QFont m_font;
    int m_model = 0;
    int m_variant = 0;
    int m_cameraCount = 0;
    int m_audioCount = 0;
    int m_modelSensors = 0;
    int m_modelOutputs = 0;
    int m_lastIoExtension = 255;
    int m_sensorCount = 0;
    int m_outputCount = 0;
    QHash<UINT, QWidget*> m_controls;
    CSkinToggleButton* m_lamps[4][kChannels] = {};
    CSkinToggleButton* m_sensorButtons[kChannels] = {};
    CSkinToggleButton* m_outputButtons[kOutputs] = {};
};

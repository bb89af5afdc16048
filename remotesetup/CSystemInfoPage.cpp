/*
 * Shows the DVR's status record on a fixed-layout page. The constructor reads the model and
 * channel counts from the setup session's information record and builds labels, frames, lamps and
 * buttons at fixed pixel positions, registering each in m_controls under its control id. Every
 * later lookup goes through that map. OnPageFill translates the texts and lays the page out by
 * model and status flags, then posts UM_CONFIG_BLOCK_CHANGED; OnConfigBlockChanged fills the texts
 * and lamps through ShowStatus. A timer keeps requesting new status records, and the sensor and
 * output buttons act on the DVR only for users with the control right.
 */
#include "remotesetup/CSystemInfoPage.h"

#include "remotesetup/DiskStatusText.h"
#include "remotesetup/ModelNameTable.h"
#include "remotesetup/RemoteSetupMessages.h"
#include "remotesetup/RemoteSetupPagePaint.h"
#include "remotesetup/SystemStatusText.h"

#include "services/AppGlobals.h"
#include "controls/CSkinToggleButton.h"
#include "controls/ControlDefs.h"
#include "controls/ControlWindows.h"
#include "dvrlib/DvrSystemConfig.h"
#include "dvrlib/DvrUserRights.h"
#include "lang/LanguageFile.h"
#include "services/CAppDvrSession.h"
#include "services/MainViewState.h"
#include "services/ViewGlobals.h"
#include "services/DvrModelTable.h"

#include <QFrame>
#include <QLabel>

#include <algorithm>

namespace {

// The kStr constants are language string ids for LoadLangString. The others are control ids, used
// as dialog ids and as keys of m_controls.
constexpr UINT kStrAudioOk = 20010;
constexpr UINT kStrNotAvailable = 20008;
constexpr UINT kTitle = 4001;
constexpr UINT kModelVersion = 4004;
constexpr UINT kAudioModule = 4007;
constexpr UINT kScsiUsbModule = 4009;
constexpr UINT kMacAddress = 4011;
// These are the first of consecutive id runs. The temperature and fan texts take three ids each
// (4013-4015, 4017-4019), and the internal and external disk texts take four each (4026-4029,
// 4032-4035).
constexpr UINT kFirstTemperature = 4013;
constexpr UINT kFirstFan = 4017;
constexpr UINT kVgaMode = 4021;
constexpr UINT kRecordFile = 4023;
constexpr UINT kFirstInternalDisk = 4026;
constexpr UINT kExternalLabel = 4030;
constexpr UINT kRemovableLabel = 4031;
constexpr UINT kFirstExternalDisk = 4032;
constexpr UINT kPairFrame1 = 4036;
constexpr UINT kPairFrame2 = 4037;
constexpr UINT kRemovableFrame = 4038;
constexpr UINT kFanOkWord = 4047;
constexpr UINT kFanFailWord = 4048;

// These x positions are shared by the lamps and by both button rows, so every row lines up by
// channel. Positions within a group of four are 22 px apart, and groups are 30 px apart: 276 to
// 306, for example.
constexpr int kLampX[CSystemInfoPage::kChannels] = {210, 232, 254, 276, 306, 328, 350, 372,
                                                   402, 424, 446, 468, 498, 520, 542, 564};
// Each lamp row sits 1 px below its label row. The labels are at 390 + 30k, so the camera-input
// label at 390 pairs with lamps at 391, and the alarm-out label at 540 pairs with buttons at 541.
constexpr int kLampRowY[4] = {391, 421, 451, 481};  // camera input, video, audio, motion
constexpr int kSensorRowY = 511;
constexpr int kOutputRowY = 541;
constexpr QSize kLampSize(19, 17);

// Because the shift is on a DWORD, n must stay below 32.
bool Bit(DWORD mask, int n)
{
    return (mask >> n) & 1;
}

}  // namespace

CSystemInfoPage::CSystemInfoPage() : CRemoteSetupPage(kPageIndex, kTemplateId)
{
    SetRemotePagePalette(this);
    // Without a session or information record, the model and the counts keep their initial values.
    CAppDvrSession* session = GlobalViewState ? GlobalViewState->m_setupSession : nullptr;
    if (const DvrInfoRecord* info = session ? session->GetDvrInfo() : nullptr) {
        m_model = DvrModelNumber(*info);
        m_variant = DvrModelVariant(*info);
        const std::int32_t* row = DvrModelRow(info->modelWord);
        // Each count is clamped to the size of the array it indexes. If the model table reports
        // more channels, the lamp and button loops still stay inside m_lamps, m_sensorButtons and
        // m_outputButtons.
        m_cameraCount = std::clamp<int>(row[MODEL_CAMERAS], 0, kChannels);
        m_audioCount = std::clamp<int>(row[MODEL_AUDIO_INPUTS], 0, kAudioChannels);
        m_modelSensors = std::clamp<int>(row[MODEL_SENSORS], 0, kChannels);
        m_modelOutputs = std::clamp<int>(row[MODEL_ALARM_OUTPUTS], 0, kOutputs);
    }

    m_font = MakeDialogFont();
    m_titleFont = m_font;
    // The title is five pixels taller than the dialog font, and bold.
    m_titleFont.setPixelSize(m_font.pixelSize() > 0 ? m_font.pixelSize() + 5 : 17);
    m_titleFont.setWeight(QFont::Bold);

    AddText(kTitle, QStringLiteral("System Information"), QRect(40, 14, 630, 26), m_titleFont);
    // Horizontal separator lines, paired with their ids by index.
    const int lines[] = {48, 88, 308, 378, 568};
    const UINT lineIds[] = {4002, 4005, 4024, 4039, 4046};
    for (int i = 0; i < 5; ++i)
        AddFrame(lineIds[i], QRect(40, lines[i], 630, 2), true);

    struct Row {
        UINT label;
        const char* text;
        UINT value;
        int y;
    };
    // Every label starts at x 40 with width 164. Its value text starts at x 210, the same x as the
    // first lamp column.
    const Row rows[] = {{4003, "Model/Version :", kModelVersion, 60}, {4006, "Audio Module :", kAudioModule, 100},
                        {4008, "SCSI/USB Module :", kScsiUsbModule, 130}, {4010, "MAC Address :", kMacAddress, 160},
                        {4020, "VGA Mode :", kVgaMode, 250},           {4022, "Record File :", kRecordFile, 280}};
    for (const Row& r : rows) {
        AddText(r.label, QString::fromLatin1(r.text), QRect(40, r.y, 164, 16), m_font);
        AddText(r.value, QString(), QRect(210, r.y, 460, 16), m_font);
    }
    AddText(4012, QStringLiteral("Temperature :"), QRect(40, 190, 164, 16), m_font);
    AddText(4016, QStringLiteral("Fan Status :"), QRect(40, 220, 164, 16), m_font);
    for (int k = 0; k < 3; ++k) {
        // Three cells per line at x 210, 366 and 522, each 148 px wide, leaving an 8 px gap
        // between them.
        AddText(kFirstTemperature + UINT(k), QString(), QRect(210 + 156 * k, 190, 148, 16), m_font);
        AddText(kFirstFan + UINT(k), QString(), QRect(210 + 156 * k, 220, 148, 16), m_font);
    }

    // The pair frames span x 168-418 and 420-670. Each encloses two of the internal disk cells at
    // x 170, 296, 422 and 548. The removable frame covers only the first column of both disk rows
    // (y 306-374).
    AddFrame(kPairFrame1, QRect(168, 306, 250, 36), false);
    AddFrame(kPairFrame2, QRect(420, 306, 250, 36), false);
    AddFrame(kRemovableFrame, QRect(168, 306, 124, 68), false);
    AddText(4025, QStringLiteral("Internal HDD :"), QRect(40, 320, 124, 16), m_font);
    AddText(kExternalLabel, QStringLiteral("External HDD :"), QRect(40, 350, 124, 16), m_font);
    // The external and removable labels share one rectangle, and UpdateLayout shows only one of
    // them.
    AddText(kRemovableLabel, QStringLiteral("Removable HDD :"), QRect(40, 350, 124, 16), m_font);
    for (int d = 0; d < 4; ++d) {
        AddText(kFirstInternalDisk + UINT(d), QString(), QRect(170 + 126 * d, 320, 120, 16), m_font)
            ->setAlignment(Qt::AlignCenter);
        AddText(kFirstExternalDisk + UINT(d), QString(), QRect(170 + 126 * d, 350, 120, 16), m_font)
            ->setAlignment(Qt::AlignCenter);
    }

    const char* channelLabels[] = {"Camera Input :",      "Record Video :",  "Record Audio :",
                                   "Motion Detection :", "Sensor Input :", "Alarm Out :"};
    for (int k = 0; k < 6; ++k)
        AddText(4040 + UINT(k), QString::fromLatin1(channelLabels[k]), QRect(40, 390 + 30 * k, 164, 16), m_font);
    // These hidden labels only carry the OK and Fail words. ShowStatus reads their current text
    // back through ShownText, so whatever text they hold after translation is what the fan lines
    // show.
    AddText(kFanOkWord, QStringLiteral("OK"), QRect(0, 0, 0, 0), m_font)->hide();
    AddText(kFanFailWord, QStringLiteral("Fail"), QRect(0, 0, 0, 0), m_font)->hide();

    // Lamps for the channels the model has; camera-input lamps show cell 3
    // when off and cell 0 when on, the others cells 0 and 4.
    const int lampCounts[4] = {m_cameraCount, m_cameraCount, m_audioCount, m_cameraCount};
    // Lamps exist only for n below the row's count, and ShowStatus loops over the same counts, so
    // it touches only lamps made here. The camera, video and motion rows use the camera count; the
    // audio row uses the audio count.
    for (int row = 0; row < 4; ++row) {
        for (int n = 0; n < lampCounts[row]; ++n) {
            auto* lamp = new CSkinToggleButton;
            const UINT id = kFirstChannelId + UINT(n);
            lamp->Create(QRect(QPoint(kLampX[n], kLampRowY[row]), kLampSize), this, id, 0, row == 0 ? 3 : 0,
                         row == 0 ? 0 : 4);
            // Disabled, so the lamps only display state and never take clicks.
            lamp->setEnabled(false);
            m_lamps[row][n] = lamp;
        }
    }
    // The buttons flip between the plain and the lit cell at a click; the
    // page then shows what the DVR was told (or the state as it was).
    for (int n = 0; n < kChannels; ++n) {
        m_sensorButtons[n] = new CSkinToggleButton;
        // Both button rows reuse ids kFirstChannelId + n. OnMessage tells the rows apart by the
        // message each was created with and recovers n as wParam minus kFirstChannelId.
        m_sensorButtons[n]->Create(QRect(QPoint(kLampX[n], kSensorRowY), kLampSize), this, kFirstChannelId + UINT(n),
                                   UM_SYSINFO_CHANNEL_BUTTON, 0, 4);
        // Hidden until ShowStatus knows how many sensors and outputs the DVR has.
        m_sensorButtons[n]->hide();
    }
    for (int n = 0; n < kOutputs; ++n) {
        m_outputButtons[n] = new CSkinToggleButton;
        m_outputButtons[n]->Create(QRect(QPoint(kLampX[n], kOutputRowY), kLampSize), this, kFirstChannelId + UINT(n),
                                   UM_SYSINFO_OUTPUT_BUTTON, 0, 4);
        m_outputButtons[n]->hide();
    }
    // The destructor kills this timer. Each tick asks the session for a new status record.
    SetTimer(kStatusTimer, kStatusPeriodMs);
}

CSystemInfoPage::~CSystemInfoPage()
{
    KillTimer(kStatusTimer);
}

QLabel* CSystemInfoPage::AddText(UINT id, const QString& text, const QRect& rect, const QFont& font)
{
    // The label is parented to the page and registered in m_controls, so SetText, ShowControl,
    // ShownText and IsShown can find it by id.
    auto* label = new QLabel(text, this);
    SetDlgCtrlID(label, id);
    label->setFont(font);
    label->setGeometry(rect);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_controls.insert(id, label);
    return label;
}

QFrame* CSystemInfoPage::AddFrame(UINT id, const QRect& rect, bool line)
{
    auto* frame = new QFrame(this);
    SetDlgCtrlID(frame, id);
    frame->setGeometry(rect);
    frame->setFrameShape(line ? QFrame::HLine : QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    m_controls.insert(id, frame);
    return frame;
}

QString CSystemInfoPage::ShownText(UINT id) const
{
    auto* label = qobject_cast<QLabel*>(m_controls.value(id));
    // Returns an empty string for an unknown id or a control that isn't a label.
    return label ? label->text() : QString();
}

bool CSystemInfoPage::IsShown(UINT id) const
{
    QWidget* control = m_controls.value(id);
    return control && !control->isHidden();
}

Qt::Alignment CSystemInfoPage::TextAlignment(UINT id) const
{
    auto* label = qobject_cast<QLabel*>(m_controls.value(id));
    // Only the horizontal part of the alignment is returned. An unknown id or a non-label gives no
    // alignment flags.
    return label ? label->alignment() & Qt::AlignHorizontal_Mask : Qt::Alignment();
}

CSkinToggleButton* CSystemInfoPage::SensorButton(int n) const
{
    // An index outside 0..kChannels-1 returns null, which OnSensorButton treats as nothing to do.
    return n >= 0 && n < kChannels ? m_sensorButtons[n] : nullptr;
}

CSkinToggleButton* CSystemInfoPage::OutputButton(int n) const
{
    return n >= 0 && n < kOutputs ? m_outputButtons[n] : nullptr;
}

CSkinToggleButton* CSystemInfoPage::Lamp(int row, int n) const
{
    return row >= 0 && row < 4 && n >= 0 && n < kChannels ? m_lamps[row][n] : nullptr;
}

void CSystemInfoPage::SetText(UINT id, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(m_controls.value(id)))
        label->setText(text);
}

void CSystemInfoPage::ShowControl(UINT id, bool show)
{
    if (QWidget* control = m_controls.value(id))
        control->setVisible(show);
}

const DvrStatusRecord* CSystemInfoPage::Status() const
{
    const DvrConfigBlock* block = ConfigBlock();
    // The status record lives inside the configuration block. Without a block this returns null
    // and every caller skips its work.
    return block ? &block->status : nullptr;
}

bool CSystemInfoPage::HasControlRight() const
{
    CAppDvrSession* session = GlobalViewState ? GlobalViewState->m_setupSession : nullptr;
    const DvrInfoRecord* info = session ? session->GetDvrInfo() : nullptr;
    // The rights field is shifted left 16 bits into the word that DvrUserRights::LoginByte reads.
    // The control bit of that byte decides the right.
    return info && (DvrUserRights::LoginByte(DWORD(info->rights) << 16) & DvrUserRights::kLoginControl);
}

// ---- Filling -----------------------------------------------------------------

void CSystemInfoPage::OnPageFill()
{
    // Translation comes first so that UpdateLayout's "not available" texts are not overwritten
    // afterwards.
    TranslateDialog(kTemplateId, this);
    UpdateLayout();
}

void CSystemInfoPage::UpdateLayout()
{
    const DvrStatusRecord* status = Status();
    // Without a status record the flags are 0. The disks then count as unmirrored and the
    // temperature line shows "not available".
    const DWORD flags = status ? status->deviceStatus : 0;
    const bool mirrored = flags & DvrStatusFlags::kMirroredDisks;
    // Model 7 swaps the external label for the removable one and uses a single removable frame,
    // shown only for mirrored disks. Other models use the pair frames. Models 8 and 9 also disable
    // the external label and hide ids 4031-4035, which are the removable label and all four
    // external disk texts.
    if (m_model == 7) {
        ShowControl(kExternalLabel, false);
        ShowControl(kRemovableLabel, true);
        ShowControl(kPairFrame1, false);
        ShowControl(kPairFrame2, false);
        ShowControl(kRemovableFrame, mirrored);
    } else {
        ShowControl(kExternalLabel, true);
        ShowControl(kRemovableLabel, false);
        ShowControl(kRemovableFrame, false);
        ShowControl(kPairFrame1, mirrored);
        ShowControl(kPairFrame2, mirrored);
        if (m_model == 8 || m_model == 9) {
            if (QWidget* label = m_controls.value(kExternalLabel))
                label->setEnabled(false);
            for (UINT id = kRemovableLabel; id <= kFirstExternalDisk + 3; ++id)
                ShowControl(id, false);
        }
    }
    // Only the first temperature and fan cells change here. When the DVR reports nothing, the
    // first cell is left-aligned and shows "not available" while the other two stay empty. When
    // the DVR does report, the first cell is centred for ShowStatus's values.
    if (auto* first = qobject_cast<QLabel*>(m_controls.value(kFirstTemperature))) {
        const bool sensors = flags & DvrStatusFlags::kTemperatureSensors;
        first->setAlignment((sensors ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
        if (!sensors)
            first->setText(LoadLangString(kStrNotAvailable));
    }
    if (auto* first = qobject_cast<QLabel*>(m_controls.value(kFirstFan))) {
        const bool fans = status && status->fanStatus != 0;
        first->setAlignment((fans ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
        if (!fans)
            first->setText(LoadLangString(kStrNotAvailable));
    }
    // The message is posted rather than handled directly, so the status is filled in after the
    // layout has been set.
    PostMessage(UM_CONFIG_BLOCK_CHANGED, 0, 0);
}

void CSystemInfoPage::OnConfigBlockChanged()
{
    // The page's controls are refreshed before the base reacts to the changed block.
    ShowStatus();
    CRemoteSetupPage::OnConfigBlockChanged();
}

void CSystemInfoPage::ShowStatus()
{
    const DvrStatusRecord* status = Status();
    if (!status)
        return;
    const DvrStatusRecord& s = *status;

    // 1. Buttons: the I/O extension gives 16 sensors and 8 outputs.
    if (s.ioExtension != m_lastIoExtension) {
        m_lastIoExtension = s.ioExtension;
        m_sensorCount = s.ioExtension ? kChannels : m_modelSensors;
        m_outputCount = s.ioExtension ? kOutputs : m_modelOutputs;
        for (int n = 0; n < kChannels; ++n)
            m_sensorButtons[n]->setVisible(n < m_sensorCount);
        for (int n = 0; n < kOutputs; ++n)
            m_outputButtons[n]->setVisible(n < m_outputCount);
    }

    // 2-5. Model, modules, MAC.
    SetText(kModelVersion, FormatModelVersion(WORD(m_model), WORD(m_variant), s.softwareVersion, s.softwarePatch,
                                              s.systemRevision));
    SetText(kAudioModule, LoadLangString(s.deviceStatus & DvrStatusFlags::kAudioModule ? kStrAudioOk : kStrNotAvailable));
    const bool usb = s.deviceStatus & DvrStatusFlags::kUsbModule;
    const bool scsi = s.deviceStatus & DvrStatusFlags::kScsiModule;
    // Both modules give "USB/SCSI", and neither gives "not available".
    SetText(kScsiUsbModule, usb ? (scsi ? QStringLiteral("USB/SCSI") : QStringLiteral("USB"))
                                : (scsi ? QStringLiteral("SCSI") : LoadLangString(kStrNotAvailable)));
    SetText(kMacAddress, FormatMacAndSpeed(s));

    // 6-7. Temperatures and fans, only when the DVR reports them.
    if (s.deviceStatus & DvrStatusFlags::kTemperatureSensors) {
        for (int k = 0; k < 3; ++k)
            SetText(kFirstTemperature + UINT(k), FormatTemperature(s.temperature[k]));
    }
    if (s.fanStatus != 0) {
        // The OK and Fail words are read again on each refresh from the hidden labels.
        const QString ok = ShownText(kFanOkWord);
        const QString fail = ShownText(kFanFailWord);
        const QString none = LoadLangString(kStrNotAvailable);
        for (int k = 0; k < 3; ++k)
            SetText(kFirstFan + UINT(k), FormatFanState(s.fanStatus, k, ok, fail, none));
    }

    // 8-10.
    SetText(kVgaMode, s.videoStandard ? QStringLiteral("NTSC") : QStringLiteral("PAL"));
    SetText(kRecordFile, FormatRecordSpan(s, LoadLangString(kStrNotAvailable)));
    ShowDisks(s);

    // 11. Lamps and buttons.
    for (int n = 0; n < m_cameraCount; ++n) {
        m_lamps[0][n]->SetCheck(Bit(s.cameraStatus, n));
        m_lamps[1][n]->SetCheck(Bit(s.recordVideo, n));
        m_lamps[3][n]->SetCheck(Bit(s.motionMask, n));
    }
    for (int n = 0; n < m_audioCount; ++n)
        m_lamps[2][n]->SetCheck(Bit(s.recordAudio, n));
    for (int n = 0; n < m_sensorCount; ++n)
        m_sensorButtons[n]->SetCheck(Bit(s.sensorMask, n));
    for (int n = 0; n < m_outputCount; ++n)
        m_outputButtons[n]->SetCheck(Bit(s.alarmOutputs, n));
}

void CSystemInfoPage::ShowDisks(const DvrStatusRecord& s)
{
    const bool mirrored = s.deviceStatus & DvrStatusFlags::kMirroredDisks;
    auto disk = [&](int d) { return mirrored ? FormatMirroredDiskText(d, s, true) : FormatDiskText(d, s, true); };
    // Model 7 fills only the first cell of each row: disk 0 in the internal row and disk 2 in the
    // removable row, the two cells the removable frame encloses.
    if (m_model == 7) {
        SetText(kFirstInternalDisk, disk(0));
        SetText(kFirstExternalDisk, disk(2));
        return;
    }
    // Mirrored pairs stand side by side inside their frames: 0 2 | 1 3.
    const int order[4] = {0, 2, 1, 3};
    for (int k = 0; k < 4; ++k)
        SetText(kFirstInternalDisk + UINT(k), mirrored ? disk(order[k]) : disk(k));
    if (m_model != 8 && m_model != 9) {
        for (int k = 0; k < 4; ++k)
            SetText(kFirstExternalDisk + UINT(k), FormatDiskText(4 + k, s, true));
    }
}

// ---- Sensor and output buttons -----------------------------------------------

void CSystemInfoPage::OnSensorButton(int n)
{
    CSkinToggleButton* button = SensorButton(n);
    const DvrConfigBlock* block = ConfigBlock();
    if (!button || !block)
        return;
    CAppDvrSession* session = GlobalViewState ? GlobalViewState->m_setupSession : nullptr;
    // With the right, sensor n's single-bit mask goes to the DVR and the button is shown lit.
    // Otherwise the button returns to the block's status bit, undoing the flip made by the click.
    // The block itself is not changed here.
    if (session && HasControlRight()) {
        session->SendSensorMask(DWORD(1) << n);
        button->SetCheck(true);
    } else {
        button->SetCheck(Bit(block->status.sensorMask, n));
    }
}

void CSystemInfoPage::OnOutputButton(int n)
{
    CSkinToggleButton* button = OutputButton(n);
    DvrConfigBlock* block = ConfigBlock();
    if (!button || !block)
        return;
    CAppDvrSession* session = GlobalViewState ? GlobalViewState->m_setupSession : nullptr;
    if (!session || !HasControlRight()) {
        button->SetCheck(Bit(block->status.alarmOutputs, n));
        return;
    }
    // The button's new state (it flipped at the click).
    const bool on = button->GetCheck() != 0;
    if (on)
        block->status.alarmOutputs = WORD(block->status.alarmOutputs | (1u << n));
    else
        block->status.alarmOutputs = WORD(block->status.alarmOutputs & ~(1u << n));
    button->SetCheck(on);
    session->SetAlarmOutputs(block->status.alarmOutputs);
}

LRESULT CSystemInfoPage::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    // Every WM_TIMER, whatever its id, requests a fresh status record from the setup session.
    case WM_TIMER:
        if (CAppDvrSession* session = GlobalViewState ? GlobalViewState->m_setupSession : nullptr)
            session->RequestStatusRecord();
        return 0;
    case UM_SYSINFO_CHANNEL_BUTTON:
        // Only click notifications act. Anything else is swallowed.
        if (lParam == kSkinButtonClicked)
            OnSensorButton(int(wParam) - int(kFirstChannelId));
        return 0;
    case UM_SYSINFO_OUTPUT_BUTTON:
        if (lParam == kSkinButtonClicked)
            OnOutputButton(int(wParam) - int(kFirstChannelId));
        return 0;
    default: return CRemoteSetupPage::OnMessage(msg, wParam, lParam);
    }
}

void CSystemInfoPage::paintEvent(QPaintEvent*)
{
    // Only the background is painted here; the child controls paint themselves.
    PaintRemotePageBackground(this);
}

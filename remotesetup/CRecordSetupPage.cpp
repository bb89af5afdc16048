/*
 * Builds the Record Setup page's controls and keeps the motion-area editor, the information panel
 * and the grid in step with the selected camera. A UM_SETTING_CHANGED message carries a row and a
 * column. OnSettingChanged binds the editor to that camera, refreshes the panel and, when the DVR
 * reports the camera as both installed and permitted, lends it to the setup consumer for live
 * video and audio. A new block unchecks the ALL button, derives area modes again and posts the
 * same message for the editor's camera. Shutdown releases all of this once, whether it is reached
 * from closeEvent or from the destructor.
 */
#include "remotesetup/CRecordSetupPage.h"

#include "remotesetup/CCellCheckButton.h"
#include "remotesetup/CMotionAreaEditor.h"
#include "remotesetup/CRecordSettingsGrid.h"
#include "remotesetup/RemoteSetupMessages.h"
#include "remotesetup/SetupFormatters.h"

#include "services/AppGlobals.h"
#include "controls/FitWindowToText.h"
#include "controls/TreeItemData.h"
#include "dvrlib/DvrCameraConfig.h"
#include "lang/ControlIds.h"
#include "lang/LanguageFile.h"
#include "services/CAppDvrSession.h"
#include "services/MainViewState.h"
#include "services/ChannelConsumer.h"
#include "services/FavoriteLayout.h"
#include "services/SessionEntry.h"
#include "services/ViewGlobals.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>

namespace {

// The panel uses id pairs starting at kFirstLabelId: 4003+2k holds label k and 4004+2k holds its
// value.
constexpr int kGroupId = 4002;
constexpr int kFirstLabelId = 4003;
constexpr int kRows = 10;
constexpr int kLineId = 4023;
constexpr int kCaptionId = 4024;
constexpr int kGridCaptionId = 4026;
constexpr UINT kEditorId = 4030;
// OnPageFill resets the group caption to this text before translating; RefreshPanel then appends
// the camera number.
constexpr const char* kGroupCaption = "Camera Information";

// Row k's label, in the same order as the values RefreshPanel builds.
const char* const kLabels[kRows] = {"Record Mode :", "Event :",    "Resolution :", "Compression :",
                                    "Rec. Speed :",  "Audio :",    "Network Transfer :", "MD Sen. :",
                                    "MD Area :",     "Pre-Record :"};

// The view's setup session while it is still one of the view's sessions.
CAppDvrSession* LiveSetupSession(MainViewState* view)
{
    // Returns the setup session only while some session entry still holds it, so a session that
    // has left the list is not used.
    if (!view || !view->m_setupSession)
        return nullptr;
    for (const SessionEntry* entry : view->m_sessions) {
        if (entry && entry->session.get() == view->m_setupSession)
            return view->m_setupSession;
    }
    return nullptr;
}

}  // namespace

// The base constructor has already posted UM_PAGE_FILL, so OnPageFill runs from the queue after
// these controls exist.
CRecordSetupPage::CRecordSetupPage() : CRemoteSetupPage(kPageIndex, kTemplateId)
{
    CreateControls();
}

// Shutdown checks its flag, so after closeEvent this call does nothing more.
CRecordSetupPage::~CRecordSetupPage()
{
    Shutdown();
}

// The grid is handed the editor's window handle, so the editor has to be created first.
void CRecordSetupPage::CreateControls()
{
    m_font = MakeDialogFont();
    setFont(m_font);

    m_editor = new CMotionAreaEditor;
    m_editor->Create(kEditorId, this, nullptr);
    // The editor starts unbound from any session.
    m_editor->SetSource(nullptr, 0, CVideoPane::kLiveBank, false, kEditorBackground);
    m_editor->setGeometry(16, 14, CMotionAreaEditor::kWindowWidth, CMotionAreaEditor::kWindowHeight);
    m_editor->show();
    m_editor->PlaceArea();

    PlaceControl(new QGroupBox(QString::fromLatin1(kGroupCaption), this), kGroupId, QRect(392, 10, 310, 296), m_font);
    // Row k puts its label at 4003+2k and an empty value field at 4004+2k, 26 pixels apart: row 0
    // at y 40, row 9 at y 274.
    for (int k = 0; k < kRows; ++k) {
        PlaceControl(new QLabel(QString::fromLatin1(kLabels[k]), this), kFirstLabelId + 2 * k, QRect(404, 40 + 26 * k, 150, 16),
              m_font);
        PlaceControl(new QLabel(this), kFirstLabelId + 2 * k + 1, QRect(560, 40 + 26 * k, 130, 16), m_font);
    }
    auto* line = PlaceControl(new QFrame(this), kLineId, QRect(12, 318, 690, 2), m_font);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // The caption spans y 310 to 326 across the line at 318, so it fills its background to hide
    // the line behind its text.
    auto* caption = PlaceControl(new QLabel(QStringLiteral("Record Information "), this), kCaptionId, QRect(12, 310, 16, 16), m_font);
    caption->setAutoFillBackground(true);
    // The long caption of the grid's first column.
    PlaceControl(new QLabel(QStringLiteral("Camera :"), this), kGridCaptionId, QRect(0, 0, 0, 0), m_font)->hide();

    m_grid = new CRecordSettingsGrid(this);
    SetControlId(m_grid, kGridId);
    m_grid->setGeometry(12, 328, 690, 248);
    m_grid->setFont(m_font);
    m_grid->Init();
    m_grid->SetAreaEditor(m_editor->GetSafeHwnd());
}

// The editor's camera is the selection; no editor, or kNoCamera, gives -1.
int CRecordSetupPage::SelectedCamera() const
{
    const WORD camera = m_editor ? m_editor->Camera() : CMotionAreaEditor::kNoCamera;
    return camera == CMotionAreaEditor::kNoCamera ? -1 : int(camera);
}

QString CRecordSetupPage::PanelText(int id) const
{
    const QWidget* control = FindControl(this, id);
    return control ? ControlText(control) : QString();
}

// Resets the group caption to the base text before translating, so m_caption holds the translated
// base without a camera number left over from RefreshPanel.
void CRecordSetupPage::OnPageFill()
{
    // The caption without the camera number, in the current language.
    SetControlText(FindControl(this, kGroupId), QString::fromLatin1(kGroupCaption));
    TranslateDialog(kTemplateId, this);
    m_caption = ControlText(FindControl(this, kGroupId));
    // The caption's width follows the translated text, so it covers only as much of the line as it
    // needs.
    if (QWidget* caption = FindControl(this, kCaptionId))
        FitWindowToText(caption, m_font);
    if (!m_filled) {
        // The DVR does not keep the derived area mode: it is worked out once
        // the page shows the block.
        m_filled = true;
        m_grid->RecomputeAreaModes();
    }
    RefreshPanel();
    m_grid->Retranslate();
    m_grid->setFocus(Qt::OtherFocusReason);
    // Calls the base version directly, so filling only counts a reload and repaints; it does not
    // uncheck ALL or repost a selection.
    CRemoteSetupPage::OnConfigBlockChanged();
}

// With no valid camera or no block, the panel shows the bare caption and empty values. Otherwise
// ': #n ' is appended with a one-based number, so camera 0 shows '#1'.
void CRecordSetupPage::RefreshPanel()
{
    const int camera = SelectedCamera();
    DvrConfigBlock* block = ConfigBlock();
    QWidget* group = FindControl(this, kGroupId);
    if (camera < 0 || camera >= DvrCameraConfig::kCameras || !block) {
        SetControlText(group, m_caption);
        for (int k = 0; k < kRows; ++k)
            SetControlText(FindControl(this, kFirstLabelId + 2 * k + 1), QString());
        return;
    }
    SetControlText(group, QStringLiteral("%1: #%2 ").arg(m_caption).arg(camera + 1));
    const DvrCameraConfig& cam = CameraConfig(*block);
    const CameraRecordSettings& record = cam.record[camera];
    // Listed in kLabels order and always in long form.
    const QString values[kRows] = {
        CRecordSettingsGrid::ModeText(cam.recordMode[camera], true),
        CRecordSettingsGrid::EventText(cam.eventRecording[camera], true),
        CRecordSettingsGrid::ResolutionText(record.resolution, true),
        FormatQualityLevel(record.quality, true),
        FormatRecordSpeed(record.recordSpeed, true),
        FormatInputNumber(static_cast<signed char>(record.audioInput), true),
        CRecordSettingsGrid::OnOffText(cam.networkTransfer & (1u << camera), true),
        FormatSensitivity(cam.motion[camera].sensitivity, true),
        CRecordSettingsGrid::AreaModeText(cam.motion[camera].areaMode, true),
        FormatRecordRate(cam.preRecordRate[camera], true),
    };
    for (int k = 0; k < kRows; ++k)
        SetControlText(FindControl(this, kFirstLabelId + 2 * k + 1), values[k]);
}

void CRecordSetupPage::OnSettingChanged(int row, int column)
{
    MainViewState* view = GlobalViewState;
    CAppDvrSession* session = LiveSetupSession(view);
    const bool bound = m_editor->GetSession() != nullptr;
    // If the editor is bound and the row is already shown, only the panel is refreshed and the
    // live source is kept.
    if (bound && row == SelectedCamera()) {
        RefreshPanel();
        return;
    }
    if (row < 0 || row >= DvrCameraConfig::kCameras)
        return;
    m_editor->SetCamera(WORD(row));
    // Column -1 also re-places the motion area and makes the row the view's selected pane.
    if (column == -1) {
        m_editor->PlaceArea();
        if (view)
            view->m_selectedPane = row;
    }
    RefreshPanel();
    // Releases the setup consumer's earlier channels, using the full 16-bit mask, and the audio
    // before lending the new camera.
    if (bound && session) {
        session->SetConsumerMask(kConsumerSetup, 0);
        session->ClearConsumerChannels(kConsumerSetup, 0xFFFF);
        view->Navigation().SetAudioSource(nullptr, -1);
    }
    const DvrInfoRecord* info = session ? session->GetDvrInfo() : nullptr;
    // The camera is lent only when its bit is set in both the installed and the permitted masks;
    // row 2 needs the bit worth 4 in both.
    if (info && (DWORD(info->installedMask & info->permittedMask) & (1u << row))) {
        TreeItemData node{};
        node.kind = NODE_DVR;
        // A one-pane layout with the editor in the camera's slot goes to SetConsumerChannels. Its
        // returned mask is set only after the editor has been bound to the session.
        FavoriteLayout layout;
        layout.index = 0;
        layout.panes[row] = m_editor;
        const DWORD mask = session->SetConsumerChannels(&node, kConsumerSetup, &layout);
        m_editor->SetSource(session, row, CVideoPane::kLiveBank, true, kEditorBackground);
        session->SetConsumerMask(kConsumerSetup, mask);
        view->Navigation().SetAudioSource(session, row);
    }
    m_editor->update();
}

// The ALL row starts unchecked and every row is redrawn with freshly derived area modes. A
// selected camera stays selected and has UM_SETTING_CHANGED posted with column 0, which rebinds it
// when the message is handled.
void CRecordSetupPage::OnConfigBlockChanged()
{
    if (CCellCheckButton* all = m_grid->AllButton())
        all->SetCheck(false);
    m_grid->RecomputeAreaModes();
    m_grid->RefreshRows();
    MainViewState* view = GlobalViewState;
    const int camera = SelectedCamera();
    // Without a camera, the view has no selected pane and no audio.
    if (camera < 0) {
        if (view) {
            view->m_selectedPane = -1;
            view->Navigation().SetAudioSource(nullptr, -1);
        }
        RefreshPanel();
    } else {
        if (view)
            view->m_selectedPane = camera;
        m_grid->SetSelectedRow(camera);
        PostMessage(UM_SETTING_CHANGED, WPARAM(camera), 0);
        if (view)
            view->Navigation().SetAudioSource(m_editor->GetSession(), camera);
    }
    CRemoteSetupPage::OnConfigBlockChanged();
}

// Handles this page's two messages and passes everything else, including fill and block-change, to
// the base.
LRESULT CRecordSetupPage::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case UM_SETTING_CHANGED:
        OnSettingChanged(int(wParam), int(lParam));
        return 0;
    case UM_RESTORE_FOCUS:
        m_grid->setFocus(Qt::OtherFocusReason);
        return 0;
    default:
        return CRemoteSetupPage::OnMessage(msg, wParam, lParam);
    }
}

void CRecordSetupPage::closeEvent(QCloseEvent* event)
{
    Shutdown();
    CRemoteSetupPage::closeEvent(event);
}

// m_shutDown makes the body run once, even though both closeEvent and the destructor call it.
void CRecordSetupPage::Shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    if (m_editor)
        m_editor->SetCamera(CMotionAreaEditor::kNoCamera);
    MainViewState* view = GlobalViewState;
    CAppDvrSession* session = LiveSetupSession(view);
    if (m_editor) {
        m_editor->SetSource(nullptr, 0, CVideoPane::kLiveBank, false, kEditorBackground);
        m_editor->hide();
    }
    // Channels are released only while the setup session is still in the view's list; the cleared
    // masks are then pushed.
    if (session) {
        view->Navigation().SetAudioSource(nullptr, -1);
        session->SetConsumerMask(kConsumerSetup, 0);
        session->ClearConsumerChannels(kConsumerSetup, 0xFFFF);
        session->PushChannelMasks(kConsumerSetup);
        view->m_selectedPane = -1;
    }
    if (m_grid)
        m_grid->DestroyEditors();
}

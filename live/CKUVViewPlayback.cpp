// Playback in the view: a recorded file of a DVR or a local clip file
// opened and played in the panes, the position on the time slider, the
// speed and volume sliders and the transport buttons of the playback bar.
// The playback session is the DVR's session for a remote file and the
// local player (the event receiver) for a clip file; it reports the opened
// file, the position and the end through the posted playback messages.
#include "live/CKUVView.h"

#include "live/PaneSplitModel.h"
#include "services/CAppDvrSession.h"
#include "services/ChannelConsumer.h"
#include "services/KUVViewLayout.h"
#include "services/LiveLog.h"
#include "services/PlaybackBarState.h"
#include "services/ViewGlobals.h"
#include "services/ViewMessages.h"

#include "controls/TreeItemData.h"
#include "dvrlib/CPlaybackIndex.h"
#include "lang/ClientLog.h"
#include "lang/LanguageFile.h"
#include "panels/CTreePanel.h"
#include "platform/CPrompt.h"
#include "platform/CProfile.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cstring>

using namespace playback_bar;

namespace {

// String ids read through LoadLangString: kStrFileOpen is the description of the file-open log
// row, and kStrFileOpenFailed is the message-box text when a remote name cannot be sent.
constexpr UINT kStrFileOpen = 61402;
constexpr UINT kStrFileOpenFailed = 30835;
// The split button id that OnPlaybackStopped passes to OnSplitButton to show one pane. A second
// call moves to the event's camera.
constexpr UINT kOnePaneButton = 3016;
constexpr UINT kStrOff = 20016;
// These slider ids are matched against the balloon request's idFrom and also serve as the string
// ids of the sliders' labels.
constexpr UINT kVolumeSlider = 3082;
constexpr UINT kTimeSlider = 3201;
constexpr UINT kSpeedSlider = 3202;
// Audio follows the selected pane only at this speed (see PlaySelectedPaneAudio).
constexpr int kNormalSpeed = 5;
// Start and end minute:second values from the playback info are used only when both fall below an
// hour.
constexpr int kSecondsInHour = 3600;
// Ticks of a held shift button that raise the speed.
constexpr int kShiftSteps = 10;
// Bytes of a remote file name the open request carries, its zero included.
constexpr int kRemoteNameBytes = 16;
// The bar buttons RefreshPlaybar sets, and which of them have a play state.
constexpr UINT kBarButtons[] = {kFastBackward, kBackwardPlay, kBackwardShift, kShift, kPlay, kFastForward,
                                kPause, kStop, kFileInformation, kDigitalSignature, kSegmentSave};

// Transport buttons are the ids from kFastBackward through kStop. RefreshPlaybar sets a check
// state only on these; the other bar buttons are only enabled or disabled.
bool IsTransport(UINT id)
{
    return id >= kFastBackward && id <= kStop;
}

// Returns the highest set bit as a one-bit mask, or 0 for an empty mask. For example, 0x0A gives
// 0x08.
DWORD HighestBit(DWORD mask)
{
    DWORD bit = 0;
    for (int n = 0; n < 32; ++n)
        if (mask & (DWORD(1) << n))
            bit = DWORD(1) << n;
    return bit;
}

}  // namespace

// The function mode is set to 1 before the log row is built, so the row's type records playback
// mode. The previous playback stops first. Without a session, the log row, the emptied target list
// and m_remoteFile are still written, and nothing opens.
void CKUVView::StartPlayback(const QString& path, bool remote, int seekPosition, DWORD cameraMask)
{
    m_functionMode = 1;
    StopViewPlayback();
    CAppDvrSession* session = m_playbackSession;

    ClientLogEntry entry;
    entry.m_Type = MakeClientLogType(0, remote ? 2 : 1, m_functionMode, 0, 0, 3, 0, 0, 0);
    if (session) {
        entry.m_DvrName = session->m_name;
        entry.m_Address = session->m_address;
        entry.m_Mac = session->GetMacText();
    }
    entry.m_Description = LoadLangString(kStrFileOpen);
    entry.m_Remark = path;
    WriteClientLog(entry);

    // Playback's target list holds at most the one playback session.
    TargetSessionList& targets = TargetSessionLists[1];
    targets = TargetSessionList{};
    targets.count = session ? 1 : 0;
    if (session)
        targets.ids[0] = session->GetId();
    m_remoteFile = remote ? 1 : 0;
    if (!session)
        return;
    m_eventSeekPosition = seekPosition;
    m_eventCameraMask = int(cameraMask);

    if (remote) {
        // An entry of the DVR's own file list is sent as stored, once its decoded name equals the
        // path exactly.
        if (const RemoteFileList* list = session->GetRemoteFileList()) {
            for (DWORD n = 0; n < list->count; ++n) {
                const RemoteFileEntry& file = list->entries[n];
                if (FromCodePage(file.name, kRemoteNameBytes) == path) {
                    session->OpenRemoteFile(file.name);
                    return;
                }
            }
        }
        // A name cut to fit the request would open another file.
        const QByteArray name = ToCodePage(path);
        // The request holds kRemoteNameBytes including the terminating zero, so at most 15 encoded
        // bytes fit. An empty name, or one with an embedded zero, would also name some other file.
        if (name.isEmpty() || name.size() >= kRemoteNameBytes || name.contains('\0')) {
            qCWarning(lcLive) << "remote file name does not fit the open request:" << path;
            CPrompt::MessageBox(this, LoadLangString(kStrFileOpenFailed), QStringLiteral("Error(%1)").arg(GetSessionLabel()),
                                MB_OK | MB_ICONERROR);
            return;
        }
        // The buffer is zeroed and receives at most 15 bytes, so the name is always
        // zero-terminated.
        char entryName[40] = {};
        std::memcpy(entryName, name.constData(), size_t(name.size()));
        session->OpenRemoteFile(entryName);
        return;
    }
    // A local clip file draws straight into all of the view's panes, which are handed to the
    // player before the file opens.
    CVideoPane* panes[ChannelConsumer::kChannels];
    for (int c = 0; c < ChannelConsumer::kChannels; ++c)
        panes[c] = &m_panes[c];
    session->SetPlaybackPanes(panes, ChannelConsumer::kChannels);
    session->OpenClipFile(path.toUtf8().constData());
}

// The pointer is cleared before close(), so code reached from the close sees no panel. Deletion
// waits for the event loop.
void CKUVView::CloseFileInfoPanel()
{
    if (!m_fileInfoPanel)
        return;
    QWidget* panel = m_fileInfoPanel;
    m_fileInfoPanel = nullptr;
    panel->close();
    panel->deleteLater();
}

// The shown channels are paused before the stop. The time slider returns to 0 with an empty
// selection.
void CKUVView::StopViewPlayback()
{
    CloseFileInfoPanel();
    if (m_playbackSession) {
        m_playbackSession->SetPlaybackChannels(WORD(m_shownMask), kModePause);
        m_playbackSession->StopPlayback();
    }
    m_timeSlider.SetSelection(0, 0);
    m_timeSlider.SetPos(0, true);
}

void CKUVView::ResetPlaybackState()
{
    KillTimer(kBackwardShiftTimer);
    KillTimer(kShiftTimer);
    m_playState = kBarNone;
    m_paused = 0;
    m_shiftRepeatCount = 0;
    m_timeSlider.SetSelection(0, 0);
    m_timeSlider.SetPos(0, true);
    RefreshPlaybar();
    UpdateCameraButtons();
}

// Each shown pane loses its playback source and is painted in the pane-area colour.
// ResetPlaybackState leaves kBarNone, so the stop state is set and the bar is redrawn afterwards.
void CKUVView::ShowPlaybackEnded()
{
    for (int p = 0; p < kPaneCount; ++p)
        if (m_shownMask & (1u << p))
            m_panes[p].SetSource(nullptr, p, CVideoPane::kPlaybackBank, false, view_layout::kPaneAreaColor);
    ResetPlaybackState();
    m_playState = kBarStop;
    RefreshPlaybar();
}

// This needs a selected DVR node with a session and a pending recorded-file path. Otherwise the
// path is dropped. The seek seconds and camera mask come from PendingEventPlay.
void CKUVView::OnPlayRecordedFile()
{
    TreeItemData* node = m_treePanel ? m_treePanel->SelectedNode() : nullptr;
    if (!node || !node->IsDvr() || !node->object || m_recordedFilePath.isEmpty()) {
        m_recordedFilePath.clear();
        return;
    }
    SwitchFunctionMode(1);
    m_playbackSession = node->object;
    m_playbackSession->SetConsumerChannels(node, kConsumerPlayback, nullptr);
    StartPlayback(m_recordedFilePath, true, PendingEventPlay.seconds, PendingEventPlay.cameraMask);
}

// Positions are seconds shown as mm:ss; 125 shows "02:05". The tip's text changes only while it is
// showing for the time slider.
void CKUVView::OnPlaybackPosition(int position, int end)
{
    if (!m_timeSlider.isEnabled())
        m_timeSlider.Enable(true);
    if (end > 0)
        m_timeSlider.SetSelection(position, end);
    m_timeSlider.SetPos(position, true);
    if (m_tip.IsShowing() && m_tip.GetCurrentTool().controlId == kTimeSlider)
        m_tip.SetShownText(QString::asprintf("%02d:%02d", position / 60, position % 60));
}

// Zero channel masks mean no file opened: the bar only shows a pause. Otherwise the panes, sliders
// and split layout are set up for the new file. Both shift timers stop in either case.
void CKUVView::OnPlaybackStopped(DWORD channels, DWORD secondMask)
{
    const bool opened = channels != 0 || secondMask != 0;
    if (opened)
        m_playState = kBarStop;
    else
        m_paused = 1;
    RefreshPlaybar();
    CAppDvrSession* session = m_playbackSession;
    if (session)
        session->BindPlaybackPanes();
    KillTimer(kBackwardShiftTimer);
    KillTimer(kShiftTimer);
    if (!opened || !session)
        return;

    // Only the first four of the six split buttons are enabled for playback.
    for (int k = 0; k < 4; ++k)
        m_splitButtons[k].Enable(true);
    for (CSkinButton& button : m_cameraButtons)
        button.Enable(true);
    // The slider spans the recording itself (seconds within its hour): a
    // recording of a few seconds fills the track as an hour-long one does.
    PlaybackInfoRecord info;
    if (session->GetPlaybackInfo(&info)) {
        // Minutes and seconds within the hour become seconds; a start of 12:30 gives 750.
        const int first = info.bytes[PlaybackInfoRecord::kStartMinute] * 60 + info.bytes[PlaybackInfoRecord::kStartSecond];
        const int last = info.bytes[PlaybackInfoRecord::kEndMinute] * 60 + info.bytes[PlaybackInfoRecord::kEndSecond];
        if (first < kSecondsInHour && last < kSecondsInHour) {
            // A new recording starts at its beginning, wherever the pointer
            // rests (a selection bounds the position even then).
            m_timeSlider.SetRange(first, std::max(first, last));
            m_timeSlider.SetSelection(first, first);
            m_timeSlider.SetSelection(first, std::max(first, last));
        }
    }
    m_timeSlider.update();
    m_availableMask = channels;
    m_secondChannelMask = secondMask;
    session->SetOpenChannels(WORD(channels), CVideoPane::kPlaybackBank);
    session->SetPlaySpeed(m_playbackSpeed);
    session->SelectAudioChannel(-1, 0, -1);

    SetTargetSessions();
    // With no pane selected, the one-pane button shows the first camera.
    m_selectedMask = 0;
    OnSplitButton(kOnePaneButton);
    // For an event mask of 0x08, the highest bit 0x08 shifted down gives 0x04, and the next
    // one-pane advance lands on camera 3. A mask of 1 needs no second step.
    if (m_eventCameraMask > 1) {
        // The event's camera alone: the one-pane advance lands on it.
        m_selectedMask = HighestBit(DWORD(m_eventCameraMask)) >> 1;
        OnSplitButton(kOnePaneButton);
    }
    m_eventCameraMask = 0;
    UpdateCameraButtons();
    session->SetPlaybackChannels(WORD(m_shownMask), kModeStop);
    // Only a remote file seeks to the event's second, and only for a positive value.
    if (m_remoteFile && m_eventSeekPosition > 0)
        session->SeekPlayback(m_eventSeekPosition);
}

// Playback counts as running while the session reports its frame thread flag.
bool CKUVView::IsPlaybackRunning()
{
    return m_playbackSession && (m_playbackSession->GetStateFlags() & DSF_FRAME_THREAD);
}

// Each button's enabled and checked look comes from ButtonLook, which depends on running, the play
// state, pause, and whether the local player is the playback session. The sliders work only while
// playback runs.
void CKUVView::RefreshPlaybar()
{
    const bool playing = IsPlaybackRunning();
    CAppDvrSession* player = LocalPlayer();
    const bool local = player && m_playbackSession == player;
    for (UINT id : kBarButtons) {
        CSkinButton* button = SkinButton(id);
        if (!button)
            continue;
        const Look look = ButtonLook(id, playing, m_playState, m_paused != 0, local);
        button->Enable(look.enabled);
        if (IsTransport(id))
            button->SetCheck(look.checked);
    }
    m_timeSlider.Enable(playing);
    m_speedSlider.Enable(playing);
}

// Sound follows the selected pane only when play is asked, the pane has a DVR session, and the
// speed is normal. In every other case the audio source is cleared.
void CKUVView::PlaySelectedPaneAudio(bool play)
{
    CVideoPane* pane = m_selectedPane >= 0 && m_selectedPane < kPaneCount ? &m_panes[m_selectedPane] : nullptr;
    auto* session = pane ? dynamic_cast<CAppDvrSession*>(pane->GetSession()) : nullptr;
    if (play && session && m_playbackSpeed == kNormalSpeed)
        SetAudioSource(session, pane->GetChannel());
    else
        SetAudioSource(nullptr, -1);
}

// A press arms a shift timer only when that shift state is already current. Any other event resets
// the speed and the repeat count and stops the timers. Only a click goes on to change the state.
void CKUVView::OnPlaybackBarButton(UINT id, LPARAM event)
{
    if (!m_playbackSession)
        return;
    if (event == kSkinButtonPressed) {
        m_shiftRepeatCount = 0;
        if (id == kBackwardShift && m_playState == kBarBackwardShift)
            SetTimer(kBackwardShiftTimer, kShiftTimerMs);
        if (id == kShift && m_playState == kBarShift)
            SetTimer(kShiftTimer, kShiftTimerMs);
        return;
    }
    m_playbackSession->SetPlaySpeed(m_playbackSpeed);
    m_shiftRepeatCount = 0;
    if (m_playState == kBarBackwardShift)
        KillTimer(kBackwardShiftTimer);
    if (m_playState == kBarShift)
        KillTimer(kShiftTimer);
    if (event != kSkinButtonClicked || !m_playbackSession)
        return;

    // Qualified: the view's own PlaybackButton names hide the bar's ids here.
    switch (id) {
    case playback_bar::kFileInformation:
        if (m_fileInfoPanel)
            CloseFileInfoPanel();
        else
            OpenFileInfoPanel();
        return;
    case playback_bar::kDigitalSignature:
        CloseFileInfoPanel();
        RunSignatureDialog();
        return;
    case playback_bar::kSegmentSave:
        CloseFileInfoPanel();
        RunSegmentSaveDialog();
        return;
    default:
        break;
    }
    // OnClick gives the new state and the mode code to send. The view is paused exactly when that
    // code is pause.
    const Click click = OnClick(id, m_playState, m_paused != 0);
    m_playState = click.state;
    m_paused = click.code == kModePause ? 1 : 0;
    RefreshPlaybar();
    CloseFileInfoPanel();
    if (click.code != kNoCode)
        m_playbackSession->SetPlaybackChannels(WORD(m_shownMask), click.code);
    PlaySelectedPaneAudio(click.code == kModePlay);
}

// Text appears only while the pointer lies over the thumb. Otherwise the tool's text is set empty.
void CKUVView::OnSliderBalloonText(const BalloonTextRequest* request)
{
    if (!request || !request->tool || !request->pointer)
        return;
    const UINT id = request->header.idFrom;
    CSkinSliderCtrl* slider = id == kVolumeSlider ? &m_volumeSlider
                              : id == kTimeSlider ? &m_timeSlider
                              : id == kSpeedSlider ? &m_speedSlider
                                                   : nullptr;
    if (!slider)
        return;
    QString text;
    if (slider->HitTestThumb(slider->mapFromGlobal(*request->pointer).x())) {
        const int value = slider->GetPos();
        if (id == kTimeSlider)
            text = QString::asprintf("%02d:%02d", value / 60, value % 60);
        else if (id == kVolumeSlider && m_volume == 0)
            text = QStringLiteral("%1: %2").arg(LoadLangString(kVolumeSlider), LoadLangString(kStrOff));
        else
            text = QStringLiteral("%1: %2").arg(LoadLangString(id)).arg(id == kVolumeSlider ? m_volume : value);
    }
    request->tool->text = text;
}

// Tick c sets speed c, for c from 0 to 9. The next interval is 501 - 50n ms: 451, 401 and so on
// down to 101 for n = 1 to 8. From n = 9 the formula gives 70 or less, and 3000 ms is used
// instead.
void CKUVView::OnShiftTimer(UINT id)
{
    if (!m_playbackSession) {
        KillTimer(id);
        return;
    }
    // The speed climbs while the button is held; from the tenth tick on it
    // stays at its top until the button is released.
    const int c = m_shiftRepeatCount;
    if (c >= kShiftSteps)
        return;
    // The first tick puts the channels into backward or forward play before the speed starts
    // climbing.
    if (c == 0)
        m_playbackSession->SetPlaybackChannels(WORD(m_shownMask), id == kBackwardShiftTimer ? kModeBackward : kModePlay);
    m_playbackSession->SetPlaySpeed(c);
    const int n = c + 1;
    m_shiftRepeatCount = n;
    const int next = 501 - 50 * n;
    SetTimer(id, next > 70 ? UINT(next) : 3000u);
}

// The button stays checked while the modal Open File dialog runs.
void CKUVView::OnFileList(LPARAM event)
{
    if (event != kSkinButtonClicked)
        return;
    CSkinButton& button = m_playbackButtons[kFileList];
    button.SetCheck(true);
    OpenFileDialog();
    button.SetCheck(false);
}

// The slider's value is the seek target in seconds.
void CKUVView::OnTimeSlider()
{
    if (m_playbackSession)
        m_playbackSession->SeekPlayback(m_timeSlider.GetPos());
    CloseFileInfoPanel();
}

// PlaySelectedPaneAudio then keeps the sound only if the new speed is normal.
void CKUVView::OnSpeedSlider()
{
    m_playbackSpeed = m_speedSlider.GetPos();
    if (m_playbackSession)
        m_playbackSession->SetPlaySpeed(m_playbackSpeed);
    PlaySelectedPaneAudio(true);
}

// The volume is saved in the profile. A volume of 0 selects channel -1, which silences the audio
// session.
void CKUVView::OnVolumeSlider()
{
    m_volume = m_volumeSlider.GetPos();
    CProfile().WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("Volume"), m_volume);
    if (m_audioSession)
        m_audioSession->SelectAudioChannel(m_volume > 0 ? m_audioChannel : -1, m_audioBank, m_volume);
}

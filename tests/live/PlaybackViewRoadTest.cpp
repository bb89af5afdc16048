// Road test of playback in the real view on loopback: a clip file written
// from the simulator's recording is dropped on the view of a logged-in
// user, opens in Playback mode and plays in the panes; the transport
// buttons, the time slider and the speed slider drive it. What the panes
// show is checked by the frame counters of the pictures decoded for them.
#include "MainWindowTestSupport.h"
#include "PaneGridSupport.h"
#include "PlaybackViewSupport.h"

#include "dvrlib/CFrameThread.h"
#include "live/CEventReceiver.h"
#include "live/CImagePrintDialog.h"
#include "panels/CTreePanel.h"
#include "services/PlaybackBarState.h"
#include "services/ViewMessages.h"

#include <QDropEvent>
#include <QFile>
#include <QMouseEvent>
#include <QTest>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <cstring>
#include <string>
#include <vector>

namespace {

class PlaybackViewRoadTest : public MainWindowRoadTest {
protected:
    void DropFile(const QString& path) { DropFileOn(view, path); }
    CSkinButton& BarButton(UINT id) { return *view->SkinButton(id); }
    // The counter of the picture a channel shows now, as a number (-1 for
    // none or unreadable).
    int Counter(int channel)
    {
        const std::string text = PlaybackCounterNow(*player, channel);
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        return std::stoi(text);
    }
    // Plays on until channel 0 shows picture at least `frame`; every counter
    // seen on the way came in order.
    bool PlaysInOrderUpTo(int frame)
    {
        int last = -1;
        bool inOrder = true;
        const bool reached = WaitUntil([&] {
            const int now = Counter(0);
            if (now >= 0) {
                inOrder = inOrder && now >= last;
                last = std::max(last, now);
            }
            return last >= frame;
        }, 60000);
        EXPECT_TRUE(inOrder) << "a counter went back";
        return reached && inOrder;
    }
    // The frame thread has done what it was asked (paused after a step).
    bool WaitPaused() { return WaitUntil([&] { return player->GetPlayMode() == PM_PAUSE; }, 30000); }
    void OpenDroppedClip()
    {
        ASSERT_NO_FATAL_FAILURE(StartWithAutoLoginDvr());
        player = view->LocalPlayer();
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath("REC00003.zb3");
        ASSERT_TRUE(WriteSimClip(path));
        DropFile(path);
        ASSERT_TRUE(WaitUntil([&] { return view->m_availableMask == 0xF; }, 30000));
    }

    QTemporaryDir folder;
    CAppDvrSession* player = nullptr;
};

}  // namespace

TEST_F(PlaybackViewRoadTest, ADroppedClipPlaysInThePanesAndTheBarDrivesIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenDroppedClip());
    // Opened: Playback mode, stopped, the first camera alone in the panes.
    EXPECT_EQ(view->m_functionMode, 1);
    EXPECT_EQ(view->m_playbackSession, player);
    EXPECT_EQ(view->m_playState, kBarStop);
    EXPECT_EQ(view->m_shownMask, 0x1u);
    EXPECT_EQ(view->m_panes[0].GetSession(), player);
    EXPECT_EQ(view->m_panes[0].GetBank(), CVideoPane::kPlaybackBank);
    EXPECT_EQ(TargetSessionLists[1].count, 1);
    EXPECT_TRUE(BarButton(playback_bar::kPlay).isEnabled());
    EXPECT_TRUE(BarButton(playback_bar::kStop).GetCheck());

    // Four panes, then Play: pictures in every pane, counters advancing in order.
    ClickSkinButton(view->m_splitButtons[2]);
    EXPECT_EQ(view->m_shownMask, 0xFu);
    EXPECT_EQ(PlacedPanes(*view), (std::vector<int>{0, 1, 2, 3}));
    ClickSkinButton(BarButton(playback_bar::kPlay));
    EXPECT_EQ(view->m_playState, kBarPlay);
    EXPECT_TRUE(BarButton(playback_bar::kPlay).GetCheck());
    EXPECT_FALSE(BarButton(playback_bar::kSegmentSave).isEnabled()) << "only while paused";
    ASSERT_TRUE(PlaysInOrderUpTo(15));
    EXPECT_TRUE(WaitUntil([&] { return PanesShowTestPictures(*view, 4); }, 30000));
    EXPECT_TRUE(WaitUntil([&] { return view->m_timeSlider.GetPos() > 0; }, 30000)) << "the time slider follows";

    // Pause, then one step forward: one picture more, of one of the cameras.
    ClickSkinButton(BarButton(playback_bar::kPause));
    EXPECT_TRUE(view->m_paused);
    EXPECT_TRUE(BarButton(playback_bar::kPause).GetCheck());
    EXPECT_TRUE(BarButton(playback_bar::kSegmentSave).isEnabled());
    ASSERT_TRUE(WaitPaused());
    PumpFor(300);
    const int before = Counter(0) + Counter(1) + Counter(2) + Counter(3);
    ClickSkinButton(BarButton(playback_bar::kShift));
    EXPECT_EQ(view->m_playState, kBarShift);
    ASSERT_TRUE(WaitUntil([&] { return Counter(0) + Counter(1) + Counter(2) + Counter(3) > before; }, 30000));
    ASSERT_TRUE(WaitPaused());
    PumpFor(300);
    EXPECT_EQ(Counter(0) + Counter(1) + Counter(2) + Counter(3), before + 1);

    // Seek with the time slider to second 5: a key picture of second 4 or 5
    // (at or before the time) shows.
    view->m_timeSlider.SetPos(5, true);
    view->SendMessage(3201, 0, 0);
    auto keyPictureShown = [&] {
        for (int c = 0; c < 4; ++c)
            if (Counter(c) == 4 * SimRecordings::kFramesPerSecond || Counter(c) == 5 * SimRecordings::kFramesPerSecond)
                return true;
        return false;
    };
    ASSERT_TRUE(WaitUntil(keyPictureShown, 30000));

    // The fastest speed, then Play to the end: the end is reported and the bar pauses.
    view->m_speedSlider.SetPos(8, true);
    view->SendMessage(3202, 0, 0);
    EXPECT_EQ(view->m_playbackSpeed, 8);
    EXPECT_EQ(player->GetPlaySpeed(), 8);
    ClickSkinButton(BarButton(playback_bar::kPlay));
    ASSERT_TRUE(PlaysInOrderUpTo(kLastSimFrame));
    EXPECT_TRUE(WaitUntil([&] { return view->m_paused != 0; }, 30000));

    // Back to Live View: the player lets go of the panes.
    view->OnFunctionTab(0);
    EXPECT_EQ(view->m_playbackSession, nullptr);
    EXPECT_FALSE(player->GetStateFlags() & DSF_FRAME_THREAD);
}

TEST_F(PlaybackViewRoadTest, TheTimeSliderFollowsAnEightSecondRecordingAndSeeksWhereItIsClicked)
{
    ASSERT_NO_FATAL_FAILURE(OpenDroppedClip());
    CSkinSliderCtrl& slider = view->m_timeSlider;
    // The pointer away from the slider (a test before may have left it
    // there): playback moves it then.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&slider, &leave);
    ASSERT_FALSE(slider.IsHovering());
    // The track spans the recording's seconds.
    EXPECT_EQ(slider.GetRange(), SimRecordings::kSeconds - 1);
    const int first = slider.GetMin();
    EXPECT_LE(slider.GetThumbX(), 1) << "at the start";

    // Playing, the thumb travels along the whole track.
    ClickSkinButton(BarButton(playback_bar::kPlay));
    ASSERT_TRUE(PlaysInOrderUpTo(3 * SimRecordings::kFramesPerSecond));
    EXPECT_TRUE(WaitUntil([&] { return slider.GetThumbX() >= slider.GetTravel() / 3; }, 30000));
    ASSERT_TRUE(PlaysInOrderUpTo(kLastSimFrame));
    EXPECT_TRUE(WaitUntil([&] { return slider.GetThumbX() >= slider.GetTravel() - 2; }, 30000)) << "at the end";

    // Paused at the end, a click on the track at second 2 (the middle of
    // the thumb under the pointer) seeks there: a key picture of second 1 or
    // 2 (at or before the time) shows, and the thumb sits under the pointer.
    ASSERT_TRUE(WaitUntil([&] { return view->m_paused != 0; }, 30000));
    const int x = int((2 * qint64(slider.GetTravel()) + slider.GetRange() / 2) / slider.GetRange()) + slider.GetThumbWidth() / 2;
    // The pointer comes onto the slider first (only the pointer moves it then).
    QTest::mouseMove(&slider, QPoint(x, slider.height() / 2));
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(x, slider.height() / 2));
    PumpFor(20);
    EXPECT_EQ(slider.GetPos(), first + 2);
    EXPECT_TRUE(WaitUntil([&] { return Counter(0) == SimRecordings::kFramesPerSecond || Counter(0) == 2 * SimRecordings::kFramesPerSecond; }, 30000))
        << Counter(0);
    // Dragged back to the start: the first picture.
    const QPoint thumb(slider.GetThumbX() + slider.GetThumbWidth() / 2, slider.height() / 2);
    QTest::mouseMove(&slider, thumb);
    QTest::mousePress(&slider, Qt::LeftButton, {}, thumb);
    QMouseEvent move(QEvent::MouseMove, QPointF(-40, thumb.y()), slider.mapToGlobal(QPointF(-40, thumb.y())), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&slider, &move);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(0, thumb.y()));
    PumpFor(20);
    EXPECT_EQ(slider.GetPos(), first);
    EXPECT_TRUE(WaitUntil([&] { return Counter(0) == 0; }, 30000)) << Counter(0);
}

TEST_F(PlaybackViewRoadTest, PlaybackWithASessionThatPlaysNothingOffersNoLayoutPrintOrSnapshot)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAutoLoginDvr());
    CAppDvrSession* session = view->m_sessions[0]->session.get();
    ASSERT_TRUE(WaitUntil([&] { return session->IsLiveRunning() && view->m_btnPrint.isEnabled(); }));
    // A recording the DVR would not open leaves its session as the playback
    // session, with no frame thread.
    view->m_playbackSession = session;
    ASSERT_FALSE(session->GetStateFlags() & DSF_FRAME_THREAD);
    view->SwitchFunctionMode(1);
    EXPECT_FALSE(view->m_btnPrint.isEnabled());
    EXPECT_FALSE(view->m_btnSnapshot.isEnabled());
    EXPECT_FALSE(view->m_btnMaximize.isEnabled());
    for (int k = 0; k < 5; ++k)
        EXPECT_FALSE(view->m_splitButtons[k].isEnabled()) << k;
    for (CSkinButton& camera : view->m_cameraButtons)
        EXPECT_FALSE(camera.isEnabled());
    view->m_playbackSession = nullptr;
}

TEST_F(PlaybackViewRoadTest, ARecordingTheDvrNamesPlaysInThePanesAndALongNameIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAutoLoginDvr());
    CAppDvrSession* session = view->m_sessions[0]->session.get();
    ASSERT_TRUE(WaitUntil([&] { return view->m_treePanel->SelectedNode() && session->IsLiveRunning(); }));
    player = session;

    // A name the open request cannot carry whole is refused, not cut.
    prompt->AnswerMessageBox(IDOK);
    view->m_recordedFilePath = QStringLiteral("REC00001-recorded-at-the-gate");
    view->SendMessage(UM_PLAY_RECORDED_FILE, 0, 0);
    EXPECT_EQ(prompt->PendingAnswers(), 0) << "the refusal was shown";
    PumpFor(200);
    EXPECT_EQ(simulator->CountReceived(CMD_OPEN_FILE), 0);

    // The DVR's file by its name: opened, one camera first, then four playing.
    view->m_recordedFilePath = QString::fromStdString(SimRecordings::FileName(1));
    view->SendMessage(UM_PLAY_RECORDED_FILE, 0, 0);
    EXPECT_EQ(view->m_playbackSession, session);
    EXPECT_EQ(view->m_remoteFile, 1);
    ASSERT_TRUE(WaitUntil([&] { return view->m_availableMask == 0xF && view->m_playState == kBarStop; }, 30000));
    EXPECT_EQ(simulator->CountReceived(CMD_OPEN_FILE), 1);
    EXPECT_EQ(view->m_panes[0].GetBank(), CVideoPane::kPlaybackBank);
    EXPECT_FALSE(BarButton(playback_bar::kDigitalSignature).isEnabled()) << "for a clip file only";
    ClickSkinButton(view->m_splitButtons[2]);
    ClickSkinButton(BarButton(playback_bar::kPlay));
    ASSERT_TRUE(PlaysInOrderUpTo(15));
    EXPECT_TRUE(WaitUntil([&] { return PanesShowTestPictures(*view, 4); }, 30000));
}

TEST_F(PlaybackViewRoadTest, LeavingARecordingBeforeItsIndexCameAsksNothingAndTheNextOneOpens)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAutoLoginDvr());
    CAppDvrSession* session = view->m_sessions[0]->session.get();
    ASSERT_TRUE(WaitUntil([&] { return view->m_treePanel->SelectedNode() && session->IsLiveRunning(); }));
    const int askedBefore = int(prompt->Questions().size());

    // The recording is chosen and the operator goes back to Live View before
    // the DVR has answered: its index is still to come.
    view->m_recordedFilePath = QString::fromStdString(SimRecordings::FileName(1));
    view->SendMessage(UM_PLAY_RECORDED_FILE, 0, 0);
    ClickSkinButton(view->m_functionTabs[0]);
    EXPECT_EQ(view->m_functionMode, 0);
    ASSERT_TRUE(WaitUntil([&] { return simulator->CountReceived(CMD_OPEN_FILE) == 1 && !session->IsIndexReadUnderWay(); }, 30000));

    // The next recording opens and plays its own index; no box came between.
    view->m_recordedFilePath = QString::fromStdString(SimRecordings::FileName(2));
    view->SendMessage(UM_PLAY_RECORDED_FILE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return view->m_availableMask == 0xF && view->m_playState == kBarStop; }, 30000));
    EXPECT_EQ(view->m_playbackSession, session);
    std::vector<std::string> opened;
    for (const CDvrSimulator::Packet& packet : simulator->Received()) {
        const char* name = reinterpret_cast<const char*>(packet.payload.data());
        if (packet.command == CMD_OPEN_FILE)
            opened.emplace_back(name, strnlen(name, packet.payload.size()));
    }
    EXPECT_EQ(opened, (std::vector<std::string>{SimRecordings::FileName(1), SimRecordings::FileName(2)}));
    const QList<PromptQuestion> asked = prompt->Questions();
    for (int n = askedBefore; n < int(asked.size()); ++n)
        ADD_FAILURE() << "asked: \"" << asked[n].caption.toStdString() << "\": " << asked[n].text.toStdString();
    EXPECT_EQ(prompt->UnexpectedCount(), 0);
}

TEST_F(PlaybackViewRoadTest, PrintingPausesPlaybackAndNeverResumesAPausedOne)
{
    ASSERT_NO_FATAL_FAILURE(OpenDroppedClip());
    ClickSkinButton(BarButton(playback_bar::kPlay));
    ASSERT_TRUE(PlaysInOrderUpTo(3));
    bool pausedWhileAsked = false;
    CImagePrintDialog::SetScript([&](CImagePrintDialog& dialog) {
        pausedWhileAsked = view->m_paused != 0;
        dialog.OnCancel();
        return IDCANCEL;
    });
    view->OnPrintButton();
    EXPECT_TRUE(pausedWhileAsked);
    EXPECT_TRUE(view->m_paused);
    pausedWhileAsked = false;
    view->OnPrintButton();
    EXPECT_TRUE(pausedWhileAsked) << "a second print finds it still paused";
    EXPECT_TRUE(view->m_paused);
    CImagePrintDialog::SetScript(nullptr);
}

TEST_F(PlaybackViewRoadTest, TheSlidersTipsTellTheirValueOnTheThumbOnly)
{
    OpenMainWindow();
    struct Case {
        CSkinSliderCtrl* slider;
        int value;
        int volume;
        const char* onThumb;
    };
    const Case cases[] = {
        {&view->m_timeSlider, 754, 50, "12:34"},
        {&view->m_speedSlider, 7, 50, "Speed: 7"},
        {&view->m_volumeSlider, 30, 30, "Volume: 30"},
        {&view->m_volumeSlider, 0, 0, "Volume: Off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onThumb);
        c.slider->Enable(true);
        c.slider->SetPos(c.value, true);
        view->m_volume = c.volume;
        const int thumb = c.slider->GetThumbX() + c.slider->GetThumbWidth() / 2;
        const int off = thumb > c.slider->width() / 2 ? 0 : c.slider->width() - 1;
        for (int x : {thumb, off}) {
            const QPoint pointer = c.slider->mapToGlobal(QPoint(x, c.slider->height() / 2));
            BalloonToolInfo tool;
            tool.text = QStringLiteral("stale");
            BalloonTextRequest request;
            request.header.idFrom = c.slider->GetID();
            request.header.code = UMN_BALLOON_TEXT;
            request.control = c.slider;
            request.pointer = &pointer;
            request.tool = &tool;
            view->SendMessage(WM_NOTIFY, c.slider->GetID(), reinterpret_cast<LPARAM>(&request));
            EXPECT_EQ(tool.text, x == thumb ? QString::fromUtf8(c.onThumb) : QString()) << "x " << x;
        }
    }
}

TEST_F(PlaybackViewRoadTest, ADroppedFileThatIsNoClipIsReportedAndPlaysNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAutoLoginDvr());
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("notes.zb3");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(5000, 'x'));
    }
    prompt->AnswerMessageBox(IDOK);
    DropFile(path);
    ASSERT_TRUE(WaitUntil([&] { return prompt->PendingAnswers() == 0; }, 30000));
    const QList<PromptQuestion> asked = prompt->Questions();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.back().caption.startsWith(QStringLiteral("Error(")));
    EXPECT_EQ(view->m_playbackSession, nullptr);
    EXPECT_EQ(view->m_functionMode, 1);
    EXPECT_FALSE(BarButton(playback_bar::kPlay).isEnabled());
    EXPECT_EQ(QFile(path).size(), 5000) << "the file stays as it was";
}

TEST_F(PlaybackViewRoadTest, AFileOpenedForAnEventShowsTheEventsCameraAlone)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAutoLoginDvr());
    player = view->LocalPlayer();
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("REC00002.zb3");
    ASSERT_TRUE(WriteSimClip(path, 2));
    // As the Open File dialog hands over a local file chosen for an event of camera 3.
    view->SwitchFunctionMode(1);
    view->m_playbackSession = player;
    player->SetConsumerChannels(nullptr, kConsumerPlayback, nullptr);
    view->StartPlayback(path, false, 0, 0x4);
    ASSERT_TRUE(WaitUntil([&] { return view->m_availableMask == 0xF; }, 30000));
    EXPECT_EQ(view->m_shownMask, 0x4u);
    EXPECT_EQ(PlacedPanes(*view), std::vector<int>{2});
    EXPECT_EQ(view->m_eventCameraMask, 0);
    ClickSkinButton(BarButton(playback_bar::kPlay));
    ASSERT_TRUE(WaitUntil([&] { return Counter(2) >= 5; }, 30000));
    EXPECT_TRUE(WaitUntil([&] { return IsTestPicture(ShownPicture(view->m_panes[2])); }, 30000));
    EXPECT_EQ(Counter(0), -1) << "camera 1 does not play";
}

TEST_F(PlaybackViewRoadTest, AHeldShiftButtonPlaysFasterWithEachTickUntilReleased)
{
    ASSERT_NO_FATAL_FAILURE(OpenDroppedClip());
    ClickSkinButton(BarButton(playback_bar::kShift));
    ASSERT_EQ(view->m_playState, kBarShift);
    // Pressed again in its own state: the repeat runs; each tick of timer 30
    // plays forward one speed faster, up to the top.
    view->OnPlaybackBarButton(playback_bar::kShift, kSkinButtonPressed);
    const int speeds[] = {1, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8};
    for (int tick = 0; tick < 11; ++tick) {
        SCOPED_TRACE(testing::Message() << "tick " << tick);
        view->OnTimer(CKUVView::kShiftTimer);
        EXPECT_EQ(player->GetPlaySpeed(), speeds[tick]);
        EXPECT_EQ(view->m_shiftRepeatCount, std::min(tick + 1, 10));
        if (tick == 0) {
            EXPECT_EQ(player->GetPlayMode() & 0xFF, PM_PLAY) << "the first tick plays forward";
        }
    }
    // Released: the slider's speed again.
    view->OnPlaybackBarButton(playback_bar::kShift, kSkinButtonReleased);
    EXPECT_EQ(player->GetPlaySpeed(), view->m_playbackSpeed);
    EXPECT_EQ(view->m_shiftRepeatCount, 0);
}

// Backward Play, then Pause while it is still within the recording: Shift
// (one step forward) shows the picture right after the one paused on, not
// the recording's first. (The slowest speed keeps the backward run well away
// from the start while the test pauses it.)
TEST_F(PlaybackViewRoadTest, AStepForwardAfterBackwardPlayAndPauseShowsTheNextPicture)
{
    ASSERT_NO_FATAL_FAILURE(OpenDroppedClip());
    ClickSkinButton(BarButton(playback_bar::kPlay));
    ASSERT_TRUE(PlaysInOrderUpTo(6 * SimRecordings::kFramesPerSecond));
    view->m_speedSlider.SetPos(0, true);
    view->SendMessage(3202, 0, 0);
    ClickSkinButton(BarButton(playback_bar::kBackwardPlay));
    ASSERT_EQ(view->m_playState, kBarBackwardPlay);
    // Backward Play shows the key pictures, one of each second, going back.
    ASSERT_TRUE(WaitUntil([&] { return Counter(0) >= 0 && Counter(0) <= 5 * SimRecordings::kFramesPerSecond; }, 30000)) << Counter(0);
    ClickSkinButton(BarButton(playback_bar::kPause));
    ASSERT_TRUE(view->m_paused);
    ASSERT_TRUE(WaitPaused());
    PumpFor(300);
    const int pausedOn = Counter(0);
    ASSERT_GT(pausedOn, 0) << "the backward run reached the start before the pause";
    EXPECT_EQ(pausedOn % SimRecordings::kFramesPerSecond, 0) << "a key picture";

    ClickSkinButton(BarButton(playback_bar::kShift));
    EXPECT_EQ(view->m_playState, kBarShift);
    ASSERT_TRUE(WaitUntil([&] { return Counter(0) != pausedOn; }, 30000));
    ASSERT_TRUE(WaitPaused());
    PumpFor(300);
    EXPECT_EQ(Counter(0), pausedOn + 1);
}

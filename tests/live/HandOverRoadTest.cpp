// The operator's day on one program: live video, a recording played back,
// a page printed, Control mode, a DVR lost while a recording plays; each
// ends back in Live View. On the real main window with a simulator of 16
// cameras on loopback, the operator shows cameras 5-8 on the 4-pane level;
// every way back to Live View must show those four cameras again with live
// pictures that move, without a press of Play/Pause. Checked by what the
// panes show.
#include "MainWindowTestSupport.h"
#include "PaneGridSupport.h"
#include "PaneTestSupport.h"
#include "PlaybackViewSupport.h"

#include "controls/ControlWindows.h"
#include "live/CImagePrintDialog.h"
#include "services/KUVViewLayout.h"
#include "services/PlaybackBarState.h"
#include "services/ViewMessages.h"
#include "panels/CTreePanel.h"

#include <QTemporaryDir>

#include <string>

namespace {

const std::vector<int> kOperatorsPanes = {4, 5, 6, 7};

class HandOverRoadTest : public MainWindowRoadTest {
protected:
    void TearDown() override
    {
        CImagePrintDialog::SetScript(nullptr);
        MainWindowRoadTest::TearDown();
    }

    // Live View of the automatic-login user's DVR, paged by the operator to
    // cameras 5-8 on the 4-pane level.
    void StartWithOperatorsLiveView()
    {
        ASSERT_NO_FATAL_FAILURE(StartWithAutoLoginDvr());
        session = view->m_sessions[0]->session.get();
        session->SetReconnectPeriod(300);
        ASSERT_TRUE(WaitUntil([&] { return session->IsLiveRunning() && view->m_splitSide == 4; }));
        ASSERT_TRUE(WaitUntil([&] { return PanesShowTestPictures(*view, 16); }, 8000));
        ClickSkinButton(view->m_splitButtons[2]);
        ClickSkinButton(view->m_splitButtons[2]);
        ASSERT_EQ(PlacedPanes(*view), kOperatorsPanes);
        ASSERT_TRUE(LiveMovesInOperatorsPanes());
    }

    // Live View shows cameras 5-8 on the 4-pane level with live pictures,
    // and they move.
    bool LiveMovesInOperatorsPanes(int waitMs = 8000)
    {
        const bool shown = WaitUntil(
            [&] {
                if (view->m_functionMode != 0 || PlacedPanes(*view) != kOperatorsPanes)
                    return false;
                for (int p : kOperatorsPanes)
                    if (view->m_panes[p].GetBank() != CVideoPane::kLiveBank || !IsTestPicture(ShownPicture(view->m_panes[p])))
                        return false;
                return true;
            },
            waitMs);
        EXPECT_TRUE(shown) << "mode " << view->m_functionMode << ", " << PlacedPanes(*view).size() << " panes";
        if (!shown)
            return false;
        EXPECT_EQ(view->m_splitLevelIndex, 2);
        EXPECT_TRUE(view->m_functionTabs[0].GetCheck());
        EXPECT_TRUE(view->m_btnPlayPause.GetCheck()) << "Play/Pause shows live running";
        for (int p : {kOperatorsPanes.front(), kOperatorsPanes.back()}) {
            const QImage before = ShownPicture(view->m_panes[p]);
            if (!WaitUntil([&] { return ShownPicture(view->m_panes[p]) != before; }, 3000)) {
                ADD_FAILURE() << "pane " << p << " stands still";
                return false;
            }
        }
        return true;
    }

    // The DVR's recording 1 opened in Playback, as a file chosen for an event.
    void OpenDvrRecording()
    {
        view->m_recordedFilePath = QString::fromStdString(SimRecordings::FileName(1));
        view->SendMessage(UM_PLAY_RECORDED_FILE, 0, 0);
        ASSERT_EQ(view->m_playbackSession, session);
        ASSERT_TRUE(WaitUntil([&] { return view->m_availableMask == 0xF && view->m_playState == kBarStop; }, 30000));
    }
    // A clip file dropped on the view, as the window system hands it over.
    void OpenDroppedClip()
    {
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath("REC00003.zb3");
        ASSERT_TRUE(WriteSimClip(path));
        DropFileOn(view, path);
        ASSERT_TRUE(WaitUntil([&] { return view->m_availableMask == 0xF && view->m_playState == kBarStop; }, 30000));
    }
    CSkinButton& BarButton(UINT id) { return *view->SkinButton(id); }
    bool PlaybackShowsPictures()
    {
        return WaitUntil([&] { return view->m_panes[0].GetBank() == CVideoPane::kPlaybackBank && IsTestPicture(ShownPicture(view->m_panes[0])); },
                         30000);
    }

    // Every one of the panes shows its fill colour only.
    bool PanesShowNoVideo(const std::vector<int>& panes)
    {
        for (int p : panes) {
            const QImage shown = ShownPicture(view->m_panes[p]);
            if (!IsUniform(shown, shown.rect()))
                return false;
        }
        return true;
    }

    CAppDvrSession* session = nullptr;
    QTemporaryDir folder;
};

}  // namespace

TEST_F(HandOverRoadTest, BackFromPlaybackLiveMovesInTheOperatorsPanesWhateverThePlayState)
{
    ASSERT_NO_FATAL_FAILURE(StartWithOperatorsLiveView());
    struct Case {
        const char* name;
        bool clip;
        std::vector<UINT> clicks;  // bar buttons clicked after the file opened
    };
    const Case cases[] = {
        {"DVR recording just opened", false, {}},
        {"DVR recording playing", false, {playback_bar::kPlay}},
        {"DVR recording paused", false, {playback_bar::kPlay, playback_bar::kPause}},
        {"clip file playing", true, {playback_bar::kPlay}},
        {"clip file stopped", true, {playback_bar::kPlay, playback_bar::kStop}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.clip) {
            ASSERT_NO_FATAL_FAILURE(OpenDroppedClip());
        } else {
            ASSERT_NO_FATAL_FAILURE(OpenDvrRecording());
        }
        EXPECT_EQ(view->m_functionMode, 1);
        for (UINT id : c.clicks)
            ClickSkinButton(BarButton(id));
        if (!c.clicks.empty()) {
            EXPECT_TRUE(PlaybackShowsPictures());
        }
        ClickSkinButton(view->m_functionTabs[0]);
        EXPECT_EQ(view->m_playbackSession, nullptr);
        EXPECT_TRUE(LiveMovesInOperatorsPanes());
    }
}

TEST_F(HandOverRoadTest, AfterPrintingOrPreviewLiveMovesAgain)
{
    ASSERT_NO_FATAL_FAILURE(StartWithOperatorsLiveView());
    for (bool preview : {true, false}) {
        SCOPED_TRACE(preview ? "preview" : "print");
        bool pausedWhileAsked = false;
        CImagePrintDialog::SetScript([&](CImagePrintDialog& dialog) {
            pausedWhileAsked = !view->m_btnPlayPause.GetCheck();
            if (preview)
                dialog.OnPreview();
            else
                dialog.OnPrint();
            return IDOK;
        });
        ClickSkinButton(view->m_btnPrint);
        EXPECT_TRUE(pausedWhileAsked) << "the pictures stand still while the page is made";
        EXPECT_TRUE(LiveMovesInOperatorsPanes());
    }
}

TEST_F(HandOverRoadTest, LeavingControlModeShowsTheOperatorsLiveViewAgain)
{
    ASSERT_NO_FATAL_FAILURE(StartWithOperatorsLiveView());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (prompt->PendingAnswers() == 0)
            prompt->AnswerMessageBox(IDOK);  // a version warning, when the DVR's version asks for one
        ClickSkinButton(view->m_functionTabs[2]);
        ASSERT_EQ(view->m_functionMode, 2);
        ASSERT_TRUE(WaitUntil([&] { return !view->m_openPage.isNull(); }, 8000));
        PumpFor(200);
        ClickSkinButton(view->m_functionTabs[0]);
        EXPECT_TRUE(view->m_openPage.isNull());
        EXPECT_TRUE(LiveMovesInOperatorsPanes());
    }
}

TEST_F(HandOverRoadTest, ADvrLostDuringPlaybackShowsThePlaybackEndedThenLiveResumesWhenItIsBack)
{
    ASSERT_NO_FATAL_FAILURE(StartWithOperatorsLiveView());
    ASSERT_NO_FATAL_FAILURE(OpenDvrRecording());
    ClickSkinButton(view->m_splitButtons[2]);
    ClickSkinButton(BarButton(playback_bar::kPlay));
    ASSERT_TRUE(PlaybackShowsPictures());
    const int logouts = CountLogRows(QStringLiteral("DVR logout"));

    const WORD port = WORD(simulator->Port());
    ASSERT_TRUE(simulator->StopHoldingPorts());
    // Playback ended because the DVR went: the operator still sees Playback,
    // its panes without video and the bar stopped, and the log row.
    ASSERT_TRUE(WaitUntil([&] { return !(session->GetStateFlags() & DSF_LOGGED_IN); }, 5000));
    PumpFor(2500);
    EXPECT_EQ(view->m_functionMode, 1);
    EXPECT_TRUE(view->m_functionTabs[1].GetCheck());
    EXPECT_TRUE(WaitUntil([&] { return PanesShowNoVideo({0, 1, 2, 3}); }, 2000));
    EXPECT_FALSE(BarButton(playback_bar::kPlay).isEnabled());
    EXPECT_FALSE(BarButton(playback_bar::kPlay).GetCheck());
    EXPECT_EQ(CountLogRows(QStringLiteral("DVR logout")), logouts + 1);

    // The DVR is back: it logs in again and live resumes in the operator's
    // panes; the recording is not played again.
    ASSERT_TRUE(simulator->Start(port));
    ASSERT_TRUE(WaitUntil([&] { return session->IsLiveRunning(); }, 10000));
    EXPECT_TRUE(LiveMovesInOperatorsPanes());
    EXPECT_EQ(view->m_playbackSession, nullptr);
}

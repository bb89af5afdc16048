// A DVR's live video ending while the program runs, on the real view with a
// simulator of 16 cameras on loopback, checked by what the panes show: the
// DVR closes only its live connection (the login stays), the DVR drops
// altogether, or the operator logs it out in the DVR tree. Each time the
// panes show their no-video fill at once, and live pictures again once the
// DVR is back, without anything done by hand. The bit-rate box tells
// flowing pictures from none: once they stop it shows 0.
#include "MainWindowTestSupport.h"
#include "PaneGridSupport.h"
#include "PaneTestSupport.h"
#include "TreeClickSupport.h"

#include "controls/ControlWindows.h"
#include "panels/CDvrTreePane.h"
#include "panels/CTreePanel.h"
#include "services/KUVViewLayout.h"
#include "setup/CLogoutDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QRegularExpression>

#include <algorithm>
#include <string>

namespace {

class LiveDropRoadTest : public MainWindowRoadTest {
protected:
    void TearDown() override
    {
        CLogoutDialog::SetScript(nullptr);
        MainWindowRoadTest::TearDown();
    }

    // The automatic login of the simulator's user; the DVR's
    // 16 cameras show live pictures.
    void StartWithLivePictures()
    {
        ASSERT_NO_FATAL_FAILURE(StartWithAutoLoginDvr());
        session = view->m_sessions[0]->session.get();
        session->SetReconnectPeriod(300);
        ASSERT_TRUE(WaitUntil([&] { return session->IsLiveRunning(); }));
        ASSERT_TRUE(WaitUntil([&] { return view->m_splitSide == 4; }));
        ASSERT_TRUE(WaitUntil([&] { return PanesShowTestPictures(*view, 16); }, 8000));
    }

    // Every one of the first 16 panes shows its fill colour only.
    bool PanesShowNoVideo()
    {
        for (int p = 0; p < 16; ++p) {
            const QImage shown = ShownPicture(view->m_panes[p]);
            if (!IsUniform(shown, shown.rect()) || shown.pixel(0, 0) != ColorFromRef(view_layout::kPaneAreaColor).rgb())
                return false;
        }
        return true;
    }
    // The box has figures ("4712 Kbps", "812 Kbps / 4712 Kbps"), all above
    // 0 while pictures flow, all 0 when none do.
    bool ShowsRate(bool flowing) const
    {
        const std::vector<unsigned> figures = Figures();
        return !figures.empty() && std::all_of(figures.begin(), figures.end(), [&](unsigned kbps) { return (kbps > 0) == flowing; });
    }
    std::string Box() const { return view->m_bitRateLabel.GetText().toStdString(); }
    // The box's figures in Kbps, in the order shown.
    std::vector<unsigned> Figures() const
    {
        std::vector<unsigned> figures;
        static const QRegularExpression figure(QStringLiteral("(\\d+) Kbps"));
        for (auto match = figure.globalMatch(view->m_bitRateLabel.GetText()); match.hasNext();)
            figures.push_back(match.next().captured(1).toUInt());
        return figures;
    }
    // Logout on the DVR's menu in the DVR tree.
    void LogOutInTree(int dvrIndex)
    {
        CDvrTreePane* tree = view->m_treePanel->DvrPane();
        HTREEITEM node = tree->FindDvrNode(dvrIndex);
        ASSERT_NE(node, nullptr);
        ClickTreeItem(tree->Tree(), node, Qt::RightButton, false);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "the DVR's menu opens";
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->data().toUInt() == CDvrTreePane::kCmdLogout)
                chosen = action;
        ASSERT_NE(chosen, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    }

    CAppDvrSession* session = nullptr;
};

TEST_F(LiveDropRoadTest, ALiveConnectionClosedByTheDvrShowsNoVideoThenLiveComesBack)
{
    ASSERT_NO_FATAL_FAILURE(StartWithLivePictures());
    const int controlClients = simulator->ClientCount();
    const int liveClients = simulator->Live().LiveClientCount();

    simulator->Live().CloseLiveClients();
    // The first new try comes a second later: the fill shows before it.
    EXPECT_TRUE(WaitUntil([&] { return PanesShowNoVideo(); }, 900));
    EXPECT_TRUE(session->GetStateFlags() & DSF_LOGGED_IN);

    EXPECT_TRUE(WaitUntil([&] { return PanesShowTestPictures(*view, 16); }, 8000));
    EXPECT_EQ(simulator->Live().LiveClientCount(), liveClients + 1);
    EXPECT_EQ(simulator->ClientCount(), controlClients) << "the login stayed";
}

TEST_F(LiveDropRoadTest, ADvrStatusChangeWaitsForThePauseOfALostLiveConnection)
{
    ASSERT_NO_FATAL_FAILURE(StartWithLivePictures());
    const int before = simulator->Live().LiveClientCount();
    simulator->Live().CloseLiveClients();
    // The loss is seen on this thread, and the pause starts there: a busy
    // machine may take a while to see it, but the pause is whole after it.
    ASSERT_TRUE(WaitUntil([&] { return !session->IsLiveRunning(); }, 5000));
    QElapsedTimer clock;
    clock.start();
    // The DVR tells of a changed status while live is down: live opens
    // again when its pause is over, not at once.
    session->UserDefine(session->GetId(), SEV_INFO, 4, 0, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return simulator->Live().LiveClientCount() > before; }, 5000));
    EXPECT_GE(clock.elapsed(), 600);
    EXPECT_EQ(simulator->Live().LiveClientCount(), before + 1);
    EXPECT_TRUE(WaitUntil([&] { return PanesShowTestPictures(*view, 16); }, 8000));
}

TEST_F(LiveDropRoadTest, ALiveConnectionThatKeepsClosingIsTriedAfterGrowingPauses)
{
    ASSERT_NO_FATAL_FAILURE(StartWithLivePictures());
    SimLiveConfig live = simulator->Live().Config();
    live.closeOnAccept = true;
    simulator->Live().SetConfig(live);
    const int before = simulator->Live().LiveClientCount();
    simulator->Live().CloseLiveClients();

    // The first try comes 1 s after the loss and each failed try doubles
    // the pause: 2, 4, then 8 s. A loaded machine may be late with a try,
    // never early, and a late sighting of one try shortens the gap to the
    // next; so the first try must come within a few seconds, and each later
    // gap be at least half as long again as the one before it: fixed
    // pauses, or pauses that hardly grow, fail.
    std::vector<qint64> tries;
    QElapsedTimer clock;
    clock.start();
    while (tries.size() < 4 && clock.elapsed() < 40000) {
        PumpFor(20);
        while (simulator->Live().LiveClientCount() - before > int(tries.size()))
            tries.push_back(clock.elapsed());
    }
    ASSERT_EQ(tries.size(), 4u) << "tries within 40 s";
    EXPECT_GE(tries[0], 900);
    EXPECT_LE(tries[0], 4000) << "the first try is prompt";
    EXPECT_GE(tries[1] - tries[0], 1800);
    for (std::size_t n = 2; n < tries.size(); ++n) {
        const qint64 gap = tries[n] - tries[n - 1];
        const qint64 previous = tries[n - 1] - tries[n - 2];
        EXPECT_GE(gap, previous * 3 / 2) << "try " << n + 1 << " came " << gap << " ms after a pause of " << previous << " ms";
    }
    EXPECT_TRUE(PanesShowNoVideo());
    EXPECT_TRUE(session->GetStateFlags() & DSF_LOGGED_IN);
}

TEST_F(LiveDropRoadTest, ADvrThatDropsShowsNoVideoAndResumesLiveWhenItLogsInAgain)
{
    ASSERT_NO_FATAL_FAILURE(StartWithLivePictures());
    // The DVR is tried again only after the panes have had their second to
    // show the fill: on a busy machine a login 300 ms later could bring the
    // pictures back before the fill was ever painted.
    session->SetReconnectPeriod(1500);
    simulator->CloseClients();
    EXPECT_TRUE(WaitUntil([&] { return PanesShowNoVideo(); }, 1000));

    // The reconnect timer logs the DVR in again: its cameras show by themselves.
    ASSERT_TRUE(WaitUntil([&] { return session->IsLiveRunning(); }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return PanesShowTestPictures(*view, 16); }, 8000));
}

TEST_F(LiveDropRoadTest, ADvrLoggedOutInTheTreeShowsNoVideoAndResumesWhenLoggedInThere)
{
    ASSERT_NO_FATAL_FAILURE(StartWithLivePictures());
    CDvrTreePane* tree = view->m_treePanel->DvrPane();
    HTREEITEM node = tree->FindDvrNode(10);
    ASSERT_NE(node, nullptr);
    tree->Tree().SelectItem(node);
    tree->OnCommand(CDvrTreePane::kCmdLogout);
    EXPECT_TRUE(WaitUntil([&] { return PanesShowNoVideo(); }, 1000));
    PumpFor(500);
    EXPECT_FALSE(session->IsLiveRunning()) << "logged out by hand: no reconnect";

    tree->Tree().SelectItem(tree->FindDvrNode(10));
    tree->OnCommand(CDvrTreePane::kCmdLogin);
    ASSERT_TRUE(WaitUntil([&] { return session->IsLiveRunning(); }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return PanesShowTestPictures(*view, 16); }, 8000));
}

// The bit-rate box (right of the panes) counts the live pictures; once
// they stop (Play off, the DVR switched off, the user logged out) it shows
// 0, not its last figure.
enum class PicturesStop { PlayOff, DvrSwitchedOff, UserLoggedOut };

class BitRateBoxTest : public LiveDropRoadTest, public ::testing::WithParamInterface<PicturesStop> {};

TEST_P(BitRateBoxTest, ShowsZeroOncePicturesStop)
{
    ASSERT_NO_FATAL_FAILURE(StartWithLivePictures());
    // Every 2 seconds the mean of the last two measures.
    ASSERT_TRUE(WaitUntil([&] { return ShowsRate(true); }, 15000)) << Box();
    switch (GetParam()) {
    case PicturesStop::PlayOff:
        ClickSkinButton(view->m_btnPlayPause);
        ASSERT_FALSE(view->m_btnPlayPause.GetCheck());
        break;
    case PicturesStop::DvrSwitchedOff:
        ASSERT_TRUE(simulator->StopHoldingPorts());
        ASSERT_TRUE(WaitUntil([&] { return PanesShowNoVideo(); }, 8000));
        break;
    case PicturesStop::UserLoggedOut:
        CLogoutDialog::SetScript([](CLogoutDialog&) { return IDYES; });
        view->OnLoginButton();
        ASSERT_EQ(view->m_loginState, 3) << "logged out";
        break;
    }
    EXPECT_TRUE(WaitUntil([&] { return ShowsRate(false); }, 15000)) << "the box still shows \"" << Box() << "\"";
}

INSTANTIATE_TEST_SUITE_P(Stops, BitRateBoxTest,
                         ::testing::Values(PicturesStop::PlayOff, PicturesStop::DvrSwitchedOff, PicturesStop::UserLoggedOut),
                         [](const ::testing::TestParamInfo<PicturesStop>& info) {
                             switch (info.param) {
                             case PicturesStop::PlayOff: return std::string("PlayOff");
                             case PicturesStop::DvrSwitchedOff: return std::string("DvrSwitchedOff");
                             case PicturesStop::UserLoggedOut: return std::string("UserLoggedOut");
                             }
                             return std::string();
                         });

// A Logout (of the DVR on its menu in the tree, or of the user) ends the
// pictures and the camera's control at once: the bit-rate box shows 0 with
// no measure to wait for, and the PTZ bar no longer offers the camera: after
// the DVR's logout it is drawn as before a camera was chosen (no function
// pressed, nothing to press); after the user's, with no function mode left,
// the mode panel's place is empty, as at a start with nobody logged in.
enum class LogoutOf { Dvr, User };

class LogoutRoadTest : public LiveDropRoadTest, public ::testing::WithParamInterface<LogoutOf> {
protected:
    // The Live View panel's PTZ buttons as drawn.
    QImage PtzBar() const
    {
        QRegion bar;
        for (const CSkinButton& b : view->m_ptzFunctionButtons)
            bar += b.geometry();
        for (const CSkinButton& b : view->m_ptzPad)
            bar += b.geometry();
        QWidget* panel = view->m_ptzFunctionButtons[0].parentWidget();
        return panel->grab(bar.boundingRect()).toImage();
    }
    // The mode panel's place as the main window shows it.
    QImage ModePanelPlace() const { return frame->grab(QRect(view->mapTo(frame.get(), view_layout::kModePanelRect.topLeft()), view_layout::kModePanelRect.size())).toImage(); }
};

TEST_P(LogoutRoadTest, ShowsZeroAndClearsThePtzBarAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(StartWithLivePictures());
    const QImage clear = PtzBar();
    ASSERT_FALSE(view->m_ptzFunctionButtons[1].isEnabled());
    // The operator chooses pane 3 (the DVR grants its camera's control)
    // and presses PAN/TILT.
    QTest::mouseClick(&view->m_panes[2], Qt::LeftButton, {}, view->m_panes[2].rect().center());
    ASSERT_TRUE(WaitUntil([&] { return view->m_ptzFunctionButtons[1].isEnabled(); }));
    ClickSkinButton(view->m_ptzFunctionButtons[1]);
    ASSERT_TRUE(view->m_ptzFunctionButtons[1].GetCheck());
    ASSERT_NE(PtzBar(), clear);
    ASSERT_TRUE(WaitUntil([&] { return ShowsRate(true); }, 15000)) << Box();

    if (GetParam() == LogoutOf::Dvr) {
        ASSERT_NO_FATAL_FAILURE(LogOutInTree(10));
    } else {
        CLogoutDialog::SetScript([](CLogoutDialog&) { return IDYES; });
        ClickSkinButton(*view->SkinButton(3014));
        ASSERT_EQ(view->m_loginState, 3) << "logged out";
    }
    PumpFor(20);
    EXPECT_TRUE(ShowsRate(false)) << "the box shows \"" << Box() << "\"";
    EXPECT_EQ(view->m_ptzFunction, -1);
    if (GetParam() == LogoutOf::Dvr) {
        EXPECT_EQ(PtzBar(), clear) << "the PTZ bar as before a camera was chosen";
        return;
    }
    // The next start, with nobody logged in, shows the same.
    const QImage afterLogout = ModePanelPlace();
    frame.reset();
    view = nullptr;
    SetAutoLogon(0);
    OpenMainWindow();
    ASSERT_EQ(view->m_loginState, 0);
    EXPECT_EQ(afterLogout, ModePanelPlace()) << "the mode panel's place as at a start with nobody logged in";
}

INSTANTIATE_TEST_SUITE_P(Logouts, LogoutRoadTest, ::testing::Values(LogoutOf::Dvr, LogoutOf::User),
                         [](const ::testing::TestParamInfo<LogoutOf>& info) {
                             return std::string(info.param == LogoutOf::Dvr ? "OfTheDvr" : "OfTheUser");
                         });

// Two DVRs stream, shown in their DVR's view (the box gives DVR 10's figure
// and the total) or in a favourite of cameras of both (the total alone);
// the operator logs DVR 10 out in the tree. At once the total is what still
// flows, without DVR 10's share (DVR 11's, little while it only shows in the
// tree), and DVR 10's figure is 0: no measure to wait for.
enum class Shown { DvrView, FavouriteOfBoth };

class BitRateOfTwoDvrsTest : public LiveDropRoadTest, public ::testing::WithParamInterface<Shown> {};

TEST_P(BitRateOfTwoDvrsTest, ALoggedOutDvrLeavesTheTotalAtOnce)
{
    for (BYTE mac : {BYTE(0x2B), BYTE(0x2C)})
        StartSimulator(mac);
    AddUser(1, "alice", "a1", CKUVView::kUserLevelAutoLogin);
    AppSessionDbTest::AddDvr(10, simulators[0]->Port());
    AppSessionDbTest::AddDvr(11, simulators[1]->Port());
    AssignDvrs(1, {{10, 0}, {11, 1}});
    SetAutoLogon(kAutoLogonLoginBit);
    const bool favourite = GetParam() == Shown::FavouriteOfBoth;
    if (favourite) {
        // Cameras 1 and 2 of each DVR.
        ASSERT_NO_FATAL_FAILURE(AppSessionDbTest::AddFavorite(90, {{10, 1}, {11, 1}, {10, 2}, {11, 2}}));
        ASSERT_NO_FATAL_FAILURE(AppSessionDbTest::AssignFavorite(1, 90, QStringLiteral("Both")));
        ASSERT_NO_FATAL_FAILURE(StoreUserView(1, 0, -1, 90, 1));
    } else {
        ASSERT_NO_FATAL_FAILURE(StoreUserView(1, 0, 4, 10, 0, 0xFFFF));
    }
    OpenMainWindow();
    ASSERT_TRUE(WaitUntil([&] { return view->m_sessions.size() == 2; }));
    ASSERT_TRUE(WaitUntil([&] { return PanesShowTestPictures(*view, favourite ? 4 : 16); }, 15000));
    ASSERT_TRUE(WaitUntil([&] { return ShowsRate(true); }, 15000)) << Box();
    const std::vector<unsigned> before = Figures();
    ASSERT_EQ(before.size(), favourite ? 1u : 2u) << Box();

    ASSERT_NO_FATAL_FAILURE(LogOutInTree(10));
    PumpFor(20);
    const std::vector<unsigned> after = Figures();
    ASSERT_EQ(after.size(), before.size()) << Box();
    // The total is the last figure.
    EXPECT_LT(after.back(), before.back() * 3 / 4) << "before: " << before.back() << " Kbps in all; now " << Box();
    if (favourite) {
        EXPECT_GT(after.back(), 0u) << "DVR 11's two cameras still flow: " << Box();
    } else {
        EXPECT_EQ(after.front(), 0u) << "DVR 10's figure: " << Box();
    }
}

INSTANTIATE_TEST_SUITE_P(Views, BitRateOfTwoDvrsTest, ::testing::Values(Shown::DvrView, Shown::FavouriteOfBoth),
                         [](const ::testing::TestParamInfo<Shown>& info) {
                             return std::string(info.param == Shown::DvrView ? "DvrView" : "FavouriteOfBoth");
                         });

}  // namespace

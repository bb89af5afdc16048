// The setup dialog closed with OK while a Manager watches live video: the
// sessions of DVRs whose connection did not change stay connected and their
// pictures go on in the panes, a DVR whose port changed logs in again at the
// new port and a DVR taken from the user is logged out. Three simulators on
// loopback; the Config button and the dialog's OK button are clicked.
#include "MainWindowTestSupport.h"

#include "panels/CDvrTreePane.h"
#include "panels/CTreePanel.h"
#include "setup/CSetupDialog.h"

#include <QPushButton>

namespace {

class SetupRoadTest : public ManagerRoadTest {
protected:

    // The session of a DVR of the view, null without one.
    CAppDvrSession* Session(int dvrIndex) const
    {
        SessionEntry* entry = view->FindSession(dvrIndex);
        return entry ? entry->session.get() : nullptr;
    }
    bool LoggedIn(int dvrIndex) const
    {
        CAppDvrSession* session = Session(dvrIndex);
        return session && (session->GetStateFlags() & DSF_LOGGED_IN);
    }
};

TEST_F(SetupRoadTest, OkKeepsTheConnectionsOfUnchangedDvrsAndLogsInAChangedOneAgain)
{
    CDvrSimulator& first = StartSimulator(0x2B);
    CDvrSimulator& second = StartSimulator(0x2C);
    CDvrSimulator& third = StartSimulator(0x2D);
    AddUser(1, "alice", "a1", CKUVView::kUserLevelManager);
    AppSessionDbTest::AddDvr(10, first.Port());
    AppSessionDbTest::AddDvr(11, second.Port());
    AppSessionDbTest::AddDvr(12, third.Port());
    AssignDvrs(1, {{10, 0}, {11, 1}, {12, 2}});
    // Alice last watched DVR 10 (else the first DVR to log in is shown).
    StoreUserView(1, 0, 4, 10, 0, 0xFFFF);

    OpenMainWindow();
    view->OnLoginButton();
    ASSERT_EQ(view->m_loginState, 1);
    // DVR 10 is shown by itself, its 16 cameras with pictures.
    ASSERT_TRUE(WaitUntil([&] { return LoggedIn(10) && LoggedIn(11) && LoggedIn(12); }, 8000));
    ASSERT_TRUE(WaitUntil([&] { return PlacedPanes(*view).size() == 16 && PanesShowTestPictures(*view, 16); }, 8000));
    // Handles are never used again: a new session has another one.
    CAppDvrSession* kept = Session(10);
    const HWND keptHandle = kept->GetSafeHwnd();
    const HWND movedHandle = Session(11)->GetSafeHwnd();
    ASSERT_EQ(first.ClientCount(), 1);
    ASSERT_EQ(first.Live().LiveClientCount(), 1);

    // In the setup: DVR 10 gets another name (no connection field), DVR 11
    // another port (the third simulator's) and DVR 12 is taken from Alice.
    CSetupDialog::SetScript([&](CSetupDialog& dialog) {
        CDvrTable dvrs;
        ASSERT_EQ(dvrs.Open(QStringLiteral("SELECT * FROM DVR_TABLE WHERE INDEX = 10"), true), S_OK);
        SetFieldText(dvrs.m_DvrName, "North");
        ASSERT_EQ(dvrs.SetData(), S_OK);
        ASSERT_EQ(dvrs.Open(QStringLiteral("SELECT * FROM DVR_TABLE WHERE INDEX = 11"), true), S_OK);
        dvrs.m_DvrPort = third.Port();
        ASSERT_EQ(dvrs.SetData(), S_OK);
        dvrs.Close();
        CUserDvrTable assigned;
        ASSERT_EQ(assigned.Open(1, QStringLiteral("SELECT * FROM USERDVR_1 WHERE DVR_INDEX = 12"), true), S_OK);
        ASSERT_EQ(assigned.Delete(), S_OK);
        assigned.Close();
        dialog.OkButton()->click();
    });
    ClickSkinButton(view->m_btnConfig);
    ASSERT_FALSE(view->m_btnConfig.GetCheck()) << "the setup ran and ended";

    // DVR 10: the same session and connection, its pictures go on.
    ASSERT_TRUE(Session(10) && Session(10)->GetSafeHwnd() == keptHandle) << "the same session";
    EXPECT_EQ(kept->m_name, "North");
    EXPECT_TRUE(WaitUntil([&] {
        const TreeItemData* node = view->m_treePanel->SelectedNode();
        return node && node->IsDvr() && node->index == 10;
    }, 8000));
    EXPECT_TRUE(WaitUntil([&] { return PlacedPanes(*view).size() == 16 && PanesShowTestPictures(*view, 16); }, 8000));
    for (int p = 0; p < 16; ++p)
        EXPECT_EQ(view->m_panes[p].GetSession(), kept) << p;
    EXPECT_TRUE(kept->GetStateFlags() & DSF_LOGGED_IN);
    EXPECT_EQ(first.ClientCount(), 1) << "no new login";
    EXPECT_FALSE(first.ClientClosed(0));
    EXPECT_EQ(first.Live().LiveClientCount(), 1) << "no new live connection";
    EXPECT_FALSE(first.Live().LiveClientClosed(0));
    // Still streaming: more pictures arrive and the first pane's clock moves.
    const std::uint64_t sent = first.Live().SentCounts(0).video;
    const QImage shown = ShownPicture(view->m_panes[0]);
    EXPECT_TRUE(WaitUntil([&] { return first.Live().SentCounts(0).video > sent + 16 && ShownPicture(view->m_panes[0]) != shown; }, 8000));
    CDvrTreePane* tree = view->m_treePanel->DvrPane();
    ASSERT_NE(tree->FindDvrNode(10), nullptr);
    EXPECT_TRUE(tree->Tree().GetNodeRecord(tree->FindDvrNode(10))->State() & DVR_STATE_LOGGED_IN);

    // DVR 11: logged out from the old port, logged in at the new one; DVR
    // 12: logged out and gone.
    EXPECT_TRUE(WaitUntil([&] { return second.ClientClosed(0); }));
    ASSERT_TRUE(WaitUntil([&] { return LoggedIn(11); }, 8000));
    EXPECT_NE(Session(11)->GetSafeHwnd(), movedHandle);
    EXPECT_EQ(Session(11)->GetConnectionRecord().port, third.Port());
    EXPECT_EQ(Session(12), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return third.ClientCount() == 2 && third.ClientClosed(0) && third.ClientLoggedIn(1); }));
    EXPECT_EQ(tree->FindDvrNode(12), nullptr);
}

}  // namespace

// From a fresh start to live pictures through the setup pages: the
// administrator logs in, registers the DVR simulator on the DVR page (the
// connection test stores its MAC and cameras), assigns it to himself on the
// User-DVR Assignment page, OK; after the next login the view's session for
// that DVR connects, is shown in Live View and the simulator's cameras are
// painted in the panes.
#include "setup/CDvrRegistrationPage.h"
#include "setup/CLoginDialog.h"
#include "setup/CLogoutDialog.h"
#include "setup/CSetupDialog.h"
#include "setup/CUserDvrPage.h"
#include "setup/UserPassword.h"

#include "app/CMainFrame.h"
#include "controls/CPropertyListCtrl.h"
#include "lang/LanguageFile.h"
#include "services/CAppDvrSession.h"
#include "services/SessionEntry.h"
#include "services/ViewMessages.h"

#include "CDvrSimulator.h"
#include "../live/PaneGridSupport.h"
#include "SetupPageChoice.h"
#include "SetupTestSupport.h"

#include <QApplication>
#include <QPushButton>

namespace {

class UserDvrLiveRoadTest : public SetupTest {
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        PrepareDatabases();
        // Closing the login, logout or setup dialog would otherwise end the application's event
        // loop once no other top-level window is left.
        QApplication::setQuitOnLastWindowClosed(false);
        // TearDown restores the second argument to kResultLingerMs, so this test runs with it set
        // to zero.
        CDvrRegistrationPage::SetTestClock(1000, 0);
    }
    void TearDown() override
    {
        // The view's current node is cleared while the view still exists. Then the frame is
        // destroyed, which takes the view with it, and only then is the raw pointer dropped.
        if (view)
            view->SetCurrentNode(nullptr, nullptr);
        frame.reset();
        view = nullptr;
        // The simulator is stopped only after the frame and the view's sessions are gone.
        simulator.reset();
        // The dialog scripts are static hooks, so they are cleared here and no later test runs
        // these lambdas.
        CLoginDialog::SetScript(nullptr);
        CLogoutDialog::SetScript(nullptr);
        CSetupDialog::SetScript(nullptr);
        CDvrRegistrationPage::SetTestClock(1000, CDvrRegistrationPage::kResultLingerMs);
        SetupTest::TearDown();
    }

    // Registers the simulator in a new group on the DVR page.
    void Register(CSetupDialog& dialog)
    {
        // ChooseSetupPage switches the dialog to the DVR page before Page(PAGE_DVR) fetches it;
        // without the switch the cast below can fail.
        ChooseSetupPage(dialog, 61212);
        auto* page = dynamic_cast<CDvrRegistrationPage*>(dialog.Page(PAGE_DVR));
        ASSERT_TRUE(page);
        CTreeCtrl& tree = page->Pane()->Tree();
        HTREEITEM root = tree.GetRootItem();
        tree.SelectItem(root);
        page->SetCurrentNode(root);
        // OnAddGroup leaves a label editor open on the new group. EndEditLabelNow(FALSE) keeps its
        // label, and the group is then the root's first child.
        page->OnAddGroup();
        tree.EndEditLabelNow(FALSE);
        HTREEITEM group = tree.GetChildItem(root);
        ASSERT_TRUE(group);
        tree.SelectItem(group);
        page->SetCurrentNode(group);
        // OnAddDvr opens a cell editor. EndEditing closes it first, so that the editor does not
        // later write over the texts set below.
        page->OnAddDvr();
        CPropertyListCtrl* list = page->List();
        list->EndEditing();
        list->SetItemText(CDvrRegistrationPage::ROW_NAME, 1, QStringLiteral("Porch"));
        list->SetItemText(CDvrRegistrationPage::ROW_ADDRESS, 1, QStringLiteral("127.0.0.1"));
        list->SetItemText(CDvrRegistrationPage::ROW_LOGIN_ID, 1, QStringLiteral("admin"));
        list->SetItemText(CDvrRegistrationPage::ROW_PASSWORD, 1, QStringLiteral("1234"));
        // The simulator chooses its own port, so the DVR's port row is read from it.
        list->SetItemText(CDvrRegistrationPage::ROW_PORT, 1, QString::number(simulator->Port()));
        // Saving runs the connection test against the simulator. Any prompt at all means it
        // failed, and the first prompt's text is printed.
        page->OnSave();
        EXPECT_TRUE(m_prompt->Questions().isEmpty()) << m_prompt->Questions().value(0).text.toStdString();
    }

    // Drops the registered DVR on the administrator.
    void Assign(CSetupDialog& dialog)
    {
        ChooseSetupPage(dialog, 61217);
        auto* page = dynamic_cast<CUserDvrPage*>(dialog.Page(PAGE_USER_DVR));
        ASSERT_TRUE(page);
        CTreeCtrl& source = page->Source()->Tree();
        CTreeCtrl& target = page->Assignments()->Tree();
        source.Expand(source.GetRootItem(), TVE_EXPAND);
        HTREEITEM group = source.GetChildItem(source.GetRootItem());
        ASSERT_TRUE(group);
        source.Expand(group, TVE_EXPAND);
        HTREEITEM dvr = page->Source()->FindItemByName(QStringLiteral("Porch"), group, 0);
        ASSERT_TRUE(dvr);
        target.Expand(target.GetRootItem(), TVE_EXPAND);
        HTREEITEM admin = page->Assignments()->FindItemByName(QStringLiteral("admin"), target.GetRootItem(), 0);
        ASSERT_TRUE(admin);
        page->DropOn(dvr, admin);
        // A second AssignDvr returns 0 only when the DVR is already in USERDVR_0. If the drop had
        // stored nothing, this call would add the row and return 1, and the assertion would fail.
        ASSERT_EQ(CUserDvrPage::AssignDvr(0, page->Source()->Data(dvr)->index), 0) << "assigned by the drop";
    }

    std::unique_ptr<CDvrSimulator> simulator;
    std::unique_ptr<CMainFrame> frame;
    // The view is created with the frame as parent and is never deleted by the test; TearDown only
    // resets the pointer after the frame is gone.
    CKUVView* view = nullptr;
};

TEST_F(UserDvrLiveRoadTest, RegisteredAndAssignedDvrPlaysLiveAfterTheNextLogin)
{
    simulator = std::make_unique<CDvrSimulator>(DvrSimConfig());
    ASSERT_TRUE(simulator->Start());
    frame = std::make_unique<CMainFrame>();
    view = new CKUVView(frame.get());
    frame->SetView(view);
    view->OnInitialUpdate();
    frame->show();

    // Each login dialog is answered with the administrator's default password, and the script
    // returns the dialog's own result.
    CLoginDialog::SetScript([](CLoginDialog& dialog) {
        dialog.SetFields(QStringLiteral("admin"), DefaultAdminPassword());
        dialog.OnOK();
        return dialog.result();
    });
    CLogoutDialog::SetScript([](CLogoutDialog&) { return IDYES; });
    view->OnLoginButton();
    // A login state of 1 is what the rest of the test treats as logged in.
    ASSERT_EQ(view->m_loginState, 1);
    EXPECT_TRUE(view->m_sessions.empty()) << "nothing is assigned at a fresh start";

    // The script runs while the setup dialog is open. The OK click ends the dialog with both the
    // registration and the assignment in place.
    CSetupDialog::SetScript([&](CSetupDialog& dialog) {
        Register(dialog);
        Assign(dialog);
        dialog.OkButton()->click();
    });
    view->SendMessage(3010, 3010, 1);  // the Config button

    // The next login.
    view->OnLoginButton();
    // The view is already logged in, so this press logs out through the scripted logout dialog,
    // which answers Yes.
    ASSERT_NE(view->m_loginState, 1) << "logged out";
    view->OnLoginButton();
    ASSERT_EQ(view->m_loginState, 1);
    // The login builds one session for each DVR assigned to the user, so one registered and
    // assigned DVR gives exactly one session.
    ASSERT_EQ(view->m_sessions.size(), 1u);
    CAppDvrSession* session = view->m_sessions[0]->session.get();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return session->IsLiveRunning(); }));
    ASSERT_TRUE(WaitUntil([&] { return view->m_functionMode == 0 && view->m_splitSide == 4; }));
    // 0xFFFF has its sixteen low bits set. The next check waits up to 8000 ms for test pictures in
    // 16 panes.
    EXPECT_EQ(view->m_availableMask, 0xFFFFu);
    EXPECT_TRUE(WaitUntil([&] { return PanesShowTestPictures(*view, 16); }, 8000));
}

}  // namespace

// The main view's check after a manager's login: it runs on a thread of its
// own; a newer version opens the update dialog and keeps the check's
// handle, none clears it so that a later login checks again.
#include "CUpdateTestServer.h"
#include "live/LoginTestSupport.h"
#include "updatehelper/UpdateTestSupport.h"

#include "TestUtil.h"
#include "app/CMainFrame.h"
#include "live/CKUVView.h"
#include "controls/ControlDefs.h"
#include "update/CAboutDialog.h"
#include "update/CUpdateDialog.h"
#include "update/LiveUpdate.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

constexpr int kCheckTimeoutMs = 30000;

class ViewUpdateCheckTest : public PromptedLoginDbTest {
protected:
    void SetUp() override
    {
        PromptedLoginDbTest::SetUp();
        m_install.SetUpdateSettings(m_server.Address(), QString());
        CUpdateDialog::SetScript([this](CUpdateDialog&) {
            ++m_dialogs;
            return IDCANCEL;
        });
        CLoginDialog::SetScript([](CLoginDialog& dialog) {
            dialog.SetFields(QStringLiteral("admin"), QString::fromLatin1(kAdminPassword));
            dialog.OnOK();
            return dialog.result();
        });
        m_frame = std::make_unique<CMainFrame>();
        m_view = new CKUVView(m_frame.get());
        m_frame->SetView(m_view);
        m_view->OnInitialUpdate();
        GlobalOptions.m_LiveUpdate = 1;
    }
    void TearDown() override
    {
        m_frame.reset();
        CUpdateDialog::SetScript(nullptr);
        PromptedLoginDbTest::TearDown();
    }

    void LogIn() { m_view->SendMessage(3014, 0, 0); }

    TestInstallation m_install;
    CUpdateTestServer m_server;
    std::unique_ptr<CMainFrame> m_frame;
    CKUVView* m_view = nullptr;
    int m_dialogs = 0;
};

TEST_F(ViewUpdateCheckTest, ANewerVersionOpensTheUpdateDialogOnce)
{
    m_server.Serve(kVersionPath, {"02.00.09.0000"});
    LogIn();
    ASSERT_EQ(m_view->m_loginState, 1);
    EXPECT_NE(m_view->m_updateThread, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return m_dialogs == 1; }, kCheckTimeoutMs));
    PumpFor(100);
    // The handle stays: no further automatic check in this process.
    EXPECT_NE(m_view->m_updateThread, nullptr);
    EXPECT_EQ(m_server.Requests().count(kVersionPath), 1);
}

TEST_F(ViewUpdateCheckTest, NoNewerVersionClearsTheHandle)
{
    m_server.Serve(kVersionPath, {"02.00.01.0001"});
    LogIn();
    ASSERT_EQ(m_view->m_loginState, 1);
    ASSERT_TRUE(WaitUntil([&] { return m_view->m_updateThread == nullptr; }, kCheckTimeoutMs));
    EXPECT_EQ(m_dialogs, 0);
    EXPECT_EQ(m_server.Requests().count(kVersionPath), 1);
}

}  // namespace

namespace {

// The program closes while the check waits on a server that does not
// answer: the check gives up, and nothing is opened afterwards.
TEST_F(ViewUpdateCheckTest, ClosingDuringTheCheckEndsIt)
{
    CUpdateTestServer::Response stalled;
    stalled.body = "02.00.09.0000";
    stalled.stall = true;
    m_server.Serve(kVersionPath, stalled);
    LogIn();
    ASSERT_NE(m_view->m_updateThread, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return m_server.Requests().contains(kVersionPath); }, kCheckTimeoutMs));
    m_frame.reset();
    m_server.Release();
    PumpFor(100);
    EXPECT_EQ(m_dialogs, 0);
    EXPECT_EQ(UpdateTarget(), HWND(0));
}

}  // namespace

namespace {

// The About button: the check is offered once a manager is logged in.
TEST_F(ViewUpdateCheckTest, AboutOffersTheCheckToALoggedInManager)
{
    QList<bool> offered;
    CAboutDialog::SetScript([&](CAboutDialog& dialog) {
        offered << !dialog.CheckButton()->isHidden();
        return IDOK;
    });
    m_view->SendMessage(3002, 0, kSkinButtonClicked);
    m_server.Serve(kVersionPath, {"02.00.01.0001"});
    LogIn();
    m_view->SendMessage(3002, 0, kSkinButtonClicked);
    CAboutDialog::SetScript(nullptr);
    EXPECT_EQ(offered, (QList<bool>{false, true}));
}

}  // namespace

// The version texts and the check against the loopback update server.
#include "CUpdateTestServer.h"
#include "updatehelper/UpdateTestSupport.h"

#include "TestUtil.h"
#include "platform/CMessageTarget.h"
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"
#include "services/AppGlobals.h"
#include "update/CAboutDialog.h"
#include "update/LiveUpdate.h"

#include <QPushButton>
#include <QLabel>

#include <atomic>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Records each message id in arrival order, so tests can expect exactly one UM_UPDATE_AVAILABLE or
// none at all.
class MessageRecorder : public CMessageTarget {
public:
    QList<UINT> messages;

protected:
    LRESULT OnMessage(UINT msg, WPARAM, LPARAM) override
    {
        messages.push_back(msg);
        return 0;
    }
};

TEST(LiveUpdate, VersionTexts)
{
    EXPECT_EQ(FormatOwnVersion(), QStringLiteral("02.00.01.0001"));
    EXPECT_EQ(FormatOwnVersion(0xFFFF12F3), QStringLiteral("03.15.18.65535"));
    // Missing parts become 0 and leading zeros are dropped; an empty text shows as all zeros.
    const std::pair<const char*, const char*> shown[] = {{"02.00.01.0001", "2.0.1(Build 1)"},
                                                         {"2.0.2.1", "2.0.2(Build 1)"},
                                                         {"3.1", "3.1.0(Build 0)"},
                                                         {"", "0.0.0(Build 0)"}};
    for (const auto& [text, expected] : shown)
        EXPECT_EQ(FormatVersionString(QString::fromLatin1(text)), QString::fromLatin1(expected)) << text;
}

// Server versions against the own 02.00.01.0001, compared as numbers.
TEST(LiveUpdate, VersionTable)
{
    const QString own = FormatOwnVersion();
    const std::pair<const char*, bool> table[] = {
        {"02.00.02.0001", true},  {"02.00.01.0001", false}, {"2.0.2.1", true},        {"02.00.01.0002", true},
        {"02.00.01.0000", false}, {"1.9.9.9", false},       {"02.00.01.0010", true},  {"2.0.10.0", true},
        {"10.0.0.0", true},       {"3", true},              {"2.0.1", false},         {"2.0.1.1.1", false},
        {"<html>", false},        {"", false},              {"2.0.x.1", false},       {"-3.0.0.0", false},
        {"2..1.1", false},        {"99999999999.0.0.0", false},
    };
    for (const auto& [server, newer] : table)
        EXPECT_EQ(IsNewerVersion(QString::fromLatin1(server), own), newer) << server;
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sends update notices to the recorder's window and points the installation's update
        // settings at this test's server.
        SetUpdateTarget(m_target.GetSafeHwnd());
        m_install.SetUpdateSettings(m_server.Address(), QString());
    }
    void TearDown() override
    {
        // Resets the global target, time limit and abort state so that the next test starts clean.
        SetUpdateTarget(0);
        SetUpdateCheckTimeLimit(0);
        AbortUpdateChecks(false);
    }

    // Starts the check on a thread of its own; the flag says when it ended.
    // A check that never ends is left behind (detached), so that the test
    // fails instead of hanging.
    std::shared_ptr<std::atomic<int>> StartCheck()
    {
        // Shared so that a detached thread that outlives the test still owns its counter; -1 means
        // the check has not ended.
        auto result = std::make_shared<std::atomic<int>>(-1);
        std::thread([result] { *result = int(CheckForUpdate(nullptr)); }).detach();
        return result;
    }

    // Runs the check off this thread, as the program does.
    UINT RunCheck()
    {
        std::atomic<int> result{-1};
        std::thread worker([&] { result = int(CheckForUpdate(nullptr)); });
        worker.join();
        // Pumping for 50 ms after the join lets the notice the check posted reach the recorder
        // before the test asserts.
        PumpFor(50);
        return UINT(result.load());
    }

    TestInstallation m_install;
    CUpdateTestServer m_server;
    MessageRecorder m_target;
};

TEST_F(UpdateCheckTest, ANewerServerVersionIsAnnounced)
{
    // A trailing CRLF is accepted. The check asks for the version text first and then the usage
    // log path.
    m_server.Serve(kVersionPath, {"02.00.02.0001\r\n"});
    EXPECT_EQ(RunCheck(), 1u);
    EXPECT_EQ(m_target.messages, QList<UINT>{UM_UPDATE_AVAILABLE});
    EXPECT_EQ(ServerVersionText(), QStringLiteral("02.00.02.0001"));
    EXPECT_EQ(OwnVersionText(), QStringLiteral("02.00.01.0001"));
    EXPECT_EQ(m_server.Requests(), (QList<QByteArray>{kVersionPath, kUsageLogPath}));
}

TEST_F(UpdateCheckTest, NoUpdateForTheSameAnOlderOrAnUnreadableText)
{
    // Each of these texts, including one of 100 nines, must yield 0 and no notice.
    const QByteArray texts[] = {"02.00.01.0001\n", "1.9.9.9", QByteArray(100, '9'), "<html><body>Not here</body>"};
    for (const QByteArray& text : texts) {
        m_server.Serve(kVersionPath, {text});
        EXPECT_EQ(RunCheck(), 0u) << text.toStdString();
    }
    // No version text at all (404).
    m_server.Serve("/other", {"x"});
    // A server with nothing served answers the version path with 404.
    CUpdateTestServer empty;
    m_install.SetUpdateSettings(empty.Address(), QString());
    EXPECT_EQ(RunCheck(), 0u);
    EXPECT_TRUE(m_target.messages.isEmpty());
}

// Servers that answer in pieces, slowly, without end or never: the check
// ends within its time limit and finds nothing.
TEST_F(UpdateCheckTest, HostileAnswersEndTheCheckWithinItsTimeLimit)
{
    // Each check may take 300 ms, and the test waits up to ten times that before calling it hung.
    constexpr int kLimitMs = 300;
    SetUpdateCheckTimeLimit(kLimitMs);
    const struct {
        const char* what;
        QByteArray raw;
        int trickleMs;
    } cases[] = {
        {"a status line cut short", "HTTP/1.0 2", 0},
        {"a head a byte at a time", "HTTP/1.0 200 OK\r\nContent-Length: 13\r\n\r\n02.00.09.0001", 40},
        {"a head line of 2 MB", "HTTP/1.0 200 OK\r\nX-Long: " + QByteArray(2 << 20, 'A'), 0},
        {"a version text a byte at a time", "HTTP/1.0 200 OK\r\n\r\n" + QByteArray(600, '9'), 40},
        {"a version text that never ends", "HTTP/1.0 200 OK\r\n\r\n02.00.09.0001", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CUpdateTestServer::Response r;
        r.raw = c.raw;
        r.trickleMs = c.trickleMs;
        m_server.Serve(kVersionPath, r);
        // Uses StartCheck so that a check that never returns fails the test instead of blocking
        // it.
        const auto result = StartCheck();
        EXPECT_TRUE(WaitUntil([&] { return *result >= 0; }, 10 * kLimitMs)) << "the check did not end";
        EXPECT_EQ(*result, 0);
    }
    EXPECT_TRUE(m_target.messages.isEmpty());
    // Lets the held answers end now rather than at the server's destruction.
    m_server.Release();
}

// A program that closes stops a check that waits on a held answer at once.
TEST_F(UpdateCheckTest, AbortEndsAWaitingCheckAtOnce)
{
    CUpdateTestServer::Response r;
    r.raw = "HTTP/1.0 2";
    m_server.Serve(kVersionPath, r);
    const auto result = StartCheck();
    // Waits until the cut-off status line is out, then gives the check 100 ms to show that it is
    // still waiting for more.
    ASSERT_TRUE(WaitUntil([&] { return m_server.RawBytesSent() > 0; }));
    PumpFor(100);
    EXPECT_EQ(*result, -1) << "the check waits for the rest of the answer";
    // The abort must end the check within 1 s, with no update found.
    AbortUpdateChecks(true);
    EXPECT_TRUE(WaitUntil([&] { return *result >= 0; }, 1000)) << "the check did not end";
    EXPECT_EQ(*result, 0);
    m_server.Release();
}

TEST_F(UpdateCheckTest, NoServerAddressMeansNoRequestAtAll)
{
    m_server.Serve(kVersionPath, {"09.00.00.0000"});
    // Blank, non-HTTP and user-info addresses must all be refused before any connection is made.
    for (const char* setting : {"", "   ", "ftp://127.0.0.1/", "http://user:pw@127.0.0.1:1/"}) {
        m_install.SetUpdateSettings(QString::fromLatin1(setting), QString());
        EXPECT_EQ(RunCheck(), 0u) << setting;
    }
    // The no-update edition, even with a server set.
    m_install.SetUpdateSettings(m_server.Address(), QString());
    // LiveUpdateBuild is global, so it is restored before the asserts. Connections() being 0
    // proves that none of these checks reached the server.
    LiveUpdateBuild = false;
    EXPECT_EQ(RunCheck(), 0u);
    LiveUpdateBuild = true;
    EXPECT_EQ(m_server.Connections(), 0);
    EXPECT_TRUE(m_target.messages.isEmpty());
}

// The About dialog: the check button for managers of an update build only,
// and its check on a thread of its own.
class AboutDialogTest : public UpdateCheckTest {
protected:
    void SetUp() override
    {
        UpdateCheckTest::SetUp();
        // The scripted prompt answers the message boxes and records each question asked.
        CPrompt::SetHandler(m_prompt);
    }
    void TearDown() override
    {
        CPrompt::SetHandler(nullptr);
        LiveUpdateBuild = true;
        UpdateCheckTest::TearDown();
    }
    std::shared_ptr<CScriptedPrompt> m_prompt = std::make_shared<CScriptedPrompt>();
};

TEST_F(AboutDialogTest, CheckButtonOnlyForManagersOfAnUpdateBuild)
{
    // Each row gives manager, update build and whether the button shows; it shows only when both
    // are true.
    const std::tuple<bool, bool, bool> table[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
    for (const auto& [manager, updateBuild, shown] : table) {
        LiveUpdateBuild = updateBuild;
        CAboutDialog dialog(nullptr, manager);
        EXPECT_EQ(!dialog.CheckButton()->isHidden(), shown) << manager << updateBuild;
        EXPECT_EQ(dialog.TitleLabel()->text(), QStringLiteral("DVR Remote Software ZELMO  2.0.1(Build 1)"));
        EXPECT_EQ(dialog.TitleLabel()->font().weight(), QFont::Bold);
        EXPECT_EQ(dialog.CheckButton()->font().weight(), QFont::Normal);
    }
}

TEST_F(AboutDialogTest, TheTitleAndTheButtonsShowWholeInsideTheDialog)
{
    LiveUpdateBuild = true;
    CAboutDialog dialog(nullptr, true);
    // Checks the check button and the first direct child button.
    for (QPushButton* button : {dialog.CheckButton(), dialog.findChild<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)}) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_GE(button->width(), button->sizeHint().width()) << "the text is not cut";
        EXPECT_TRUE(dialog.rect().contains(button->geometry()));
    }
    // The title with its version shows whole: on one line, or on two.
    const QLabel* title = dialog.TitleLabel();
    // A wrapping title needs the height for its width; a single-line title needs its full hinted
    // width.
    if (title->wordWrap())
        EXPECT_GE(title->height(), title->heightForWidth(title->width()));
    else
        EXPECT_GE(title->width(), title->sizeHint().width());
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        EXPECT_FALSE(button->geometry().intersects(title->geometry())) << button->text().toStdString();
}

TEST_F(AboutDialogTest, CheckFindsAnUpdateOrSaysThereIsNone)
{
    m_server.Serve(kVersionPath, {"02.00.01.0001"});
    // Answers the "no updates" box that this check raises.
    m_prompt->AnswerMessageBox(IDOK);
    CAboutDialog dialog(nullptr, true);
    EXPECT_EQ(dialog.OnCheckForUpdate(), 0u);
    ASSERT_EQ(m_prompt->Questions().size(), 1);
    EXPECT_EQ(m_prompt->Questions()[0].text, QStringLiteral("No new updates are available."));
    EXPECT_EQ(m_prompt->Questions()[0].caption, QStringLiteral("ZELMO"));
    EXPECT_TRUE(dialog.CheckButton()->isEnabled());

    m_server.Serve(kVersionPath, {"02.00.03.0000"});
    // A newer version closes the dialog with IDOK and raises no further box. The notice arrives
    // later, so the test waits for it.
    EXPECT_EQ(dialog.OnCheckForUpdate(), 1u);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(m_prompt->Questions().size(), 1);
    EXPECT_TRUE(WaitUntil([&] { return m_target.messages == QList<UINT>{UM_UPDATE_AVAILABLE}; }));
}

}  // namespace

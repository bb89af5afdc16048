// The update dialog against the loopback update server: a signed update is
// downloaded, the helper installs it and starts the new program; every
// failure leaves the old program as it was and says why.
#include "CUpdateTestServer.h"
#include "updatehelper/UpdateTestSupport.h"

#include "TestUtil.h"
#include "controls/CSkinProgressCtrl.h"
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"
#include "services/AppGlobals.h"
#include "update/CUpdateDialog.h"
#include "update/LiveUpdate.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Upper bound in ms for polling the helper's work: it runs in other processes after OnUpdate
// returns, so only polling for the marker or the download's removal can observe it.
constexpr int kStartTimeoutMs = 60000;

// Each test gets fresh folders and profile, a new key pair and a loopback server; SetUp wires the
// dialog's prompts, helper path and close action to test doubles, and TearDown undoes each hook.
class UpdateDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The profile must name this server and the public half of m_key, so that a download from
        // m_server is checked against m_key.
        m_install.SetUpdateSettings(m_server.Address(), m_key.PublicText());
        // Message boxes go to the scripted prompt, which records each question; a test expecting a
        // failure queues an answer first.
        CPrompt::SetHandler(m_prompt);
        CUpdateDialog::SetHelperPath(m_install.HelperPath());
        // Closing the program only counts here, so a started update can be seen without this
        // process ending.
        CUpdateDialog::SetCloseProgram([this] { ++m_closes; });
        // The exit bit of this global is checked after each update, so every test starts with it
        // cleared.
        GlobalOptions.m_AutoLogon = 0;
    }
    void TearDown() override
    {
        // Each global hook is reset so other tests see defaults; m_AutoLogon is shared state.
        CPrompt::SetHandler(nullptr);
        CUpdateDialog::SetHelperPath(QString());
        CUpdateDialog::SetCloseProgram({});
        GlobalOptions.m_AutoLogon = 0;
    }

    // Serves the new program with its signature (of signedData, else of
    // the program).
    void ServeUpdate(CUpdateTestServer::Response program, const QByteArray& signedData = {})
    {
        if (program.body.isEmpty())
            program.body = TestInstallation::NewProgram();
        m_server.Serve(kProgramPath, program);
        // A non-empty signedData makes the signature cover bytes other than those served, which is
        // how a mismatch is produced.
        m_server.Serve(kProgramSignaturePath, {m_key.Sign(signedData.isEmpty() ? program.body : signedData)});
    }

    // The old program is untouched and nothing was started.
    void ExpectOldProgramKept()
    {
        // The failure contract: program file unchanged, no close requested, exit bit clear.
        EXPECT_EQ(ReadFile(m_install.ProgramPath()), TestInstallation::OldProgram());
        EXPECT_EQ(m_closes, 0);
        EXPECT_EQ(GlobalOptions.m_AutoLogon & kAutoLogonExitBit, 0);
        // A helper started by mistake would run asynchronously; 200 ms of pumping gives it time to
        // write the marker before its absence is checked.
        PumpFor(200);
        EXPECT_FALSE(QFile::exists(m_install.MarkerPath()));
    }

    TestInstallation m_install;
    TestSigningKey m_key;
    CUpdateTestServer m_server;
    // CPrompt holds this through SetHandler; the failure test swaps in a fresh one per case so
    // recorded questions do not carry over.
    std::shared_ptr<CScriptedPrompt> m_prompt = std::make_shared<CScriptedPrompt>();
    int m_closes = 0;
};

TEST_F(UpdateDialogTest, ASignedUpdateIsInstalledAndTheNewProgramStarts)
{
    // Larger than one read, so that the progress moves on.
    QByteArray program = TestInstallation::NewProgram() + "# " + QByteArray(3 * CUpdateDialog::kDownloadChunk, 'x') + "\n";
    // The padding follows "# " and ends in a newline, so the file stays a valid shell script;
    // three chunks' worth forces several reads and progress steps before 100.
    ServeUpdate({program});
    CUpdateDialog dialog;
    dialog.OnUpdate();
    // OnUpdate returns after download, check and hand-off; Started, a full bar, no question, one
    // close and the exit bit together show the hand-off happened.
    EXPECT_EQ(dialog.LastOutcome(), CUpdateDialog::Outcome::Started);
    EXPECT_EQ(dialog.Progress()->GetPercent(), 100);
    EXPECT_TRUE(m_prompt->Questions().isEmpty());
    EXPECT_EQ(m_closes, 1);
    EXPECT_NE(GlobalOptions.m_AutoLogon & kAutoLogonExitBit, 0);

    // On timeout the message lists the installation's processes still running and the helper's
    // report.
    ASSERT_TRUE(WaitUntil([&] { return !m_install.StartedProgram().isEmpty(); }, kStartTimeoutMs))
        << "programs of the installation still running: " << m_install.DescribeProgramsRunning()
        << "; helper's report: " << ReadFile(m_install.ReportPath()).toStdString();
    EXPECT_EQ(m_install.StartedProgram(), "new");
    // The installed file must equal the served bytes, padding included, and keep its execute bit.
    EXPECT_EQ(ReadFile(m_install.ProgramPath()), program);
    EXPECT_TRUE(QFileInfo(m_install.ProgramPath()).isExecutable());
    EXPECT_TRUE(WaitUntil([&] { return !QFile::exists(m_install.DownloadPath()); }, kStartTimeoutMs));
}

// Each case breaks one thing on the server, in the profile or in the download folder, and expects
// Failed, exactly one message containing its phrase, and the old program kept.
TEST_F(UpdateDialogTest, AFailedDownloadKeepsTheOldProgramAndSaysWhy)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* message;
    };
    const Case cases[] = {
        {"bad signature", [&] { ServeUpdate({}, "another program"); }, "does not match"},
        {"short body",
         [&] {
             CUpdateTestServer::Response r;
             // The header promises 1000 bytes more than the body holds, so the stream ends early.
             r.length = TestInstallation::NewProgram().size() + 1000;
             ServeUpdate(r);
         },
         "ended after"},
        {"no Content-Length",
         [&] {
             CUpdateTestServer::Response r;
             r.sendLength = false;
             ServeUpdate(r);
         },
         "gave no size"},
        {"no signature on the server", [&] { m_server.Serve(kProgramPath, {TestInstallation::NewProgram()}); },
         "could not be downloaded"},
        {"no public key set",
         [&] {
             ServeUpdate({});
             // The key is cleared after serving, so the download succeeds and only the check can
             // fail.
             m_install.SetUpdateSettings(m_server.Address(), QString());
         },
         "No public key"},
        {"unwritable target",
         [&] {
             ServeUpdate({});
             // A directory at the download's path makes creating the file fail.
             QDir().mkpath(m_install.DownloadPath());
         },
         "Cannot Create File"},
        {"a head that never ends",
         [&] {
             ServeUpdate({});
             CUpdateTestServer::Response r;
             // 2 << 20 is 2,097,152 bytes of one header with no blank line after it; the case
             // expects the dialog to stop on the head's length.
             r.raw = "HTTP/1.0 200 OK\r\nX-Long: " + QByteArray(2 << 20, 'A');
             m_server.Serve(kProgramPath, r);
         },
         "head is too long"},
        {"a signature longer than a signature",
         [&] {
             ServeUpdate({});
             // 65 bytes, one more than an Ed25519 signature, so the length rule answers before any
             // check of the signature.
             m_server.Serve(kProgramSignaturePath, {m_key.Sign(TestInstallation::NewProgram()) + QByteArray(1, 'x')});
         },
         "more than it can be"},
        {"a program larger than any program",
         [&] {
             CUpdateTestServer::Response r;
             // One byte over the dialog's limit; the expected message is the same as for the long
             // signature.
             r.length = CUpdateDialog::kMaxProgramBytes + 1;
             ServeUpdate(r);
         },
         "more than it can be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's responses, so each case serves only what its prepare sets.
        m_server.Clear();
        c.prepare();
        // Queued before OnUpdate, because the failure message box is shown inside it.
        m_prompt->AnswerMessageBox(IDOK);
        CUpdateDialog dialog;
        dialog.OnUpdate();
        EXPECT_EQ(dialog.LastOutcome(), CUpdateDialog::Outcome::Failed);
        // ASSERT ends the test here, since indexing the first question would otherwise be out of
        // range.
        ASSERT_EQ(m_prompt->Questions().size(), 1);
        EXPECT_TRUE(m_prompt->Questions()[0].text.contains(QLatin1String(c.message)))
            << m_prompt->Questions()[0].text.toStdString();
        EXPECT_EQ(m_prompt->Questions()[0].caption, QStringLiteral("ZELMO"));
        ExpectOldProgramKept();
        // Nothing unverified stays behind to be run.
        EXPECT_FALSE(QFileInfo(m_install.DownloadPath()).isFile());

        // Reset for the next case: a new prompt registered again, the download path removed
        // whether file or folder, and the key restored after the case that cleared it.
        m_prompt = std::make_shared<CScriptedPrompt>();
        CPrompt::SetHandler(m_prompt);
        QDir(m_install.DownloadPath()).removeRecursively();
        m_install.SetUpdateSettings(m_server.Address(), m_key.PublicText());
    }
}

TEST_F(UpdateDialogTest, CancelDuringTheDownloadStartsNothing)
{
    CUpdateTestServer::Response r;
    r.body = TestInstallation::NewProgram() + QByteArray(4 * CUpdateDialog::kDownloadChunk, 'x');
    // The server holds the response after part of the body, so the download cannot finish before
    // Cancel.
    r.stall = true;
    ServeUpdate(r);
    CUpdateDialog dialog;
    // Cancel is pressed once part of the program has arrived.
    QTimer press;
    // This timer fires while OnUpdate runs, which works only because the dialog keeps this
    // thread's events flowing during the download.
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (dialog.Progress()->GetPercent() > 0) {
            press.stop();
            dialog.OnCancel();
        }
    });
    press.start(5);
    dialog.OnUpdate();
    // Lets the held response finish once OnUpdate has returned.
    m_server.Release();
    EXPECT_EQ(dialog.LastOutcome(), CUpdateDialog::Outcome::Cancelled);
    // Cancel gives IDCANCEL and no message box: it is not reported as an error.
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_TRUE(m_prompt->Questions().isEmpty());
    ExpectOldProgramKept();
}

// The download runs beside the dialog: its thread goes on answering at full
// pace while the server holds the program half sent, and Cancel ends it at
// once, as it does a server that holds a status line cut short.
TEST_F(UpdateDialogTest, TheDialogAnswersDuringTheDownloadAndCancelEndsItAtOnce)
{
    const struct {
        const char* what;
        bool halfSent;  // else a cut status line
    } cases[] = {{"program half sent", true}, {"status line cut short", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_server.Clear();
        CUpdateTestServer::Response r;
        if (c.halfSent) {
            r.body = TestInstallation::NewProgram() + QByteArray(4 * CUpdateDialog::kDownloadChunk, 'x');
            r.stall = true;
            ServeUpdate(r);
        } else {
            ServeUpdate({});
            r.raw = "HTTP/1.0 2";
            m_server.Serve(kProgramPath, r);
        }
        CUpdateDialog dialog;
        // A timer of this thread counts its turns; Cancel is pressed once the
        // download is under way and the thread has had many turns meanwhile.
        constexpr int kTurns = 1000;
        int turns = 0;
        QElapsedTimer sinceCancel;
        QTimer turn;
        QObject::connect(&turn, &QTimer::timeout, [&] {
            // A cut status line never reports progress, so the server's raw byte count marks the
            // start instead.
            const bool underWay = c.halfSent ? dialog.Progress()->GetPercent() > 0 : m_server.RawBytesSent() > 0;
            // The isValid check allows one Cancel; the timer starts there, so elapsed measures how
            // long OnUpdate takes to return after it.
            if (underWay && ++turns >= kTurns && !sinceCancel.isValid()) {
                sinceCancel.start();
                dialog.OnCancel();
            }
        });
        // Interval 0 fires on each event loop turn; 1000 turns show the thread kept running during
        // the download.
        turn.start(0);
        // Should the turns not come, Cancel all the same.
        QTimer::singleShot(15000, &dialog, [&] {
            if (!sinceCancel.isValid()) {
                sinceCancel.start();
                dialog.OnCancel();
            }
        });
        dialog.OnUpdate();
        // Cancel must end even a stalled connection within one second.
        EXPECT_LT(sinceCancel.elapsed(), 1000);
        turn.stop();
        EXPECT_GE(turns, kTurns);
        EXPECT_EQ(dialog.LastOutcome(), CUpdateDialog::Outcome::Cancelled);
        EXPECT_TRUE(m_prompt->Questions().isEmpty());
        ExpectOldProgramKept();
    }
    // Held responses are released only after both cases.
    m_server.Release();
}

TEST(UpdateDialog, ProgressIsComputedIn64Bits)
{
    // 30M of 40M is 75; 4e9 × 100 needs 64 bits; a total of 0 gives 0 instead of dividing by zero.
    EXPECT_EQ(CUpdateDialog::PercentOf(30'000'000, 40'000'000), 75);
    EXPECT_EQ(CUpdateDialog::PercentOf(4'000'000'000LL, 4'000'000'000LL), 100);
    EXPECT_EQ(CUpdateDialog::PercentOf(1, 0), 0);
}

TEST(UpdateDialog, ShowsTheVersionsOfTheLastCheck)
{
    CUpdateDialog dialog;
    EXPECT_EQ(dialog.NewVersionLabel()->text(), FormatVersionString(ServerVersionText()));
    EXPECT_EQ(dialog.CurrentVersionLabel()->text(), FormatVersionString(OwnVersionText()));
    // The bar stays hidden until an update begins.
    EXPECT_TRUE(dialog.Progress()->isHidden());
}

}  // namespace

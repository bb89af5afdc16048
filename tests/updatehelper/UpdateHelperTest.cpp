// The update helper program, run as the client runs it: in the Update folder
// of an installation, from the program folder, with the marker argument.
#include "updatehelper/UpdateHelper.h"
#include "platform/CSingleInstance.h"
#include "updatehelper/UpdateSignature.h"
#include "updatehelper/UpdateTestSupport.h"

#include "TestUtil.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

constexpr int kRunTimeoutMs = 60000;

class UpdateHelperTest : public ::testing::Test {
protected:
    // Only the key is set; the helper is given no server.
    void SetUp() override { m_install.SetUpdateSettings(QString(), m_key.PublicText()); }

    // Puts the new stand-in program and a signature (of signedData, else of
    // the program) into the Update folder.
    void PlaceDownload(const QByteArray& signedData = {})
    {
        const QByteArray program = TestInstallation::NewProgram();
        // An ASSERT here returns only from PlaceDownload; the calling test goes on.
        ASSERT_TRUE(WriteFile(m_install.DownloadPath(), program));
        ASSERT_TRUE(WriteFile(m_install.SignaturePath(), m_key.Sign(signedData.isEmpty() ? program : signedData)));
    }

    // Runs the helper to its end; returns its exit code.
    int RunHelper(const QStringList& args)
    {
        QProcess helper;
        // Run from the Update folder, as the client runs it.
        helper.setWorkingDirectory(m_install.UpdateFolder());
        helper.start(m_install.HelperPath(), args);
        // A helper that never started or never ended has no exit code.
        const bool finished = helper.waitForFinished(kRunTimeoutMs);
        EXPECT_TRUE(finished) << helper.errorString().toStdString()
                              << "; programs of the installation still running: " << m_install.DescribeProgramsRunning();
        m_stderr = helper.readAllStandardError();
        // -1 for a timeout or crash, so it never equals an expected code of 0.
        return finished && helper.exitStatus() == QProcess::NormalExit ? helper.exitCode() : -1;
    }

    // Waits until a stand-in program left its mark; else tells what the
    // helper said.
    ::testing::AssertionResult WaitForStartedProgram()
    {
        // Returns an AssertionResult so that ASSERT_TRUE prints what was running and what the
        // helper wrote.
        if (WaitUntil([&] { return !m_install.StartedProgram().isEmpty(); }, kRunTimeoutMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no program started; still running: " << m_install.DescribeProgramsRunning()
                                             << "; helper's stderr: " << m_stderr.toStdString()
                                             << "; report: " << ReadFile(m_install.ReportPath()).toStdString();
    }

    TestInstallation m_install;
    TestSigningKey m_key;
    QByteArray m_stderr;
};

TEST_F(UpdateHelperTest, InstallsASignedDownloadAndStartsTheNewProgram)
{
    PlaceDownload();
    EXPECT_EQ(RunHelper({QStringLiteral("*KUV UPDATE*")}), 0);
    ASSERT_TRUE(WaitForStartedProgram());
    EXPECT_EQ(m_install.StartedProgram(), "new");
    EXPECT_EQ(ReadFile(m_install.ProgramPath()), TestInstallation::NewProgram());
    EXPECT_TRUE(QFileInfo(m_install.ProgramPath()).isExecutable());
    EXPECT_FALSE(QFile::exists(m_install.DownloadPath()));
    EXPECT_FALSE(QFile::exists(m_install.SignaturePath()));
    // The new program is written beside the old under this name first; nothing of it may remain.
    EXPECT_FALSE(QFile::exists(m_install.ProgramPath() + ".kuv-update.tmp"));
}

// The new program could not start while the client still closes: the
// helper waits for the client's instance lock.
TEST_F(UpdateHelperTest, WaitsForTheClientToEndBeforeStartingTheNewProgram)
{
    PlaceDownload();
    // Holding the instance lock stands for the client still running.
    auto client = std::make_unique<CSingleInstance>();
    ASSERT_TRUE(client->TryAcquire());
    QProcess helper;
    helper.setWorkingDirectory(m_install.UpdateFolder());
    helper.start(m_install.HelperPath(), {QStringLiteral("*KUV UPDATE*")});
    ASSERT_TRUE(helper.waitForStarted(kRunTimeoutMs));
    PumpFor(300);
    // After 300 ms the helper must still wait, with nothing started.
    EXPECT_FALSE(QFile::exists(m_install.MarkerPath()));
    EXPECT_EQ(helper.state(), QProcess::Running);
    // Releasing the lock lets the helper install and start the new program.
    client.reset();
    ASSERT_TRUE(helper.waitForFinished(kRunTimeoutMs));
    m_stderr = helper.readAllStandardError();
    ASSERT_TRUE(WaitForStartedProgram());
    EXPECT_EQ(m_install.StartedProgram(), "new");
    EXPECT_EQ(ReadFile(m_install.ProgramPath()), TestInstallation::NewProgram());
}

TEST_F(UpdateHelperTest, ActsOnlyOnTheExactMarker)
{
    PlaceDownload();
    // An empty list, a trailing space, a suffix, other case, a split marker and an extra argument:
    // each must leave everything untouched and exit 0.
    const QStringList commandLines[] = {{},
                                        {QStringLiteral("*KUV UPDATE* ")},
                                        {QStringLiteral("*KUV UPDATE*x")},
                                        {QStringLiteral("*kuv update*")},
                                        {QStringLiteral("*KUV"), QStringLiteral("UPDATE*")},
                                        {QStringLiteral("*KUV UPDATE*"), QStringLiteral("more")}};
    for (const QStringList& args : commandLines) {
        EXPECT_EQ(RunHelper(args), 0) << args.join('|').toStdString();
        EXPECT_EQ(ReadFile(m_install.ProgramPath()), TestInstallation::OldProgram()) << args.join('|').toStdString();
        // The download stays, so every command line faces the same state.
        EXPECT_TRUE(QFile::exists(m_install.DownloadPath()));
        EXPECT_FALSE(QFile::exists(m_install.MarkerPath()));
    }
}

// Whatever fails, the old program stays, the download is kept (unless it
// was never there) with a report beside it, and the old program starts.
// A profile that cannot give the key is named with the reason.
TEST_F(UpdateHelperTest, AFailedInstallKeepsTheOldProgramAndReports)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString report;
    };
    // Captured once for the expected report texts.
    const QString profile = m_install.ProfilePath();
    const Case cases[] = {
        {"download changed after the check", [&] { PlaceDownload("something else"); }, "does not match"},
        {"no download", [] {}, "Cannot read"},
        {"no key set",
         [&] {
             PlaceDownload();
             m_install.SetUpdateSettings(QString(), QString());
         },
         "No public key for updates is set in the profile " + profile},
        {"no profile",
         [&] {
             PlaceDownload();
             ASSERT_TRUE(QFile::remove(profile));
         },
         "The profile " + profile + " that holds the public key for updates does not exist"},
        {"a folder in the profile's place",
         [&] {
             PlaceDownload();
             ASSERT_TRUE(QFile::remove(profile));
             ASSERT_TRUE(QDir().mkpath(profile));
         },
         "Cannot read the profile " + profile + ": it is not a regular file"},
        {"program folder cannot take the new file",
         [&] {
             PlaceDownload();
             // A directory at the temporary path makes writing the new program fail.
             QDir().mkpath(m_install.ProgramPath() + ".kuv-update.tmp");
         },
         "Cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // Read after prepare: only the "no download" case has none, and the rest expect it kept.
        const bool hadDownload = QFile::exists(m_install.DownloadPath());
        // Even a failed install exits 0 and starts the old program.
        EXPECT_EQ(RunHelper({QStringLiteral("*KUV UPDATE*")}), 0);
        ASSERT_TRUE(WaitForStartedProgram());
        EXPECT_EQ(m_install.StartedProgram(), "old");
        EXPECT_EQ(ReadFile(m_install.ProgramPath()), TestInstallation::OldProgram());
        EXPECT_EQ(QFile::exists(m_install.DownloadPath()), hadDownload);
        EXPECT_TRUE(ReadFile(m_install.ReportPath()).contains(c.report.toUtf8())) << ReadFile(m_install.ReportPath()).toStdString();
        // The helper's stderr must say the update was not installed.
        EXPECT_TRUE(m_stderr.contains("not installed")) << m_stderr.toStdString();
        // Clean slate for the next case.
        QFile::remove(m_install.MarkerPath());
        QFile::remove(m_install.ReportPath());
        QFile::remove(m_install.DownloadPath());
        QFile::remove(m_install.SignaturePath());
        QDir(m_install.ProgramPath() + ".kuv-update.tmp").removeRecursively();
        QDir(profile).removeRecursively();
        // Rewrites the profile with the key, undoing the cases that cleared or removed it.
        m_install.SetUpdateSettings(QString(), m_key.PublicText());
    }
}

// The key is accepted as base64 or hex; a 63-byte signature, a 31-byte key, text that is no key,
// or no key at all is rejected, and an error is set exactly when invalid.
TEST(UpdateSignature, ChecksDataAgainstTheKey)
{
    const TestSigningKey key;
    const TestSigningKey other;
    const QByteArray data = "new program";
    const QByteArray good = key.Sign(data);
    QByteArray flipped = data;
    // Flips the lowest bit of the first byte.
    flipped[0] = char(flipped[0] ^ 1);
    struct Case {
        const char* name;
        QByteArray data;
        QByteArray signature;
        QString key;
        bool valid;
    };
    const Case cases[] = {
        {"good, base64 key", data, good, key.PublicText(), true},
        {"good, hex key", data, good, QString::fromLatin1(key.PublicKey().toHex()), true},
        {"changed data", flipped, good, key.PublicText(), false},
        {"another key", data, good, other.PublicText(), false},
        {"short signature", data, good.left(63), key.PublicText(), false},
        {"no key", data, good, QString(), false},
        {"not a key", data, good, QStringLiteral("not a key"), false},
        {"key too short", data, good, QString::fromLatin1(key.PublicKey().left(31).toBase64()), false},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(VerifyUpdateSignature(c.data, c.signature, c.key, &error), c.valid) << c.name;
        EXPECT_EQ(error.isEmpty(), c.valid) << c.name;
    }
}

}  // namespace

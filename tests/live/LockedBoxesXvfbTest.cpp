// Nothing opens by itself on a locked console, and nothing shuts the way
// back in: the real program on an X server of its own (kuv_box_driver),
// one row per box the program opens by itself. alice (a manager) logs in by
// herself and locks; the box comes while locked (the update server's
// answer, the DVR's rights taken away, a DVR's late refusal of a recording,
// of Config Apply's setup or of a log page, the DVR of her stored Playback
// or Control logging in). Nothing new is mapped on the X server and the DVR is
// asked nothing for it; Login/Logout opens its login dialog, which takes the
// typed password. After alice's unlock the box appears once; after bob's,
// what waited for alice is dropped; Exit with the password or a stop request
// ends the program, also while still locked.
#include "CHeldVersionServer.h"
#include "MainWindowTestSupport.h"

#include "dvrlib/DvrProtocol.h"
#include "dvrlib/DvrRecords.h"
#include "platform/AppFolder.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <ostream>
#include <string>

namespace lockedboxes {

constexpr int kAlice = 1;  // manager, logs in by herself
constexpr int kBob = 2;
constexpr int kBoxDvr = 10;  // the DVR of the box
constexpr int kOther = 11;
constexpr int kStartMs = 45000;
constexpr int kStepMs = 20000;
constexpr int kLogPage = 7;  // the index of the LOG page among the Control pages

enum class Box {
    UpdateDialog,    // the update server's answer to the check at the start
    NotAuthorized,   // Control's DVR takes the remote setup right away
    PlaybackRefused, // a DVR refuses to open a recording
    ApplyRefused,    // a DVR refuses the setup written by Config Apply
    ApplyMismatch,   // a DVR does not take that setup as it stands
    LogRefused,      // a DVR refuses the log page its LOG page reads
    StoredOpenFile,  // the DVR of the stored Playback logs in
    StoredControl,   // the DVR of the stored Control logs in
};
enum class Unlock { SameUser, OtherUser, None };
enum class Ending { Exit, StopRequest };

struct LockedBoxRow {
    const char* name;
    Box box;
    Unlock unlock;
    Ending ending;
    // The window the box is after alice's unlock (empty: a Control page,
    // in the main window), and what it says.
    const char* kind;
    const char* says;
};

const LockedBoxRow kLockedBoxRows[] = {
    {"UpdateDialogSameUserExit", Box::UpdateDialog, Unlock::SameUser, Ending::Exit, "UpdateDialog", "New updates are available!"},
    {"UpdateDialogOtherUserStop", Box::UpdateDialog, Unlock::OtherUser, Ending::StopRequest, "UpdateDialog", "New updates are available!"},
    {"UpdateDialogStillLockedExit", Box::UpdateDialog, Unlock::None, Ending::Exit, "UpdateDialog", "New updates are available!"},
    {"UpdateDialogStillLockedStop", Box::UpdateDialog, Unlock::None, Ending::StopRequest, "UpdateDialog", "New updates are available!"},
    {"NotAuthorizedSameUserExit", Box::NotAuthorized, Unlock::SameUser, Ending::Exit, "MessageBox", "This ID is not authorized to use the Remote Control!"},
    {"NotAuthorizedOtherUserExit", Box::NotAuthorized, Unlock::OtherUser, Ending::Exit, "MessageBox", "This ID is not authorized to use the Remote Control!"},
    {"NotAuthorizedStillLockedStop", Box::NotAuthorized, Unlock::None, Ending::StopRequest, "MessageBox", "This ID is not authorized to use the Remote Control!"},
    {"PlaybackRefusedSameUserStop", Box::PlaybackRefused, Unlock::SameUser, Ending::StopRequest, "MessageBox", "Failure the file open!"},
    {"ApplyRefusedSameUserExit", Box::ApplyRefused, Unlock::SameUser, Ending::Exit, "MessageBox", "This ID is not authorized to use the Remote Control!"},
    {"ApplyRefusedOtherUserStop", Box::ApplyRefused, Unlock::OtherUser, Ending::StopRequest, "MessageBox", "This ID is not authorized to use the Remote Control!"},
    {"ApplyMismatchSameUserStop", Box::ApplyMismatch, Unlock::SameUser, Ending::StopRequest, "MessageBox", "As configuration data is mismatched, You cannot apply it!"},
    {"LogRefusedSameUserExit", Box::LogRefused, Unlock::SameUser, Ending::Exit, "MessageBox", "| This ID is not authorized!"},
    {"LogRefusedStillLockedExit", Box::LogRefused, Unlock::None, Ending::Exit, "MessageBox", "| This ID is not authorized!"},
    {"StoredOpenFileSameUserStop", Box::StoredOpenFile, Unlock::SameUser, Ending::StopRequest, "OpenFileDialog", ""},
    {"StoredOpenFileOtherUserExit", Box::StoredOpenFile, Unlock::OtherUser, Ending::Exit, "OpenFileDialog", ""},
    {"StoredControlSameUserExit", Box::StoredControl, Unlock::SameUser, Ending::Exit, "", ""},
};

void PrintTo(const LockedBoxRow& row, std::ostream* os)
{
    *os << row.name;
}

// A driver's "state" answer.
struct DriverState {
    int login = -1;
    int mode = -2;
    int user = -2;
    QString update;
    int page = -1;  // the open Control page, -1 for none
};

class LockedBoxesXvfbTest : public MainWindowRoadTest, public ::testing::WithParamInterface<LockedBoxRow> {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("KUV_LOCKED_BOXES_XVFB"))
            GTEST_SKIP() << "needs the X server of live_locked_boxes_xvfb";
        started = true;
        MainWindowRoadTest::SetUp();
    }
    void TearDown() override
    {
        if (!started)
            return;
        // A program that did not end is not left behind.
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
        MainWindowRoadTest::TearDown();
    }

    CDvrSimulator& Simulator(int dvr) { return *simulators[dvr == kBoxDvr ? 0 : 1]; }

    void Prepare(const LockedBoxRow& row)
    {
        for (BYTE mac : {BYTE(0x2B), BYTE(0x2C)})
            StartSimulator(mac);
        boxDvrPort = Simulator(kBoxDvr).Port();
        AddUser(kAlice, "alice", "a1", CKUVView::kUserLevelAutoLogin | CKUVView::kUserLevelManager);
        AddUser(kBob, "bob", "b2", 0);
        AppSessionDbTest::AddDvr(kBoxDvr, boxDvrPort);
        AppSessionDbTest::AddDvr(kOther, Simulator(kOther).Port());
        for (int user : {kAlice, kBob})
            AssignDvrs(user, {{kBoxDvr, 0}, {kOther, 1}});
        SetAutoLogon(kAutoLogonLoginBit);
        // bob's own view: Live View of DVR 11.
        StoreUserView(kBob, 0, 2, kOther, 0, 0x0F);
        switch (row.box) {
        case Box::UpdateDialog: {
            COptionTable options;
            ASSERT_EQ(options.Open(), S_OK);
            options.m_LiveUpdate = 1;  // the check at the start
            ASSERT_EQ(options.SetData(), S_OK);
            break;
        }
        case Box::NotAuthorized:
        case Box::LogRefused:
            StoreUserView(kAlice, 2, 2, kBoxDvr, 0, 0xF0);
            break;
        case Box::PlaybackRefused:
        case Box::ApplyRefused:
        case Box::ApplyMismatch:
            break;
        case Box::StoredOpenFile:
        case Box::StoredControl:
            StoreUserView(kAlice, row.box == Box::StoredOpenFile ? 1 : 2, 2, kBoxDvr, 0, 0xF0);
            // Away at the start.
            ASSERT_TRUE(Simulator(kBoxDvr).StopHoldingPorts());
            break;
        }
    }

    void Launch()
    {
        ASSERT_TRUE(own.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("KUV_HOME", GetAppFolder());
        env.insert("XDG_CONFIG_HOME", own.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", own.path());
        QSettings profile(own.filePath("config/VELQUOR/ZELMO.ini"), QSettings::IniFormat);
        profile.setValue("Update/Server", server.Address());
        profile.sync();
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(KUV_BOX_DRIVER), {});
        ASSERT_TRUE(program.waitForStarted(10000));
    }

    // The driver's next line starting with prefix, after those read so far;
    // empty when none came in time.
    QString Reply(const char* prefix, int timeoutMs = kStepMs)
    {
        QString line;
        WaitUntil(
            [&] {
                said += program.readAllStandardOutput();
                for (qsizetype end; (end = said.indexOf('\n', readTo)) >= 0;) {
                    const QString next = QString::fromUtf8(said.mid(readTo, end - readTo));
                    readTo = end + 1;
                    if (next.startsWith(QLatin1String(prefix))) {
                        line = next;
                        return true;
                    }
                }
                return program.state() == QProcess::NotRunning;
            },
            timeoutMs);
        return line;
    }
    QString Ask(const QString& command, const char* prefix, int timeoutMs = kStepMs)
    {
        program.write((command + QLatin1Char('\n')).toUtf8());
        return Reply(prefix, timeoutMs);
    }
    DriverState State()
    {
        const QStringList words = Ask(QStringLiteral("state"), "state ").split(QLatin1Char(' '));
        DriverState state;
        if (words.size() == 6)
            state = {words[1].toInt(), words[2].toInt(), words[3].toInt(), words[4], words[5].toInt()};
        return state;
    }
    bool WaitForState(const std::function<bool(const DriverState&)>& wanted, int timeoutMs = kStepMs)
    {
        QElapsedTimer since;
        since.start();
        for (;;) {
            if (wanted(State()))
                return true;
            if (since.elapsed() > timeoutMs || program.state() == QProcess::NotRunning)
                return false;
            PumpFor(100);
        }
    }
    // Everything posted in the program so far has been handled (twice: what
    // the first handling posted, too).
    void Settle()
    {
        for (int pass = 0; pass < 2; ++pass)
            ASSERT_FALSE(Ask(QStringLiteral("settle"), "settled").isEmpty()) << "the program does not answer";
    }

    // The program's windows the X server has mapped, as "KIND TITLE".
    QStringList Mapped()
    {
        program.write("windows\n");
        QStringList mapped;
        for (QString line; !(line = Reply("window")).isEmpty() && line != QLatin1String("windows end");) {
            const QStringList words = line.split(QLatin1Char(' '));
            QProcess info;
            info.start(QStringLiteral(KUV_XWININFO), {QStringLiteral("-id"), words.value(1)});
            if (info.waitForFinished(10000) && info.readAllStandardOutput().contains("Map State: IsViewable"))
                mapped << words.mid(2).join(QLatin1Char(' '));
        }
        mapped.sort();
        return mapped;
    }
    int CountMapped(const QString& kind)
    {
        int count = 0;
        for (const QString& window : Mapped())
            count += window.section(QLatin1Char(' '), 0, 0) == kind;
        return count;
    }

    // Login/Logout is clicked; its login dialog must come and take the password.
    void LogInWithTheButton(const char* id, const char* password)
    {
        ASSERT_FALSE(Ask(QStringLiteral("click login"), "clicking").isEmpty());
        const QString answer = Ask(QStringLiteral("login %1 %2").arg(QLatin1String(id), QLatin1String(password)), "", 15000);
        ASSERT_TRUE(answer.startsWith(QLatin1String("login dialog open")))
            << "Login/Logout opened no login dialog on the locked console (" << answer.toStdString() << "); mapped: "
            << Mapped().join(", ").toStdString();
    }

    // The box comes while locked; done once the program has handled it.
    void MakeTheBoxCome(Box box)
    {
        switch (box) {
        case Box::UpdateDialog:
            server.Release("99.0.0.0");
            ASSERT_TRUE(WaitForState([](const DriverState& s) { return s.update == QLatin1String("found"); }))
                << "the update check did not find the new version";
            break;
        case Box::NotAuthorized: {
            // The DVR takes the remote setup right away; the client reads its
            // information again.
            DvrSimConfig config = Simulator(kBoxDvr).Config();
            for (DvrSimUser& user : config.users)
                user.rights &= WORD(~DVR_RIGHT_REMOTE_SETUP);
            Simulator(kBoxDvr).SetConfig(config);
            const int infos = Simulator(kBoxDvr).CountReceived(CMD_DVR_INFO);
            ASSERT_FALSE(Ask(QStringLiteral("refresh %1").arg(kBoxDvr), "refresh posted").isEmpty());
            ASSERT_TRUE(WaitUntil([&] { return Simulator(kBoxDvr).CountReceived(CMD_DVR_INFO) > infos; }, kStepMs))
                << "DVR 10's information was not read again";
            break;
        }
        case Box::PlaybackRefused:
            ASSERT_NO_FATAL_FAILURE(DvrAnswersLate(CMD_OPEN_FILE, DVR_STATUS_NOT_AUTHORIZED));
            break;
        case Box::ApplyRefused:
            ASSERT_NO_FATAL_FAILURE(DvrAnswersLate(CMD_CONFIG_SYSTEM_WRITE, DVR_STATUS_NOT_AUTHORIZED));
            break;
        case Box::ApplyMismatch:
            ASSERT_NO_FATAL_FAILURE(DvrAnswersLate(CMD_CONFIG_SYSTEM_WRITE, CMD_CONFIG_SYSTEM_WRITE));
            break;
        case Box::LogRefused:
            ASSERT_NO_FATAL_FAILURE(DvrAnswersLate(CMD_LOG_PAGE, DVR_STATUS_NOT_AUTHORIZED));
            break;
        case Box::StoredOpenFile:
        case Box::StoredControl:
            ASSERT_TRUE(Simulator(kBoxDvr).Start(boxDvrPort));
            ASSERT_FALSE(Ask(QStringLiteral("reconnect %1").arg(kBoxDvr), "reconnect posted").isEmpty());
            ASSERT_TRUE(WaitUntil([&] { return Simulator(kBoxDvr).CountReceived(CMD_CONFIG_CAMERA_READ) > 0; }, kStepMs))
                << "DVR 10 did not log in";
            break;
        }
        ASSERT_NO_FATAL_FAILURE(Settle());
    }

    // DVR 10's answer to a request of the client's, refused, arrives now
    // (the request went out before the lock); the client has read it once
    // the DVR answered a later request.
    void DvrAnswersLate(WORD command, WORD status)
    {
        CDvrSimulator& dvr = Simulator(kBoxDvr);
        dvr.SendPacket(command, status, {});
        const int infos = dvr.CountReceived(CMD_DVR_INFO);
        ASSERT_FALSE(Ask(QStringLiteral("refresh %1").arg(kBoxDvr), "refresh posted").isEmpty());
        ASSERT_TRUE(WaitUntil([&] { return dvr.CountReceived(CMD_DVR_INFO) > infos; }, kStepMs)) << "DVR 10 was not asked again";
    }

    int FileLists() { return Simulator(kBoxDvr).CountReceived(CMD_FILE_LIST); }
    int ConfigReads() { return Simulator(kBoxDvr).CountReceived(CMD_CONFIG_SYSTEM_READ); }

    void End(const LockedBoxRow& row, const char* id, const char* password)
    {
        if (row.ending == Ending::Exit) {
            ASSERT_FALSE(Ask(QStringLiteral("click exit"), "clicking").isEmpty());
            const QString answer = Ask(QStringLiteral("login %1 %2").arg(QLatin1String(id), QLatin1String(password)), "", 15000);
            EXPECT_TRUE(answer.startsWith(QLatin1String("login dialog open")) || program.state() == QProcess::NotRunning)
                << "Exit asked for no password (" << answer.toStdString() << "); mapped: " << Mapped().join(", ").toStdString();
        } else {
            program.terminate();
        }
        ASSERT_TRUE(program.waitForFinished(20000)) << "still running after " << (row.ending == Ending::Exit ? "Exit" : "the stop request")
                                                    << "; mapped: " << Mapped().join(", ").toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_EQ(CountLogRows("ZELMO exit"), 1);
    }

    bool started = false;
    QTemporaryDir own;
    QProcess program;
    QByteArray said;
    qsizetype readTo = 0;
    CHeldVersionServer server;
    WORD boxDvrPort = 0;
};

TEST_P(LockedBoxesXvfbTest, NothingOpensByItselfOnALockedConsoleAndLoginStaysTheWayBackIn)
{
    const LockedBoxRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(Prepare(row));
    ASSERT_NO_FATAL_FAILURE(Launch());

    // alice is in, with what her row needs before the lock.
    ASSERT_TRUE(WaitForState([](const DriverState& s) { return s.login == 1 && s.user == kAlice; }, kStartMs)) << said.toStdString();
    ASSERT_TRUE(WaitUntil([&] { return Simulator(kOther).ClientLoggedIn(); }, kStartMs)) << "DVR 11 never logged in";
    if (row.box == Box::UpdateDialog) {
        ASSERT_TRUE(WaitUntil([&] { return server.Asked(); }, kStartMs)) << "the update check never asked";
    }
    if (row.box == Box::NotAuthorized || row.box == Box::LogRefused) {
        ASSERT_TRUE(WaitForState([](const DriverState& s) { return s.mode == 2 && s.page >= 0; }, kStartMs)) << "no Control page before the lock";
    }
    if (row.box == Box::LogRefused) {
        ASSERT_FALSE(Ask(QStringLiteral("click log"), "clicking").isEmpty());
        ASSERT_TRUE(WaitForState([](const DriverState& s) { return s.page == kLogPage; })) << "the LOG page did not open";
    }

    // Login/Logout, Lock.
    ASSERT_FALSE(Ask(QStringLiteral("click login"), "clicking").isEmpty());
    ASSERT_TRUE(WaitForState([](const DriverState& s) { return s.login == 2; })) << "not locked";
    ASSERT_NO_FATAL_FAILURE(Settle());
    const std::string before = Mapped().join(", ").toStdString();
    const int reads = ConfigReads();

    ASSERT_NO_FATAL_FAILURE(MakeTheBoxCome(row.box));
    EXPECT_EQ(Mapped().join(", ").toStdString(), before) << "a window was mapped on the locked console";
    EXPECT_EQ(FileLists(), 0) << "DVR 10 was asked for its files under the lock";
    if (row.box == Box::StoredOpenFile || row.box == Box::StoredControl) {
        EXPECT_EQ(ConfigReads(), reads + 1) << "DVR 10's setup was read for more than its login under the lock";
    }
    const DriverState locked = State();
    EXPECT_EQ(locked.login, 2);
    EXPECT_FALSE(locked.page >= 0 && row.box == Box::StoredControl) << "a Control page opened under the lock";

    if (row.unlock == Unlock::None) {
        ASSERT_NO_FATAL_FAILURE(End(row, "alice", "a1"));
        return;
    }
    const bool same = row.unlock == Unlock::SameUser;
    ASSERT_NO_FATAL_FAILURE(LogInWithTheButton(same ? "alice" : "bob", same ? "a1" : "b2"));
    const int user = same ? kAlice : kBob;
    ASSERT_TRUE(WaitForState([user](const DriverState& s) { return s.login == 1 && s.user == user; })) << "the password did not unlock";
    const QString kind = QString::fromLatin1(row.kind);
    if (same) {
        if (kind.isEmpty()) {
            ASSERT_TRUE(WaitForState([](const DriverState& s) { return s.mode == 2 && s.page >= 0; })) << "Control did not open after the unlock";
            EXPECT_EQ(ConfigReads(), reads + 2) << "Control reads DVR 10's setup once";
        } else {
            const QString says = QString::fromUtf8(row.says);
            ASSERT_TRUE(WaitUntil([&] { return CountMapped(kind) > 0; }, kStepMs))
                << "what waited did not appear after the unlock; mapped: " << Mapped().join(", ").toStdString();
            const QStringList shown = Mapped().filter(QRegularExpression(QStringLiteral("^") + kind + QStringLiteral(" ")));
            EXPECT_EQ(shown.size(), 1) << shown.join(", ").toStdString();
            EXPECT_TRUE(shown.value(0).contains(says)) << shown.value(0).toStdString();
            ASSERT_EQ(Ask(QStringLiteral("escape ") + kind, "").toStdString(), ("escaped " + kind).toStdString());
            ASSERT_TRUE(WaitUntil([&] { return CountMapped(kind) == 0; }, kStepMs)) << "Escape did not close it";
            ASSERT_NO_FATAL_FAILURE(Settle());
            EXPECT_EQ(CountMapped(kind), 0) << "it appeared again";
            if (row.box == Box::UpdateDialog) {
                EXPECT_EQ(server.Questions(), 1) << "the update server was asked again";
            }
            if (row.box == Box::StoredOpenFile) {
                EXPECT_GT(FileLists(), 0) << "Open File asks DVR 10 for its files after the unlock";
            }
        }
    } else {
        // bob's own rules: his Live View of DVR 11; nothing of alice's.
        ASSERT_TRUE(WaitForState([](const DriverState& s) { return s.mode == 0; })) << "bob's view did not come";
        ASSERT_NO_FATAL_FAILURE(Settle());
        EXPECT_EQ(CountMapped(kind), 0) << "what waited for alice appeared for bob";
        EXPECT_EQ(FileLists(), 0) << "alice's Open File asked DVR 10 for its files for bob";
        EXPECT_EQ(State().page, -1) << "alice's Control page opened for bob";
    }
    ASSERT_NO_FATAL_FAILURE(End(row, same ? "alice" : "bob", same ? "a1" : "b2"));
}

INSTANTIATE_TEST_SUITE_P(Boxes, LockedBoxesXvfbTest, ::testing::ValuesIn(kLockedBoxRows),
                         [](const ::testing::TestParamInfo<LockedBoxRow>& info) { return std::string(info.param.name); });

}  // namespace lockedboxes

// The view's login state machine, the session list and the setup entry, on
// real database files, with scripted login and logout dialogs.
#include "../db/DbTestSupport.h"
#include "LoginTestSupport.h"
#include "TestUtil.h"

#include "app/CMainFrame.h"
#include "CDvrSimulator.h"
#include "db/CDbCompactor.h"
#include "live/CKUVView.h"
#include "services/SessionEntry.h"
#include "services/ViewMessages.h"
#include "services/SnapshotName.h"
#include "services/AppGlobals.h"
#include "platform/CodePage.h"
#include "db/RecordLoaders.h"
#include "platform/AppFolder.h"
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"
#include "setup/CSetupDialog.h"
#include "panels/CEMapEditorDialog.h"
#include "platform/CProfile.h"
#include "platform/CTerminationSignals.h"
#include "db/CDbRowset.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>

namespace {

class LoginStateTest : public PromptedLoginDbTest {
protected:
    void SetUp() override
    {
        PromptedLoginDbTest::SetUp();
        AddUser(1, "alice", "a1");
        AddUser(2, "bob", "b2");
        AddDvr(10, "North", "127.0.0.10");
        AddDvr(11, "East", "127.0.0.11");
        AddDvr(12, "South", "127.0.0.12");
        AssignDvrs(1, {{10, 0}, {11, 1}});
        AssignDvrs(2, {{12, 0}});
        CLogoutDialog::SetScript([this](CLogoutDialog&) { return logoutAnswer; });
        AnswerLogin(nullptr, nullptr);
    }

    void TearDown() override
    {
        CSetupDialog::SetScript(nullptr);
        StopView();
        holder.reset();
        SetDatabaseBusyTimeout(2000);
        PromptedLoginDbTest::TearDown();
    }

    // The main window as at start: options loaded, a posted automatic login run.
    void StartView()
    {
        frame = std::make_unique<CMainFrame>();
        view = new CKUVView(frame.get());
        frame->SetView(view);
        view->OnInitialUpdate();
        PumpFor(20);
    }

    // Ends the program without a logout (an abnormal end).
    void StopView()
    {
        frame.reset();
        view = nullptr;
    }

    // What the login dialog answers: a user ID and password, or Cancel (null).
    void AnswerLogin(const char* id, const char* password)
    {
        CLoginDialog::SetScript([this, id, password](CLoginDialog& dialog) {
            ++loginDialogs;
            if (!id)
                return IDCANCEL;
            dialog.SetFields(id, password);
            dialog.OnOK();
            return dialog.result();
        });
    }

    QList<int> SessionDvrs() const
    {
        QList<int> dvrs;
        for (SessionEntry* e : view->m_sessions)
            dvrs << e->dvrIndex;
        return dvrs;
    }

    // A favourite of the main file whose picture (a file in EMapImg) it names; the picture's path.
    static QString AddFavouriteWithPicture(int index, const char* name)
    {
        const QString folder = GetAppFolder() + "EMapImg/";
        EXPECT_TRUE(QDir().mkpath(folder));
        QFile picture(folder + name);
        EXPECT_TRUE(picture.open(QIODevice::WriteOnly));
        picture.write("picture");
        CFavoriteTable favorites;
        EXPECT_EQ(favorites.Open(), S_OK);
        favorites.Rec() = FavoriteRecord{};
        favorites.m_Index = index;
        SetFieldText(favorites.m_FavName, QStringLiteral("F%1").arg(index));
        SetFieldText(favorites.m_FavImg, picture.fileName());
        EXPECT_EQ(favorites.Insert(), S_OK);
        return picture.fileName();
    }

    static QString FavouritePicture(int index)
    {
        CFavoriteTable favorites;
        LONG rows = 0;
        if (FAILED(favorites.Open(QStringLiteral("SELECT * FROM FAVORITE_TABLE WHERE INDEX = %1").arg(index))) ||
            FAILED(favorites.CountSelected(rows)) || rows == 0)
            return QString();
        return FieldText(favorites.m_FavImg);
    }

    // The setup renames DVR 11 and adds favourite 1 "Plan" with a picture the
    // E-Map editor copies into EMapImg (newPicture); then a connection of the
    // test (holder) takes the main file and keeps it past the commit's wait,
    // and the setup is accepted. Box answers go to hookedPrompt.
    void ScriptUnsavableSetup()
    {
        SetDatabaseBusyTimeout(100);
        hookedPrompt = std::make_shared<HookedPrompt>();
        prompt = hookedPrompt;
        CPrompt::SetHandler(prompt);
        ASSERT_TRUE(QDir().mkpath(GetAppFolder() + "EMapImg"));
        source = std::make_unique<QTemporaryDir>();
        QFile picture(source->filePath("plan.png"));
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
        picture.write("plan");
        picture.close();
        CSetupDialog::SetScript([this](CSetupDialog& dialog) {
            {
                CDvrTable dvrs;
                EXPECT_EQ(dvrs.Open(QStringLiteral("SELECT * FROM DVR_TABLE WHERE INDEX = 11"), true), S_OK);
                SetFieldText(dvrs.m_DvrName, "East renamed");
                EXPECT_EQ(dvrs.SetData(), S_OK);
            }
            QString error;
            newPicture = CEMapEditorDialog::CopyPictureToMapFolder(source->filePath("plan.png"), &error);
            EXPECT_FALSE(newPicture.isEmpty()) << error.toStdString();
            {
                CFavoriteTable favorites;
                EXPECT_EQ(favorites.Open(QString(), true), S_OK);
                favorites.Rec() = FavoriteRecord{};
                favorites.m_Index = 1;
                SetFieldText(favorites.m_FavName, "Plan");
                SetFieldText(favorites.m_FavImg, newPicture);
                EXPECT_EQ(favorites.Insert(), S_OK);
            }
            holder = std::make_unique<CDbSession>();
            EXPECT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), *holder), S_OK);
            dialog.OkButton()->click();
        });
    }

    // The view started with alice logged in, and the setup scripted as above.
    void LogInAliceForAnUnsavableSetup()
    {
        StartView();
        AnswerLogin("alice", "a1");
        view->OnLoginButton();
        ScriptUnsavableSetup();
    }

    // A scripted prompt that runs onBox (with the box's flags) first.
    class HookedPrompt : public CScriptedPrompt {
    public:
        std::function<void(UINT)> onBox;
        int MessageBox(QWidget* parent, const QString& text, const QString& caption, UINT flags) override
        {
            if (onBox)
                onBox(flags);
            return CScriptedPrompt::MessageBox(parent, text, caption, flags);
        }
    };

    // A clickable widget that counts its paints.
    class PaintProbe : public QPushButton {
    public:
        int paints = 0;
        std::function<void()> paintedWhileWaiting;

    protected:
        void paintEvent(QPaintEvent* event) override
        {
            ++paints;
            if (paintedWhileWaiting)
                paintedWhileWaiting();
            QPushButton::paintEvent(event);
        }
    };

    std::unique_ptr<CMainFrame> frame;
    CKUVView* view = nullptr;
    int logoutAnswer = IDCANCEL;
    int loginDialogs = 0;
    std::shared_ptr<HookedPrompt> hookedPrompt;
    std::unique_ptr<QTemporaryDir> source;
    std::unique_ptr<CDbSession> holder;
    QString newPicture;
};

}  // namespace

TEST_F(LoginStateTest, LoginLogoutLockAndUnlockAsATable)
{
    StartView();
    struct Step {
        const char* what;
        const char* id;        // login dialog answer (null: Cancel)
        const char* password;
        int logout;            // logout dialog answer
        int state;
        int user;
        QList<int> dvrs;
    };
    const Step steps[] = {
        {"cancelled first login", nullptr, nullptr, 0, 0, -1, {}},
        {"alice logs in", "alice", "a1", 0, 1, 1, {10, 11}},
        {"logout dialog cancelled", nullptr, nullptr, IDCANCEL, 1, 1, {10, 11}},
        {"Enter in the logout dialog", nullptr, nullptr, IDOK, 1, 1, {10, 11}},
        {"alice locks", nullptr, nullptr, IDNO, 2, 1, {10, 11}},
        {"unlock cancelled", nullptr, nullptr, 0, 2, 1, {10, 11}},
        {"wrong password keeps it locked", "alice", "b2", 0, 2, 1, {10, 11}},
        {"alice unlocks", "alice", "a1", 0, 1, 1, {10, 11}},
        {"alice locks again", nullptr, nullptr, IDNO, 2, 1, {10, 11}},
        {"bob unlocks", "bob", "b2", 0, 1, 2, {12}},
        {"bob logs out", nullptr, nullptr, IDYES, 3, -1, {}},
        {"login after logout cancelled", nullptr, nullptr, 0, 3, -1, {}},
        {"the administrator logs in", "ADMIN", kAdminPassword, 0, 1, 0, {}},
    };
    QList<SessionEntry*> aliceSessions;
    for (const Step& s : steps) {
        AnswerLogin(s.id, s.password);
        logoutAnswer = s.logout;
        view->OnLoginButton();
        EXPECT_EQ(view->m_loginState, s.state) << s.what;
        EXPECT_EQ(view->m_userIndex, s.user) << s.what;
        EXPECT_EQ(SessionDvrs(), s.dvrs) << s.what;
        EXPECT_EQ(view->m_btnConfig.isEnabled(), s.state == 1) << s.what << ": controls follow the state";
        EXPECT_EQ(view->m_btnLogin.GetCheck() != 0, s.state == 1) << s.what;
        EXPECT_TRUE(view->m_btnLogin.isEnabled()) << s.what;
        if (QLatin1String(s.what) == QLatin1String("alice logs in"))
            aliceSessions = QList<SessionEntry*>(view->m_sessions.begin(), view->m_sessions.end());
        if (QLatin1String(s.what) == QLatin1String("alice unlocks")) {
            EXPECT_EQ(QList<SessionEntry*>(view->m_sessions.begin(), view->m_sessions.end()), aliceSessions)
                << "unlocking as the same user keeps the sessions";
        }
        if (s.state == 2) {
            EXPECT_EQ(UserLevel(1), CKUVView::kUserLevelLoggedIn | CKUVView::kUserLevelLocked) << s.what;
        }
        if (s.state == 1) {
            EXPECT_EQ(UserLevel(s.user) & CKUVView::kUserLevelLoggedIn, CKUVView::kUserLevelLoggedIn) << s.what;
        }
    }
    EXPECT_EQ(view->m_userId, "admin");
    EXPECT_EQ(view->m_userRights & CKUVView::kUserLevelManager, CKUVView::kUserLevelManager);
    EXPECT_EQ(UserLevel(1), 0);
    EXPECT_EQ(UserLevel(2), 0);

    EXPECT_EQ(CountLogRows("ZELMO login"), 4) << "alice, alice again, bob, the administrator";
    EXPECT_EQ(CountLogRows("ZELMO lock"), 2);
    EXPECT_EQ(CountLogRows("ZELMO logout"), 1);
    EXPECT_EQ(CountLogRows("DVR logout"), 3) << "alice's two DVRs when bob took over, bob's one at his logout";
    EXPECT_EQ(CountLogRows("Login failed"), 1);
    for (const QString& row : LogRows())
        if (row.startsWith("ZELMO logout|")) {
            EXPECT_EQ(row.section('|', 1, 2), "NDV_U____|bob") << "the logout row names who left";
        }
}

TEST_F(LoginStateTest, AutomaticLoginPrecedence)
{
    struct Case {
        const char* what;
        int autoLogon;
        int aliceLevel, bobLevel, adminLevel;
        int user;     // logged in at start, -1 none
        int dialogs;  // login dialogs shown (answered Cancel)
    };
    const Case cases[] = {
        {"still logged in wins over the automatic user", 5, 2, 4, 1, 1, 0},
        {"bit 0 alone: the automatic user of lowest INDEX", 1, 4 | 2, 4, 1, 1, 0},
        {"bit 0: first automatic user", 1, 0, 4, 5, 0, 0},
        {"bit 2 without a user still logged in asks", 4, 4, 0, 1, -1, 1},
        {"no bits: nothing happens at start", 0, 2, 4, 1, -1, 0},
    };
    for (const Case& c : cases) {
        SetAutoLogon(c.autoLogon);
        SetUserLevel(1, c.aliceLevel);
        SetUserLevel(2, c.bobLevel);
        SetUserLevel(0, c.adminLevel);
        loginDialogs = 0;
        StartView();
        EXPECT_EQ(view->m_userIndex, c.user) << c.what;
        EXPECT_EQ(view->m_loginState, c.user >= 0 ? 1 : 0) << c.what;
        EXPECT_EQ(loginDialogs, c.dialogs) << c.what;
        StopView();
    }
}

TEST_F(LoginStateTest, ALockSurvivesACrashWhateverTheAutomaticLogin)
{
    SetAutoLogon(5);
    SetUserLevel(1, 4);  // alice is also the automatic user
    AnswerLogin("alice", "a1");
    StartView();
    ASSERT_EQ(view->m_userIndex, 1) << "logged in automatically";
    EXPECT_EQ(loginDialogs, 0);
    logoutAnswer = IDNO;
    view->OnLoginButton();
    ASSERT_EQ(view->m_loginState, 2);
    StopView();  // the program dies while locked

    EXPECT_EQ(UserLevel(1), 4 | CKUVView::kUserLevelLoggedIn | CKUVView::kUserLevelLocked);
    AnswerLogin(nullptr, nullptr);
    StartView();
    EXPECT_EQ(loginDialogs, 1) << "the password is asked for";
    EXPECT_EQ(view->m_loginState, 0);
    EXPECT_EQ(view->m_userIndex, -1);
    EXPECT_FALSE(view->m_btnConfig.isEnabled());
    EXPECT_TRUE(view->m_sessions.empty());

    AnswerLogin("alice", "a1");
    view->OnLoginButton();
    EXPECT_EQ(view->m_userIndex, 1);
    EXPECT_EQ(UserLevel(1), 4 | CKUVView::kUserLevelLoggedIn) << "the lock mark goes with the login";
}

TEST_F(LoginStateTest, SessionsFollowTheUsersOrder)
{
    AddDvr(3, "Gate", "localhost");
    AssignDvrs(1, {{12, 2}, {3, 0}, {9, 1}, {3, 3}});  // after 10 and 11; 9 has no DVR_TABLE row; 3 twice
    StartView();
    AnswerLogin("alice", "a1");
    view->OnLoginButton();
    ASSERT_EQ(SessionDvrs(), (QList<int>{3, 10, 9, 11, 12})) << "DVR_ORDER, then DVR_INDEX; a DVR only once";
    QStringList names, addresses;
    for (int k = 0; k < int(view->m_sessions.size()); ++k) {
        SessionEntry* e = view->m_sessions[k];
        EXPECT_EQ(e->id, k);
        EXPECT_EQ(e->session->GetId(), k);
        names << e->session->m_name;
        addresses << e->session->m_address;
    }
    EXPECT_EQ(names, (QStringList{"Gate", "North", "", "East", "South"}));
    EXPECT_EQ(addresses, (QStringList{"localhost", "127.0.0.10", "", "127.0.0.11", "127.0.0.12"}));

    // Snapshots are named after the session's DVR, in the options' folder.
    const OptionRecord options = GlobalOptions;
    GlobalOptions.m_Capture = kSnapshotAutoSave | kSnapshotNameDvr | kSnapshotJpeg;
    ASSERT_TRUE(StorePathField(GlobalOptions.m_CaptureDir, int(sizeof GlobalOptions.m_CaptureDir), "/snap/Bilder ä/"));
    EXPECT_EQ(view->MakeSnapshotName(10), QString("/snap/Bilder ä/North.JPG"));
    GlobalOptions = options;

    // Results of sessions that are gone, or never were, change nothing.
    view->SendMessage(UM_SESSION_RESULT, 42 | 0x80000000u, 0);
    view->SendMessage(UM_SESSION_RESULT, 3, 2);

    // A pane never keeps a deleted session.
    SessionEntry* south = view->FindSession(12);
    ASSERT_NE(south, nullptr);
    view->m_panes[4].SetSource(south->session.get(), 2, CVideoPane::kLiveBank, true, 0);
    view->DeleteSessions(12);
    EXPECT_EQ(view->FindSession(12), nullptr);
    EXPECT_EQ(view->m_panes[4].GetSession(), nullptr);
    EXPECT_EQ(SessionDvrs(), (QList<int>{3, 10, 9, 11}));
    EXPECT_EQ(view->FindSessionById(1)->dvrIndex, 10);
}

TEST_F(LoginStateTest, ALoginReadsTheDvrTableOnceForAllItsDvrs)
{
    // A user with many DVRs, each with a row of its own, on a loopback port
    // where nothing listens (refused at once).
    constexpr int kDvrs = 40;
    std::vector<std::pair<int, int>> assigned;
    {
        CDvrTable dvrs;
        ASSERT_EQ(dvrs.Open(), S_OK);
        ASSERT_EQ(dvrs.BeginTransaction(), S_OK);
        for (int d = 0; d < kDvrs; ++d) {
            dvrs.Rec() = DvrRecord{};
            dvrs.m_Index = 100 + d;
            SetFieldText(dvrs.m_DvrName, QStringLiteral("DVR %1").arg(d));
            SetFieldText(dvrs.m_DvrGroup, QStringLiteral("Group %1").arg(d % 3));
            SetFieldText(dvrs.m_DvrAddr, QStringLiteral("127.0.0.1"));
            SetFieldText(dvrs.m_LoginId, QStringLiteral("id%1").arg(d));
            dvrs.m_DvrPort = 1;
            dvrs.m_DvrConfig = d % 2 ? CAppDvrSession::kConfigManualLogBackup : 0;
            ASSERT_EQ(dvrs.Insert(), S_OK);
            assigned.emplace_back(100 + d, d);
        }
        ASSERT_EQ(dvrs.CommitTransaction(), S_OK);
    }
    AddUser(3, "carol", "c3");
    AssignDvrs(3, assigned);
    StartView();
    AnswerLogin("carol", "c3");
    const QString mainFile = MainDatabasePath(false);
    const quint64 before = CDbSession::TimesOpened(mainFile);
    view->OnLoginButton();
    ASSERT_EQ(int(view->m_sessions.size()), kDvrs);
    // Every session has made its connect of the login sequence.
    ASSERT_TRUE(WaitUntil([&] {
        return std::all_of(view->m_sessions.begin(), view->m_sessions.end(),
                           [](SessionEntry* e) { return e->session->GetConnectionRecord().port == 1; });
    }, 15000));
    const quint64 opens = CDbSession::TimesOpened(mainFile) - before;

    // Each session has what its own row holds.
    for (int d = 0; d < kDvrs; ++d) {
        SCOPED_TRACE(d);
        const CAppDvrSession& session = *view->m_sessions[d]->session;
        EXPECT_EQ(session.GetDvrIndex(), 100 + d);
        EXPECT_EQ(session.m_name, QStringLiteral("DVR %1").arg(d));
        EXPECT_EQ(session.m_group, QStringLiteral("Group %1").arg(d % 3));
        EXPECT_EQ(session.m_address, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(session.m_dvrConfig, d % 2 ? CAppDvrSession::kConfigManualLogBackup : 0);
        EXPECT_EQ(QString::fromLatin1(session.GetConnectionRecord().userId, 8).remove(QChar(0)), QStringLiteral("id%1").arg(d));
        EXPECT_EQ(session.GetConnectionRecord().address, 0x7F000001u);
    }
    // The main file is opened a few times for the login, not for every DVR.
    EXPECT_LT(opens, quint64(kDvrs)) << opens << " connections to the main database";
}

// A user of 40 DVRs (simulators on loopback) logs in, out and in again, and
// each first login writes its DVR's MAC to the DVR row: the DVR rows are read
// once for all of it (the event receiver's list of MACs too), and a MAC
// write reads only the row it writes. A setup's commit puts another file in
// place, and the rows are read once more, and at no other time. Every read
// of the main file's DVR table counts. Every session has what its row holds,
// and so has the view's copy of the rows.
TEST_F(LoginStateTest, TheDvrRowsAreReadOnceAndAgainOnlyAfterASetupCommit)
{
    constexpr int kDvrs = 40;
    const auto macOf = [](int d) { return QString::asprintf("0040%02X", d); };
    std::vector<std::unique_ptr<CDvrSimulator>> simulators;
    std::vector<std::pair<int, int>> assigned;
    {
        CDvrTable dvrs;
        ASSERT_EQ(dvrs.Open(), S_OK);
        ASSERT_EQ(dvrs.BeginTransaction(), S_OK);
        for (int d = 0; d < kDvrs; ++d) {
            DvrSimConfig config;
            config.mac[1] = 0x40;
            config.mac[2] = BYTE(d);
            simulators.push_back(std::make_unique<CDvrSimulator>(config));
            ASSERT_TRUE(simulators.back()->Start());
            dvrs.Rec() = DvrRecord{};
            dvrs.m_Index = 100 + d;
            SetFieldText(dvrs.m_DvrName, QStringLiteral("DVR %1").arg(d));
            SetFieldText(dvrs.m_DvrGroup, QStringLiteral("Group %1").arg(d % 3));
            SetFieldText(dvrs.m_DvrAddr, QStringLiteral("127.0.0.1"));
            SetFieldText(dvrs.m_DvrMac, QStringLiteral("000000"));
            SetFieldText(dvrs.m_LoginId, QStringLiteral("admin"));
            SetFieldText(dvrs.m_LoginPwd, QStringLiteral("1234"));
            dvrs.m_DvrPort = simulators.back()->Port();
            dvrs.m_DvrConfig = d % 2 ? CAppDvrSession::kConfigManualLogBackup : 0;
            ASSERT_EQ(dvrs.Insert(), S_OK);
            assigned.emplace_back(100 + d, d);
        }
        ASSERT_EQ(dvrs.CommitTransaction(), S_OK);
    }
    AddUser(3, "carol", "c3", CKUVView::kUserLevelManager);
    AssignDvrs(3, assigned);
    // Every read of the main file's DVR table, by anyone.
    const QString mainFile = MainDatabasePath(false);
    const quint64 readsBefore = CDbRowset::TimesOpenedOn(mainFile, "DVR_TABLE");
    const auto tableReads = [&] { return int(CDbRowset::TimesOpenedOn(mainFile, "DVR_TABLE") - readsBefore); };
    StartView();
    int logins = 0;
    const auto logIn = [&] {
        AnswerLogin("carol", "c3");
        view->OnLoginButton();
        ASSERT_EQ(int(view->m_sessions.size()), kDvrs);
        logins += kDvrs;
        ASSERT_TRUE(WaitUntil([&] { return CountLogRows("DVR login") == logins; }, 30000)) << CountLogRows("DVR login") << " logins";
    };
    const auto logOut = [&] {
        logoutAnswer = IDYES;
        view->OnLoginButton();
        ASSERT_TRUE(view->m_sessions.empty());
    };

    logIn();
    EXPECT_EQ(view->m_dvrRows.Reads(), 1) << "one read for the login, its MAC writes none";
    EXPECT_EQ(tableReads(), 1 + kDvrs) << "the rows once, and each row a MAC is written to";
    logOut();
    logIn();
    EXPECT_EQ(view->m_dvrRows.Reads(), 1) << "logging in again reads nothing";
    EXPECT_EQ(tableReads(), 1 + kDvrs) << "logging in again reads nothing";

    // The setup renames DVR 0; its commit puts the work copy in place.
    CSetupDialog::SetScript([&](CSetupDialog& dialog) {
        CDvrTable dvrs;
        ASSERT_EQ(dvrs.Open(QStringLiteral("SELECT * FROM DVR_TABLE WHERE INDEX = 100"), true), S_OK);
        SetFieldText(dvrs.m_DvrName, "Gate");
        ASSERT_EQ(dvrs.SetData(), S_OK);
        dvrs.Close();
        dialog.OkButton()->click();
    });
    view->OnSetupButton();
    const int readsBySetup = tableReads();
    ASSERT_FALSE(view->m_btnConfig.GetCheck()) << "the setup ran and ended";
    ASSERT_EQ(LoadDvrName(100, false), QStringLiteral("Gate")) << "the setup's changes were saved";
    ASSERT_NE(view->FindSession(100), nullptr);
    EXPECT_EQ(view->FindSession(100)->session->m_name, QStringLiteral("Gate"));
    EXPECT_EQ(view->m_dvrRows.Reads(), 2) << "one read after the commit";
    EXPECT_EQ(readsBySetup, 1 + kDvrs + 1) << "one read after the commit";
    const int readsAfterSetup = tableReads();
    logOut();
    logIn();
    EXPECT_EQ(view->m_dvrRows.Reads(), 2) << "and none since";
    EXPECT_EQ(tableReads(), readsAfterSetup) << "and none since";

    CDvrTable table;
    ASSERT_EQ(table.Open(QStringLiteral("SELECT * FROM DVR_TABLE WHERE INDEX >= 100 ORDER BY INDEX")), S_OK);
    for (int d = 0; d < kDvrs; ++d, table.MoveNext()) {
        SCOPED_TRACE(d);
        ASSERT_EQ(table.m_Index, 100 + d);
        EXPECT_EQ(FieldText(table.m_DvrMac), macOf(d)) << "the login wrote the DVR's MAC";
        DvrRecord kept;
        ASSERT_TRUE(view->m_dvrRows.Lookup(100 + d, &kept));
        EXPECT_EQ(FieldText(kept.m_DvrName), FieldText(table.m_DvrName));
        EXPECT_EQ(FieldText(kept.m_DvrGroup), FieldText(table.m_DvrGroup));
        EXPECT_EQ(FieldText(kept.m_DvrAddr), FieldText(table.m_DvrAddr));
        EXPECT_EQ(FieldText(kept.m_DvrMac), FieldText(table.m_DvrMac));
        EXPECT_EQ(FieldText(kept.m_LoginId), FieldText(table.m_LoginId));
        EXPECT_EQ(kept.m_Sensor, table.m_Sensor);
        EXPECT_EQ(kept.m_DvrPort, table.m_DvrPort);
        EXPECT_EQ(kept.m_DvrConfig, table.m_DvrConfig);

        SessionEntry* entry = view->FindSession(100 + d);
        ASSERT_NE(entry, nullptr);
        const CAppDvrSession& session = *entry->session;
        EXPECT_EQ(session.m_name, FieldText(table.m_DvrName));
        EXPECT_EQ(session.m_group, FieldText(table.m_DvrGroup));
        EXPECT_EQ(session.m_address, FieldText(table.m_DvrAddr));
        EXPECT_EQ(session.m_dvrConfig, table.m_DvrConfig);
        EXPECT_EQ(session.GetMacText(), FieldText(table.m_DvrMac));
        EXPECT_EQ(session.GetConnectionRecord().port, table.m_DvrPort);
    }
}

TEST_F(LoginStateTest, TheConfigButtonKeepsOnlyThePicturesFavouritesUse)
{
    const QString folder = GetAppFolder() + "EMapImg/";
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* name : {"map1.png", "map2.bmp", "stray.jpg"}) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    {
        CFavoriteTable favorites;
        ASSERT_EQ(favorites.Open(), S_OK);
        const char* pictures[] = {"map1.png", "C:\\maps\\map2.bmp", "gone.png", "../KUVDVRDB.MDB", ""};
        for (int k = 0; k < 5; ++k) {
            favorites.Rec() = FavoriteRecord{};
            favorites.m_Index = k;
            SetFieldText(favorites.m_FavName, QStringLiteral("F%1").arg(k));
            SetFieldText(favorites.m_FavImg, QString::fromLatin1(pictures[k]));
            ASSERT_EQ(favorites.Insert(), S_OK);
        }
    }
    StartView();
    AnswerLogin("admin", kAdminPassword);
    view->OnLoginButton();
    view->SendMessage(3010, 3010, 1);  // the setup dialog cannot show here: Cancel

    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"map1.png", "map2.bmp"}));
    EXPECT_TRUE(QFile::exists(GetAppFolder() + "KUVDVRDB.MDB")) << "nothing outside the folder is touched";
    EXPECT_FALSE(QFile::exists(GetAppFolder() + "KUVDVRDBK.MDB")) << "a cancelled setup leaves no copy of the main file";
    EXPECT_FALSE(view->m_btnConfig.GetCheck());
    EXPECT_TRUE(prompt->Questions().isEmpty());
    CFavoriteTable favorites;
    ASSERT_EQ(favorites.Open(), S_OK);
    QStringList kept;
    for (int k = 0; k < 5; ++k, favorites.MoveNext())
        kept << FieldText(favorites.m_FavImg);
    EXPECT_EQ(kept, (QStringList{"map1.png", "C:\\maps\\map2.bmp", "", "", ""}));
}

TEST_F(LoginStateTest, AcceptedSetupCommitsTheWorkCopyAndReloadsTheUser)
{
    StartView();
    AnswerLogin("alice", "a1");
    view->OnLoginButton();
    SessionEntry* before = view->m_sessions.front();

    // A User's accepted setup keeps the sessions and takes the new rights.
    ASSERT_TRUE(MakeWorkCopy());
    {
        CUserTable users;
        ASSERT_EQ(users.Open(QStringLiteral("SELECT * FROM USER_TABLE WHERE INDEX = 1"), true), S_OK);
        users.m_Event = 2;
        ASSERT_EQ(users.SetData(), S_OK);
    }
    view->FinishSetup(true, false, -1);
    EXPECT_EQ(view->m_sessions.front(), before);
    EXPECT_EQ(view->m_eventMonitor, 2) << "read from the committed file";
    EXPECT_EQ(view->m_userRights, 0);

    // A Manager's accepted setup reads the sessions' rows again from the new file.
    ASSERT_TRUE(MakeWorkCopy());
    {
        CDvrTable dvrs;
        ASSERT_EQ(dvrs.Open(QStringLiteral("SELECT * FROM DVR_TABLE WHERE INDEX = 10"), true), S_OK);
        SetFieldText(dvrs.m_DvrName, "North renamed");
        ASSERT_EQ(dvrs.SetData(), S_OK);
        CUserTable users;
        ASSERT_EQ(users.Open(QStringLiteral("SELECT * FROM USER_TABLE WHERE INDEX = 1"), true), S_OK);
        users.m_UserLevel |= CKUVView::kUserLevelManager;
        ASSERT_EQ(users.SetData(), S_OK);
    }
    view->FinishSetup(true, true, -1);
    ASSERT_EQ(SessionDvrs(), (QList<int>{10, 11}));
    EXPECT_EQ(view->m_sessions.front()->session->m_name, "North renamed");
    EXPECT_EQ(view->m_userRights, CKUVView::kUserLevelManager);
}

TEST_F(LoginStateTest, TheConfigButtonRunsTheSetupOnTheWorkCopyAndCommitsItOnOk)
{
    SetUserLevel(1, CKUVView::kUserLevelManager);
    StartView();
    AnswerLogin("alice", "a1");
    view->OnLoginButton();
    ASSERT_EQ(SessionDvrs(), (QList<int>{10, 11}));
    int runs = 0;
    bool ok = false;
    CSetupDialog::SetScript([&](CSetupDialog& dialog) {
        ++runs;
        EXPECT_TRUE(dialog.User().IsManager());
        EXPECT_EQ(dialog.User().id, "alice");
        EXPECT_TRUE(view->m_btnConfig.GetCheck()) << "checked while the dialog runs";
        EXPECT_EQ(view->m_eventMonitor, -1) << "no event pop-up meanwhile";
        // A page's change, in the work copy only.
        CDvrTable dvrs;
        EXPECT_EQ(dvrs.Open(QStringLiteral("SELECT * FROM DVR_TABLE WHERE INDEX = 11"), true), S_OK);
        SetFieldText(dvrs.m_DvrName, "East renamed");
        EXPECT_EQ(dvrs.SetData(), S_OK);
        (ok ? dialog.OkButton() : dialog.CancelButton())->click();
    });

    view->SendMessage(3010, 3010, 1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(LoadDvrName(11), "East") << "Cancel leaves the main file as it was";
    EXPECT_EQ(view->m_eventMonitor, 0) << "the event monitor comes back";

    ok = true;
    const HWND before = view->m_sessions.front()->session->GetSafeHwnd();
    view->SendMessage(3010, 3010, 1);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(LoadDvrName(11), "East renamed");
    EXPECT_FALSE(view->m_btnConfig.GetCheck());
    ASSERT_EQ(SessionDvrs(), (QList<int>{10, 11}));
    EXPECT_EQ(view->m_sessions.front()->session->GetSafeHwnd(), before) << "a DVR whose connection did not change keeps its session";
    EXPECT_EQ(view->m_sessions.back()->session->m_name, "East renamed");
}

// Setup's OK while the compaction worker holds the main file (each of its
// steps waits here for another writer, so it would hold the file for
// seconds): the worker lets go at its next step and every change of the
// setup reaches the main file, with nothing to tell the operator.
TEST_F(LoginStateTest, SetupOkWhileTheCompactionWorkerHoldsTheMainFileSavesEveryChange)
{
    SetDatabaseBusyTimeout(200);  // each step of the worker waits this long
    const QString main = MainDatabasePath(false);
    {
        // Free pages enough for the worker to take the file on.
        CDbSession session;
        ASSERT_EQ(OpenDatabase(main, DatabasePassword(), session), S_OK);
        ASSERT_EQ(session.ExecuteNative(QStringLiteral("CREATE TABLE SCRATCH (PAYLOAD BLOB)")), S_OK);
        ASSERT_EQ(session.ExecuteNative(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < 999) "
                                                       "INSERT INTO SCRATCH SELECT zeroblob(4000) FROM n")),
                  S_OK);
        ASSERT_EQ(session.ExecuteNative(QStringLiteral("DROP TABLE SCRATCH")), S_OK);
    }
    StartView();
    AnswerLogin("alice", "a1");
    view->OnLoginButton();
    RawDb writer(main);
    CSetupDialog::SetScript([&](CSetupDialog& dialog) {
        {
            CDvrTable dvrs;
            EXPECT_EQ(dvrs.Open(QStringLiteral("SELECT * FROM DVR_TABLE WHERE INDEX = 11"), true), S_OK);
            SetFieldText(dvrs.m_DvrName, "East renamed");
            EXPECT_EQ(dvrs.SetData(), S_OK);
        }
        {
            CDvrTable dvrs;
            EXPECT_EQ(dvrs.Open(QString(), true), S_OK);
            dvrs.Rec() = DvrRecord{};
            dvrs.m_Index = 13;
            SetFieldText(dvrs.m_DvrName, "West");
            SetFieldText(dvrs.m_DvrAddr, "127.0.0.13");
            EXPECT_EQ(dvrs.Insert(), S_OK);
        }
        {
            CUserTable users;
            EXPECT_EQ(users.Open(QStringLiteral("SELECT * FROM USER_TABLE WHERE INDEX = 1"), true), S_OK);
            users.m_Event = 2;
            EXPECT_EQ(users.SetData(), S_OK);
        }
        const int viewHolds = CDbSession::OpenCount(main);
        EXPECT_EQ(writer.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
        view->StartDatabaseCompaction(0);
        EXPECT_TRUE(WaitUntil([&] { return CDbSession::OpenCount(main) > viewHolds; })) << "the worker takes the file";
        dialog.OkButton()->click();
    });
    view->SendMessage(3010, 3010, 1);
    writer.Exec("ROLLBACK");
    EXPECT_TRUE(prompt->Questions().isEmpty());
    EXPECT_EQ(LoadDvrName(11), "East renamed");
    EXPECT_EQ(LoadDvrName(13), "West");
    EXPECT_EQ(view->m_eventMonitor, 2) << "read from the committed file";
    ASSERT_TRUE(view->m_compactor->Wait(20000));
}

// A commit that cannot be made (a connection of the test holds the main file
// past the commit's wait) says why and offers Retry; once the holder has let
// go, Retry saves every change of the setup, the picture it copied in too,
// and no copy of the main file is left.
TEST_F(LoginStateTest, ASetupThatCannotBeSavedYetIsSavedWholeByRetry)
{
    const QString oldPicture = AddFavouriteWithPicture(0, "old.png");
    LogInAliceForAnUnsavableSetup();
    UINT retryFlags = 0;
    bool heldWhenAsked = false;
    hookedPrompt->onBox = [&](UINT flags) {
        retryFlags = flags;
        heldWhenAsked = holder && holder->IsOpen();
        holder.reset();  // the cause goes
    };
    prompt->AnswerMessageBox(IDRETRY);
    view->SendMessage(3010, 3010, 1);

    ASSERT_EQ(prompt->Questions().size(), 1);
    EXPECT_EQ(retryFlags, UINT(MB_RETRYCANCEL | MB_ICONERROR));
    EXPECT_TRUE(heldWhenAsked);
    const QString text = prompt->Questions().front().text;
    EXPECT_TRUE(text.contains("the main database is in use")) << text.toStdString();
    EXPECT_TRUE(text.contains("Cancel discards the changes made in this setup")) << text.toStdString();
    EXPECT_EQ(prompt->UnexpectedCount(), 0);
    EXPECT_EQ(LoadDvrName(11), "East renamed");
    EXPECT_EQ(LoadFavoriteName(1), "Plan");
    EXPECT_EQ(FavouritePicture(1), newPicture);
    EXPECT_TRUE(QFileInfo(newPicture).isFile()) << "the saved favourite keeps its picture";
    EXPECT_TRUE(QFileInfo(oldPicture).isFile());
    EXPECT_FALSE(QFile::exists(GetAppFolder() + "KUVDVRDBK.MDB")) << "no copy of the main file outlives its setup";
    EXPECT_EQ(CountLogRows("Setup changes discarded"), 0);
}

// Cancel on that box lets the setup go: the main file and the pictures stay
// as they were before it (the picture it copied in goes, older ones stay),
// and nothing is offered afterwards, neither by the next setup nor after a
// restart; names of a kept setup that an earlier version left in the profile
// are taken for nothing and removed.
TEST_F(LoginStateTest, CancellingASetupThatCannotBeSavedLeavesEverythingAsBefore)
{
    const QString oldPicture = AddFavouriteWithPicture(0, "old.png");
    LogInAliceForAnUnsavableSetup();
    hookedPrompt->onBox = [&](UINT) {
        EXPECT_TRUE(QFileInfo(newPicture).isFile()) << "no picture goes while the changes may still be saved";
    };
    prompt->AnswerMessageBox(IDCANCEL);
    view->SendMessage(3010, 3010, 1);
    holder.reset();

    ASSERT_EQ(prompt->Questions().size(), 1);
    EXPECT_EQ(prompt->UnexpectedCount(), 0);
    EXPECT_EQ(LoadDvrName(11), "East");
    EXPECT_EQ(LoadFavoriteName(1), "");
    EXPECT_EQ(FavouritePicture(0), oldPicture);
    EXPECT_FALSE(QFile::exists(newPicture)) << "the picture the setup copied in goes";
    EXPECT_TRUE(QFileInfo(oldPicture).isFile());
    EXPECT_FALSE(QFile::exists(GetAppFolder() + "KUVDVRDBK.MDB"));
    const QString discarded = LastLogRow("Setup changes discarded");
    EXPECT_EQ(CountLogRows("Setup changes discarded"), 1) << "the operation log says the changes were discarded";
    EXPECT_EQ(discarded.section('|', 2, 2), "alice") << discarded.toStdString();

    // The next setup starts from the main file and asks nothing.
    int runs = 0;
    QString seen;
    CSetupDialog::SetScript([&](CSetupDialog& dialog) {
        ++runs;
        seen = LoadDvrName(11, true);
        dialog.OkButton()->click();
    });
    view->SendMessage(3010, 3010, 1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seen, "East");
    EXPECT_EQ(prompt->Questions().size(), 1);

    // A restart, with the names an earlier version kept of such a setup
    // still in the profile and its copy still in the data folder.
    StopView();
    ASSERT_TRUE(MakeWorkCopy());
    {
        CProfile profile;
        ASSERT_TRUE(profile.WriteProfileInt("Settings", "KeptSetupUser", 1));
        ASSERT_TRUE(profile.WriteProfileString("Settings", "KeptSetupFolder", GetAppFolder()));
    }
    StartView();
    EXPECT_FALSE(CProfile().HasProfileValue("Settings", "KeptSetupUser"));
    EXPECT_FALSE(CProfile().HasProfileValue("Settings", "KeptSetupFolder"));
    EXPECT_FALSE(QFile::exists(GetAppFolder() + "KUVDVRDBK.MDB")) << "the copy an earlier version kept goes";
    if (view->m_userIndex != 1)
        view->OnLoginButton();
    ASSERT_EQ(view->m_userIndex, 1);
    view->SendMessage(3010, 3010, 1);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(seen, "East");
    EXPECT_EQ(prompt->Questions().size(), 1) << "nothing is offered after a restart";
    EXPECT_EQ(prompt->UnexpectedCount(), 0);
    EXPECT_EQ(CountLogRows("Setup changes discarded"), 1);
}

// A work copy that a run left when it ended during its setup (a crash) goes
// at the next start, and its changes with it.
TEST_F(LoginStateTest, AWorkCopyAnEarlierRunLeftGoesAtStart)
{
    ASSERT_TRUE(MakeWorkCopy());
    {
        CDvrTable dvrs;
        ASSERT_EQ(dvrs.Open(QStringLiteral("SELECT * FROM DVR_TABLE WHERE INDEX = 11"), true), S_OK);
        SetFieldText(dvrs.m_DvrName, "East renamed");
        ASSERT_EQ(dvrs.SetData(), S_OK);
    }
    StartView();
    EXPECT_FALSE(QFile::exists(GetAppFolder() + "KUVDVRDBK.MDB"));
    EXPECT_EQ(LoadDvrName(11), "East");
}

// While the commit waits for the main file, the UI thread keeps handling
// paint requests and posted events, and ignores the operator's input.
TEST_F(LoginStateTest, WhileTheSetupsCommitWaitsTheWindowPaintsAndIgnoresInput)
{
    LogInAliceForAnUnsavableSetup();

    PaintProbe probe;
    probe.resize(60, 40);
    probe.show();
    ASSERT_TRUE(WaitUntil([&] { return probe.paints > 0; }));
    int clicks = 0;
    QObject::connect(&probe, &PaintProbe::clicked, [&] { ++clicks; });
    const QString main = MainDatabasePath(false);
    bool painted = false, posted = false, clicked = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!CDbSession::IsReplaceWaiting(main))
            return;
        if (!clicked) {
            clicked = true;
            probe.paintedWhileWaiting = [&] { painted = CDbSession::IsReplaceWaiting(main); };
            probe.update();
            QMetaObject::invokeMethod(qApp, [&] { posted = CDbSession::IsReplaceWaiting(main); }, Qt::QueuedConnection);
            QTest::mouseClick(&probe, Qt::LeftButton);
        } else if (painted && posted) {
            holder.reset();  // the commit may go on now
            watcher.stop();
        }
    });
    watcher.start(5);
    view->SendMessage(3010, 3010, 1);
    watcher.stop();

    EXPECT_TRUE(painted) << "a repaint was handled while the commit waited";
    EXPECT_TRUE(posted) << "a posted event was handled while the commit waited";
    EXPECT_EQ(clicks, 0) << "the click while the commit waited was ignored";
    EXPECT_TRUE(prompt->Questions().isEmpty());
    EXPECT_EQ(LoadDvrName(11), "East renamed");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy cursor goes with the wait";
    QTest::mouseClick(&probe, Qt::LeftButton);
    EXPECT_EQ(clicks, 1) << "input counts again afterwards";
}

// A stop request (the session ends, twice here) while a Manager's setup
// commit waits for the main file is carried out once the setup has ended,
// once: the changes are saved, the user's sessions are made again before the
// exit's logout and not after it, and the user is left logged out.
TEST_F(LoginStateTest, AStopRequestWhileTheSetupsCommitWaitsIsCarriedOutOnceAfterTheSetup)
{
    SetUserLevel(1, CKUVView::kUserLevelManager);
    LogInAliceForAnUnsavableSetup();
    int stops = 0;
    bool stoppedInSetup = false;
    // What the program does on a stop request, less the end of its event loop.
    CTerminationSignals stopSignals([&](int) {
        ++stops;
        stoppedInSetup = stoppedInSetup || view->m_setupRunning;
        frame->CloseForStop();
    });
    ASSERT_TRUE(stopSignals.IsInstalled());
    const QString main = MainDatabasePath(false);
    bool raised = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!raised && CDbSession::IsReplaceWaiting(main)) {
            raised = true;
            std::raise(SIGTERM);
            std::raise(SIGTERM);
        } else if (raised && (stopSignals.IsStopDeferred() || stops > 0)) {
            holder.reset();  // the commit may go on now
            watcher.stop();
        }
    });
    watcher.start(5);
    view->SendMessage(3010, 3010, 1);
    watcher.stop();
    ASSERT_TRUE(raised);
    const int sessionsAfterSetup = int(view->m_sessions.size());
    ASSERT_TRUE(WaitUntil([&] { return stops > 0; }));
    PumpFor(20);

    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(stoppedInSetup) << "the stop was carried out in the middle of the setup";
    EXPECT_TRUE(prompt->Questions().isEmpty());
    EXPECT_EQ(LoadDvrName(11), "East renamed");
    EXPECT_EQ(sessionsAfterSetup, 2) << "the setup made the user's sessions again";
    EXPECT_EQ(CountLogRows("ZELMO logout"), 1);
    EXPECT_EQ(UserLevel(1) & CKUVView::kUserLevelLoggedIn, 0) << "the user is left logged out";
}

TEST_F(LoginStateTest, AManagersSetupRenewsTheSessionsOfDvrsWhoseConnectionChanged)
{
    SetUserLevel(1, CKUVView::kUserLevelManager);
    StartView();
    AnswerLogin("alice", "a1");
    view->OnLoginButton();
    ASSERT_EQ(SessionDvrs(), (QList<int>{10, 11}));

    // One field of DVR 10's row changed in the setup at a time; DVR 11 stays
    // as it is throughout.
    struct Case {
        const char* field;
        std::function<void(DvrRecord&)> edit;
        bool renewed;
    };
    const Case cases[] = {
        {"name", [](DvrRecord& r) { SetFieldText(r.m_DvrName, "North 2"); }, false},
        {"group", [](DvrRecord& r) { SetFieldText(r.m_DvrGroup, "Site 2"); }, false},
        {"description", [](DvrRecord& r) { SetFieldText(r.m_DvrDesc, "by the gate"); }, false},
        {"properties", [](DvrRecord& r) { r.m_DvrConfig = CAppDvrSession::kConfigNoAutoLogin; }, false},
        {"address", [](DvrRecord& r) { SetFieldText(r.m_DvrAddr, "127.0.0.20"); }, true},
        {"MAC", [](DvrRecord& r) { SetFieldText(r.m_DvrMac, "00001B"); }, true},
        {"MAC in another case", [](DvrRecord& r) { SetFieldText(r.m_DvrMac, "00001b"); }, false},
        {"port", [](DvrRecord& r) { r.m_DvrPort = 2720; }, true},
        {"login ID", [](DvrRecord& r) { SetFieldText(r.m_LoginId, "guard"); }, true},
        {"password", [](DvrRecord& r) { SetFieldText(r.m_LoginPwd, "secret"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Handles are never used again: a new session has another one.
        const HWND north = view->FindSession(10)->session->GetSafeHwnd();
        const HWND east = view->FindSession(11)->session->GetSafeHwnd();
        ASSERT_TRUE(MakeWorkCopy());
        {
            CDvrTable dvrs;
            ASSERT_EQ(dvrs.Open(QStringLiteral("SELECT * FROM DVR_TABLE WHERE INDEX = 10"), true), S_OK);
            c.edit(dvrs.Rec());
            ASSERT_EQ(dvrs.SetData(), S_OK);
        }
        view->FinishSetup(true, true, -1);
        ASSERT_EQ(SessionDvrs(), (QList<int>{10, 11}));
        EXPECT_EQ(view->FindSession(10)->session->GetSafeHwnd() != north, c.renewed);
        EXPECT_EQ(view->FindSession(11)->session->GetSafeHwnd(), east);
        // A kept session takes the row's other fields.
        EXPECT_EQ(view->FindSession(10)->session->m_name, LoadDvrName(10));
        EXPECT_EQ(view->FindSession(10)->session->m_group, LoadDvrGroup(10));
        CDvrTable row;
        ASSERT_EQ(row.Open(QStringLiteral("SELECT * FROM DVR_TABLE WHERE INDEX = 10")), S_OK);
        EXPECT_EQ(view->FindSession(10)->session->m_dvrConfig, row.m_DvrConfig);
    }

    // DVR 12 is given to Alice ahead of the others and DVR 11 taken from her:
    // the list follows her order, and the new session's id is one no kept
    // session has.
    const HWND north = view->FindSession(10)->session->GetSafeHwnd();
    ASSERT_TRUE(MakeWorkCopy());
    {
        CUserDvrTable assigned;
        ASSERT_EQ(assigned.Open(1, QStringLiteral("SELECT * FROM USERDVR_1 WHERE DVR_INDEX = 11"), true), S_OK);
        ASSERT_EQ(assigned.Delete(), S_OK);
        assigned.Close();
        ASSERT_EQ(assigned.Open(1, QString(), true), S_OK);
        assigned.Rec() = UserDvrRecord{};
        assigned.m_DvrIndex = 12;
        assigned.m_DvrOrder = -1;
        ASSERT_EQ(assigned.Insert(), S_OK);
    }
    const int northId = view->FindSession(10)->id;
    view->FinishSetup(true, true, -1);
    ASSERT_EQ(SessionDvrs(), (QList<int>{12, 10}));
    EXPECT_EQ(view->FindSession(10)->session->GetSafeHwnd(), north);
    EXPECT_EQ(view->FindSession(10)->id, northId);
    EXPECT_NE(view->FindSession(12)->id, northId);
    EXPECT_EQ(view->FindSession(12)->session->GetId(), view->FindSession(12)->id);
    EXPECT_EQ(view->FindSessionById(view->FindSession(12)->id), view->FindSession(12));
}

// The application session: the Auto Login rule, the connection record, the
// mapping of library events to view and tree messages, the login, failure,
// duplicate-DVR and reconnect paths against the DVR simulator on loopback,
// the camera rows and the event actions.
#include "AppSessionTestSupport.h"

#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"
#include "services/ModelChannelCounts.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstring>

#include <sqlite3.h>

namespace {

// Each test gets the database of AppSessionDbTest, a scripted prompt in place of real message
// boxes and a recording view, which receives the sessions' result and status messages and holds
// the tree panel's recorder.
class AppSessionTest : public AppSessionDbTest {
protected:
    // Order matters: the base prepares the database first, then the prompt handler is installed,
    // then the view is created. Turning off quit-on-last-window keeps Qt from quitting the
    // application when a test closes its last window.
    void SetUp() override
    {
        AppSessionDbTest::SetUp();
        QApplication::setQuitOnLastWindowClosed(false);
        prompt = std::make_shared<CScriptedPrompt>();
        // From here every CPrompt box goes to the scripted prompt: a test queues the answer with
        // AnswerMessageBox before the box and reads what was asked from Questions().
        CPrompt::SetHandler(prompt);
        view = std::make_unique<RecordingView>();
    }
    // Undoes SetUp in reverse order: view first, then the prompt handler, then the database.
    void TearDown() override
    {
        view.reset();
        CPrompt::SetHandler(nullptr);
        AppSessionDbTest::TearDown();
    }

    // Starts a simulator with the given model and camera count.
    std::unique_ptr<CDvrSimulator> StartSimulator(BYTE model = 3, WORD installed = 0xFFFF, DWORD mac = 0x001A2B)
    {
        // The simulator's identity: the model code, a mask of installed cameras and a three-byte
        // MAC.
        DvrSimConfig config;
        config.modelCode = model;
        config.installedMask = installed;
        // The MAC is split high byte first: 0x0A0B0C gives bytes 0x0A, 0x0B, 0x0C, which the
        // session later shows as the text "0A0B0C".
        config.mac[0] = BYTE(mac >> 16);
        config.mac[1] = BYTE(mac >> 8);
        config.mac[2] = BYTE(mac);
        auto simulator = std::make_unique<CDvrSimulator>(config);
        // EXPECT rather than ASSERT because the function returns a value: a failed start marks the
        // test failed and still hands back the simulator.
        EXPECT_TRUE(simulator->Start());
        return simulator;
    }

    // What a DVR's cameras are referred to by: favourite 6 shows its cameras
    // 2, 5 and 9 and holds its sensors 3 and 6; rotation 2 visits its
    // cameras 1, 4 and 7.
    static void StoreCameraReferences(int dvr, const QString& mac)
    {
        // Favourite 6's camera rows are written with the given MAC, then its row in the favourite
        // table is added below.
        AddFavorite(6, {{dvr, 2}, {dvr, 5}, {dvr, 9}}, mac);
        {
            CFavoriteTable favourites;
            ASSERT_EQ(favourites.Open(), S_OK);
            favourites.Rec() = FavoriteRecord{};
            favourites.m_Index = 6;
            ASSERT_EQ(favourites.Insert(), S_OK);
        }
        {
            // A sensor row of the favourite: sensor 3 is within the model's 4, 6 is not.
            CFavCameraTable rows;
            ASSERT_EQ(rows.Open(6), S_OK);
            // Both sensor rows share index 200 and have type 2, so a query on INDEX = 200 counts
            // exactly the sensor rows: 2 while kept, 1 once sensor 6 goes.
            for (int sensor : {3, 6}) {
                rows.Rec() = FavCameraRecord{};
                rows.m_Index = 200;
                rows.m_DvrIndex = dvr;
                SetFieldText(rows.m_DvrMac, mac);
                rows.m_CamId = sensor;
                rows.m_CamType = 2;
                ASSERT_EQ(rows.Insert(), S_OK);
            }
            // Rotation 2 gets its row, and its point table POINT_2 is created before the points
            // are opened and written below.
            CRotationTable rotations;
            ASSERT_EQ(rotations.Open(), S_OK);
            rotations.Rec() = RotationRecord{};
            rotations.m_Index = 2;
            ASSERT_EQ(rotations.Insert(), S_OK);
            CDbSession db;
            ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), db), S_OK);
            ASSERT_TRUE(CreateRotationPointTable(db, 2));
        }
        {
            CRotationPointTable points;
            ASSERT_EQ(points.Open(2), S_OK);
            // Type 3 points for cameras 1, 4 and 7: with a 4-camera model only camera 7 lies
            // beyond the count, so POINT_2 drops from 3 rows to 2.
            for (int camera : {1, 4, 7}) {
                points.Rec() = RotationPointRecord{};
                points.m_DvrFav = dvr;
                points.m_Type = 3;
                points.m_CamId = camera;
                ASSERT_EQ(points.Insert(), S_OK);
            }
        }
    }

    // The DVR row names the MAC, whose camera table holds nine rows "Door 1"
    // to "Door 9" from an earlier login.
    static void StoreDoorCameraRows(int dvr, const QString& mac)
    {
        {
            // The row is picked by a query and rewritten with SetData: the MAC and a sensor count
            // of 16, which a model without a camera count leaves unchanged.
            CDvrTable row;
            ASSERT_EQ(row.Open(QStringLiteral("SELECT * FROM DVR_TABLE WHERE INDEX = %1").arg(dvr)), S_OK);
            SetFieldText(row.m_DvrMac, mac);
            row.m_Sensor = 16;
            ASSERT_EQ(row.SetData(), S_OK);
            CDbSession db;
            ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), db), S_OK);
            // The MAC's own camera table is created before any camera rows can be inserted into
            // it.
            ASSERT_TRUE(CreateCameraTable(db, mac));
        }
        DvrRowsWritten();
        CCameraTable cameras;
        ASSERT_EQ(cameras.Open(mac), S_OK);
        // Nine rows with indices 1 to 9 named "Door 1" to "Door 9", so a LIKE 'Door %' query tells
        // these rows apart from rows a login writes.
        for (int c = 1; c <= 9; ++c) {
            cameras.Rec() = CameraRecord{};
            cameras.m_Index = c;
            SetFieldText(cameras.m_DvrMac, mac);
            SetFieldText(cameras.m_CameraName, QStringLiteral("Door %1").arg(c));
            ASSERT_EQ(cameras.Insert(), S_OK);
        }
    }

    // Shared with CPrompt, which holds it as its handler until TearDown clears it.
    std::shared_ptr<CScriptedPrompt> prompt;
    std::unique_ptr<RecordingView> view;
};

// ------------------------------------------------------------ Auto Login

TEST_F(AppSessionTest, AutoLoginRuleDecidesOnlyTheLoginSequenceConnect)
{
    // DVR 10 has Auto Login switched off by its config flag; DVR 11 has no flags, so it connects
    // in every case.
    AddDvr(10, 2710, CAppDvrSession::kConfigNoAutoLogin);
    AddDvr(11, 2710, 0);
    AddFavorite(3, {{10, 2}});  // holds a camera of DVR 10
    AddFavorite(4, {{11, 1}});  // holds none of DVR 10's

    // From the case texts: trigger 1 is the login sequence and 0 a reconnect or tree Login;
    // nodeKind 0 names a DVR, 1 a favourite and 2 no remembered node.
    struct Case {
        const char* what;
        int dvr;
        LPARAM trigger;
        int nodeKind;
        int nodeIndex;
        bool connects;
    };
    const Case cases[] = {
        {"Auto Login on: always", 11, 1, 0, 10, true},
        {"off, no remembered node", 10, 1, 2, -1, true},
        {"off, remembered node is this DVR", 10, 1, 0, 10, true},
        {"off, remembered node is another DVR", 10, 1, 0, 11, false},
        {"off, remembered favourite holds one of its cameras", 10, 1, 1, 3, true},
        {"off, remembered favourite without its cameras", 10, 1, 1, 4, false},
        {"off, remembered favourite that does not exist", 10, 1, 1, 9, false},
        {"off, reconnect or tree Login: regardless", 10, 0, 0, 11, true},
        {"no DVR row", 99, 0, 2, -1, false},
    };
    // Each case sets the remembered node and builds a fresh session, so nothing carries over. For
    // example, DVR 10 with trigger 1 and favourite 4, which holds only DVR 11's camera 1, does not
    // connect.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->m_remembered.nodeKind = c.nodeKind;
        view->m_remembered.nodeIndex = c.nodeIndex;
        // Session id 0, the DVR row's index and the view's handle as the owner.
        CAppDvrSession session(0, c.dvr, view->GetSafeHwnd());
        EXPECT_EQ(session.LoadConnectionRecord(c.trigger), c.connects);
    }
}

TEST_F(AppSessionTest, ConnectionRecordComesFromTheDvrRowBounded)
{
    // The user ID "operator1" and the password "pw345678X" are nine characters each, one more than
    // the columns hold.
    AddDvr(12, 4321, CAppDvrSession::kConfigManualLogBackup, QStringLiteral("operator1"), QStringLiteral("pw345678X"));
    CAppDvrSession session(0, 12, view->GetSafeHwnd());
    ASSERT_TRUE(session.LoadConnectionRecord(0));
    const ConnectionRecord& record = session.GetConnectionRecord();
    EXPECT_EQ(record.address, 0x7F000001u);
    EXPECT_EQ(record.port, 4321);
    // The row's columns hold 8 characters: the record takes them zero-filled.
    EXPECT_EQ(QByteArray(record.userId, 8), QByteArray("operator"));
    EXPECT_EQ(QByteArray(record.password, 8), QByteArray("pw345678"));
    // The row's config flags are kept on the session as they are.
    EXPECT_EQ(session.m_dvrConfig, CAppDvrSession::kConfigManualLogBackup);
}

TEST_F(AppSessionTest, ModelTableGivesCountsByCodeAndVariant)
{
    // Counts are looked up by a code in the high byte and a variant in the low byte: 0x0300 gives
    // 16 cameras and 0x0301 gives 8, with a mask of its eight low bits.
    EXPECT_EQ(ModelChannelCounts(0x0300).cameras, 16u);
    EXPECT_EQ(ModelChannelCounts(0x0301).cameras, 8u);
    EXPECT_EQ(ModelChannelCounts(0x0301).cameraMask, 0xFFu);
    // Code 7 is the 4-camera model and code 2 has no camera count; the later tests rely on both
    // when they start the simulator with model 7 or 2.
    EXPECT_EQ(ModelChannelCounts(0x0700).cameras, 4u);
    EXPECT_EQ(ModelChannelCounts(0x0805).sensors, 4u);
    EXPECT_EQ(ModelChannelCounts(0x0200).cameras, 0u);
    // Codes beyond the table offer nothing rather than reading past it.
    EXPECT_EQ(ModelChannelCounts(0x0A00).cameras, 0u);
    EXPECT_EQ(ModelChannelCounts(0xFF0F).cameras, 0u);
}

// -------------------------------------------------- connect, login, failure

TEST_F(AppSessionTest, LoginStartsLiveTimersCameraRowsAndReportsToTheOwner)
{
    // Model 3 with only the low eight cameras installed: the session still reports 16 cameras, so
    // the count comes from the model code and not from the installed mask.
    auto simulator = StartSimulator(3, 0x00FF);
    AddDvr(20, simulator->Port());
    // Camera 12 lies beyond the eight installed cameras but within the model's 16, so its pane row
    // must be kept.
    AddFavorite(5, {{20, 3}, {20, 12}});
    CAppDvrSession* session = view->AddTestSession(20);
    session->m_name = QStringLiteral("Gate");

    // The second connect arrives while the first is still connecting; the single simulator client
    // shows it opened no second connection.
    session->PostMessage(UM_SESSION_CONNECT, 0, CAppDvrSession::kLoginTrigger);
    session->PostMessage(UM_SESSION_CONNECT, 0, CAppDvrSession::kLoginTrigger);  // ignored while connecting
    // Waits for both the result and live video, because the result alone can come before live
    // starts.
    ASSERT_TRUE(WaitUntil([&] { return view->Count(UM_SESSION_RESULT) > 0 && session->IsLiveRunning(); }));
    EXPECT_EQ(simulator->ClientCount(), 1);
    // A successful login's wParam is the session id combined with the logged-in flag, and its
    // lParam is 0.
    EXPECT_EQ(view->Last(UM_SESSION_RESULT)->wParam, WPARAM(session->GetId()) | CAppDvrSession::kResultLoggedIn);
    EXPECT_EQ(view->Last(UM_SESSION_RESULT)->lParam, 0);
    EXPECT_FALSE(session->IsConnecting());
    EXPECT_EQ(session->GetMacText(), QStringLiteral("001A2B"));
    EXPECT_EQ(session->GetCameraCount(), 16);

    // The DVR row learnt the MAC; the camera table holds the model's 16 rows.
    CDvrTable dvr;
    ASSERT_EQ(dvr.Open(QStringLiteral("SELECT * FROM DVR_TABLE WHERE INDEX = 20")), S_OK);
    EXPECT_EQ(FieldText(dvr.m_DvrMac), QStringLiteral("001A2B"));
    EXPECT_EQ(dvr.m_Sensor, 16);
    // Closed before the queries below read the database.
    dvr.Close();
    EXPECT_EQ(CountRows(QStringLiteral("SELECT * FROM CAMERA_001A2B")), 16);
    CCameraTable cameras;
    ASSERT_EQ(cameras.Open(QStringLiteral("001A2B"), QStringLiteral("SELECT * FROM CAMERA_001A2B WHERE INDEX = 2")), S_OK);
    // New camera rows get default names, such as "CAM 02" for index 2.
    EXPECT_EQ(FieldText(cameras.m_CameraName), QStringLiteral("CAM 02"));
    // 16 cameras: favourite panes are kept.
    EXPECT_EQ(CountRows(QStringLiteral("SELECT * FROM FAV_5 WHERE CAM_ID = 12")), 1);
    // The status request went out (configuration first, status when refused).
    EXPECT_TRUE(WaitUntil([&] { return simulator->CountReceived(0x0401) + simulator->CountReceived(0x0308) > 0; }));
}

TEST_F(AppSessionTest, ReplacedSmallerDvrGetsFreshCameraRowsAndLosesPanesBeyondItsCameras)
{
    // The row still names the old device; the DVR now answers as a 4-camera
    // model with another MAC.
    auto simulator = StartSimulator(7, 0x000F, 0x0A0B0C);
    AddDvr(24, simulator->Port());
    StoreCameraReferences(24, QStringLiteral("0A0B0C"));
    ASSERT_EQ(CountRows(QStringLiteral("SELECT * FROM ROTATION_TABLE")), 1);
    // Precondition: exactly one rotation point of this DVR, camera 7, lies beyond the new model's
    // four cameras.
    ASSERT_EQ(CountRows(QStringLiteral("SELECT * FROM POINT_2 WHERE DVRFAV = 24 AND TYPE = 3 AND CAM_ID > 4")), 1);
    CAppDvrSession* session = view->AddTestSession(24);
    session->PostMessage(UM_SESSION_CONNECT, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return session->IsLiveRunning(); }));
    EXPECT_EQ(session->GetCameraCount(), 4);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT * FROM CAMERA_0A0B0C")), 4);
    // The row takes the new MAC and the model's count of 4 in place of its earlier values.
    EXPECT_EQ(CountRows(QStringLiteral("SELECT * FROM DVR_TABLE WHERE INDEX = 24 AND DVR_MAC = '0A0B0C' AND SENSOR = 4")), 1);
    // Pane rows: cameras 5 and 9 emptied, 2 kept; sensor 6 deleted, 3 kept.
    EXPECT_EQ(CountRows(QStringLiteral("SELECT * FROM FAV_6 WHERE INDEX < 25 AND CAM_ID = 2 AND DVR_INDEX = 24")), 1);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT * FROM FAV_6 WHERE INDEX < 25 AND CAM_ID = -1 AND DVR_INDEX = -1 AND DVR_MAC = ''")), 2);
    // Of the two sensor rows, index 200, sensor 6 is beyond the model's four and is deleted, while
    // sensor 3 stays.
    EXPECT_EQ(CountRows(QStringLiteral("SELECT * FROM FAV_6 WHERE INDEX = 200")), 1);
    // Camera 7's point is removed; the points for cameras 1 and 4 remain.
    EXPECT_EQ(CountRows(QStringLiteral("SELECT * FROM POINT_2")), 2);
}

TEST_F(AppSessionTest, ModelWithoutCameraCountKeepsCameraRowsPanesSensorsAndRotationPoints)
{
    // Model code 2 has no camera count (nor have 1 and codes beyond the
    // table, see the model table test).
    auto simulator = StartSimulator(2, 0x000F, 0x0A0B0C);
    AddDvr(25, simulator->Port());
    ASSERT_NO_FATAL_FAILURE(StoreDoorCameraRows(25, QStringLiteral("0A0B0C")));
    StoreCameraReferences(25, QStringLiteral("0A0B0C"));

    CAppDvrSession* session = view->AddTestSession(25);
    session->PostMessage(UM_SESSION_CONNECT, 0, 0);
    // Only the result is awaited; the live state is not part of this test.
    ASSERT_TRUE(WaitUntil([&] { return view->Count(UM_SESSION_RESULT) > 0; }));
    ASSERT_EQ(view->Last(UM_SESSION_RESULT)->wParam, WPARAM(session->GetId()) | CAppDvrSession::kResultLoggedIn);
    EXPECT_EQ(session->GetCameraCount(), 0);
    // All nine earlier rows remain and no rows of the model's own are added.
    EXPECT_EQ(CountRows(QStringLiteral("SELECT * FROM CAMERA_0A0B0C WHERE CAMERA_NAME LIKE 'Door %'")), 9);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT * FROM FAV_6 WHERE INDEX < 25 AND DVR_INDEX = 25 AND DVR_MAC = '0A0B0C' AND CAM_ID > 0")), 3);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT * FROM FAV_6 WHERE INDEX = 200")), 2);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT * FROM POINT_2")), 3);
    // The sensor count of 16 written by StoreDoorCameraRows is not replaced.
    EXPECT_EQ(CountRows(QStringLiteral("SELECT * FROM DVR_TABLE WHERE INDEX = 25 AND SENSOR = 16")), 1);
}

// Another connection of this process reads the file in a transaction of
// its own from the moment a connection that wrote camera rows asks for its
// COMMIT until it asks for a ROLLBACK: the commit cannot take the file and
// fails, as when another program reads the file at that moment. (The
// moments are seen by an authorizer every new connection gets.)
class CameraCommitBlocker {
public:
    // The reader is opened before the extension is registered, so the reader gets no authorizer of
    // its own. s_blocker is set first so that Authorize finds it from the first watched connection
    // on.
    CameraCommitBlocker()
    {
        EXPECT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), m_reader), S_OK);
        s_blocker = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&CameraCommitBlocker::Watch));
    }
    // The extension is cancelled first so no new connection gets the watcher; a held read is then
    // released. Connections that already have the authorizer stop acting once s_blocker is null.
    ~CameraCommitBlocker()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&CameraCommitBlocker::Watch));
        Release();
        s_blocker = nullptr;
    }
    // How many camera-row commits had the reader's read transaction opened against them.
    int CommitsBlocked() const { return m_blocked; }

private:
    // SQLite runs this for every connection opened while the extension is registered; the
    // connection's own pointer is passed as the authorizer's user data so Authorize can tell
    // connections apart.
    static int Watch(sqlite3* db, const char**, const sqlite3_api_routines*)
    {
        sqlite3_set_authorizer(db, &CameraCommitBlocker::Authorize, db);
        return SQLITE_OK;
    }
    // SQLite calls the authorizer while it prepares each statement, with the table name as first
    // for an insert and "BEGIN", "COMMIT" or "ROLLBACK" for a transaction. It always allows the
    // statement; the failure comes only from the reader's lock.
    static int Authorize(void* db, int action, const char* first, const char*, const char*, const char*)
    {
        CameraCommitBlocker* self = s_blocker;
        if (!self || !first)
            return SQLITE_OK;
        // The connection that prepares an insert into any CAMERA_ table becomes the one whose
        // commit will be held up.
        if (action == SQLITE_INSERT && QLatin1String(first).startsWith(QLatin1String("CAMERA_"), Qt::CaseInsensitive))
            self->m_writer = db;
        if (action != SQLITE_TRANSACTION)
            return SQLITE_OK;
        // BEGIN alone is deferred and takes no lock, so the SELECT is what starts the reader's
        // read. Clearing m_writer limits this to one held commit for each batch of camera inserts.
        if (qstrcmp(first, "COMMIT") == 0 && db == self->m_writer) {
            self->m_writer = nullptr;
            EXPECT_EQ(self->m_reader.ExecuteNative(QStringLiteral("BEGIN")), S_OK);
            EXPECT_EQ(self->m_reader.ExecuteNative(QStringLiteral("SELECT count(*) FROM sqlite_master")), S_OK);
            self->m_holding = db;
            ++self->m_blocked;
        } else if (qstrcmp(first, "ROLLBACK") == 0 && db == self->m_holding) {
            self->Release();
        }
        return SQLITE_OK;
    }
    // exchange lets the read end once, even when both the rollback path and the destructor reach
    // this.
    void Release()
    {
        if (m_holding.exchange(nullptr)) {
            EXPECT_EQ(m_reader.ExecuteNative(QStringLiteral("COMMIT")), S_OK);
        }
    }

    static inline CameraCommitBlocker* s_blocker = nullptr;
    CDbSession m_reader;
    // The connection that last inserted camera rows.
    std::atomic<void*> m_writer = nullptr;   // inserted camera rows
    // The connection whose commit is held up.
    std::atomic<void*> m_holding = nullptr;  // its commit is held up
    std::atomic<int> m_blocked = 0;
};

// The DVR is a 4-camera model, yet its table keeps only the nine Door rows: exactly one commit was
// held up, and none of the login's four rows stays.
TEST_F(AppSessionTest, ACameraRowsCommitThatFailsKeepsTheDvrsEarlierRows)
{
    // A 4-camera DVR whose table holds nine rows of an earlier login; the
    // login's commit of its four rows fails.
    auto simulator = StartSimulator(7, 0x000F, 0x0A0B0C);
    AddDvr(26, simulator->Port());
    ASSERT_NO_FATAL_FAILURE(StoreDoorCameraRows(26, QStringLiteral("0A0B0C")));
    // Created after the Door rows are written, so only connections opened from here on are watched
    // and those earlier inserts are not counted.
    CameraCommitBlocker blocker;
    CAppDvrSession* session = view->AddTestSession(26);
    session->PostMessage(UM_SESSION_CONNECT, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return session->IsLiveRunning(); }));
    EXPECT_EQ(session->GetCameraCount(), 4);
    EXPECT_EQ(blocker.CommitsBlocked(), 1);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT * FROM CAMERA_0A0B0C WHERE CAMERA_NAME LIKE 'Door %'")), 9);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT * FROM CAMERA_0A0B0C")), 9);
}

TEST_F(AppSessionTest, WrongPasswordReportsTheLoginFailureAndArmsOneReconnect)
{
    auto simulator = StartSimulator();
    // The DVR row carries the password "wrong", which the simulator refuses.
    AddDvr(21, simulator->Port(), 0, QStringLiteral("admin"), QStringLiteral("wrong"));
    CAppDvrSession* session = view->AddTestSession(21);
    session->PostMessage(UM_SESSION_CONNECT, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return view->Count(UM_SESSION_RESULT) > 0; }));
    // A failure's wParam is the bare session id, without the logged-in flag; the reason comes in
    // lParam.
    EXPECT_EQ(view->Last(UM_SESSION_RESULT)->wParam, WPARAM(session->GetId()));
    EXPECT_EQ(view->Last(UM_SESSION_RESULT)->lParam, SR_BAD_LOGIN);
    EXPECT_EQ(session->GetStatusText(), QStringLiteral("Confirm the user ID or password"));
    EXPECT_TRUE(session->IsReconnectArmed());
    EXPECT_FALSE(session->IsConnecting());
    // No MAC is learnt from a failed login.
    EXPECT_TRUE(session->GetMacText().isEmpty());
}

TEST_F(AppSessionTest, UnreachableDvrFailsWithSocketErrorAndManualDisconnectArmsNoTimer)
{
    // A port nobody listens on.
    WORD port;
    {
        // The simulator is stopped at the end of this block, so its port is known and nothing
        // listens on it any more.
        auto simulator = StartSimulator();
        port = simulator->Port();
    }
    AddDvr(22, port);
    CAppDvrSession* session = view->AddTestSession(22);
    session->PostMessage(UM_SESSION_CONNECT, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return view->Count(UM_SESSION_RESULT) > 0; }));
    EXPECT_EQ(view->Last(UM_SESSION_RESULT)->lParam, SR_SOCKET_ERROR);
    EXPECT_EQ(session->GetStatusText(), QStringLiteral("Socket connection error"));
    EXPECT_TRUE(session->IsReconnectArmed());

    // Sessions built directly, never connected: OnDisconnected arms a reconnect only when
    // m_manualDisconnect is not set.
    CAppDvrSession manual(1, 22, view->GetSafeHwnd());
    manual.m_manualDisconnect = 1;
    manual.OnDisconnected();
    EXPECT_FALSE(manual.IsReconnectArmed());
    CAppDvrSession lost(2, 22, view->GetSafeHwnd());
    lost.OnDisconnected();
    EXPECT_TRUE(lost.IsReconnectArmed());
}

TEST_F(AppSessionTest, SecondSessionOfTheSameDvrIsDisconnectedWithItsOwnResult)
{
    auto simulator = StartSimulator();
    AddDvr(30, simulator->Port());
    // Both rows point at one simulator port, so both sessions reach the same DVR.
    AddDvr(31, simulator->Port());  // the same DVR under a second row
    CAppDvrSession* first = view->AddTestSession(30);
    CAppDvrSession* second = view->AddTestSession(31);
    first->PostMessage(UM_SESSION_CONNECT, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return first->IsLiveRunning(); }));
    // Cleared so that the next result found can only be the second session's.
    view->messages.clear();

    second->PostMessage(UM_SESSION_CONNECT, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return view->Count(UM_SESSION_RESULT) > 0; }));
    EXPECT_EQ(view->Last(UM_SESSION_RESULT)->wParam, WPARAM(second->GetId()));
    EXPECT_EQ(view->Last(UM_SESSION_RESULT)->lParam, CAppDvrSession::kResultDuplicateDvr);
    EXPECT_EQ(second->GetStatusText(), QStringLiteral("This DVR is already connected in another session"));
    // It lets go of the DVR, starts no live video and takes later connects.
    EXPECT_TRUE(WaitUntil([&] { return second->GetStateFlags() == 0; }));
    EXPECT_FALSE(second->IsConnecting());
    EXPECT_FALSE(second->IsLiveRunning());
    EXPECT_TRUE(second->GetMacText().isEmpty());
    EXPECT_TRUE(first->IsLiveRunning());
    // A later connect of the rejected session opens a new client, which shows it is ready for
    // connects again.
    const int clients = simulator->ClientCount();
    second->PostMessage(UM_SESSION_CONNECT, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return simulator->ClientCount() > clients; }));
}

TEST_F(AppSessionTest, DvrClosingMakesTheSessionReconnect)
{
    auto simulator = StartSimulator();
    AddDvr(23, simulator->Port());
    CAppDvrSession* session = view->AddTestSession(23);
    // A reconnect period of 200 ms keeps the wait short.
    session->SetReconnectPeriod(200);
    session->PostMessage(UM_SESSION_CONNECT, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return session->IsLiveRunning(); }));
    view->messages.clear();

    // The simulator drops the connection: the session reports SR_DISCONNECTED, arms its timer, and
    // after the reconnect sends a second, logged-in result and disarms.
    simulator->CloseClients();
    ASSERT_TRUE(WaitUntil([&] { return view->Count(UM_SESSION_RESULT) > 0; }));
    EXPECT_EQ(view->Last(UM_SESSION_RESULT)->lParam, SR_DISCONNECTED);
    EXPECT_TRUE(session->IsReconnectArmed());
    EXPECT_EQ(session->GetStatusText(), QStringLiteral("System is disconnected"));
    // The reconnect timer connects again without the Auto Login rule.
    ASSERT_TRUE(WaitUntil([&] { return view->Count(UM_SESSION_RESULT) > 1 && session->IsLiveRunning(); }));
    EXPECT_EQ(view->Last(UM_SESSION_RESULT)->wParam, WPARAM(session->GetId()) | CAppDvrSession::kResultLoggedIn);
    EXPECT_FALSE(session->IsReconnectArmed());
}

TEST_F(AppSessionTest, FileListRequestThatFailsOrIsLeftUnansweredDoesNotBlockTheNext)
{
    auto simulator = StartSimulator();
    AddDvr(24, simulator->Port());
    RecordingTarget requester;
    CAppDvrSession* session = view->AddTestSession(24);
    session->SetReconnectPeriod(200);

    // Not connected: nothing goes out, and the next request tries again.
    EXPECT_FALSE(session->RequestFileList(requester.GetSafeHwnd()));
    EXPECT_FALSE(session->RequestFileList(requester.GetSafeHwnd()));

    session->PostMessage(UM_SESSION_CONNECT, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return session->IsLiveRunning(); }));
    // Counts the file list requests the simulator received.
    const auto requests = [&] { return simulator->CountReceived(0x0701); };

    // The DVR drops the connection before it answers.
    simulator->SetStall(true);
    // Stalled, the simulator takes in the request and gives no answer.
    EXPECT_TRUE(session->RequestFileList(requester.GetSafeHwnd()));
    ASSERT_TRUE(WaitUntil([&] { return requests() == 1; }));
    EXPECT_TRUE(session->RequestFileList(requester.GetSafeHwnd()));  // outstanding: not sent again
    PumpFor(100);
    // After 100 ms there is still one request, so the outstanding one was not sent again.
    EXPECT_EQ(requests(), 1);
    simulator->SetStall(false);
    view->messages.clear();
    // Closing the clients makes the session reconnect; once it is live again, a new request goes
    // out as a second request, so the unanswered one was not left blocking.
    simulator->CloseClients();
    ASSERT_TRUE(WaitUntil([&] { return view->Count(UM_SESSION_RESULT) > 1 && session->IsLiveRunning(); }));
    EXPECT_TRUE(session->RequestFileList(requester.GetSafeHwnd()));
    ASSERT_TRUE(WaitUntil([&] { return requester.Count(UM_RECORD_LIST_READY) == 1; }));
    EXPECT_EQ(requests(), 2);
    // lParam carries the number of files the simulator's config holds.
    EXPECT_EQ(requester.Last(UM_RECORD_LIST_READY)->lParam, LPARAM(simulator->Config().fileCount));

    // The DVR is gone before the session has heard of it: the send fails.
    simulator->CloseClients();
    // The connection is closed and flushed on the simulator side before the session has any chance
    // to learn of it.
    ASSERT_TRUE(simulator->Flush());
    QThread::msleep(50);
    session->RequestDvrInfo();  // answered by the DVR's system with a reset
    QThread::msleep(50);
    // Both calls return false: a failed send leaves nothing outstanding, and the next request
    // tries again.
    EXPECT_FALSE(session->RequestFileList(requester.GetSafeHwnd()));
    EXPECT_FALSE(session->RequestFileList(requester.GetSafeHwnd()));
}

// ---------------------------------------------------- the UserDefine table

TEST_F(AppSessionTest, LibraryEventsBecomeViewAndTreeMessages)
{
    RecordingTarget requester;
    CAppDvrSession* session = view->AddTestSession(40);
    session->m_fileListRequester = requester.GetSafeHwnd();
    // A recorded file name handed as the event's p3 pointer; the view stores it as its recorded
    // file path.
    const QByteArray recorded("20261214103000.drv");

    struct Case {
        const char* what;
        int group, sub, p1, p2;
        LPARAM p3;
        MessageRecorder* to;  // who must get it (null: nobody)
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    // Where each message is expected: the tree panel, the owner view or the file list requester.
    MessageRecorder* tree = &view->treePanel;
    MessageRecorder* owner = view.get();
    const int id = session->GetId();
    // The expected values follow p1 to p3 as the cases show: "file opened" has p2 0x10003 and
    // gives lParam 3, and "index block loaded" has p2 0x20E10 and gives lParam 0xE10, in each case
    // p2's low 16 bits.
    const Case cases[] = {
        {"information while live runs", SEV_INFO, 4, 0xF, 0xF, 0, tree, UM_DVR_STATUS_CHANGED, WPARAM(id), 40},
        {"session ended by the DVR", SEV_INFO, 0, 0, 0, SR_DISCONNECTED, tree, UM_DVR_CONNECTION_LOST, WPARAM(id), 3},
        {"file opened", SEV_PLAYBACK, 8, 0x0F, 0x10003, 0, owner, UM_PLAYBACK_STOPPED, 0x0F, 3},
        {"start reached", SEV_PLAYBACK, 9, 0, 0, 0, owner, UM_PLAYBACK_STOPPED, 0, 0},
        {"end reached", SEV_PLAYBACK, 10, 0, 0, 0, owner, UM_PLAYBACK_STOPPED, 0, 0},
        {"index block loaded", SEV_PLAYBACK, 12, 120, 0x20E10, 0, owner, UM_PLAYBACK_POSITION, 120, 0xE10},
        {"file list ready", SEV_PLAYBACK, 6, 0, 0, 0, &requester, UM_RECORD_LIST_READY, 40, 0},
        {"recorded file named", SEV_PLAYBACK, 36, 0, 0, LPARAM(recorded.constData()), owner, UM_PLAY_RECORDED_FILE, 0, 0},
        {"camera control granted", SEV_CAMERA_CONTROL, 8, 0, 0, 0, owner, UM_PTZ_CONTROLS, 1, 0},
        {"signature failed", SEV_SIGNATURE, 0, 0, 0, 0, owner, UM_BACKUP_STATUS, 128, 0},
        {"signature done", SEV_SIGNATURE, 10, 0, 0, 0, owner, UM_BACKUP_STATUS, 128, 10},
        {"save failed", SEV_SEGMENT_SAVE, 0, 0, 0, 0, owner, UM_BACKUP_STATUS, 256, 0},
        {"saving", SEV_SEGMENT_SAVE, 9, 0, 0, 0, owner, UM_BACKUP_STATUS, 256, 9},
        {"checking", SEV_SEGMENT_SAVE, 9, 0, 0, SR_SIGNATURE, owner, UM_BACKUP_STATUS, 256, 14},
        {"saved", SEV_SEGMENT_SAVE, 10, 0, 0, 0, owner, UM_BACKUP_STATUS, 256, 10},
        {"saved after the check: nothing", SEV_SEGMENT_SAVE, 10, 0, 0, SR_SIGNATURE, nullptr, UM_BACKUP_STATUS, 0, 0},
        {"save progress", SEV_SEGMENT_SAVE, 12, 0, 0, 40, owner, UM_BACKUP_STATUS, 12, 40},
        {"pushed events are the receiver's", SEV_PUSHED_EVENT, 25, 0, 0, 0, nullptr, UM_DVR_EVENT, 0, 0},
    };
    // The named file is only recorded here: with no DVR selected the view
    // would drop the path at once.
    view->swallowed = {UM_PLAY_RECORDED_FILE};
    // All three recorders are cleared for each case, so Last and Count see only that case's
    // message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->messages.clear();
        view->treePanel.messages.clear();
        requester.messages.clear();
        // The information case is only reported while live runs, so a live event is sent first.
        if (c.group == SEV_INFO && c.sub == 4)
            session->UserDefine(id, SEV_LIVE, 2, 0xF, 0, 0);  // live runs
        session->UserDefine(id, c.group, c.sub, c.p1, c.p2, c.p3);
        PumpFor(20);
        // For a case with no target, neither the view nor the tree panel may get the message.
        if (!c.to) {
            EXPECT_EQ(view->Count(c.msg) + view->treePanel.Count(c.msg), 0);
            continue;
        }
        const RecordedMessage* m = c.to->Last(c.msg);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->wParam, c.wParam);
        EXPECT_EQ(m->lParam, c.lParam);
    }
    EXPECT_EQ(view->m_recordedFilePath, QString::fromLatin1(recorded));
    // The last status text set in the loop comes from the "session ended by the DVR" case.
    EXPECT_EQ(session->GetStatusText(), QStringLiteral("System is disconnected"));

    // Live state follows the live events.
    session->UserDefine(id, SEV_LIVE, 0, 0, 0, 0);
    // Sub 0 stops live; sub 8 with a camera mask starts it again.
    EXPECT_FALSE(session->IsLiveRunning());
    session->UserDefine(id, SEV_LIVE, 8, 0xF, 0, 0);
    EXPECT_TRUE(session->IsLiveRunning());

    // A configuration status part is kept and announced.
    view->treePanel.messages.clear();
    // The status block is passed by address as p3; the session keeps a copy of it in m_configCopy,
    // marks the configuration valid and tells the tree panel once.
    DvrStatusRecord status{};
    status.mac[0] = 0x11;
    status.deviceStatus = 0x10000;
    session->UserDefine(id, SEV_SETUP, 23, 0, 0, reinterpret_cast<LPARAM>(&status));
    PumpFor(20);
    EXPECT_EQ(session->m_configValid, 1);
    EXPECT_EQ(session->m_configCopy.status.deviceStatus, 0x10000u);
    EXPECT_EQ(view->treePanel.Count(UM_DVR_STATUS_CHANGED), 1);

    // The remote key 'N' asks for a refresh; the key is forgotten either way.
    session->m_lastRemoteKey = 'N';
    session->UserDefine(id, SEV_COMMAND_ACK, 22, 0, 0, 0);
    // A command acknowledgement with sub 22 clears the remembered key.
    EXPECT_EQ(session->m_lastRemoteKey, 0);
}

TEST_F(AppSessionTest, MessageBoxesOfSetupPlaybackAndTheSegmentSaveQuestion)
{
    CAppDvrSession* session = view->AddTestSession(41);
    session->m_name = QStringLiteral("DVR 10");
    const int id = session->GetId();
    // The view shows another DVR: a playback box names the DVR that answered.
    CAppDvrSession* shown = view->AddTestSession(42);
    shown->m_name = QStringLiteral("DVR 11");
    // The node's kind combines the DVR node type with the logged-in state, and its object is the
    // shown session, so the view's label names DVR 11.
    TreeItemData node;
    node.kind = DWORD(NODE_DVR) | DWORD(DVR_STATE_LOGGED_IN);
    node.index = shown->GetDvrIndex();
    node.object = shown;
    view->SetCurrentNode(&node, nullptr);
    ASSERT_EQ(view->GetSessionLabel(), QStringLiteral("DVR 11"));

    struct Box {
        int group, sub;
        LPARAM p3;
        const char* text;
        const char* caption;
    };
    // Setup boxes are captioned "Warning"; playback errors are captioned with the name of the
    // session that answered, "DVR 10", and not with the DVR the view shows.
    const Box boxes[] = {
        {SEV_SETUP, 22, SR_NOT_AUTHORIZED, "This ID is not authorized to use the Remote Control!", "Warning"},
        {SEV_SETUP, 22, SR_BAD_LOGIN, "As configuration data is mismatched, You cannot apply it!", "Warning"},
        {SEV_PLAYBACK, 0, SR_EMPTY_LIST, "Failure the file list!", "Error(DVR 10)"},
        {SEV_PLAYBACK, 0, SR_NO_INDEX, "Failure the file index!", "Error(DVR 10)"},
        {SEV_PLAYBACK, 0, SR_NOT_AUTHORIZED, "This ID is not authorized to use the RemotePlayback!", "Error(DVR 10)"},
        {SEV_PLAYBACK, 0, SR_PLAYBACK_REFUSED, "Failure the file open!", "Error(DVR 10)"},
    };
    // Each box's answer is queued before the event, and only the last question asked is checked.
    for (const Box& b : boxes) {
        prompt->AnswerMessageBox(IDOK);
        session->UserDefine(id, b.group, b.sub, 0, 0, b.p3);
        const QList<PromptQuestion> asked = prompt->Questions();
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.last().text.toStdString(), b.text);
        EXPECT_EQ(asked.last().caption.toStdString(), b.caption);
    }
    const int before = int(prompt->Questions().size());
    session->UserDefine(id, SEV_PLAYBACK, 0, 0, 0, 0);  // refused playback data: no box
    EXPECT_EQ(int(prompt->Questions().size()), before);

    // The segment-save question: the answer becomes the callback's result.
    struct Answer {
        LPARAM question;
        int answer;
        int result;
    };
    // Question 1 maps IDYES to 1, IDNO to 2 and IDCANCEL to 0; question 2 maps IDYES to 2 and IDNO
    // to 0; questions 0 and 3 give 0 whatever the answer.
    const Answer answers[] = {{0, IDOK, 0}, {1, IDYES, 1}, {1, IDNO, 2}, {1, IDCANCEL, 0}, {2, IDYES, 2}, {2, IDNO, 0}, {3, IDOK, 0}};
    for (const Answer& a : answers) {
        prompt->AnswerMessageBox(a.answer);
        EXPECT_EQ(session->UserDefine(id, SEV_SEGMENT_SAVE, 13, 0, 0, a.question), a.result) << "question " << a.question;
    }
    EXPECT_EQ(prompt->Questions().last().caption, QStringLiteral("Information"));
    // Every box that appeared had an answer queued for it.
    EXPECT_EQ(prompt->UnexpectedCount(), 0);
    // The node is a local variable, so the view lets go of it before the test ends.
    view->SetCurrentNode(nullptr, nullptr);
}

// ------------------------------------------------------------ event actions

TEST_F(AppSessionTest, EventTextChoosesItsActionSetAndStartsTheLinkedProgram)
{
    QTemporaryDir marks;
    ASSERT_TRUE(marks.isValid());
    // Each action set starts touch on a file of its own: no shell, the
    // parameter is one argument.
    const char* names[4] = {"sensor", "motion", "video loss", "warning"};
    {
        // One event row for MAC ABCDEF, whose four action sets follow the order of names: sensor,
        // motion, video loss and warning.
        CDvrEventTable table;
        ASSERT_EQ(table.Open(), S_OK);
        table.Rec() = DvrEventRecord{};
        SetFieldText(table.m_DvrMac, QStringLiteral("ABCDEF"));
        for (int kind = 0; kind < 4; ++kind) {
            SetFieldText(table.m_Action[kind].m_Exe, QStringLiteral("/usr/bin/touch"));
            SetFieldText(table.m_Action[kind].m_Param, QStringLiteral("\"%1/%2\"").arg(marks.path(), QLatin1String(names[kind])));
        }
        ASSERT_EQ(table.Insert(), S_OK);
    }
    // The login loads the actions of the DVR's MAC.
    auto simulator = StartSimulator(3, 0xFFFF, 0xABCDEF);
    AddDvr(42, simulator->Port());
    CAppDvrSession* session = view->AddTestSession(42);
    session->PostMessage(UM_SESSION_CONNECT, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return session->IsLiveRunning(); }));
    ASSERT_EQ(session->GetMacText(), QStringLiteral("ABCDEF"));
    // The session acts on event texts only in this logged-in state; state 2 is checked at the end
    // of the test.
    view->m_loginState = 1;

    struct Case {
        QByteArray text;
        const char* fires;  // null: no action set
    };
    // The first byte chooses the set: '!' for motion and '"' for sensor; '#' followed by 1 means
    // video loss, while 0 or 2 mean warning. '#' followed by 3, and '$', fire no set.
    const Case cases[] = {
        {QByteArray("!Motion 3"), "motion"},
        {QByteArray("\"Sensor 1"), "sensor"},
        {QByteArray("#\x01" "Video loss", 12), "video loss"},
        {QByteArray("#\x00" "Disk", 6), "warning"},
        {QByteArray("#\x02" "Fan", 5), "warning"},
        {QByteArray("#\x03" "Other", 7), nullptr},
        {QByteArray("$Unknown"), nullptr},
        // Camera 1 at midnight: zero bytes among the leading ones.
        {QByteArray("!\x00\x1a\x07\x0f\x00\x00\x00" "Gate", 12), "motion"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        for (const char* name : names)
            QFile::remove(marks.path() + "/" + name);
        view->treePanel.messages.clear();
        // The library hands the text zero-terminated, first byte raised.
        // The library hands at least its minimum of bytes before the terminator.
        QByteArray raw = c.text;
        // Adds max(1, min + 1 - size) zero bytes, so the buffer always has a terminator and at
        // least the minimum byte count before it. For a minimum of M, a text of M - 2 bytes gets 3
        // zeros.
        raw.append(QByteArray(std::max<int>(1, int(kDvrTextMinBytes) + 1 - int(raw.size())), '\0'));
        // The sub is the text's first byte, as the library hands it.
        session->UserDefine(session->GetId(), SEV_DVR_MESSAGE, BYTE(raw[0]), 0, 0, reinterpret_cast<LPARAM>(raw.constData()));
        ASSERT_EQ(view->treePanel.Count(UM_DVR_EVENT), 1);
        // text is compared as a C string, so it ends at the first zero; bytes keeps all of the
        // leading bytes, zeros included.
        EXPECT_EQ(view->treePanel.Last(UM_DVR_EVENT)->text, QByteArray(raw.constData()));
        // Nothing of the text is lost to a zero among its leading bytes.
        EXPECT_EQ(view->treePanel.Last(UM_DVR_EVENT)->bytes, c.text.size() > int(kDvrTextMinBytes) ? c.text : raw.left(kDvrTextMinBytes));
        // When no set should fire, 100 ms are pumped so that a wrongly started program has time to
        // leave its mark.
        if (c.fires) {
            EXPECT_TRUE(WaitUntil([&] { return QFile::exists(marks.path() + "/" + c.fires); }));
        } else {
            PumpFor(100);
        }
        // No other set's program ran.
        for (const char* name : names)
            if (!c.fires || std::strcmp(name, c.fires) != 0) {
                EXPECT_FALSE(QFile::exists(marks.path() + "/" + name)) << name;
            }
    }
    // The events also leave the Event panel button blinking.
    EXPECT_TRUE(view->m_panelTabs[2].IsBlinking());

    // Not logged in: nothing at all.
    view->treePanel.messages.clear();
    // Not logged in: even a motion text gives the tree panel no event message.
    view->m_loginState = 2;
    QByteArray raw("!Motion");
    session->UserDefine(session->GetId(), SEV_DVR_MESSAGE, '!', 0, 0, reinterpret_cast<LPARAM>(raw.constData()));
    EXPECT_EQ(view->treePanel.Count(UM_DVR_EVENT), 0);
}

}  // namespace

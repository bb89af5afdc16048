// The event receiver: the rows it writes for pushed events and DVR texts,
// which pushes it refuses, INDEX numbering when the clock goes back, the row
// cap, a registered DVR's push getting through a crowd of silent
// connections, a storm of pushes from many DVRs stored turn by turn
// with a flood told once in the operation log, and the floods of many DVRs
// told together in one opening of the log.
#include "EventListTestSupport.h"
#include "AppSessionTestSupport.h"
#include "UiGapMeter.h"

#include "CSimEventPusher.h"
#include "live/CEventReceiver.h"
#include "dvrlib/CEventListener.h"
#include "db/CDbStatement.h"

#include <QApplication>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

namespace {

constexpr DWORD kLoopback = 0x7F000001u;
constexpr DWORD kOtherLoopback = 0x7F000002u;

class EventReceiverTest : public AppSessionDbTest {
protected:
    void SetUp() override
    {
        AppSessionDbTest::SetUp();
        QApplication::setQuitOnLastWindowClosed(false);
        CEventListener::Settings listener;
        listener.address = INADDR_LOOPBACK_HOST;
        listener.port = 0;
        CEventListener::SetSettings(listener);
        view = std::make_unique<RecordingView>();
        GlobalOptions.m_SaveAac = 1;
    }
    void TearDown() override
    {
        view.reset();
        CEventListener::SetSettings(CEventListener::Settings());
        CEventReceiver::SetSettings(CEventReceiver::Settings());
        AppSessionDbTest::TearDown();
    }

    void StartReceiver()
    {
        ASSERT_EQ(view->m_eventListTable.Open(), S_OK);
        view->StartEventReceiver();
        receiver = view->m_eventReceiver;
        ASSERT_NE(receiver, nullptr);
        ASSERT_NE(receiver->ListenerPort(), 0);
    }

    // A DVR row as a registered DVR has it after its first login.
    static void AddRegisteredDvr(int index, const QString& mac, const QString& address)
    {
        AddDvr(index, 2710, 0, QStringLiteral("admin"), QStringLiteral("1234"), address, mac);
    }

    static std::vector<EventListRecord> Rows() { return ReadEventListRows(); }

    // The operation-log rows that tell of pushes dropped over a DVR's limit:
    // DVR name, address, MAC text and remark of each.
    static std::vector<QStringList> DropLogRows()
    {
        std::vector<QStringList> out;
        CClientLogTable log;
        LONG rows = 0;
        if (FAILED(log.Open()) || FAILED(log.CountSelected(rows)))
            return out;
        for (HRESULT hr = rows > 0 ? S_OK : DB_S_ENDOFROWSET; hr == S_OK; hr = log.MoveNext())
            if (FieldText(log.m_LogDesc) == QLatin1String("Pushed events dropped"))
                out.push_back({FieldText(log.m_LogDvr), FieldText(log.m_LogIp), FieldText(log.m_LogMac), FieldText(log.m_LogRemark)});
        return out;
    }

    static DvrStatusRecord Record(BYTE macLow)
    {
        DvrStatusRecord record;
        std::memset(&record, 0, sizeof record);
        record.mac[0] = 0xA1;
        record.mac[1] = 0xB2;
        record.mac[2] = macLow;
        return record;
    }

    std::unique_ptr<RecordingView> view;
    CEventReceiver* receiver = nullptr;
};

TEST_F(EventReceiverTest, ACraftedPushGivesTheRowOfItsRecord)
{
    AddRegisteredDvr(1, QStringLiteral("A1B2C3"), QStringLiteral("127.0.0.1"));
    StartReceiver();
    DvrStatusRecord r = Record(0xC3);
    r.deviceStatus = 0x00010203u;
    r.systemRevision = 7;
    r.softwareVersion = 0x42;
    r.diskStatus = 0x11;
    r.diskStatusAlt = 0x12;
    r.diskSmart = 0x13;
    r.diskError = 0x14;
    for (int disk = 0; disk < 8; ++disk) {
        r.diskSize[disk] = 1000000u * DWORD(100 + disk);
        r.diskFree[disk] = 1000000u * DWORD(10 + disk) + 999999u;  // cut, not rounded
    }
    r.cameraStatus = 0xFFFF;
    r.motionMask = 0x0005;
    r.sensorMask = 0x8001;
    r.recordAudio = 0x21;
    r.recordVideo = 0x00F0;
    r.temperature[0] = 40, r.temperature[1] = 41, r.temperature[2] = -10;
    r.softwarePatch = 9;
    r.fanStatus = 3;
    r.hardwareModel = 0x0801;
    r.ioExtension = 2;

    const QDateTime before = QDateTime::currentDateTime();
    EXPECT_TRUE(receiver->StoreAlarmEvent(kLoopback, 0x3014, r));
    EXPECT_TRUE(view->m_panelTabs[2].IsBlinking());
    // Written by the posted flush.
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 1; }));
    const QDateTime after = QDateTime::currentDateTime();

    const EventListRecord row = Rows()[0];
    EXPECT_EQ(row.m_Index, 0);
    const double local = row.m_LocalDate.m_dt + row.m_LocalTime.m_dt;
    EXPECT_GE(local, COleDateTime::FromQDateTime(before.addSecs(-1)).m_dt);
    EXPECT_LE(local, COleDateTime::FromQDateTime(after.addSecs(1)).m_dt);
    EXPECT_EQ(row.m_RemoteDate.m_dt, row.m_LocalDate.m_dt);
    EXPECT_EQ(row.m_RemoteTime.m_dt, row.m_LocalTime.m_dt);
    EXPECT_EQ(row.m_EventType, 0x3014);
    EXPECT_EQ(row.m_HwModel, 0x0801);
    EXPECT_EQ(row.m_SwVersion, 0x42);
    EXPECT_EQ(row.m_SwVerPatch, 9);
    EXPECT_EQ(row.m_SystemRev, 7);
    EXPECT_EQ(0, std::memcmp(row.m_DvrMac, "\xA1\xB2\xC3", 3));
    EXPECT_EQ(0, std::memcmp(row.m_Temperature, "\x28\x29\xF6", 3));
    EXPECT_EQ(row.m_FanStatus, 3);
    EXPECT_EQ(row.m_DeviceStatus, 0x00010203);
    EXPECT_EQ(row.m_CameraStatus, std::int16_t(0xFFFF));
    EXPECT_EQ(row.m_MotionChannel, 5);
    EXPECT_EQ(row.m_SensorChannel, std::int16_t(0x8001));
    EXPECT_EQ(row.m_RecordVideo, 0x00F0);
    EXPECT_EQ(row.m_RecordAudio, 0x21);
    EXPECT_EQ(row.m_HddStatus, 0x11);
    EXPECT_EQ(row.m_HddStatusAlt, 0x12);
    EXPECT_EQ(row.m_HddSmart, 0x13);
    EXPECT_EQ(row.m_HddError, 0x14);
    for (int disk = 0; disk < 4; ++disk) {
        EXPECT_EQ(row.m_IntHddSize[disk], 100 + disk);
        EXPECT_EQ(row.m_ExtHddSize[disk], 104 + disk);
        EXPECT_EQ(row.m_IntHddFree[disk], 10 + disk);
        EXPECT_EQ(row.m_ExtHddFree[disk], 14 + disk);
    }
    // No session of the view has this DVR: no titles.
    EXPECT_EQ(FieldText(row.m_EventDesc), QString());
    EXPECT_EQ(row.m_SensorPort, 2);

    // The next one counts on.
    EXPECT_TRUE(receiver->StoreAlarmEvent(kLoopback, 16, r));
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 2; }));
    EXPECT_EQ(Rows()[1].m_Index, 1);
}

TEST_F(EventReceiverTest, PushesOfStrangersSpoofersAndFloodsAreDropped)
{
    AddRegisteredDvr(1, QStringLiteral("A1B2C3"), QStringLiteral("127.0.0.1"));
    AddRegisteredDvr(2, QStringLiteral("a1b2c4"), QStringLiteral(" 127.0.0.2 "));  // the same MAC twice,
    AddRegisteredDvr(3, QStringLiteral("A1B2C4"), QStringLiteral("127.0.0.2"));     // in either case
    AddRegisteredDvr(4, QString(), QStringLiteral("127.0.0.3"));                     // no MAC yet
    AddRegisteredDvr(5, QStringLiteral("A1B2C5"), QStringLiteral("no-such-host.invalid"));
    StartReceiver();
    EXPECT_EQ(receiver->RegisteredMacs(), (std::vector<int>{0xA1B2C3, 0xA1B2C4, 0xA1B2C5}));

    struct Case {
        const char* what;
        BYTE macLow;
        DWORD peer;
        int sub;
        bool stored;
    };
    const Case cases[] = {
        {"registered, from its address", 0xC3, kLoopback, 25, true},
        {"the other registered DVR", 0xC4, kOtherLoopback, 25, true},
        {"a MAC nobody registered", 0xC9, kLoopback, 25, false},
        {"a registered MAC from another DVR's address", 0xC3, kOtherLoopback, 25, false},
        {"a row without MAC", 0x00, 0x7F000003u, 25, false},
        {"a name that does not resolve", 0xC5, 0x7F000005u, 25, false},
        {"an unknown kind", 0xC3, kLoopback, 0xFFFF, false},
    };
    std::size_t stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DvrStatusRecord r = Record(c.macLow);
        receiver->UserDefine(int(c.peer), SEV_PUSHED_EVENT, c.sub, 16, 0, reinterpret_cast<LPARAM>(&r));
        ASSERT_TRUE(StoreWaitingEvents(*receiver));
        stored += c.stored;
        EXPECT_EQ(Rows().size(), stored);
    }

    // Save AAC to DB off: nothing, even from a registered DVR.
    GlobalOptions.m_SaveAac = 0;
    const DvrStatusRecord good = Record(0xC3);
    receiver->UserDefine(int(kLoopback), SEV_PUSHED_EVENT, 25, 16, 0, reinterpret_cast<LPARAM>(&good));
    ASSERT_TRUE(StoreWaitingEvents(*receiver));
    EXPECT_EQ(Rows().size(), stored);

    // A flood: the burst is taken, the rest dropped, the other DVR unhurt.
    CEventReceiver::Settings limits;
    limits.pushesPerSecond = 0.001;
    limits.pushBurst = 5;
    CEventReceiver::SetSettings(limits);
    const std::size_t before = Rows().size();
    int taken = 0;
    const DvrStatusRecord flooder = Record(0xC4);
    for (int n = 0; n < 50; ++n)
        taken += receiver->StoreAlarmEvent(kOtherLoopback, 16, flooder);
    EXPECT_LE(taken, 5);
    EXPECT_GE(taken, 3);  // what the first pushes left of its burst
    EXPECT_TRUE(receiver->StoreAlarmEvent(kLoopback, 16, good));
    ASSERT_TRUE(StoreWaitingEvents(*receiver));
    EXPECT_EQ(Rows().size(), before + std::size_t(taken) + 1);
}

TEST_F(EventReceiverTest, DvrTextsBecomeRowsWithCheckedMomentsAndChannels)
{
    DvrInfoRecord info;
    std::memset(&info, 0, sizeof info);
    info.modelWord = 0x0801;
    info.version = 0x35;
    info.version2 = 0x07;
    info.mac[0] = 0x0A, info.mac[1] = 0x0B, info.mac[2] = 0x0C;
    info.signalMask = 0x00FF;
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
    const COleDateTime nowDate(2026, 3, 4, 0, 0, 0);
    COleDateTime nowTime;
    nowTime.SetTime(5, 6, 7);

    struct Case {
        const char* what;
        BYTE bytes[8];
        bool taken;
        int type;
        int motion;
        int sensor;
        bool dvrMoment;  // false: the local moment stands in
    };
    const Case cases[] = {
        {"motion on channel 3", {'!', 3, 24, 12, 31, 23, 59, 58}, true, 18, 0x0008, 0, true},
        {"sensor on channel 0", {'"', 0, 0, 1, 1, 0, 0, 0}, true, 17, 0, 0x0001, true},
        {"sensor on channel 15", {'"', 15, 255, 2, 28, 1, 2, 3}, true, 17, 0, 0x8000, true},
        {"motion on a channel no DVR has", {'!', 16, 24, 1, 1, 0, 0, 0}, true, 18, 0, 0, true},
        {"video loss", {'#', 1, 24, 1, 1, 0, 0, 0}, true, 0x0114, 0, 0, true},
        {"system warning", {'#', 0, 24, 1, 1, 0, 0, 0}, true, 0x0014, 0, 0, true},
        {"month 13", {'!', 1, 24, 13, 1, 0, 0, 0}, true, 18, 0x0002, 0, false},
        {"month 0", {'!', 1, 24, 0, 1, 0, 0, 0}, true, 18, 0x0002, 0, false},
        {"30 February", {'!', 1, 24, 2, 30, 0, 0, 0}, true, 18, 0x0002, 0, false},
        {"hour 24", {'!', 1, 24, 1, 1, 24, 0, 0}, true, 18, 0x0002, 0, false},
        {"second 60", {'!', 1, 24, 1, 1, 0, 0, 60}, true, 18, 0x0002, 0, false},
        {"a text of no event kind", {'$', 1, 24, 1, 1, 0, 0, 0}, false, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char text[9] = {};
        std::memcpy(text, c.bytes, 8);
        EventListRecord row;
        ASSERT_EQ(CEventReceiver::BuildTextRow(text, info, now, &row), c.taken);
        if (!c.taken)
            continue;
        EXPECT_EQ(row.m_EventType, c.type);
        EXPECT_EQ(row.m_MotionChannel, c.motion);
        EXPECT_EQ(row.m_SensorChannel, std::int16_t(c.sensor));
        EXPECT_EQ(row.m_LocalDate.m_dt, nowDate.m_dt);
        EXPECT_EQ(row.m_LocalTime.m_dt, nowTime.m_dt);
        if (c.dvrMoment) {
            EXPECT_EQ(row.m_RemoteDate.m_dt, COleDateTime(2000 + c.bytes[2], c.bytes[3], c.bytes[4], 0, 0, 0).m_dt);
            COleDateTime time;
            time.SetTime(c.bytes[5], c.bytes[6], c.bytes[7]);
            EXPECT_EQ(row.m_RemoteTime.m_dt, time.m_dt);
        } else {
            EXPECT_EQ(row.m_RemoteDate.m_dt, nowDate.m_dt);
            EXPECT_EQ(row.m_RemoteTime.m_dt, nowTime.m_dt);
        }
        EXPECT_EQ(row.m_HwModel, 0x0801);
        EXPECT_EQ(row.m_SwVersion, 0x35);
        EXPECT_EQ(row.m_SwVerPatch, 0x07);
        EXPECT_EQ(row.m_SystemRev, 0);
        EXPECT_EQ(0, std::memcmp(row.m_DvrMac, info.mac, 3));
        EXPECT_EQ(row.m_CameraStatus, 0x00FF);
        EXPECT_EQ(row.m_DeviceStatus, 0);
        EXPECT_EQ(row.m_SensorPort, 1);  // model 8
    }
}

TEST_F(EventReceiverTest, IndexCountsOnWhenTheClockWentBack)
{
    // Rows stored while the clock ran a day ahead.
    {
        CEventListTable table;
        ASSERT_EQ(table.Open(), S_OK);
        const QDate tomorrow = QDate::currentDate().addDays(1);
        for (int n = 0; n < 5; ++n) {
            table.Rec() = EventListRecord{};
            table.m_Index = n;
            table.m_LocalDate.SetDate(tomorrow.year(), tomorrow.month(), tomorrow.day());
            table.m_LocalTime.SetTime(12, 0, n);
            ASSERT_EQ(table.Insert(), S_OK);
        }
    }
    AddRegisteredDvr(1, QStringLiteral("A1B2C3"), QStringLiteral("127.0.0.1"));
    StartReceiver();
    for (int n = 0; n < 3; ++n) {
        ASSERT_TRUE(receiver->StoreAlarmEvent(kLoopback, 16, Record(0xC3)));
        ASSERT_TRUE(StoreWaitingEvents(*receiver));
    }
    // And after the daily reopen.
    receiver->FlushEventRecords(true);
    ASSERT_TRUE(view->m_eventListTable.IsOpen());
    ASSERT_TRUE(receiver->StoreAlarmEvent(kLoopback, 16, Record(0xC3)));
    ASSERT_TRUE(StoreWaitingEvents(*receiver));

    std::vector<int> indexes;
    for (const EventListRecord& row : Rows())
        indexes.push_back(row.m_Index);
    EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(EventReceiverTest, RowsTheFileDoesNotTakeWaitAndAreWrittenLater)
{
    const int busyTimeout = DatabaseBusyTimeout();
    SetDatabaseBusyTimeout(50);
    AddRegisteredDvr(1, QStringLiteral("A1B2C3"), QStringLiteral("127.0.0.1"));
    StartReceiver();
    {
        // Another connection holds the file for writing meanwhile.
        CDbSession holder;
        ASSERT_EQ(OpenDatabase(DatabasePath(QString::fromLatin1(EVENT_DB_FILE)), DatabasePassword(), holder), S_OK);
        ASSERT_EQ(holder.ExecuteNative(QStringLiteral("BEGIN IMMEDIATE")), S_OK);
        ASSERT_TRUE(receiver->StoreAlarmEvent(kLoopback, 16, Record(0xC3)));
        ASSERT_TRUE(receiver->StoreAlarmEvent(kLoopback, 17, Record(0xC3)));
        receiver->FlushEventRecords(false);
        EXPECT_EQ(receiver->PendingCount(), 2u);
        EXPECT_EQ(receiver->StoredRows(), 0);
        holder.ExecuteNative(QStringLiteral("ROLLBACK"));
    }
    SetDatabaseBusyTimeout(busyTimeout);
    // Tried again by itself.
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 2; }, 20000));
    EXPECT_EQ(receiver->PendingCount(), 0u);
    EXPECT_EQ(Rows()[0].m_Index, 0);
    EXPECT_EQ(Rows()[1].m_EventType, 17);
}

TEST_F(EventReceiverTest, AFullTableLosesItsOldestTenThousandRows)
{
    {
        // 0x80000 rows in one statement, oldest first in the table's order.
        CDbSession session;
        ASSERT_EQ(OpenDatabase(DatabasePath(QString::fromLatin1(EVENT_DB_FILE)), DatabasePassword(), session), S_OK);
        ASSERT_EQ(session.ExecuteNative(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                                                       "INSERT INTO EVENT_LIST_TABLE (\"INDEX\", LOCAL_DATE, LOCAL_TIME, EVENT_TYPE) "
                                                       "SELECT x, 40000 + x / 100000, (x % 100000) / 200000.0, 16 FROM n")
                                            .arg(CEventReceiver::kMaxRows - 1)),
                  S_OK);
    }
    AddRegisteredDvr(1, QStringLiteral("A1B2C3"), QStringLiteral("127.0.0.1"));
    StartReceiver();
    ASSERT_EQ(view->m_eventListTable.RowCount(), CEventReceiver::kMaxRows);
    ASSERT_TRUE(receiver->StoreAlarmEvent(kLoopback, 17, Record(0xC3)));
    receiver->FlushEventRecords(false);
    // (The oldest rows go over several turns; the row waits for its room.)
    ASSERT_TRUE(WaitUntil(
        [&] { return receiver->PendingCount() == 0 && view->m_eventListTable.RowCount() == CEventReceiver::kMaxRows - CEventReceiver::kDeleteRows + 1; },
        20000));

    CDbSession session;
    ASSERT_EQ(OpenDatabase(DatabasePath(QString::fromLatin1(EVENT_DB_FILE)), DatabasePassword(), session), S_OK);
    CDbStatement summary;
    ASSERT_EQ(summary.Prepare(session, QStringLiteral("SELECT COUNT(*), MIN(\"INDEX\"), MAX(\"INDEX\") FROM EVENT_LIST_TABLE")), S_OK);
    ASSERT_EQ(summary.Step(), S_OK);
    EXPECT_EQ(summary.Int(0), CEventReceiver::kMaxRows - CEventReceiver::kDeleteRows + 1);
    EXPECT_EQ(summary.Int(1), CEventReceiver::kDeleteRows);
    EXPECT_EQ(summary.Int(2), CEventReceiver::kMaxRows);
    EXPECT_EQ(view->m_eventListTable.RowCount(), CEventReceiver::kMaxRows - CEventReceiver::kDeleteRows + 1);
    // The view's table reads the new row at its end.
    ASSERT_EQ(view->m_eventListTable.MoveLast(), S_OK);
    EXPECT_EQ(view->m_eventListTable.m_Index, CEventReceiver::kMaxRows);
    EXPECT_EQ(view->m_eventListTable.m_EventType, 17);
}

TEST_F(EventReceiverTest, SilentConnectionsDoNotKeepARegisteredDvrOut)
{
    AddRegisteredDvr(1, QStringLiteral("A1B2C3"), QStringLiteral("127.0.0.2"));
    StartReceiver();
    const WORD port = receiver->ListenerPort();

    // 300 connections from 127.0.0.1 that never send a byte.
    std::vector<int> silent;
    for (int n = 0; n < 300; ++n) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(kLoopback);
        to.sin_port = htons(port);
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
        silent.push_back(fd);
        if (n % 8 == 0)
            PumpFor(2);
    }
    PumpFor(50);

    // The DVR connects and pushes from its own thread (its connect may wait
    // for the listener, which runs on this one).
    std::atomic<bool> pushed{false};
    std::thread dvr([&] {
        CSimEventPusher pusher;
        if (pusher.Connect(port, kLoopback, kOtherLoopback))
            pushed = pusher.Push(18, 0, Record(0xC3));
        // The connection stays while the row is awaited.
        for (int n = 0; n < 300 && Rows().empty(); ++n)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    const bool stored = WaitUntil([&] { return Rows().size() == 1; }, 15000);
    dvr.join();
    for (const int fd : silent)
        ::close(fd);
    EXPECT_TRUE(pushed.load());
    ASSERT_TRUE(stored);
    EXPECT_EQ(Rows()[0].m_EventType, 18);
    EXPECT_EQ(receiver->DroppedPushes(), 0);
}

TEST_F(EventReceiverTest, AStormOfPushesIsStoredTurnByTurnAndAFloodIsToldOnceWithItsCount)
{
    // 50 DVRs push 100 events each as fast as their connections take them,
    // and one more DVR pushes 150: the limit lets 100 of each DVR through.
    constexpr int kDvrs = 50;
    constexpr int kPerDvr = 100;
    constexpr int kFlood = 150;
    CEventReceiver::Settings limits;
    limits.pushesPerSecond = 0.01;
    limits.pushBurst = kPerDvr;
    CEventReceiver::SetSettings(limits);
    for (int d = 0; d <= kDvrs; ++d)
        AddRegisteredDvr(d, QString::asprintf("A1B2%02X", d), QStringLiteral("127.0.0.%1").arg(2 + d));
    StartReceiver();
    const WORD port = receiver->ListenerPort();

    // The longest the window could not have answered during the storm.
    UiGapMeter gaps;
    gaps.Start();

    std::atomic<int> sent{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> dvrs;
    for (int d = 0; d <= kDvrs; ++d) {
        dvrs.emplace_back([&, d] {
            CSimEventPusher pusher;
            if (pusher.Connect(port, kLoopback, 0x7F000002u + DWORD(d))) {
                const int count = d == kDvrs ? kFlood : kPerDvr;
                for (int n = 0; n < count && pusher.Push(18, 0, Record(BYTE(d))); ++n)
                    ++sent;
            }
            // The connection stays while the rows are awaited.
            while (!done)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        });
    }
    const long expected = long(kDvrs + 1) * kPerDvr;
    const bool stored = WaitUntil([&] { return receiver->StoredRows() >= expected && receiver->DroppedPushes() >= kFlood - kPerDvr; }, 60000);
    gaps.Stop();
    done = true;
    for (std::thread& dvr : dvrs)
        dvr.join();
    ASSERT_TRUE(stored) << receiver->StoredRows() << " rows stored, " << receiver->DroppedPushes() << " pushes dropped";
    EXPECT_EQ(sent.load(), kDvrs * kPerDvr + kFlood);
    EXPECT_EQ(receiver->DroppedPushes(), kFlood - kPerDvr);

    // Every push the limit let through is a row of the event list in the file.
    const std::vector<EventListRecord> rows = Rows();
    ASSERT_EQ(long(rows.size()), expected);
    std::map<int, int> perDvr;
    for (std::size_t n = 0; n < rows.size(); ++n) {
        ASSERT_EQ(rows[n].m_Index, std::int32_t(n));
        ++perDvr[rows[n].m_DvrMac[2]];
    }
    ASSERT_EQ(int(perDvr.size()), kDvrs + 1);
    for (const auto& [mac, count] : perDvr)
        EXPECT_EQ(count, kPerDvr) << "DVR " << mac;

    // The window kept turning: no turn stored more than one batch, so the
    // storm took several.
    EXPECT_LE(receiver->LargestBatch(), CEventReceiver::kFlushBatchRows);
    EXPECT_GT(receiver->StoredRows(), long(CEventReceiver::kFlushBatchRows));
    RecordProperty("longest_ui_gap_ms", int(gaps.LongestMs()));
    std::printf("longest gap of a 1 ms timer during the storm: %.1f ms\n", gaps.LongestMs());

    // The flood is told once, when it is over, with the number lost.
    ASSERT_TRUE(WaitUntil([&] { return !DropLogRows().empty(); }, 5000));
    PumpFor(int(CEventReceiver::kDropQuietMs) + 500);
    const std::vector<QStringList> told = DropLogRows();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0][0], QStringLiteral("DVR %1").arg(kDvrs));
    EXPECT_EQ(told[0][1], QStringLiteral("127.0.0.%1").arg(2 + kDvrs));
    EXPECT_EQ(told[0][2], QString::asprintf("A1B2%02X", kDvrs));
    EXPECT_TRUE(told[0][3].startsWith(QStringLiteral("%1 events").arg(kFlood - kPerDvr))) << told[0][3].toStdString();
}

TEST_F(EventReceiverTest, BurstsThatEndTogetherAreToldInOneOpeningOfTheLog)
{
    // 30 DVRs each lose one push over a limit of one; no push is lost
    // afterwards, so every burst ends.
    constexpr int kDvrs = 30;
    CEventReceiver::Settings limits;
    limits.pushesPerSecond = 0.001;
    limits.pushBurst = 1;
    CEventReceiver::SetSettings(limits);
    for (int d = 0; d < kDvrs; ++d)
        AddRegisteredDvr(d, QString::asprintf("A1B2%02X", d), QStringLiteral("127.0.0.%1").arg(2 + d));
    StartReceiver();
    const QString logFile = DatabasePath(QString::fromLatin1(LOG_DB_FILE));
    int reads = 0;  // the openings of the log this test makes to read it
    const auto told = [&](int round) {
        ++reads;
        const std::vector<QStringList> rows = DropLogRows();
        return std::count_if(rows.begin(), rows.end(), [&](const QStringList& row) {
            return row[3].startsWith(QStringLiteral("%1 events").arg(round));
        });
    };
    const auto flood = [&](int pushes) {
        for (int d = 0; d < kDvrs; ++d)
            for (int n = 0; n < pushes; ++n)
                receiver->StoreAlarmEvent(0x7F000002u + DWORD(d), 16, Record(BYTE(d)));
    };

    // Told by the drop check. The pushes take far less than one check
    // period: the bursts end at the same check, or straddle one and end
    // at two; one opening and one commit each, not one a DVR.
    quint64 opened = CDbSession::TimesOpened(logFile);
    quint64 written = CDbSession::WriteCount(logFile);
    flood(2);
    EXPECT_EQ(receiver->DroppedPushes(), kDvrs);
    ASSERT_TRUE(WaitUntil([&] { return told(1) == kDvrs; }, 10000));
    EXPECT_LE(CDbSession::WriteCount(logFile) - written, 2u);
    EXPECT_LE(CDbSession::TimesOpened(logFile) - opened - quint64(reads), 2u);

    // Told when the receiver stops: all in one opening and one commit.
    flood(3);
    EXPECT_EQ(receiver->DroppedPushes(), 4 * kDvrs);
    opened = CDbSession::TimesOpened(logFile);
    written = CDbSession::WriteCount(logFile);
    view->StopEventReceiver();
    receiver = nullptr;
    EXPECT_EQ(CDbSession::TimesOpened(logFile) - opened, 1u);
    EXPECT_EQ(CDbSession::WriteCount(logFile) - written, 1u);
    EXPECT_EQ(told(3), kDvrs);
}

}  // namespace

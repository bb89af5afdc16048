// The simulator's DVR events as the client library receives them: event
// texts on the control connection of every logged-in client, pushes of the
// same events to an event listener, the schedule that picks them and the
// program that sends them (on a schedule, from standard input, on SIGUSR1).
#include "LiveTestSupport.h"
#include "SimProgramSupport.h"

#include "CDvrSimulator.h"
#include "CSimEventPusher.h"
#include "SimConfigBlock.h"
#include "SimEvents.h"

#include "dvrlib/DvrLogPages.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <ctime>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A client that keeps copies of the event texts and pushed records it is
// told (their pointers are valid during the call only).
class EventSession : public LiveSession {
public:
    struct Text {
        int sub;
        std::vector<BYTE> bytes;
    };
    struct Push {
        int sub;
        int kind;
        DvrStatusRecord record;
    };

    int UserDefine(int id, int group, int sub, int p1, int p2, LPARAM p3) override
    {
        {
            std::lock_guard<std::mutex> lock(m_copyMutex);
            if (group == SEV_DVR_MESSAGE && p3) {
                const BYTE* text = reinterpret_cast<const BYTE*>(p3);
                m_texts.push_back({sub, std::vector<BYTE>(text, text + kDvrTextMinBytes)});
            }
            if (group == SEV_PUSHED_EVENT && p3)
                m_pushes.push_back({sub, p1, *reinterpret_cast<const DvrStatusRecord*>(p3)});
            if (group == SEV_SETUP && sub == SES_CONFIG_DATA && p2 == 0 && p3)
                m_statuses.push_back(*reinterpret_cast<const DvrStatusRecord*>(p3));
            if (group == SEV_SETUP && sub == SES_LOG_PAGE && p3) {
                const DvrLogPaging* paging = reinterpret_cast<const DvrLogPaging*>(p3);
                m_logRecords.insert(m_logRecords.end(), paging->records, paging->records + paging->count);
                ++m_logPages;
            }
        }
        return LiveSession::UserDefine(id, group, sub, p1, p2, p3);
    }
    std::vector<Text> Texts() const
    {
        std::lock_guard<std::mutex> lock(m_copyMutex);
        return m_texts;
    }
    std::vector<Push> Pushes() const
    {
        std::lock_guard<std::mutex> lock(m_copyMutex);
        return m_pushes;
    }
    // The records of the log pages delivered so far (host order), and how
    // many pages came.
    std::vector<DvrLogEntry> LogRecords() const
    {
        std::lock_guard<std::mutex> lock(m_copyMutex);
        return m_logRecords;
    }
    int LogPages() const
    {
        std::lock_guard<std::mutex> lock(m_copyMutex);
        return m_logPages;
    }
    // The DVR's status now, as System Information asks for it.
    bool AskStatus(DvrStatusRecord* status)
    {
        const std::size_t before = Statuses();
        if (!RequestStatusRecord() || !WaitUntil([&] { return Statuses() > before; }))
            return false;
        std::lock_guard<std::mutex> lock(m_copyMutex);
        *status = m_statuses.back();
        return true;
    }
    bool LogIn(WORD port)
    {
        const ConnectionRecord record = MakeConnectionRecord(port);
        Connect(&record);
        return WaitUntil([&] { return Count(SEV_CONNECTION, 4, SR_LOGGED_IN) > 0; });
    }

private:
    mutable std::mutex m_copyMutex;
    std::vector<Text> m_texts;
    std::vector<Push> m_pushes;
    std::vector<DvrStatusRecord> m_statuses;
    std::vector<DvrLogEntry> m_logRecords;
    int m_logPages = 0;

    std::size_t Statuses() const
    {
        std::lock_guard<std::mutex> lock(m_copyMutex);
        return m_statuses.size();
    }
};

// The event cases: how the client reads their texts and their pushes.
struct EventCase {
    SimEvent event;
    int textSub;       // the kind byte the client sees ('!', '"', '#')
    BYTE second;       // the text's second byte
    int pushKind;      // p1 of the pushed event
};

const EventCase kCases[] = {
    {{SimEvent::Motion, 2}, '!', 2, 18},
    {{SimEvent::Sensor, 1}, '"', 1, 17},
    {{SimEvent::VideoLoss, 4}, '#', 0x01, 20 | 0x100},  // camera warning (video loss)
    {{SimEvent::Warning, 0}, '#', 0x20, 20 | 0x2000},   // a disk's SMART alert
};

class SimEventsTest : public LoopbackListenerTest {
protected:
    // The DVR's moment bytes agree with the local time now (within a few
    // seconds).
    static void ExpectMomentNow(const std::vector<BYTE>& text)
    {
        std::tm moment{};
        moment.tm_year = text[2] + 100;
        moment.tm_mon = text[3] - 1;
        moment.tm_mday = text[4];
        moment.tm_hour = text[5];
        moment.tm_min = text[6];
        moment.tm_sec = text[7];
        moment.tm_isdst = -1;
        EXPECT_LE(std::abs(std::difftime(std::mktime(&moment), std::time(nullptr))), 5.0);
    }
};

}  // namespace

TEST_F(SimEventsTest, EventTextsReachEveryLoggedInClientAsTheClientReadsThem)
{
    CDvrSimulator simulator;
    ASSERT_TRUE(simulator.Start());
    EventSession first;
    EventSession second;
    ASSERT_TRUE(first.LogIn(simulator.Port()));
    ASSERT_TRUE(second.LogIn(simulator.Port()));
    // A connection that has not logged in is told nothing.
    const int idle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(simulator.Port());
    ASSERT_EQ(::connect(idle, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_TRUE(WaitUntil([&] { return simulator.ClientCount() == 3; }));

    for (const EventCase& c : kCases)
        EXPECT_EQ(simulator.SendEvent(c.event), 2) << c.event.Describe();
    for (EventSession* session : {&first, &second}) {
        ASSERT_TRUE(WaitUntil([&] { return session->Texts().size() == std::size(kCases); }));
        const std::vector<EventSession::Text> texts = session->Texts();
        for (std::size_t n = 0; n < std::size(kCases); ++n) {
            SCOPED_TRACE(kCases[n].event.Describe());
            EXPECT_EQ(texts[n].sub, kCases[n].textSub);
            EXPECT_EQ(texts[n].bytes[0], kCases[n].textSub);
            EXPECT_EQ(texts[n].bytes[1], kCases[n].second);
            ExpectMomentNow(texts[n].bytes);
        }
    }
    BYTE scratch[64];
    EXPECT_EQ(::recv(idle, scratch, sizeof(scratch), MSG_DONTWAIT), -1);
    ::close(idle);
}

TEST_F(SimEventsTest, PushesOfTheSameEventsCarryTheirKindAndBit)
{
    EventSession listener;
    ASSERT_TRUE(listener.StartEventListener());
    CSimEventPusher pusher;
    ASSERT_TRUE(pusher.Connect(listener.Listener()->GetPort()));
    const DvrStatusRecord atRest = SimConfigBlock::Status(DvrSimConfig());
    for (const EventCase& c : kCases)
        ASSERT_TRUE(pusher.Push(c.event.PushKind(), c.event.PushSubKind(), c.event.PushRecord(atRest)));
    ASSERT_TRUE(WaitUntil([&] { return listener.Pushes().size() == std::size(kCases); }));
    const std::vector<EventSession::Push> pushes = listener.Pushes();
    for (std::size_t n = 0; n < std::size(kCases); ++n) {
        SCOPED_TRACE(kCases[n].event.Describe());
        EXPECT_EQ(pushes[n].sub, 25);
        EXPECT_EQ(pushes[n].kind, kCases[n].pushKind);
    }
    EXPECT_EQ(pushes[0].record.motionMask, 1u << 2);
    EXPECT_EQ(pushes[1].record.sensorMask, 1u << 1);
    EXPECT_EQ(pushes[2].record.cameraStatus, 0xFFFF & ~(1u << 4));
    EXPECT_EQ(pushes[3].record.diskSmart, 0x01);
    EXPECT_EQ(pushes[3].record.diskSize[0], atRest.diskSize[0]);
}

TEST(SimEventScheduleTest, EachChosenKindTakesTheNextChosenCamera)
{
    SimEventSchedule schedule((1u << SimEvent::Motion) | (1u << SimEvent::VideoLoss), 0x0012);
    const std::pair<SimEvent::Kind, int> expected[] = {{SimEvent::Motion, 1},    {SimEvent::VideoLoss, 1}, {SimEvent::Motion, 4},
                                                       {SimEvent::VideoLoss, 4}, {SimEvent::Motion, 1},    {SimEvent::VideoLoss, 1}};
    for (const auto& [kind, number] : expected) {
        const SimEvent event = schedule.Next();
        EXPECT_EQ(event.kind, kind);
        EXPECT_EQ(event.number, number);
    }
    // Nothing chosen: every kind, every camera.
    SimEventSchedule all;
    for (int kind = 0; kind < SimEvent::kKinds; ++kind)
        EXPECT_EQ(all.Next().kind, kind);
}

TEST(SimEventScheduleTest, LinesAndOptionsAreReadOrNamedAsWrong)
{
    struct Line {
        const char* text;
        bool good;
        SimEvent::Kind kind;
        int number;
    };
    const Line lines[] = {{"motion 3", true, SimEvent::Motion, 2},       {"  Sensor 16 ", true, SimEvent::Sensor, 15},
                          {"videoloss 1", true, SimEvent::VideoLoss, 0}, {"warning", true, SimEvent::Warning, 0},
                          {"motion", true, SimEvent::Motion, 0},         {"motion 17", false, SimEvent::Motion, 0},
                          {"motion 0", false, SimEvent::Motion, 0},      {"motion 3 4", false, SimEvent::Motion, 0},
                          {"fire 2", false, SimEvent::Motion, 0},        {"motion x", false, SimEvent::Motion, 0}};
    for (const Line& line : lines) {
        SimEvent event;
        std::string error;
        ASSERT_EQ(SimEvents::ParseLine(line.text, &event, &error), line.good) << line.text;
        if (line.good) {
            EXPECT_EQ(event.kind, line.kind) << line.text;
            EXPECT_EQ(event.number, line.number) << line.text;
        } else {
            EXPECT_FALSE(error.empty()) << line.text;
        }
    }
    unsigned kinds = 0;
    std::string error;
    EXPECT_TRUE(SimEvents::ParseKinds("motion,videoloss", &kinds, &error));
    EXPECT_EQ(kinds, (1u << SimEvent::Motion) | (1u << SimEvent::VideoLoss));
    EXPECT_FALSE(SimEvents::ParseKinds("motion,smoke", &kinds, &error));
    WORD cameras = 0;
    EXPECT_TRUE(SimEvents::ParseNumbers("1-4,7", &cameras, &error));
    EXPECT_EQ(cameras, 0x004F);
    for (const char* bad : {"0", "4-2", "17", "1-", "x", ""})
        EXPECT_FALSE(SimEvents::ParseNumbers(bad, &cameras, &error)) << bad;
}

// A client that restarts closes its event listener and the connection the
// program pushed on, and listens again on the same port: the next event
// reaches the new listener whole, on a new connection the log tells of, and
// the one after goes the same way.
TEST_F(SimEventsTest, ProgramPushesTheNextEventWholeToAListenerThatWasClosedAndOpenedAgain)
{
    auto first = std::make_unique<EventSession>();
    ASSERT_TRUE(first->StartEventListener());
    const WORD listenPort = first->Listener()->GetPort();
    QProcess program;
    QByteArray output;
    ASSERT_NE(StartProgram(program,
                           {QStringLiteral("--events-every"), QStringLiteral("3600"), QStringLiteral("--push-to"),
                            QStringLiteral("127.0.0.1:%1").arg(listenPort)},
                           &output),
              0)
        << output.toStdString();
    program.write("motion 3\n");
    ASSERT_TRUE(WaitUntil([&] { return first->Pushes().size() == 1; }, 10000));
    ASSERT_TRUE(WaitUntil([&] { return first->Listener()->GetClientCount() == 1; }));

    // The client ends: its listener and the connection close; a new one
    // listens on the same port.
    first.reset();
    CEventListener::Settings settings = CEventListener::GetSettings();
    settings.port = listenPort;
    CEventListener::SetSettings(settings);
    EventSession second;
    ASSERT_TRUE(second.StartEventListener());
    ASSERT_EQ(second.Listener()->GetPort(), listenPort);

    program.write("sensor 4\nvideoloss 6\n");
    EXPECT_TRUE(WaitUntil([&] { return second.Pushes().size() == 2; }, 15000)) << "pushes that reached the new listener: " << second.Pushes().size();
    const std::vector<EventSession::Push> pushes = second.Pushes();
    const DvrStatusRecord atRest = SimConfigBlock::Status(DvrSimConfig());
    ASSERT_GE(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].kind, 17);
    EXPECT_EQ(pushes[0].record.sensorMask, 1u << 3);
    EXPECT_EQ(pushes[0].record.diskSize[0], atRest.diskSize[0]);
    EXPECT_EQ(std::memcmp(pushes[0].record.mac, atRest.mac, sizeof(atRest.mac)), 0);
    if (pushes.size() == 2) {
        EXPECT_EQ(pushes[1].kind, 20 | 0x100);
        EXPECT_EQ(pushes[1].record.cameraStatus, 0xFFFF & ~(1u << 5));
    }
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    output += program.readAllStandardOutput();
    const QString log = QString::fromUtf8(output);
    const QString to = QStringLiteral("pushed to 127.0.0.1:%1").arg(listenPort);
    EXPECT_TRUE(log.contains(QStringLiteral("event: motion on camera 3, ") + to + QLatin1Char('\n'))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("event: sensor 4, ") + to + QStringLiteral(" on a new connection"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("event: video loss on camera 6, ") + to + QLatin1Char('\n'))) << log.toStdString();
}

// The program itself: scheduled events reach a logged-in client as texts
// and the event listener as pushes; a line on standard input and SIGUSR1
// send one at once; each is told on standard output.
TEST_F(SimEventsTest, ProgramSendsEventsOnScheduleOnDemandAndPushesThem)
{
    EventSession listener;
    ASSERT_TRUE(listener.StartEventListener());
    QProcess program;
    QByteArray started;
    // The program takes a free pair of ports (command and live) itself.
    const WORD port = StartProgram(program,
                                   {QStringLiteral("--events-every"), QStringLiteral("1"), QStringLiteral("--events"), QStringLiteral("motion"),
                                    QStringLiteral("--event-cameras"), QStringLiteral("3"), QStringLiteral("--push-to"),
                                    QStringLiteral("127.0.0.1:%1").arg(listener.Listener()->GetPort())},
                                   &started);
    ASSERT_NE(port, 0) << started.toStdString();
    EXPECT_TRUE(started.contains(QStringLiteral("(live video on %1)").arg(port + 1).toUtf8())) << started.toStdString();
    EventSession client;
    ASSERT_TRUE(client.LogIn(port));

    // The schedule: motion on camera 3, over both paths.
    ASSERT_TRUE(WaitUntil([&] { return !client.Texts().empty() && !listener.Pushes().empty(); }, 10000));
    EXPECT_EQ(client.Texts().front().sub, '!');
    EXPECT_EQ(client.Texts().front().bytes[1], 2);
    EXPECT_EQ(listener.Pushes().front().kind, 18);
    EXPECT_EQ(listener.Pushes().front().record.motionMask, 1u << 2);

    // On demand.
    program.write("sensor 4\n");
    ASSERT_TRUE(WaitUntil([&] {
        for (const EventSession::Text& text : client.Texts())
            if (text.sub == '"' && text.bytes[1] == 3)
                return true;
        return false;
    }));
    const std::size_t before = client.Texts().size();
    // A program that has ended has no id: 0 would signal the whole process
    // group, the test runner with it.
    const pid_t pid = static_cast<pid_t>(program.processId());
    ASSERT_GT(pid, 0) << "the simulator ended early";
    ::kill(pid, SIGUSR1);
    ASSERT_TRUE(WaitUntil([&] { return client.Texts().size() > before; }));

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    const QString output = QString::fromUtf8(started + program.readAllStandardOutput());
    EXPECT_TRUE(output.contains(QStringLiteral("event: motion on camera 3, told to 1 client"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("event: motion on camera 3, pushed to 127.0.0.1:"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("event: sensor 4, told to 1 client"))) << output.toStdString();
    client.Disconnect();
}

// A sensor input an operator switches on from System Information is a
// sensor event: told to the logged-in clients and pushed. Its lamp (the
// status's sensor bit) follows the input: a second click switches it off,
// which is no event.
TEST_F(SimEventsTest, ProgramMakesASensorSwitchedOnByAClientAnEventAndItsLampFollowsTheInput)
{
    EventSession listener;
    ASSERT_TRUE(listener.StartEventListener());
    QProcess program;
    QByteArray output;
    const WORD port = StartProgram(program, {QStringLiteral("--push-to"), QStringLiteral("127.0.0.1:%1").arg(listener.Listener()->GetPort())}, &output);
    ASSERT_NE(port, 0) << output.toStdString();
    EventSession client;
    ASSERT_TRUE(client.LogIn(port));
    auto sensorTexts = [&] {
        std::vector<int> sensors;
        for (const EventSession::Text& text : client.Texts())
            if (text.sub == '"')
                sensors.push_back(text.bytes[1] + 1);
        return sensors;
    };
    auto sensorPushes = [&] {
        std::vector<WORD> masks;
        for (const EventSession::Push& push : listener.Pushes())
            if (push.kind == 17)
                masks.push_back(push.record.sensorMask);
        return masks;
    };
    struct Click {
        int sensor;
        WORD lamps;  // the sensor inputs on after the click
    };
    const Click clicks[] = {{1, 0x0001}, {1, 0x0000}, {3, 0x0004}, {1, 0x0005}};
    for (const Click& click : clicks) {
        ASSERT_TRUE(client.SendSensorMask(1u << (click.sensor - 1)));
        DvrStatusRecord status{};
        ASSERT_TRUE(client.AskStatus(&status));
        EXPECT_EQ(status.sensorMask, click.lamps) << "after a click on sensor " << click.sensor;
    }
    // One event for each input switched on, in order, on both paths; none
    // for the one switched off.
    const std::vector<int> on = {1, 3, 1};
    EXPECT_TRUE(WaitUntil([&] { return sensorTexts().size() >= on.size() && sensorPushes().size() >= on.size(); }, 10000))
        << "sensor events told: " << sensorTexts().size() << ", pushed: " << sensorPushes().size();
    EXPECT_EQ(sensorTexts(), on);
    EXPECT_EQ(sensorPushes(), (std::vector<WORD>{0x0001, 0x0004, 0x0001}));
    for (const EventSession::Text& text : client.Texts())
        ExpectMomentNow(text.bytes);

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    const QString log = QString::fromUtf8(output + program.readAllStandardOutput());
    for (const char* line : {"client 0: sensor input 1 switched on", "client 0: sensor input 1 switched off", "event: sensor 3, told to 1 client",
                             "event: sensor 1, pushed to 127.0.0.1:"})
        EXPECT_TRUE(log.contains(QLatin1String(line))) << line << "\n" << log.toStdString();
    client.Disconnect();
}

// The program keeps an event log of four events an hour of its fixed
// files, however many the configuration names, unless it names the event
// log's length itself.
TEST_F(SimEventsTest, ProgramKeepsAnEventLogOfItsFilesHours)
{
    struct Case {
        const char* config;  // nullptr: none
        int records;
    };
    const Case cases[] = {{nullptr, 160}, {"files = 10\n", 40}, {"files = 3\neventlog = 7\n", 7}, {"eventlog = 7\nfiles = 3\n", 7}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config ? c.config : "no configuration");
        QStringList options;
        if (c.config) {
            QFile file(dir.filePath(QStringLiteral("dvrsim.conf")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.config);
            file.close();
            options = QStringList{QStringLiteral("--config"), file.fileName()};
        }
        QProcess program;
        QByteArray output;
        const WORD port = StartProgram(program, options, &output);
        ASSERT_NE(port, 0) << output.toStdString();
        EventSession client;
        ASSERT_TRUE(client.LogIn(port));
        ASSERT_TRUE(client.RequestDvrLogPageExt(LPK_SIZE));
        const QByteArray told = QStringLiteral("event log asked: %1 records\n").arg(c.records).toUtf8();
        EXPECT_TRUE(WaitUntil([&] {
            output += program.readAllStandardOutput();
            return output.contains("event log asked: ");
        }, 10000));
        EXPECT_TRUE(output.contains(told)) << output.toStdString();
        client.Disconnect();
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(10000));
    }
}

// The events the program made are in its event log, dated when they were
// made, behind its fixed hours: typed while no client was logged in (told
// to nobody), pushed alone every --push-every seconds, and a sensor input a
// client switched on. A client that logs in later reads what it missed.
TEST_F(SimEventsTest, ProgramKeepsTheEventsItMadeInItsEventLog)
{
    EventSession listener;
    ASSERT_TRUE(listener.StartEventListener());
    QProcess program;
    QByteArray output;
    const WORD port = StartProgram(program,
                                   {QStringLiteral("--push-to"), QStringLiteral("127.0.0.1:%1").arg(listener.Listener()->GetPort()),
                                    QStringLiteral("--push-every"), QStringLiteral("1")},
                                   &output);
    ASSERT_NE(port, 0) << output.toStdString();
    program.write("motion 3\nvideoloss 5\n");
    // The schedule's first event is motion on camera 1, pushed alone.
    ASSERT_TRUE(WaitUntil([&] {
        output += program.readAllStandardOutput();
        return output.contains("event: video loss on camera 5, told to 0 clients") && output.contains("event: motion on camera 1, pushed to");
    }, 10000)) << output.toStdString();
    EventSession client;
    ASSERT_TRUE(client.LogIn(port));
    ASSERT_TRUE(client.SendSensorMask(1u << 1));
    ASSERT_TRUE(WaitUntil([&] {
        for (const EventSession::Text& text : client.Texts())
            if (text.sub == '"' && text.bytes[1] == 1)
                return true;
        return false;
    }));

    // The newest records: the last page and the two before it.
    ASSERT_TRUE(client.RequestDvrLogPageExt(LPK_SIZE));
    ASSERT_TRUE(WaitUntil([&] { return client.LogPages() == 1; }));
    for (int page = 2; page <= 3; ++page) {
        ASSERT_TRUE(client.RequestDvrLogPageExt(LPK_PREVIOUS));
        ASSERT_TRUE(WaitUntil([&] { return client.LogPages() == page; }));
    }
    const std::vector<DvrLogEntry> records = client.LogRecords();
    std::tm today{};
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &today);
    struct Made {
        WORD code;
        WORD value;
        const char* text;
    };
    const Made made[] = {{DVR_LOG_EVENT_MOTION, 1u << 2, "Motion detected on CH 03"},
                         {DVR_LOG_EVENT_VIDEO_LOSS, 1u << 4, "Video loss on CH 05"},
                         {DVR_LOG_EVENT_MOTION, 1u << 0, "Motion detected on CH 01"},
                         {DVR_LOG_EVENT_SENSOR, 1u << 1, "Sensor 02 triggered"}};
    for (const Made& m : made) {
        const bool logged = std::any_of(records.begin(), records.end(), [&](const DvrLogEntry& e) {
            return e.code == m.code && e.value == m.value && std::strncmp(e.text, m.text, sizeof e.text) == 0 &&
                   e.year == today.tm_year + 1900 && e.Month() == today.tm_mon + 1;
        });
        EXPECT_TRUE(logged) << m.text << " is in the newest " << records.size() << " records of the event log";
    }
    client.Disconnect();
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
}

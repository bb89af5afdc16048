// Timing tool: the CPU share, the pictures shown per pane and the delay
// from camera to screen while the view shows 16 live cameras of a DVR
// simulator running as its own process (kuv-dvrsim --port P --format 20
// --fps 30 for 704 x 480 at 30 pictures a second).
//
// Usage: kuv_live_cpu PORT [SECONDS] [WARMUP_SECONDS] [--cpu-panes] [--level N]
//                     [--picture-log FILE]
//   --cpu-panes        the panes draw without OpenGL, whatever the options say
//   --level N          postprocessing level 0-6 of the image options
//   --picture-log FILE the simulator's picture log: the delay is reported
//
// With the delay, the two run together (a fresh simulator, or at least no
// other client, since the log's newest connection is taken as the tool's):
//   ./build/tools/dvrsim/kuv-dvrsim --port 27310 --format 20 --fps 30 --picture-log /tmp/pictures.log &
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./build/tests/kuv_live_cpu 27310 20 3 --picture-log /tmp/pictures.log
//
// With KUV_UI_BUSY_MS=n in the environment (and KUV_UI_BUSY_PERIOD_MS, 1000
// unless set) the view's test hook keeps the user-interface thread from
// handling events for n ms once per period (live/CUiBusyHook), to see what
// a busy user interface does to the pictures shown and their delay.
//
// The view, its session and panes run as in the program, on the platform
// that QT_QPA_PLATFORM names, else on the display (Xvfb or a desktop) when
// DISPLAY is set, else offscreen. The panes are laid out 4 x 4 and all 16
// channels requested. While measuring, the main thread only waits in the
// event loop, so the CPU figure is the program's own. Reports the process's
// user + system time as a share of one core and per decoded picture, the
// busiest threads, the pictures decoded per camera and, per pane, the paints
// that brought a picture decoded since the pane's previous paint.
//
// The delay runs from the moment the simulator took a picture (its clock,
// before coding) to the start of the paint of a pane that brings that
// picture (the pane's buffer then goes to the screen with the window's
// next flush), over all 16 panes and the measuring window. The log names
// a picture by camera and number on the connection; the tool numbers the
// pictures of each camera as the decode thread hands them on. These agree
// because the simulator numbers only the pictures it queues on the
// connection, from the connection's start, each camera starting with a key
// picture; TCP keeps them in order; the decoder gives every picture at once
// (no B-pictures) and drops none after the first key picture; and the
// session opens all 16 cameras before asking for their streams. To check,
// every picture's header second (the simulator's clock at the same moment)
// must be the second of its logged time; the report says how many are.
// The delay includes the simulator's coding of the 16 pictures of a moment
// one after another; the report gives that part too (taken to queued).
#include "PaneGridSupport.h"
#include "PictureDelay.h"

#include "controls/TreeItemData.h"
#include "db/DbTables.h"
#include "dvrlib/CChannelDecoder.h"
#include "services/AppGlobals.h"
#include "services/CAppDvrSession.h"
#include "services/DatabasePreparation.h"
#include "services/SessionEntry.h"
#include "services/ViewGlobals.h"
#include "services/ViewMessages.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int kPanes = 16;

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// User + system time of each thread of the process, by thread id, with the
// thread's name.
struct ThreadTime {
    std::string name;
    double seconds = 0;
};

std::map<int, ThreadTime> ThreadTimes()
{
    std::map<int, ThreadTime> times;
    const double tick = double(sysconf(_SC_CLK_TCK));
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        QFile file(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = file.readAll();
        // pid (name) state ... with utime and stime the 14th and 15th fields.
        const qsizetype open = stat.indexOf('(');
        const qsizetype close = stat.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() < 13)
            continue;
        ThreadTime& t = times[task.toInt()];
        t.name = stat.mid(open + 1, close - open - 1).toStdString();
        t.seconds = (fields[11].toDouble() + fields[12].toDouble()) / tick;
    }
    return times;
}

std::int64_t RealtimeMicros()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return std::int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The application session, counting the pictures its decode thread hands
// on for the panes, per camera too, with the header second of each.
class CountingSession : public CAppDvrSession {
public:
    using CAppDvrSession::CAppDvrSession;
    int UserDefine(int id, int group, int sub, int p1, int p2, LPARAM p3) override
    {
        if (group != SEV_FRAME || sub != 32 || p1 < 0 || p1 >= kPanes)
            return CAppDvrSession::UserDefine(id, group, sub, p1, p2, p3);
        decoded.fetch_add(1);
        // The decode thread holds the decoder lock here.
        auto* decoder = dynamic_cast<CChannelDecoder*>(m_decoders[0][p1]);
        const int second = decoder ? decoder->GetFrameInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) : -1;
        {
            std::lock_guard<std::mutex> lock(m_secondsLock);
            m_seconds[p1].push_back(static_cast<signed char>(second));
        }
        // The panes render the picture before this returns.
        const int result = CAppDvrSession::UserDefine(id, group, sub, p1, p2, p3);
        handedOn[p1].fetch_add(1);
        return result;
    }
    // The header second of the camera's picture of that number (from 0);
    // -1 when unknown.
    int HeaderSecond(int channel, std::int64_t number)
    {
        std::lock_guard<std::mutex> lock(m_secondsLock);
        const std::vector<signed char>& seconds = m_seconds[channel];
        return number >= 0 && std::size_t(number) < seconds.size() ? seconds[std::size_t(number)] : -1;
    }
    // The live decoder of a channel (it stays while the channel is open).
    const CChannelDecoder* Decoder(int channel)
    {
        CAutoLock lock(m_decoderLock);
        return dynamic_cast<const CChannelDecoder*>(m_decoders[0][channel]);
    }
    std::atomic<long> decoded{0};
    // Pictures of each camera handed on to the panes so far.
    std::atomic<std::int64_t> handedOn[kPanes] = {};

private:
    std::mutex m_secondsLock;
    std::vector<signed char> m_seconds[kPanes];
};

// Paints of each pane (the pane itself or what it draws with, such as an
// OpenGL child) that show a picture decoded after the pane's previous
// painted one. Counts from Start() on, and notes each paint that brings a
// picture handed on since the pane's previous paint: which picture of its
// camera (the newest handed on) and when.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(CKUVView& view) : m_view(view) {}

    void Start(CountingSession& session)
    {
        m_session = &session;
        for (int p = 0; p < kPanes; ++p) {
            m_decoders[p] = session.Decoder(m_view.m_panes[p].GetChannel());
            m_lastPictures[p] = m_decoders[p] ? m_decoders[p]->PicturesDecoded() : 0;
            shown[p] = 0;
            const int channel = m_view.m_panes[p].GetChannel();
            m_lastHanded[p] = channel >= 0 && channel < kPanes ? session.handedOn[channel].load() : 0;
        }
        painted.clear();
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !object->isWidgetType())
            return false;
        for (const QWidget* w = static_cast<QWidget*>(object); w; w = w->parentWidget()) {
            for (int p = 0; p < kPanes; ++p) {
                if (w != &m_view.m_panes[p])
                    continue;
                const int pictures = m_decoders[p] ? m_decoders[p]->PicturesDecoded() : 0;
                if (pictures != m_lastPictures[p]) {
                    m_lastPictures[p] = pictures;
                    ++shown[p];
                }
                const int channel = m_view.m_panes[p].GetChannel();
                if (m_session && channel >= 0 && channel < kPanes) {
                    const std::int64_t handed = m_session->handedOn[channel].load();
                    if (handed != m_lastHanded[p]) {
                        m_lastHanded[p] = handed;
                        painted.push_back({channel, handed - 1, RealtimeMicros()});
                    }
                }
                return false;
            }
        }
        return false;
    }
    long shown[kPanes] = {};
    std::vector<picture_delay::PaintedPicture> painted;

private:
    CKUVView& m_view;
    CountingSession* m_session = nullptr;
    std::int64_t m_lastHanded[kPanes] = {};
    const CChannelDecoder* m_decoders[kPanes] = {};
    int m_lastPictures[kPanes] = {};
};

// Runs the event loop for a while. The loop sleeps until something happens,
// as the program's own does.
void Pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<const char*> positional;
    bool cpuPanes = false;
    int level = -1;
    const char* pictureLog = nullptr;
    for (int n = 1; n < argc; ++n) {
        if (!std::strcmp(argv[n], "--cpu-panes"))
            cpuPanes = true;
        else if (!std::strcmp(argv[n], "--picture-log") && n + 1 < argc)
            pictureLog = argv[++n];
        else if (!std::strcmp(argv[n], "--level") && n + 1 < argc)
            level = std::atoi(argv[++n]);
        else
            positional.push_back(argv[n]);
    }
    if (positional.empty()) {
        std::fprintf(stderr, "usage: kuv_live_cpu PORT [SECONDS] [WARMUP_SECONDS] [--cpu-panes] [--level N] [--picture-log FILE]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int port = std::atoi(positional[0]);
    const int seconds = positional.size() > 1 ? std::atoi(positional[1]) : 10;
    const int warmup = positional.size() > 2 ? std::atoi(positional[2]) : 3;

    QTemporaryDir home;
    qputenv("KUV_HOME", home.path().toUtf8());
    if (!EnsureLogDatabase() || !EnsureDvrDatabase() || !EnsureEventDatabase()) {
        std::fprintf(stderr, "the databases cannot be prepared\n");
        return 1;
    }
    {
        CDvrTable dvrs;
        dvrs.Open();
        dvrs.Rec() = DvrRecord{};
        dvrs.m_Index = 1;
        SetFieldText(dvrs.m_DvrName, QStringLiteral("SIM"));
        SetFieldText(dvrs.m_DvrAddr, QStringLiteral("127.0.0.1"));
        SetFieldText(dvrs.m_LoginId, QStringLiteral("admin"));
        SetFieldText(dvrs.m_LoginPwd, QStringLiteral("1234"));
        dvrs.m_DvrPort = port;
        dvrs.Insert();
    }

    auto view = std::make_unique<CKUVView>();
    view->OnInitialUpdate();
    if (cpuPanes)
        GlobalOptions.m_DirectX9 = 0;
    if (level >= 0) {
        ImageOptions[0] = BYTE(level);
        SetImageOptions(ImageOptions);
    }
    view->resize(view_layout::kViewWidth, view_layout::kViewHeight);
    view->show();
    view->m_loginState = 1;
    view->m_functionMode = 0;
    auto* entry = new SessionEntry;
    entry->dvrIndex = 1;
    auto* session = new CountingSession(0, 1, view->GetSafeHwnd());
    entry->session.reset(session);
    view->m_sessions.push_back(entry);
    session->PostMessage(UM_SESSION_CONNECT, 0, 0);
    QElapsedTimer wait;
    wait.start();
    while (!session->IsLiveRunning() && wait.elapsed() < 10000)
        Pump(20);
    if (!session->IsLiveRunning()) {
        std::fprintf(stderr, "no live video from 127.0.0.1:%d\n", port);
        return 1;
    }

    TreeItemData node;
    node.kind = NODE_DVR;
    node.index = 1;
    node.object = session;
    view->SetCurrentNode(&node, nullptr);
    view->OpenLiveTarget(&node, 16, true);
    LayOutPaneGrid(*view, 4);
    // What opening the target posted runs first; then the Play request.
    Pump(100);
    session->SetConsumerMask(kConsumerView, 0xFFFF);

    Pump(warmup * 1000);
    if (session->GetConsumer(kConsumerView).wantedMask != 0xFFFF) {
        std::fprintf(stderr, "the panes do not ask for all 16 cameras\n");
        return 1;
    }
    PaintCounter counter(*view);
    counter.Start(*session);
    app.installEventFilter(&counter);
    const long decoded0 = session->decoded.load();
    const std::map<int, ThreadTime> threads0 = ThreadTimes();
    const double cpu0 = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    Pump(seconds * 1000);
    const double elapsed = wall.elapsed() / 1000.0;
    const double cpu = CpuSeconds() - cpu0;
    const std::map<int, ThreadTime> threads1 = ThreadTimes();
    const long decoded = session->decoded.load() - decoded0;
    app.removeEventFilter(&counter);

    std::printf("platform %s, %s panes, postprocessing level %d\n", qPrintable(QGuiApplication::platformName()),
                view->m_panes[0].UsesOpenGL() ? "OpenGL" : "CPU", ImageOptions[0]);
    std::printf("measured %.1f s: CPU %.1f s = %.0f%% of one core (%d cores here), %.3f ms per decoded picture\n", elapsed, cpu,
                100.0 * cpu / elapsed, QThread::idealThreadCount(), decoded > 0 ? 1000.0 * cpu / double(decoded) : 0.0);
    // The busiest threads; the main (UI) thread's id is the process id.
    std::vector<std::pair<double, std::string>> busy;
    for (const auto& [tid, t] : threads1) {
        const auto before = threads0.find(tid);
        const double used = t.seconds - (before != threads0.end() ? before->second.seconds : 0.0);
        busy.emplace_back(used, (tid == getpid() ? std::string("main thread") : "thread " + std::to_string(tid)) + " (" + t.name + ")");
    }
    std::sort(busy.rbegin(), busy.rend());
    for (std::size_t n = 0; n < busy.size() && n < 6 && busy[n].first > 0; ++n)
        std::printf("  %-40s %.0f%% of one core\n", busy[n].second.c_str(), 100.0 * busy[n].first / elapsed);
    double total = 0, least = 1e9, most = 0;
    for (int p = 0; p < kPanes; ++p) {
        const double rate = counter.shown[p] / elapsed;
        total += rate;
        least = std::min(least, rate);
        most = std::max(most, rate);
        std::printf("pane %2d: %.1f new pictures shown per second\n", p, rate);
    }
    std::printf("decoded: %.1f pictures per second per camera\n", double(decoded) / elapsed / kPanes);
    std::vector<double> rates;
    for (int p = 0; p < kPanes; ++p)
        rates.push_back(counter.shown[p] / elapsed);
    std::printf("per pane: mean %.1f, least %.1f, median %.1f, most %.1f new pictures shown per second\n", total / kPanes, least,
                picture_delay::Percentile(rates, 50), most);

    if (pictureLog) {
        // The simulator flushes its log four times a second.
        Pump(1000);
        std::ifstream in(pictureLog);
        const picture_delay::TakenTimes taken = picture_delay::ReadPictureLog(in);
        const picture_delay::Delays delays = picture_delay::MatchDelays(counter.painted, taken);
        long checked = 0, agreeing = 0;
        for (const picture_delay::PaintedPicture& p : counter.painted) {
            const auto found = taken.find({p.channel, p.number});
            const int second = session->HeaderSecond(p.channel, p.number);
            if (found == taken.end() || second < 0)
                continue;
            ++checked;
            agreeing += second == picture_delay::LocalSecond(found->second.takenUs) ? 1 : 0;
        }
        using picture_delay::Percentile;
        if (taken.empty()) {
            std::printf("delay: no pictures in %s\n", pictureLog);
        } else {
            std::printf("delay camera to screen: median %.1f ms, 95th percentile %.1f ms, 99th %.1f ms, most %.1f ms\n",
                        Percentile(delays.toPaint, 50), Percentile(delays.toPaint, 95), Percentile(delays.toPaint, 99),
                        Percentile(delays.toPaint, 100));
            std::printf("  of which in the simulator (taken to queued): median %.1f ms, 95th percentile %.1f ms, 99th %.1f ms\n",
                        Percentile(delays.inSimulator, 50), Percentile(delays.inSimulator, 95), Percentile(delays.inSimulator, 99));
            std::printf("  %zu paints of new pictures matched, %ld not in the log; header second right for %ld of %ld\n",
                        delays.toPaint.size(), delays.missing, agreeing, checked);
        }
    }

    view->SetCurrentNode(nullptr, nullptr);
    for (SessionEntry* e : view->m_sessions)
        delete e;
    view->m_sessions.clear();
    return 0;
}

// Timing tool: the CPU share and the pictures shown per pane while the view
// shows 16 live cameras of a DVR simulator running as its own process
// (kuv-dvrsim --port P --format 20 --fps 30 for 704 x 480 at 30 pictures a
// second).
//
// Usage: kuv_live_cpu PORT [SECONDS] [WARMUP_SECONDS] [--cpu-panes] [--level N]
//   --cpu-panes  the panes draw without OpenGL, whatever the options say
//   --level N    postprocessing level 0-6 of the image options
//
// The view, its session and panes run as in the program, on the platform
// that QT_QPA_PLATFORM names, else on the display (Xvfb or a desktop) when
// DISPLAY is set, else offscreen. The panes are laid out 4 x 4 and all 16
// channels requested. While measuring, the main thread only waits in the
// event loop, so the CPU figure is the program's own. Reports the process's
// user + system time as a share of one core and per decoded picture, the
// busiest threads, the pictures decoded per camera and, per pane, the paints
// that brought a picture decoded since the pane's previous paint.
#include "PaneGridSupport.h"

#include "app/AppGlobals.h"
#include "app/DatabasePreparation.h"
#include "controls/TreeItemData.h"
#include "db/DbTables.h"
#include "dvrlib/CChannelDecoder.h"
#include "live/CAppDvrSession.h"
#include "live/SessionEntry.h"
#include "live/ViewGlobals.h"
#include "live/ViewMessages.h"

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
#include <map>
#include <memory>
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

// The application session, counting the pictures its decode thread hands
// on for the panes.
class CountingSession : public CAppDvrSession {
public:
    using CAppDvrSession::CAppDvrSession;
    int UserDefine(int id, int group, int sub, int p1, int p2, LPARAM p3) override
    {
        if (group == SEV_FRAME && sub == 32)
            decoded.fetch_add(1);
        return CAppDvrSession::UserDefine(id, group, sub, p1, p2, p3);
    }
    // The live decoder of a channel (it stays while the channel is open).
    const CChannelDecoder* Decoder(int channel)
    {
        CAutoLock lock(m_decoderLock);
        return dynamic_cast<const CChannelDecoder*>(m_decoders[0][channel]);
    }
    std::atomic<long> decoded{0};
};

// Paints of each pane (the pane itself or what it draws with, such as an
// OpenGL child) that show a picture decoded after the pane's previous
// painted one. Counts from Start() on.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(CKUVView& view) : m_view(view) {}

    void Start(CountingSession& session)
    {
        for (int p = 0; p < kPanes; ++p) {
            m_decoders[p] = session.Decoder(m_view.m_panes[p].GetChannel());
            m_lastPictures[p] = m_decoders[p] ? m_decoders[p]->PicturesDecoded() : 0;
            shown[p] = 0;
        }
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
                return false;
            }
        }
        return false;
    }
    long shown[kPanes] = {};

private:
    CKUVView& m_view;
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
    for (int n = 1; n < argc; ++n) {
        if (!std::strcmp(argv[n], "--cpu-panes"))
            cpuPanes = true;
        else if (!std::strcmp(argv[n], "--level") && n + 1 < argc)
            level = std::atoi(argv[++n]);
        else
            positional.push_back(argv[n]);
    }
    if (positional.empty()) {
        std::fprintf(stderr, "usage: kuv_live_cpu PORT [SECONDS] [WARMUP_SECONDS] [--cpu-panes] [--level N]\n");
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
    if (level >= 0)
        ImageOptions[0] = BYTE(level);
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
    std::printf("per pane: mean %.1f, least %.1f, most %.1f new pictures shown per second\n", total / kPanes, least, most);

    app.removeEventFilter(&counter);
    view->SetCurrentNode(nullptr, nullptr);
    for (SessionEntry* e : view->m_sessions)
        delete e;
    view->m_sessions.clear();
    return 0;
}

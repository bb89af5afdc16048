// Timing tool: the CPU share and the pictures shown per pane while the view
// shows 16 live cameras of a DVR simulator running as its own process
// (kuv-dvrsim --port P --format 20 --fps 30 for 704 x 480 at 30 pictures a
// second). Usage: kuv_live_cpu PORT [SECONDS] [WARMUP_SECONDS]
//
// The view, its session and panes run as in the program (offscreen); the
// panes are laid out 4 x 4 and all 16 channels requested. Reports the
// process's user + system time over the measuring window as a share of one
// core, and the paints of each pane per second.
#include "PaneGridSupport.h"

#include "app/AppGlobals.h"
#include "app/DatabasePreparation.h"
#include "controls/TreeItemData.h"
#include "db/DbTables.h"
#include "live/CAppDvrSession.h"
#include "live/SessionEntry.h"
#include "live/ViewMessages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            for (int p = 0; p < 16; ++p)
                if (object == panes[p])
                    ++paints[p];
        return false;
    }
    QObject* panes[16] = {};
    long paints[16] = {};
};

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
    std::atomic<long> decoded{0};
};

void Pump(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kuv_live_cpu PORT [SECONDS] [WARMUP_SECONDS]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int port = std::atoi(argv[1]);
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
    const int warmup = argc > 3 ? std::atoi(argv[3]) : 3;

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
    session->SetConsumerMask(kConsumerView, 0xFFFF);

    PaintCounter counter;
    for (int p = 0; p < 16; ++p) {
        counter.panes[p] = &view->m_panes[p];
        view->m_panes[p].installEventFilter(&counter);
    }
    Pump(warmup * 1000);
    long start[16];
    for (int p = 0; p < 16; ++p)
        start[p] = counter.paints[p];
    const long decoded0 = session->decoded.load();
    const double cpu0 = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    Pump(seconds * 1000);
    const double elapsed = wall.elapsed() / 1000.0;
    const double cpu = CpuSeconds() - cpu0;
    const double decodedRate = (session->decoded.load() - decoded0) / elapsed / 16.0;

    std::printf("measured %.1f s: CPU %.1f s = %.0f%% of one core (%d cores here)\n", elapsed, cpu, 100.0 * cpu / elapsed,
                QThread::idealThreadCount());
    double total = 0, least = 1e9, most = 0;
    for (int p = 0; p < 16; ++p) {
        const double rate = (counter.paints[p] - start[p]) / elapsed;
        total += rate;
        least = std::min(least, rate);
        most = std::max(most, rate);
        std::printf("pane %2d: %.1f pictures shown per second\n", p, rate);
    }
    std::printf("decoded: %.1f pictures per second per camera\n", decodedRate);
    std::printf("per pane: mean %.1f, least %.1f, most %.1f pictures shown per second\n", total / 16, least, most);

    view->SetCurrentNode(nullptr, nullptr);
    for (SessionEntry* e : view->m_sessions)
        delete e;
    view->m_sessions.clear();
    return 0;
}

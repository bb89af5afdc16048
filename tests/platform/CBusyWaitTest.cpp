// A busy wait ignores the operator's input of every kind while its task
// runs, and a stop request that comes meanwhile is carried out once, after
// the wait has ended.
#include "platform/CBusyWait.h"
#include "platform/CTerminationSignals.h"

#include "TestUtil.h"

#include <QApplication>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>

#include <pthread.h>
#include <time.h>

namespace {

// A widget that takes every event of the kinds the test sends and notes them.
class InputProbe : public QWidget {
public:
    QList<QEvent::Type> seen;

protected:
    bool event(QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::InputMethod:
            seen << e->type();
            e->accept();
            return true;
        default:
            return QWidget::event(e);
        }
    }
};

// Waits on the task's thread (no event loop there) until done() or a bound.
void WaitOnTask(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

}  // namespace

// Clicks, keys, a drag and drop of a file and the text an input method
// commits reach nothing while the task runs; the same events do afterwards.
TEST(CBusyWait, InputOfEveryKindIsIgnoredWhileTheTaskRuns)
{
    InputProbe probe;
    probe.setAcceptDrops(true);
    probe.setAttribute(Qt::WA_InputMethodEnabled);
    probe.resize(60, 40);
    probe.show();
    QMimeData clip;
    clip.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/clip.kuv"))});
    const QPointF at(10, 10);
    const std::pair<QEvent::Type, std::function<std::unique_ptr<QEvent>()>> kinds[] = {
        {QEvent::MouseButtonPress,
         [&] { return std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier); }},
        {QEvent::KeyPress, [] { return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier); }},
        {QEvent::DragEnter,
         [&] { return std::make_unique<QDragEnterEvent>(at.toPoint(), Qt::CopyAction, &clip, Qt::LeftButton, Qt::NoModifier); }},
        {QEvent::DragMove,
         [&] { return std::make_unique<QDragMoveEvent>(at.toPoint(), Qt::CopyAction, &clip, Qt::LeftButton, Qt::NoModifier); }},
        {QEvent::Drop, [&] { return std::make_unique<QDropEvent>(at, Qt::CopyAction, &clip, Qt::LeftButton, Qt::NoModifier); }},
        {QEvent::InputMethod,
         [] {
             auto e = std::make_unique<QInputMethodEvent>();
             e->setCommitString(QStringLiteral("x"));
             return e;
         }},
    };
    const auto sendAll = [&] {
        for (const auto& [type, make] : kinds) {
            const std::unique_ptr<QEvent> e = make();
            QApplication::sendEvent(&probe, e.get());
        }
    };

    std::atomic<bool> sent{false};
    QTimer::singleShot(0, &probe, [&] {
        sendAll();
        sent = true;
    });
    CBusyWait::Run([&] { WaitOnTask([&] { return sent.load(); }); });
    ASSERT_TRUE(sent);
    EXPECT_TRUE(probe.seen.isEmpty()) << probe.seen.size() << " events came through, the first of type " << int(probe.seen.value(0));

    sendAll();
    QList<QEvent::Type> all;
    for (const auto& kind : kinds)
        all << kind.first;
    EXPECT_EQ(probe.seen, all) << "every kind reaches the widget outside a wait";
}

// Two stop requests during the wait: one stop, once the wait has ended and
// its caller is back in the event loop. Outside a wait a stop comes at once.
TEST(CBusyWait, AStopRequestDuringTheWaitIsCarriedOutOnceAfterIt)
{
    std::atomic<int> stops{0};
    bool waitEnded = false;
    bool stoppedDuringTheWait = false;
    CTerminationSignals stopSignals([&](int signal) {
        EXPECT_EQ(signal, SIGTERM);
        stoppedDuringTheWait = stoppedDuringTheWait || !waitEnded;
        ++stops;
    });
    ASSERT_TRUE(stopSignals.IsInstalled());

    CBusyWait::Run([&] {
        // Raised on this thread: its handler has written the request when raise returns.
        std::raise(SIGTERM);
        std::raise(SIGTERM);
        WaitOnTask([&] { return stopSignals.IsStopDeferred() || stops > 0; });
    });
    EXPECT_EQ(stops, 0) << "nothing stopped inside the wait";
    waitEnded = true;
    ASSERT_TRUE(WaitUntil([&] { return stops > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(stoppedDuringTheWait);
    EXPECT_FALSE(stopSignals.IsStopDeferred());

    std::raise(SIGTERM);
    EXPECT_TRUE(WaitUntil([&] { return stops == 2; }));
}

// A wait that starts while the program is asked to quit (its event loops
// end at once) waits for its task without spinning: the waiting thread uses
// next to no processor time while the task runs, here until the waiting
// thread has used 200 ms of it or a second has passed.
TEST(CBusyWait, AWaitWhileTheProgramQuitsDoesNotSpin)
{
    clockid_t waiting{};
    ASSERT_EQ(pthread_getcpuclockid(pthread_self(), &waiting), 0);
    const auto usedMs = [waiting] {
        timespec t{};
        clock_gettime(waiting, &t);
        return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
    };
    double used = -1;
    QTimer::singleShot(0, [&] {
        QCoreApplication::exit(0);
        const double before = usedMs();
        CBusyWait::Run([&] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            while (usedMs() - before < 200 && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        used = usedMs() - before;
    });
    // The application's own loop, which the quit ends (and which lets the
    // next loops run again).
    QCoreApplication::exec();
    ASSERT_GE(used, 0) << "the wait did not run";
    EXPECT_LT(used, 100) << "ms of processor time used while waiting";
}

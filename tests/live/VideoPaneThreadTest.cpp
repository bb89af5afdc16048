// Many decoding threads drawing at once while the user-interface thread
// paints and takes pictures. Also built with ThreadSanitizer (extra.cmake).
#include "PaneTestSupport.h"
#include "TestUtil.h"

#include "services/AppGlobals.h"
#include "services/CPaneRepaintScheduler.h"
#include "services/CVideoPane.h"

#include <QElapsedTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <QEvent>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Panes of 64 x 48 pictures, five to a row inside parent, pane k showing
// channel k % 16 of the session.
void PlacePane(CVideoPane& pane, int k)
{
    pane.Place(5 + (k % 5) * 66, 5 + (k / 5) * 50, 5 + (k % 5) * 66 + 68, 5 + (k / 5) * 50 + 52);
}

std::vector<std::unique_ptr<CVideoPane>> MakePanes(int count, QWidget& parent, BITMAPINFOHEADER& header, CDvrSession& session)
{
    GlobalOptions.m_DirectX9 = 0;
    std::vector<std::unique_ptr<CVideoPane>> panes;
    for (int k = 0; k < count; ++k) {
        auto pane = std::make_unique<CVideoPane>();
        pane->Create(UINT(k), &parent, &header);
        PlacePane(*pane, k);
        pane->SetSource(&session, k % 16, CVideoPane::kLiveBank, false, 0);
        panes.push_back(std::move(pane));
    }
    return panes;
}

}  // namespace

TEST(VideoPaneThreads, TwentyFiveThreadsDrawingAtOnceKeepEveryPictureWhole)
{
    constexpr int kThreads = 25;
    BITMAPINFOHEADER header = PaneHeader(64, 48);
    QWidget parent;
    parent.resize(400, 320);
    CPatternSession session(CPatternSession::Fill::Uniform);
    // One pane every thread draws, and one pane of each thread's own.
    std::vector<std::unique_ptr<CVideoPane>> panes = MakePanes(kThreads + 1, parent, header, session);
    parent.show();

    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // A decoder delivers a picture, then waits for the next one.
            while (!stop) {
                panes[0]->DrawFrame();
                panes[t + 1]->DrawFrame();
                frames.fetch_add(2);
                std::this_thread::sleep_for(std::chrono::milliseconds(4));
            }
        });

    // Meanwhile: repaints, pictures for snapshots and a new placement.
    int broken = 0;
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < 20 || timer.elapsed() < 200; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (const auto& pane : {panes[0].get(), panes[1 + round % kThreads].get()}) {
            const QImage painted = pane->grab().toImage();
            if (!IsUniform(painted, QRect(2, 2, 64, 48)))
                ++broken;
            const QImage picture = pane->GetPicture();
            if (!IsUniform(picture, picture.rect()))
                ++broken;
        }
        if (round % 5 == 0)
            PlacePane(*panes[2], 2);
    }
    // Every thread draws again after the last placement.
    PumpFor(30);
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    PumpFor(20);

    EXPECT_EQ(broken, 0);
    EXPECT_EQ(session.Overlaps(), 0) << "render calls ran at once";
    EXPECT_GT(frames.load(), 2 * kThreads);
    // Every pane drew pictures and was asked to paint them.
    for (const auto& pane : panes)
        EXPECT_EQ(pane->GetLayoutIndex(), 0);
    panes.clear();
}

namespace {

// Counts the paints of the panes and the update requests of their window.
class RepaintCounter : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints[object];
        else if (event->type() == QEvent::UpdateRequest)
            ++windowUpdates;
        return false;
    }
    std::map<QObject*, int> paints;
    int windowUpdates = 0;
};

}  // namespace

TEST(VideoPaneThreads, PicturesFasterThanTheDisplayAreRepaintedOncePerRefresh)
{
    BITMAPINFOHEADER header = PaneHeader(64, 48);
    QWidget window;
    window.resize(350, 120);
    CPatternSession session(CPatternSession::Fill::Uniform);
    std::vector<std::unique_ptr<CVideoPane>> panes = MakePanes(8, window, header, session);
    RepaintCounter counter;
    for (const auto& pane : panes)
        pane->installEventFilter(&counter);
    window.installEventFilter(&counter);
    window.show();
    PumpFor(50);
    counter.paints.clear();
    counter.windowUpdates = 0;

    // A decoding thread gives every pane bursts of new pictures, ten at a
    // time, as fast as it can: a busy machine may run the thread seldom,
    // but each turn still brings more pictures than one refresh shows.
    constexpr int kBurst = 10;
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread decoder([&] {
        while (!stop) {
            for (int i = 0; i < kBurst; ++i) {
                for (const auto& pane : panes)
                    pane->DrawFrame();
                frames.fetch_add(1);
            }
            std::this_thread::yield();
        }
    });
    // At least 400 ms, and on a busy machine until the thread brought more
    // than two pictures a refresh and every pane was painted a few times.
    const int interval = CPaneRepaintScheduler::Instance()->IntervalMs();
    QElapsedTimer timer;
    timer.start();
    WaitUntil(
        [&] {
            if (timer.elapsed() < 400 || frames.load() <= 2 * (int(timer.elapsed() / interval) + 4))
                return false;
            for (const auto& pane : panes)
                if (counter.paints[pane.get()] < 5)
                    return false;
            return true;
        },
        20000);
    stop = true;
    decoder.join();
    const int refreshesWhileDrawn = int(timer.elapsed() / interval) + 2;
    PumpFor(40);
    const qint64 elapsed = timer.elapsed();

    const int refreshes = int(elapsed / interval) + 2;
    ASSERT_GT(frames.load(), 2 * refreshesWhileDrawn) << "the pictures came faster than the display refreshes";
    for (const auto& pane : panes) {
        const int paints = counter.paints[pane.get()];
        EXPECT_LE(paints, refreshes) << "pane " << pane->GetID();
        EXPECT_GE(paints, 5) << "pane " << pane->GetID();
    }
    EXPECT_LE(counter.windowUpdates, refreshes) << "one update of the window per refresh";
    // The last pass showed each pane's newest picture.
    for (const auto& pane : panes) {
        QImage shown = pane->grab().toImage();
        EXPECT_TRUE(IsUniform(shown, QRect(2, 2, 64, 48)));
    }
}

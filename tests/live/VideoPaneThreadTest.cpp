// Many decoding threads drawing at once while the user-interface thread
// paints and takes pictures. Also built with ThreadSanitizer (extra.cmake).
#include "PaneTestSupport.h"
#include "TestUtil.h"

#include "app/AppGlobals.h"
#include "live/CVideoPane.h"

#include <QElapsedTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

TEST(VideoPaneThreads, TwentyFiveThreadsDrawingAtOnceKeepEveryPictureWhole)
{
    constexpr int kThreads = 25;
    GlobalOptions.m_DirectX9 = 0;
    BITMAPINFOHEADER header = PaneHeader(64, 48);
    QWidget parent;
    parent.resize(400, 320);
    CPatternSession session(CPatternSession::Fill::Uniform);
    // One pane every thread draws, and one pane of each thread's own.
    std::vector<std::unique_ptr<CVideoPane>> panes;
    for (int k = 0; k <= kThreads; ++k) {
        auto pane = std::make_unique<CVideoPane>();
        pane->Create(UINT(k), &parent, &header);
        pane->Place(5 + (k % 5) * 66, 5 + (k / 5) * 50, 5 + (k % 5) * 66 + 68, 5 + (k / 5) * 50 + 52);
        pane->SetSource(&session, k % 16, CVideoPane::kLiveBank, false, 0);
        panes.push_back(std::move(pane));
    }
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
            panes[2]->Place(5 + 2 * 66, 5, 5 + 2 * 66 + 68, 5 + 52);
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

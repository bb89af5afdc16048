// The motion-area editor's pictures: the area and the drag marked on what
// the session renders, also while the decoding thread draws and the
// operator drags at the same time (run under ThreadSanitizer too).
#include "remotesetup/CMotionAreaEditor.h"
#include "remotesetup/MotionArea.h"

#include "dvrlib/CDvrSession.h"

#include "SetupGridTestSupport.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A session whose every picture is plain grey.
class GreySession : public CDvrSession {
public:
    static constexpr DWORD kGrey = 0x00C0C0C0;
    std::atomic<int> renders{0};

    int RenderChannel(int, int width, int height, BYTE* buffer, int, int, const PictureOptions*) override
    {
        auto* pixels = reinterpret_cast<DWORD*>(buffer);
        std::fill(pixels, pixels + std::size_t(width) * height, kGrey);
        ++renders;
        return 0;
    }
};

TEST(MotionAreaEditorTest, PicturesShowTheAreaAndTheDragAlsoFromTheDecodingThread)
{
    GridDvr dvr(3, true);
    DvrCameraConfig& cam = dvr.Camera();
    cam.record[1].resolution = 0x12;
    cam.record[1].motionDetection = 1;
    cam.motion[1].areaMode = 1;
    std::memset(cam.motion[1].rowMasks, 0xFF, sizeof(cam.motion[1].rowMasks));
    cam.motion[1].rowMasks[0] &= ~1u;
    cam.motion[1].setCells = 329;
    GridRecorder page;
    GreySession session;
    CMotionAreaEditor* editor = ShowAreaEditor(dvr, page, 1);
    editor->SetSource(&session, 1, CVideoPane::kLiveBank, true, 0x8E7154);

    ASSERT_EQ(editor->DrawFrame(), TRUE);
    QImage frame = editor->Frame();
    ASSERT_EQ(frame.size(), QSize(352, 288));
    const auto pixel = [&](int x, int y) { return DWORD(frame.pixel(x, y)) & 0xFFFFFF; };
    EXPECT_EQ(pixel(8, 10), 0xC0C0C0u) << "above the NTSC area";
    EXPECT_EQ(pixel(8, 24 + 8), MotionArea::Tint(GreySession::kGrey)) << "cell 0 is out of the area";
    EXPECT_EQ(pixel(16 + 8, 24 + 8), 0xC0C0C0u);
    EXPECT_EQ(pixel(16, 24 + 8), 0x3F3F3Fu) << "a grid line";

    // A right drag is framed in yellow while it runs.
    QTest::mousePress(editor, Qt::RightButton, {}, QPoint(2 + 40, 2 + 24 + 40));
    ASSERT_TRUE(editor->IsDragging());
    editor->DrawFrame();
    frame = editor->Frame();
    EXPECT_EQ(pixel(32, 24 + 32), 0xFFFF00u);
    EXPECT_EQ(pixel(47, 24 + 47), 0xFFFF00u);
    QTest::mouseRelease(editor, Qt::RightButton, {}, QPoint(2 + 40, 2 + 24 + 40));

    // The decoding thread draws while the operator drags and the page moves
    // the area.
    std::atomic<bool> stop{false};
    // Paced like a decoder (a picture at a time, never holding the pane lock
    // back to back), so that the UI thread gets the lock between pictures.
    std::thread decoder([&] {
        while (!stop) {
            editor->DrawFrame();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    for (int i = 0; i < 40; ++i) {
        QTest::mousePress(editor, i % 2 ? Qt::LeftButton : Qt::RightButton, {}, QPoint(2 + 5 + i, 2 + 30));
        QTest::mouseMove(editor, QPoint(2 + 200, 2 + 200));
        QTest::mouseRelease(editor, i % 2 ? Qt::LeftButton : Qt::RightButton, {}, QPoint(2 + 200, 2 + 200));
        editor->PlaceArea();
        QCoreApplication::processEvents();
    }
    while (session.renders.load() <= 40)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop = true;
    decoder.join();
    EXPECT_GT(session.renders.load(), 40);
    EXPECT_LE(cam.motion[1].setCells, 330);
    editor->SetSource(nullptr, 0, CVideoPane::kLiveBank, false, 0);
}

}  // namespace

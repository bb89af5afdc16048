/*
 * Exercises the video pane: frames drawn on another thread, the background shown when there is no
 * picture, hiding on a zero-size placement, picture copies taken while a thread draws, and the
 * choice between the OpenGL path and the buffer path. Every fixture test creates pane 7 in a
 * parent, with the member header passed by address, and places it so that the widget is 180 x 148.
 * A 176 x 144 picture sits two pixels in from each edge, inside a white frame. CPlaneSession feeds
 * raw decoder planes and an overlay so that the OpenGL path's scaling and composition can be
 * checked.
 */
#include "PaneTestSupport.h"
#include "TestUtil.h"

#include "controls/ControlWindows.h"
#include "services/AppGlobals.h"
#include "services/CVideoPane.h"

#include <QGuiApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Passed to every SetSource call; the no-picture case compares the pane's inside against it
// through ColorFromRef.
constexpr COLORREF kBackground = 0x8E7154;

// A pane of 176 x 144 pictures in a parent window, placed at (10, 10).
class VideoPaneTest : public ::testing::Test {
protected:
    // m_DirectX9 = 0 keeps the pane on the buffer path, since the option is read at each Place;
    // OpenGL tests set it to 1 and place again.
    void SetUp() override
    {
        GlobalOptions.m_DirectX9 = 0;
        parent.resize(400, 300);
        // The pane keeps the header's address: reassigning header changes the picture size at the
        // next Place.
        pane.Create(7, &parent, &header);
        // Right and bottom are left/top + 176 + 4, giving 180 x 148: the picture plus two pixels
        // on each side, hence the (2, 2) offsets in the checks.
        pane.Place(10, 10, 10 + 176 + 4, 10 + 144 + 4);
        parent.show();
    }

    // The pane as painted now (after the posted repaints were handled).
    QImage Painted()
    {
        // Posted repaints must run before grab(), or the image would predate the last DrawFrame.
        PumpFor(20);
        return pane.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Members are destroyed in reverse order, so pane goes before parent and header, which it
    // refers to.
    BITMAPINFOHEADER header = PaneHeader(176, 144);
    QWidget parent;
    CVideoPane pane;
};

}  // namespace

TEST_F(VideoPaneTest, FrameDrawnOnADecodingThreadIsPaintedInsideTheFrame)
{
    CPatternSession session;
    pane.SetSource(&session, 3, CVideoPane::kLiveBank, false, kBackground);
    BOOL drawn = FALSE;
    // DrawFrame runs on its own thread and is joined before any check, so `drawn` is read only
    // after the write.
    std::thread decoder([&] { drawn = pane.DrawFrame(); });
    decoder.join();
    EXPECT_TRUE(drawn);
    EXPECT_EQ(pane.GetLayoutIndex(), 0);

    const QImage painted = Painted();
    ASSERT_EQ(painted.size(), QSize(180, 148));
    // Picture points shift by (2, 2) into widget space, so (175, 143) is read at (177, 145), the
    // last picture pixel before the frame; the frame points that follow lie in the outer two
    // pixels of every side, up to the corner (179, 147).
    for (const QPoint p : {QPoint(0, 0), QPoint(5, 9), QPoint(175, 143), QPoint(100, 70)})
        EXPECT_EQ(painted.pixel(p + QPoint(2, 2)), CPatternSession::PatternPixel(3, p.x(), p.y())) << p.x() << "," << p.y();
    // The white frame on all four sides.
    for (const QPoint p : {QPoint(0, 0), QPoint(1, 70), QPoint(90, 1), QPoint(178, 70), QPoint(90, 147), QPoint(179, 147)})
        EXPECT_EQ(painted.pixel(p), qRgb(255, 255, 255)) << p.x() << "," << p.y();
    // Painting reused what the decoding thread rendered.
    EXPECT_EQ(session.Renders(), 1);
}

TEST_F(VideoPaneTest, WithoutAPictureThePaneShowsItsBackground)
{
    CDvrSession noDecoders;  // no channel is open: nothing to render
    CPatternSession pattern;
    struct Case {
        const char* what;
        CDvrSession* session;
        bool drawn;
    };
    // The cases run in turn on one pane, so each SetSource must replace what the case before it
    // left.
    const Case cases[] = {{"no source", nullptr, false}, {"no decoder for the channel", &noDecoders, false}, {"a picture", &pattern, true}};
    for (const Case& c : cases) {
        pane.SetSource(c.session, 0, CVideoPane::kLiveBank, false, kBackground);
        EXPECT_EQ(pane.DrawFrame() != FALSE, c.drawn) << c.what;
        const QImage painted = Painted();
        // Widget (50, 50) is picture (48, 48) because of the frame offset, which is why the
        // pattern is read there.
        const QRgb inside = painted.pixel(50, 50);
        if (c.drawn)
            EXPECT_EQ(inside, CPatternSession::PatternPixel(0, 48, 48)) << c.what;
        else
            EXPECT_EQ(inside, ColorFromRef(kBackground).rgb()) << c.what;
    }
}

TEST_F(VideoPaneTest, PlacedWithBottomZeroThePaneIsHiddenAndHoldsNoBuffer)
{
    CPatternSession session;
    pane.SetSource(&session, 0, CVideoPane::kLiveBank, true, kBackground);
    // The `true` source starts with no buffer until the pane is placed with a size.
    EXPECT_FALSE(pane.HasBuffer()) << "a new source starts without a picture";
    pane.Place(10, 10, 10 + 176 + 4, 10 + 144 + 4);
    EXPECT_TRUE(pane.isVisible());
    EXPECT_TRUE(pane.HasBuffer());
    EXPECT_EQ(pane.geometry(), QRect(10, 10, 180, 148));

    // An all-zero placement hides the pane and frees its buffer; DrawFrame then fails without a
    // render.
    pane.Place(0, 0, 0, 0);
    EXPECT_FALSE(pane.isVisible());
    EXPECT_FALSE(pane.HasBuffer());
    EXPECT_FALSE(pane.DrawFrame());
    EXPECT_FALSE(pane.HasBuffer());
    EXPECT_EQ(session.Renders(), 0);

    // A new size of the shared header takes effect at the next placement.
    header = PaneHeader(352, 288);
    // 356 x 292 is the new 352 x 288 picture plus the 4-pixel frame.
    pane.Place(34, 22, 34 + 356, 22 + 292);
    EXPECT_TRUE(pane.isVisible());
    EXPECT_TRUE(pane.DrawFrame());
    EXPECT_EQ(pane.GetPicture().size(), QSize(352, 288));
}

TEST_F(VideoPaneTest, GetPictureIsAConsistentCopyWhileAThreadDraws)
{
    EXPECT_TRUE(pane.GetPicture().isNull()) << "no source, no picture";

    // With the Uniform fill a whole picture is expected to be one colour, so a mixed copy means it
    // was taken mid-draw.
    CPatternSession session(CPatternSession::Fill::Uniform);
    pane.SetSource(&session, 1, CVideoPane::kLiveBank, false, kBackground);
    std::atomic<bool> stop{false};
    std::thread decoder([&] {
        while (!stop)
            pane.DrawFrame();
    });
    int inconsistent = 0;
    QRgb last = 0;
    int changes = 0;
    for (int i = 0; i < 150; ++i) {
        const QImage picture = pane.GetPicture();
        if (!IsUniform(picture, picture.rect()))
            ++inconsistent;
        if (picture.pixel(0, 0) != last)
            ++changes;
        last = picture.pixel(0, 0);
        // The copy stays as it was while the thread goes on drawing.
        const QImage kept = picture;
        std::this_thread::yield();
        if (!IsUniform(kept, kept.rect()) || kept.pixel(0, 0) != last)
            ++inconsistent;
    }
    stop = true;
    decoder.join();
    EXPECT_EQ(inconsistent, 0);
    // Each of the 150 copies must differ at (0, 0) from the one before it.
    EXPECT_EQ(changes, 150) << "every call renders afresh";
    EXPECT_EQ(session.Overlaps(), 0);
}

TEST(VideoPaneOpenGL, RenderersThatDrawInSoftwareAreKnownByName)
{
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},
        {"Google SwiftShader", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
    };
    // The empty renderer name counts as hardware.
    for (const auto& c : cases)
        EXPECT_EQ(CVideoPane::IsSoftwareRenderer(c.renderer), c.software) << c.renderer;
}

TEST_F(VideoPaneTest, ASoftwareRendererLeavesThePanesWithoutOpenGLUnlessAllowed)
{
    const QByteArray renderer = CVideoPane::OpenGLRenderer();
    GlobalOptions.m_DirectX9 = 1;
    pane.Place(10, 10, 10 + 176 + 4, 10 + 144 + 4);
    EXPECT_EQ(pane.UsesOpenGL(), !renderer.isEmpty() && !CVideoPane::IsSoftwareRenderer(renderer)) << renderer.constData();
    // The permission is read at Place and reset right after; UsesOpenGL below shows the pane keeps
    // the choice made at that placement.
    CVideoPane::AllowSoftwareOpenGL(true);
    pane.Place(10, 10, 10 + 176 + 4, 10 + 144 + 4);
    CVideoPane::AllowSoftwareOpenGL(false);
    // An empty renderer name means no OpenGL at all, whatever the permission.
    EXPECT_EQ(pane.UsesOpenGL(), !renderer.isEmpty()) << renderer.constData();
}

TEST_F(VideoPaneTest, OpenGLPathOnlyWhenTheOptionIsOnAndOpenGLWorks)
{
    GlobalOptions.m_DirectX9 = 1;
    pane.Place(10, 10, 10 + 176 + 4, 10 + 144 + 4);
    EXPECT_EQ(pane.UsesOpenGL(), CVideoPane::OpenGLAvailable());
    // Either way the pane still hands out pictures for snapshots.
    CPatternSession session;
    pane.SetSource(&session, 2, CVideoPane::kLiveBank, false, kBackground);
    EXPECT_EQ(pane.GetPicture().pixel(10, 20), CPatternSession::PatternPixel(2, 10, 20));

    // Switching the option off takes effect at the next Place and brings the buffer back.
    GlobalOptions.m_DirectX9 = 0;
    pane.Place(10, 10, 10 + 176 + 4, 10 + 144 + 4);
    EXPECT_FALSE(pane.UsesOpenGL());
    EXPECT_TRUE(pane.HasBuffer());
}

namespace {

// Decoder planes of one grey and an overlay that is transparent (0xFF000000)
// except for a white 4 x 4 block at its top-left corner.
class CPlaneSession : public CDvrSession {
public:
    static constexpr int kWidth = 64, kHeight = 48;

    // Y is 64 x 48 of value 126; U and V share one plane of a quarter that size, 32 x 24 of 128.
    CPlaneSession() : m_y(kWidth * kHeight, 126), m_chroma(kWidth * kHeight / 4, 128) {}

    int GetChannelFrameInfo(int, int* stride, int* width, int* height, const BYTE** y, const BYTE** u, const BYTE** v, int) override
    {
        *stride = kWidth;
        *width = kWidth;
        *height = kHeight;
        *y = m_y.data();
        *u = *v = m_chroma.data();
        return 17;
    }

    int RenderChannelOverlay(int, int width, int height, QRect* place, BYTE* buffer, int, int, const PictureOptions*) override
    {
        auto* pixels = reinterpret_cast<QRgb*>(buffer);
        for (int i = 0; i < width * height; ++i)
            pixels[i] = 0xFF000000u;
        // After the whole buffer is set to 0xFF000000, only the 4 x 4 top-left block gets
        // 0x00FFFFFF.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                pixels[y * width + x] = 0x00FFFFFFu;
        *place = QRect(10, 8, 100, 80);
        ++overlays;
        return 0;
    }

    int overlays = 0;

private:
    std::vector<BYTE> m_y, m_chroma;
};

}  // namespace

// Software OpenGL is allowed only around the availability check and the Place, so the run is the
// same on any renderer.
TEST_F(VideoPaneTest, OpenGLPathScalesThePlanesAndAddsTheOverlay)
{
    // The path is the same whichever renderer runs it.
    CVideoPane::AllowSoftwareOpenGL(true);
    const bool available = CVideoPane::OpenGLAvailable();
    GlobalOptions.m_DirectX9 = 1;
    pane.Place(10, 10, 10 + 176 + 4, 10 + 144 + 4);
    CVideoPane::AllowSoftwareOpenGL(false);
    // The OpenGL run of these tests (under Xvfb) sets KUV_REQUIRE_OPENGL.
    if (!available && qEnvironmentVariableIsSet("KUV_REQUIRE_OPENGL"))
        FAIL() << "no OpenGL under " << QGuiApplication::platformName().toStdString();
    // Without the KUV_REQUIRE_OPENGL variable, a missing OpenGL skips the test instead of failing
    // it.
    if (!available)
        GTEST_SKIP() << "no OpenGL on this platform";
    ASSERT_TRUE(pane.UsesOpenGL());
    CPlaneSession session;
    pane.SetSource(&session, 0, CVideoPane::kLiveBank, false, kBackground);
    EXPECT_TRUE(pane.DrawFrame());
    EXPECT_TRUE(pane.DrawFrame());
    // Two DrawFrame calls in quick succession compose the overlay only once.
    EXPECT_EQ(session.overlays, 1) << "the overlay is composed once a second";

    const QImage painted = Painted();
    // A tolerance of 3 per channel absorbs rounding from colour conversion and scaling.
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 && std::abs(qBlue(a) - qBlue(b)) <= 3;
    };
    const QPoint inner(2, 2);
    EXPECT_TRUE(near(painted.pixel(inner + QPoint(60, 48)), qRgb(128, 128, 128))) << std::hex << painted.pixel(inner + QPoint(60, 48));
    EXPECT_TRUE(near(painted.pixel(inner + QPoint(150, 120)), qRgb(0, 0, 0))) << std::hex << painted.pixel(inner + QPoint(150, 120));
    EXPECT_TRUE(near(painted.pixel(inner + QPoint(1, 1)), qRgb(255, 255, 255))) << std::hex << painted.pixel(inner + QPoint(1, 1));
    EXPECT_EQ(painted.pixel(0, 0), qRgb(255, 255, 255)) << "the frame";
}

// The channel decoder on real MPEG-4 streams coded by libavcodec at test
// time: its pictures against libavcodec used directly, the key-picture
// wait, picture format switches, bad records, and the composition of the
// 32-bit picture (placement, bars, marks, text records, no decoder).
#include "DecoderTestSupport.h"

#include "dvrlib/CFrameImageProcessor.h"
#include "dvrlib/ChannelOverlay.h"
#include "dvrlib/ColorConversion.h"
#include "dvrlib/PictureOptions.h"

#include <gtest/gtest.h>

#include <QRect>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Options with no texts, so that only picture and bars are drawn.
PictureOptions BareOptions(BYTE layout = 0, DWORD background = 0xFFFFFFFF)
{
    // Starts from the PictureOptions defaults, so every field not set here keeps its default
    // value; the text mark test changes textRecordDisplay on the result.
    PictureOptions options;
    options.postprocessLevel = 0;
    options.layout = layout;
    // Zero clears all four text places, so only picture, bars and marks are drawn; the live test
    // uses the same assignment to compare RenderChannel's output pixel for pixel.
    options.datePlace = options.timePlace = options.titlePlace = options.namePlace = 0;
    // The tests show 0xFFFFFFFF drawn as PICTURE_DEFAULT_BACKGROUND. Any other value is drawn with
    // its top byte set to 0xFF, so 0x00123456 becomes 0xFF123456.
    options.background = background;
    return options;
}

// A YV12 picture in planes of its own: width x height luma, stride = width.
struct Planes {
    int width = 0;
    int height = 0;
    std::vector<BYTE> y, u, v;

    // Members are built in declaration order, so u is sized before v copies u.size(). The chroma
    // planes are (w / 2) x (h / 2), e.g. 176 x 120 = 21120 bytes for a 352 x 240 picture.
    Planes(int w, int h) : width(w), height(h), y(std::size_t(w) * h), u(std::size_t(w / 2) * (h / 2)), v(u.size()) {}

    // The first height rows of a decoded frame, its first luma row replaced
    // by the second as the channel decoder does.
    static Planes OfFrame(const AVFrame* f, int height)
    {
        Planes p(f->width, height);
        // Only height rows are copied, which can be fewer than the frame holds, as for format 17's
        // 120 rows. Row 0 reads source row 1; every other row reads itself.
        for (int row = 0; row < height; ++row)
            std::memcpy(&p.y[std::size_t(row) * p.width], f->data[0] + std::size_t(row ? row : 1) * f->linesize[0], std::size_t(p.width));
        // Chroma rows are copied as they are, with no row replaced, at half the width and half the
        // height.
        for (int row = 0; row < height / 2; ++row) {
            std::memcpy(&p.u[std::size_t(row) * (p.width / 2)], f->data[1] + std::size_t(row) * f->linesize[1], std::size_t(p.width / 2));
            std::memcpy(&p.v[std::size_t(row) * (p.width / 2)], f->data[2] + std::size_t(row) * f->linesize[2], std::size_t(p.width / 2));
        }
        return p;
    }
    // The current picture of a decoder.
    static Planes OfDecoder(CDvrSession& session, int channel = 0, int bank = 0)
    {
        int stride = 0, width = 0, height = 0;
        const BYTE *y = nullptr, *u = nullptr, *v = nullptr;
        // A negative result means the channel has no decoder. The empty 0 x 0 planes then differ
        // from any real picture under operator==.
        if (session.GetChannelFrameInfo(channel, &stride, &width, &height, &y, &u, &v, bank) < 0)
            return Planes(0, 0);
        Planes p(width, height);
        // The decoder's chroma stride is taken as stride / 2; the postprocess test checks the same
        // relation on libavcodec's frames.
        for (int row = 0; row < height; ++row)
            std::memcpy(&p.y[std::size_t(row) * width], y + std::size_t(row) * stride, std::size_t(width));
        for (int row = 0; row < height / 2; ++row) {
            std::memcpy(&p.u[std::size_t(row) * (width / 2)], u + std::size_t(row) * (stride / 2), std::size_t(width / 2));
            std::memcpy(&p.v[std::size_t(row) * (width / 2)], v + std::size_t(row) * (stride / 2), std::size_t(width / 2));
        }
        return p;
    }
    // Equal only when both sizes and all three planes match byte for byte, so a single differing
    // sample fails a comparison.
    bool operator==(const Planes& o) const { return width == o.width && height == o.height && y == o.y && u == o.u && v == o.v; }

    // Scaled by libswscale (fast bilinear) to w x h.
    Planes Scaled(int w, int h) const
    {
        Planes out(w, h);
        // A new context is made for each call and freed below. Fast bilinear is the filter whose
        // output the scaled pane in the first test must match exactly.
        SwsContext* sws = sws_getContext(width, height, AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_YUV420P, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        const BYTE* const src[4] = {y.data(), u.data(), v.data(), nullptr};
        // The planes are packed, so each stride is its plane's width, with no padding.
        const int srcStrides[4] = {width, width / 2, width / 2, 0};
        BYTE* const dst[4] = {out.y.data(), out.u.data(), out.v.data(), nullptr};
        const int dstStrides[4] = {w, w / 2, w / 2, 0};
        // Converts all height source rows in one slice.
        sws_scale(sws, src, srcStrides, 0, height, dst, dstStrides);
        sws_freeContext(sws);
        return out;
    }
    // The first columns columns in 32-bit pixels, top-down, by our conversion.
    std::vector<DWORD> Bgra(int columns) const
    {
        // columns may be less than width: the pane check asks for 330 of 336 columns, while the
        // source strides stay at the full width.
        std::vector<DWORD> out(std::size_t(columns) * height);
        // Starts at the last luma and chroma rows with negative strides. This is the same form the
        // live test passes for the decoder's planes, so the result is laid out as RenderChannel
        // draws it.
        Yv12ToBgra(&y[std::size_t(height - 1) * width], &u[std::size_t(height / 2 - 1) * (width / 2)],
                   &v[std::size_t(height / 2 - 1) * (width / 2)], columns, height, -width, -(width / 2),
                   reinterpret_cast<BYTE*>(out.data()), columns * 4);
        return out;
    }
    // The same by libswscale's own YUV420P to BGRA conversion.
    std::vector<DWORD> SwsBgra() const
    {
        std::vector<DWORD> out(std::size_t(width) * height);
        // SWS_POINT at equal sizes converts without scaling. Its colour maths is a separate
        // implementation, so callers allow a difference of 2 against it.
        SwsContext* sws = sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
        const BYTE* const src[4] = {y.data(), u.data(), v.data(), nullptr};
        const int srcStrides[4] = {width, width / 2, width / 2, 0};
        BYTE* const dst[4] = {reinterpret_cast<BYTE*>(out.data()), nullptr, nullptr, nullptr};
        // BGRA is written to one packed plane of 4 bytes a pixel.
        const int dstStrides[4] = {width * 4, 0, 0, 0};
        sws_scale(sws, src, srcStrides, 0, height, dst, dstStrides);
        sws_freeContext(sws);
        return out;
    }
};

// The largest difference of a colour byte between a rectangle of a target
// (width pixels a row) and a picture of its own (columns a row).
int MaxDifference(const std::vector<DWORD>& target, int width, QRect place, const std::vector<DWORD>& picture)
{
    // Target pixels are read at place's offset using the target's row width; picture pixels are
    // read from a packed picture of place.width() columns.
    int worst = 0;
    for (int row = 0; row < place.height(); ++row) {
        for (int col = 0; col < place.width(); ++col) {
            const DWORD a = target[std::size_t(place.y() + row) * width + place.x() + col];
            const DWORD b = picture[std::size_t(row) * place.width() + col];
            // Only the three low bytes are compared, so alpha never counts.
            for (int shift = 0; shift < 24; shift += 8)
                worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
        }
    }
    // 0 means every compared pixel matches in all three colour bytes.
    return worst;
}

class ChannelDecoderTest : public ::testing::Test {
protected:
    // Renders channel 0 of the live bank into a width x height target.
    std::vector<DWORD> Render(int width, int height, const PictureOptions* options, int* index = nullptr)
    {
        // Prefilled with a value that the bar test counts afterwards, to prove every pixel was
        // written.
        std::vector<DWORD> target(std::size_t(width) * height, 0x12345678);
        // Bank 0 and hint -1, so a layout is searched for or made. The result is the layout's
        // index, or -1 when the channel has no decoder.
        const int i = session.RenderChannel(0, width, height, reinterpret_cast<BYTE*>(target.data()), 0, -1, options);
        if (index)
            *index = i;
        return target;
    }

    // Each picture goes to channel 0 with the time 30:00 and padding 1, unless a test passes its
    // own.
    void FeedPicture(const CodedPicture& picture, BYTE format, const SimRecordTime& time = RecordTime(30, 0), int padding = 1)
    {
        session.Feed(MakeVideoRecord(0, picture.key, picture.stream, format, padding, time));
    }

    // The fixture is made anew for each test, so open channels and the frame count start fresh.
    DecoderSession session;
};

TEST_F(ChannelDecoderTest, PicturesAreThoseOfLibavcodecUsedDirectly)
{
    struct Case {
        BYTE format;
        int width, usedHeight;
    };
    // usedHeight is the height the decoder shows; for format 17 it is 120 rows, and OfFrame cuts
    // the reference frame to it.
    for (const Case c : {Case{18, 352, 240}, Case{20, 704, 480}, Case{17, 352, 120}}) {
        SCOPED_TRACE(int(c.format));
        CChannelDecoder* decoder = session.Open(0x0001);
        ASSERT_TRUE(decoder);
        // 8 pictures with a key interval of 4, so the keys are at 0 and 4.
        const std::vector<CodedPicture> pictures = EncodePictures(c.format, 8, 4);
        ASSERT_EQ(pictures.size(), 8u);
        ReferenceDecoder reference(c.format);
        const BYTE* firstY = nullptr;
        for (std::size_t n = 0; n < pictures.size(); ++n) {
            FeedPicture(pictures[n], c.format);
            ASSERT_TRUE(reference.Decode(pictures[n].stream));
            // FrameCount counts decoded pictures, so here it rises by one with each record fed.
            ASSERT_EQ(session.FrameCount(), n + 1);
            const Planes expected = Planes::OfFrame(reference.Frame(), c.usedHeight);
            // The message names the index of the first picture that differs.
            ASSERT_TRUE(Planes::OfDecoder(session) == expected) << "picture " << n;
            // The planes are the decoder's own, the same from picture to picture.
            int stride = 0;
            const BYTE* y = nullptr;
            session.GetChannelFrameInfo(0, &stride, nullptr, nullptr, &y, nullptr, nullptr, 0);
            // The stride may exceed the picture width but is never smaller.
            EXPECT_GE(stride, c.width);
            if (n == 0)
                firstY = y;
            // The luma pointer stays fixed from picture to picture, so a pointer taken once from
            // GetChannelFrameInfo goes on reading the current picture.
            EXPECT_EQ(y, firstY);
        }
        // The reference's last frame, which matches the decoder's current picture after the loop.
        const Planes expected = Planes::OfFrame(reference.Frame(), c.usedHeight);

        // At the picture's own size: exactly our conversion of libavcodec's
        // picture, within 2 of libswscale's own conversion.
        const PictureOptions fill = BareOptions(1);
        // Layout 1 fills the target, so at the picture's own size there are no bars and every
        // pixel is picture.
        const std::vector<DWORD> target = Render(c.width, c.usedHeight, &fill);
        const QRect whole(0, 0, c.width, c.usedHeight);
        // A difference of zero shows that RenderChannel converts with Yv12ToBgra and does not
        // scale at equal sizes.
        EXPECT_EQ(MaxDifference(target, c.width, whole, expected.Bgra(c.width)), 0);
        EXPECT_LE(MaxDifference(target, c.width, whole, expected.SwsBgra()), 2);

        // Scaled into a pane whose width is not a multiple of 8: the scaler
        // writes 8-pixel-rounded rows, of which 330 columns show.
        const std::vector<DWORD> pane = Render(330, 250, &fill);
        // For a 330-wide pane the scaler writes 336 columns, the next multiple of 8. Scaling the
        // reference to 336 x 250 and converting its first 330 columns reproduces the pane exactly.
        EXPECT_EQ(MaxDifference(pane, 330, QRect(0, 0, 330, 250), expected.Scaled(336, 250).Bgra(330)), 0);

        // Closing the channel and clearing the recorded frames makes the next format open a new
        // decoder, with FrameCount starting again from 0.
        session.SetOpenChannels(0, 0);
        session.ClearFrames();
    }
}

TEST_F(ChannelDecoderTest, PostprocessedPicturesAreThoseOfTheImageProcessor)
{
    // Opened with 6, the same value passed to the reference Postprocess call below, so both filter
    // alike.
    session.Open(0x0001, 0, 6);
    // 3 pictures with a key interval of 30, so only the first is a key.
    const std::vector<CodedPicture> pictures = EncodePictures(18, 3, 30);
    ReferenceDecoder reference(18);
    CFrameImageProcessor processor;
    // One processor is reused for every picture.
    for (const CodedPicture& picture : pictures) {
        FeedPicture(picture, 18);
        ASSERT_TRUE(reference.Decode(picture.stream));
        // The filter reads a little around the picture, in the source and in
        // the destination: it works on the decoded frame as the decoder gets
        // it, into planes that start blank like the decoder's own.
        const AVFrame* f = reference.Frame();
        const int stride = f->linesize[0];
        // The buffers and copies below assume chroma rows of half the luma stride.
        ASSERT_EQ(f->linesize[1], stride / 2);
        // The destination holds 240 rows at the full stride. Because the filter reads around the
        // picture in the destination too, it is filled with the values the decoder's blank planes
        // hold, as the key-wait test checks.
        std::vector<BYTE> y(std::size_t(stride) * 240, 0x49), u(std::size_t(stride / 2) * 120, 0x94), v(u.size(), 0x73);
        // Only 240 source rows are declared, whatever the frame itself holds.
        processor.SetSourcePlanes(f->data[0], f->data[1], f->data[2], stride, 240);
        // The filtered region starts at 0, 0 and covers the whole 352 x 240 picture.
        ASSERT_TRUE(processor.Postprocess(0, 0, 352, 240, 0, 6, y.data(), u.data(), v.data()));
        // A shallow copy keeps the frame's width and luma linesize but points the planes at the
        // filtered buffers. OfFrame then applies the decoder's row-0 rule to the filtered picture.
        AVFrame filtered = *f;
        filtered.data[0] = y.data();
        filtered.data[1] = u.data();
        filtered.data[2] = v.data();
        // The chroma linesize is stride / 2, because the filtered buffers were laid out that way.
        filtered.linesize[1] = filtered.linesize[2] = stride / 2;
        const Planes expected = Planes::OfFrame(&filtered, 240);
        const Planes got = Planes::OfDecoder(session);
        EXPECT_TRUE(got == expected);
        EXPECT_FALSE(got == Planes::OfFrame(f, 240));  // the filter did change it
    }
}

TEST_F(ChannelDecoderTest, ShowsNothingBeforeTheFirstKeyPicture)
{
    // Keys at 0, 4 and 8.
    const std::vector<CodedPicture> pictures = EncodePictures(18, 10, 4);
    // Guards the key positions that the rest of the test depends on.
    ASSERT_EQ(pictures.size(), 10u);
    ASSERT_TRUE(pictures[4].key && pictures[8].key && !pictures[5].key);
    CChannelDecoder* decoder = session.Open(0x0001);
    // Read right after opening, before any record arrives: these are the blank planes the decoder
    // starts with.
    const Planes blank = Planes::OfDecoder(session);
    EXPECT_EQ(blank.y[100], 0x49);
    EXPECT_EQ(blank.u[100], 0x94);
    EXPECT_EQ(blank.v[100], 0x73);

    // Pictures 1 to 3 are not keys, so the decoder drops them while it waits.
    for (int n = 1; n < 4; ++n)
        FeedPicture(pictures[std::size_t(n)], 18);
    EXPECT_EQ(session.FrameCount(), 0u);
    EXPECT_TRUE(decoder->WaitingForKey());
    EXPECT_TRUE(Planes::OfDecoder(session) == blank);

    // A record marked key whose bytes give no picture does not end the wait.
    const std::vector<BYTE> noise(400, 0xA5);
    FeedPicture(CodedPicture{noise, true}, 18);
    EXPECT_TRUE(decoder->WaitingForKey());
    EXPECT_EQ(session.FrameCount(), 0u);

    // Picture 4 ends the wait, and picture 5, which follows it, decodes too: 2 frames.
    FeedPicture(pictures[4], 18);
    FeedPicture(pictures[5], 18);
    EXPECT_FALSE(decoder->WaitingForKey());
    ASSERT_EQ(session.FrameCount(), 2u);
    // The frame event carries sub 32, the same value the live test counts per channel.
    EXPECT_EQ(session.Frames()[0].sub, 32);
    EXPECT_EQ(session.Frames()[0].channel, 0);

    // A channel opened again waits again.
    session.SetOpenChannels(0, 0);
    decoder = session.Open(0x0001);
    // Picture 6 is not a key, so it is dropped; picture 8 is a key, so the count reaches 3.
    FeedPicture(pictures[6], 18);
    EXPECT_TRUE(decoder->WaitingForKey());
    EXPECT_EQ(session.FrameCount(), 2u);
    FeedPicture(pictures[8], 18);
    EXPECT_EQ(session.FrameCount(), 3u);
}

TEST_F(ChannelDecoderTest, FollowsPictureFormatSwitchesAndKeepsItsSizeForUnknownCodes)
{
    CChannelDecoder* decoder = session.Open(0x0001);
    // A newly opened decoder starts at format 18, 352 x 240.
    EXPECT_EQ(decoder->PictureFormat(), 18);
    EXPECT_EQ(decoder->DecoderWidth(), 352);
    EXPECT_EQ(decoder->UsedHeight(), 240);

    struct Step {
        BYTE streamFormat;  // what the pictures are coded at
        BYTE code;          // what the records say
        int width, height;  // the picture shown
    };
    // Code 77 is unknown, so the size stays 352 x 240 while PictureFormat reports 77. Code 0,
    // after the switch to 20, keeps 704 x 480.
    const Step steps[] = {
        {18, 77, 352, 240},  // an unknown code keeps the starting size
        {20, 20, 704, 480},
        {20, 0, 704, 480},   // and the size of a switch
        {10, 10, 320, 240},  {17, 17, 352, 120}, {4, 4, 704, 576}, {18, 18, 352, 240},
    };
    std::size_t frames = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(int(step.code));
        // Each step feeds 3 new pictures whose first is a key, so the decoder can start on the new
        // stream at once.
        for (const CodedPicture& picture : EncodePictures(step.streamFormat, 3, 30))
            FeedPicture(picture, step.code);
        frames += 3;
        EXPECT_EQ(session.FrameCount(), frames);
        // PictureFormat returns the record's code even when the code is unknown.
        EXPECT_EQ(decoder->PictureFormat(), step.code);
        int stride = 0, width = 0, height = 0;
        const BYTE* y = nullptr;
        session.GetChannelFrameInfo(0, &stride, &width, &height, &y, nullptr, nullptr, 0);
        EXPECT_EQ(width, step.width);
        EXPECT_EQ(height, step.height);
        // The stride holds at least one row of the picture shown, after every switch.
        EXPECT_GE(stride, width);
    }

    // The stream header of a format carries its size.
    BYTE header[CChannelDecoder::kStreamHeaderSize];
    // StreamHeader returns true for code 20 and writes kStreamHeaderSize bytes, three of which are
    // checked below.
    ASSERT_TRUE(CChannelDecoder::StreamHeader(20, header));
    EXPECT_EQ(header[14], 0x16);
    EXPECT_EQ(header[15], 0x04);
    EXPECT_EQ(header[16], 0x3C);
    // Code 5 is refused.
    EXPECT_FALSE(CChannelDecoder::StreamHeader(5, header));
}

TEST_F(ChannelDecoderTest, RecordsThatDoNotFitTheirLengthAreDropped)
{
    // The key interval is 30, so pictures[1] is not a key.
    const std::vector<CodedPicture> pictures = EncodePictures(18, 2, 30);
    session.Open(0x0001);
    FeedPicture(pictures[0], 18);
    ASSERT_EQ(session.FrameCount(), 1u);
    const Planes shown = Planes::OfDecoder(session);

    // Records of 2 words whose padding leaves nothing or more than nothing.
    for (const BYTE padding : {BYTE(2), BYTE(3), BYTE(255)}) {
        SCOPED_TRACE(int(padding));
        // 8 bytes of the second picture, in a key record with padding 2, 3 or 255; none leaves a
        // length that fits. Each record is dropped without changing the shown picture.
        session.Feed(MakeFrameRecord(0, FRAME_TYPE_KEY, pictures[1].stream.data(), 8, 18, padding, RecordTime(30, 1)));
        EXPECT_EQ(session.FrameCount(), 1u);
        EXPECT_TRUE(Planes::OfDecoder(session) == shown);
    }
    // A record with no words at all.
    session.Feed(MakeFrameRecord(0, FRAME_TYPE_KEY, nullptr, 0, 18, 0, RecordTime(30, 1)));
    EXPECT_EQ(session.FrameCount(), 1u);
    EXPECT_TRUE(Planes::OfDecoder(session) == shown);

    // The stream goes on.
    FeedPicture(pictures[1], 18);
    EXPECT_EQ(session.FrameCount(), 2u);
}

TEST(ChannelLayoutGeometry, PlacesThePictureByTheFormatTable)
{
    // Source size, target size and layout byte, then the expected scaled size and place.
    struct Case {
        int sourceWidth, sourceHeight, width, height;
        BYTE layoutByte;
        int sw, sh, x, y;
    };
    // First case traced: 320 x 240 in 704 x 576 gives 640 x 480 at (32, 48). Each bar is (576 -
    // 480) / 2 = 48 rows, and pictureOffset is (48 * 704 + 32) * 4 = 135296 bytes.
    const Case cases[] = {
        {320, 240, 704, 576, 0, 640, 480, 32, 48},  // format 10: 10/11 of the width, 5/6 of the height
        {352, 120, 352, 288, 0, 352, 240, 0, 24},   // format 17: 24-row bars
        {704, 576, 704, 576, 0, 704, 576, 0, 0},    // format 4 fills
        {704, 480, 704, 576, 0, 704, 480, 0, 48},
        {352, 144, 352, 288, 0, 352, 288, 0, 0},
        {320, 240, 320, 240, 0, 290, 200, 15, 20},
        {704, 480, 101, 77, 0, 100, 64, 1, 7},      // sizes made even
        {320, 240, 500, 301, 1, 500, 300, 0, 1},    // layout byte: fill
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sourceWidth << "x" << c.sourceHeight << " in " << c.width << "x" << c.height);
        ChannelLayout layout;
        SetChannelLayoutGeometry(layout, c.sourceWidth, c.sourceHeight, c.width, c.height, c.layoutByte);
        EXPECT_EQ(layout.scaledWidth, c.sw);
        EXPECT_EQ(layout.scaledHeight, c.sh);
        EXPECT_EQ(layout.x, c.x);
        EXPECT_EQ(layout.y, c.y);
        // pictureOffset is the byte offset of the picture's top-left pixel in a target of width
        // pixels at 4 bytes each.
        EXPECT_EQ(layout.pictureOffset, (std::size_t(c.y) * c.width + c.x) * 4);
        // The scaler's rows are rounded up to 8 pixels; the stride holds them.
        EXPECT_EQ(layout.scalerWidth % 8, 0);
        EXPECT_GE(layout.scalerWidth, c.sw);
        EXPECT_GE(layout.scaledStride, layout.scalerWidth);
    }

    // Texts and marks of a 704 x 576 target.
    ChannelLayout layout;
    // The mark places follow from margin 4 and mark size 24: (4, 48 + 4) = (4, 52); then 704 - 4 -
    // 24 = 676 across; then 576 - 48 - 4 - 24 = 500 down.
    SetChannelLayoutGeometry(layout, 320, 240, 704, 576, 0);
    EXPECT_EQ(layout.fontHeight, 23);
    EXPECT_EQ(layout.margin, 4);
    EXPECT_EQ(layout.markSize, 24);
    EXPECT_EQ(layout.markPlaces[0], QPoint(4, 52));
    EXPECT_EQ(layout.markPlaces[1], QPoint(676, 52));
    EXPECT_EQ(layout.markPlaces[2], QPoint(676, 500));
    EXPECT_EQ(layout.textPosition, QPoint(27, 76));
    // A 176 x 144 target gets a smaller font and 16-pixel marks.
    SetChannelLayoutGeometry(layout, 352, 240, 176, 144, 0);
    EXPECT_EQ(layout.fontHeight, 11);
    EXPECT_EQ(layout.markSize, 16);
}

TEST_F(ChannelDecoderTest, LayoutsAreFoundAgainByHintOrSearch)
{
    // Channels 0 and 1 are open; only channel 0 is fed, at format 10.
    session.Open(0x0003);
    for (const CodedPicture& picture : EncodePictures(10, 1, 30))
        FeedPicture(picture, 10);
    const PictureOptions options = BareOptions();
    std::vector<DWORD> target(704 * 576);
    BYTE* bits = reinterpret_cast<BYTE*>(target.data());
    // Hint -1 returns the index of a layout found or made.
    const int first = session.RenderChannel(0, 704, 576, bits, 0, -1, &options);
    ASSERT_GE(first, 0);
    const ChannelLayout* layout = session.Layout(first);
    EXPECT_EQ(QRect(layout->x, layout->y, layout->scaledWidth, layout->scaledHeight), QRect(32, 48, 640, 480));
    // A matching hint returns itself. Hint 999 names no layout, so a search runs and finds the
    // same layout.
    EXPECT_EQ(session.RenderChannel(0, 704, 576, bits, 0, first, &options), first);
    EXPECT_EQ(session.RenderChannel(0, 704, 576, bits, 0, 999, &options), first);
    // Channel 1 still shows format 18: a layout of its own.
    const int other = session.RenderChannel(1, 704, 576, bits, 0, first, &options);
    EXPECT_NE(other, first);
    const std::size_t count = session.LayoutCount();
    // A second render of channel 1 reuses its layout and adds no entry.
    EXPECT_EQ(session.RenderChannel(1, 704, 576, bits, 0, -1, &options), other);
    EXPECT_EQ(session.LayoutCount(), count);
    // The bank's last channel closing drops its layouts.
    session.SetOpenChannels(0, 0);
    EXPECT_EQ(session.LayoutCount(), 0u);
}

TEST_F(ChannelDecoderTest, BarsAreTheGradientOrThePlainColour)
{
    session.Open(0x0001);
    for (const CodedPicture& picture : EncodePictures(10, 1, 30))
        FeedPicture(picture, 10);
    // shade(k) raises the three colour bytes by k, 2k and 3k from shade(0) = 0xFF1D243A, e.g.
    // shade(1) = 0xFF1E2640. The live test's first pixel is shade(0).
    const auto shade = [](int k) { return DWORD(0xFF000000u | ((0x1Du + k) << 16) | ((0x24u + 2 * k) << 8) | (0x3Au + 3 * k)); };

    struct Case {
        DWORD background;
        int width, height;  // of the target; the picture is 320 x 240
        int barRows;        // of the top bar (the bottom one is as high)
        bool gradient;
        DWORD plain;
    };
    const Case cases[] = {
        {0xFFFFFFFF, 704, 576, 48, true, PICTURE_DEFAULT_BACKGROUND},  // one shade a row
        {0x00FFFFFF, 704, 576, 48, false, 0xFFFFFFFF},                 // a chosen white is white
        {0xFFFFFFFF, 352, 252, 21, true, PICTURE_DEFAULT_BACKGROUND},  // 2 shades a row
        {0xFFFFFFFF, 352, 150, 13, true, PICTURE_DEFAULT_BACKGROUND},  // 3 shades a row
        {0x00123456, 704, 576, 48, false, 0xFF123456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.background << std::dec << " " << c.width << "x" << c.height);
        const PictureOptions options = BareOptions(0, c.background);
        int index = -1;
        const std::vector<DWORD> target = Render(c.width, c.height, &options, &index);
        ASSERT_GE(index, 0);
        const ChannelLayout* layout = session.Layout(index);
        const int y = layout->y;
        const int x = layout->x;
        // The top bar's height is the picture's y; the next check makes the bottom bar equally
        // high.
        ASSERT_EQ(y, c.barRows);
        ASSERT_EQ(c.height - y - layout->scaledHeight, y);
        for (int row = 0; row < y; ++row) {
            // The gradient step is 48 / y rounded down, at least 1. For y = 48 it is 1, so rows 0
            // to 15 are shaded; y = 21 gives 2 (rows 0 to 7); y = 13 gives 3 (rows 0 to 5). k of
            // 16 or more, and k = 99 for plain cases, selects the plain colour.
            const int k = c.gradient ? row * std::max(48 / y, 1) : 99;
            const DWORD want = k < 16 ? shade(k) : c.plain;
            EXPECT_EQ(target[std::size_t(row) * c.width], want) << "top row " << row;
            EXPECT_EQ(target[std::size_t(row) * c.width + c.width - 1], want) << "top row " << row;
            // The bottom bar is checked on mirrored rows, so its shading runs from the bottom edge
            // upward.
            EXPECT_EQ(target[std::size_t(c.height - 1 - row) * c.width + c.width / 2], want) << "bottom row " << row;
        }
        // On every 7th picture row, each column left of x and the matching one on the right must
        // be the plain colour.
        for (int row = y; row < y + layout->scaledHeight; row += 7) {
            for (int col = 0; col < x; ++col) {
                EXPECT_EQ(target[std::size_t(row) * c.width + col], c.plain);
                EXPECT_EQ(target[std::size_t(row) * c.width + c.width - 1 - col], c.plain);
            }
        }
        // Every pixel of the target was written.
        EXPECT_EQ(std::count(target.begin(), target.end(), 0x12345678u), 0);
    }

    // The overlay form: the picture's place, cleared to 0xFF000000, and the bars.
    std::vector<DWORD> overlay(704 * 576, 0);
    QRect place;
    const PictureOptions options = BareOptions();
    // The overlay form also reports the picture's rectangle through place.
    ASSERT_GE(session.RenderChannelOverlay(0, 704, 576, &place, reinterpret_cast<BYTE*>(overlay.data()), 0, -1, &options), 0);
    EXPECT_EQ(place, QRect(32, 48, 640, 480));
    EXPECT_EQ(overlay[0], shade(0));
    // Column 31 is still side bar; column 32 is the picture's first column.
    EXPECT_EQ(overlay[100 * 704 + 31], PICTURE_DEFAULT_BACKGROUND);
    EXPECT_EQ(overlay[100 * 704 + 32], 0xFF000000u);
    // (671, 527) is the picture's last pixel: 32 + 640 - 1 and 48 + 480 - 1.
    EXPECT_EQ(overlay[527 * 704 + 671], 0xFF000000u);
}

TEST(TextRecordCut, CutsLinesAndLength)
{
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    };
    std::string forty;
    std::string cut;
    // 14 lines of 40 letters ending in CRLF. The expected cut keeps 12 lines, each cut to 36
    // letters and ending in LF.
    for (int line = 0; line < 14; ++line) {
        forty += std::string(40, char('a' + line)) + "\r\n";
        if (line < 12)
            cut += std::string(36, char('a' + line)) + "\n";
    }
    // The 50-character last line has no newline after it and is kept whole.
    const Case cases[] = {
        {"40-character lines", forty, cut},
        {"short lines and a long last line", "ab\r\ncd\n" + std::string(50, 'x'), "ab\ncd\n" + std::string(50, 'x')},
        {"a line of exactly 36", std::string(36, 'q') + "\n", std::string(36, 'q') + "\n"},
        {"511 bytes at most", std::string(600, 'z'), std::string(511, 'z')},
        {"stops at a zero byte", std::string("abc\0def", 7), "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 512 bytes hold the 511-byte maximum plus a terminator, read back as a C string.
        char out[512];
        const int kept = CutTextRecord(reinterpret_cast<const BYTE*>(c.text.data()), int(c.text.size()), out);
        EXPECT_EQ(std::string(out), c.expected);
        // The return value is the length written.
        EXPECT_EQ(kept, int(c.expected.size()));
    }
}

TEST_F(ChannelDecoderTest, TextRecordsShowForTheirWindowAcrossTheHour)
{
    CChannelDecoder* decoder = session.Open(0x0001);
    const std::vector<CodedPicture> pictures = EncodePictures(18, 4, 30);
    // The picture time 59:40 is the clock the text window is measured against.
    FeedPicture(pictures[0], 18, RecordTime(59, 40));
    PictureOptions options = BareOptions();

    // Shown for 2 x 15 seconds from 59:50: until 00:20 of the next hour.
    EXPECT_EQ(session.FeedText(MakeTextRecord(0, "GATE 1\nOPEN", 2, RecordTime(59, 50))), 11);
    EXPECT_EQ(decoder->PendingText(), "GATE 1\nOPEN");
    // The render at picture time 59:40 keeps the text.
    Render(352, 288, &options);
    EXPECT_EQ(decoder->PendingText(), "GATE 1\nOPEN");
    // 00:05 in the next hour lies inside the window, so the text stays across the hour change.
    FeedPicture(pictures[1], 18, RecordTime(0, 5, 11));
    Render(352, 288, &options);
    EXPECT_EQ(decoder->PendingText(), "GATE 1\nOPEN");
    // 00:21 is past 00:20, so this render clears the text.
    FeedPicture(pictures[2], 18, RecordTime(0, 21, 11));
    Render(352, 288, &options);
    EXPECT_EQ(decoder->PendingText(), "");

    // A window inside the hour ends with it.
    session.FeedText(MakeTextRecord(0, "DOOR", 1, RecordTime(10, 0)));
    Render(352, 288, &options);
    EXPECT_EQ(decoder->PendingText(), "DOOR");
    // 10:16 is past 10:15, so the render clears it.
    FeedPicture(pictures[3], 18, RecordTime(10, 16));
    Render(352, 288, &options);
    EXPECT_EQ(decoder->PendingText(), "");

    // A text for every channel reaches the channel too.
    EXPECT_EQ(session.FeedText(MakeTextRecord(-1, "ALL", 1, RecordTime(10, 16))), 3);
    EXPECT_EQ(decoder->PendingText(), "ALL");
}

TEST_F(ChannelDecoderTest, TextRecordIsTheLetterTMarkUnlessShownAndRoomy)
{
    session.Open(0x0001);
    for (const CodedPicture& picture : EncodePictures(18, 1, 30))
        FeedPicture(picture, 18, RecordTime(20, 0));
    // Eight wide letters, 4 windows, stamped at the picture's own time.
    session.FeedText(MakeTextRecord(0, "MMMMMMMM", 4, RecordTime(20, 0)));
    // The 16-pixel form of the text mark. Pixels equal to its first pixel are skipped below as
    // background.
    const DWORD* mark = OsdMarkPixels(OsdMark::Text, 16);

    struct Case {
        int width;
        BYTE display;
        bool markShown;
    };
    // Display 0 shows the mark at any width. With display 1, a 176-wide target still shows the
    // mark, while 178 and 352 draw the text.
    for (const Case c : {Case{352, 0, true}, Case{176, 1, true}, Case{178, 1, false}, Case{352, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.width << " display " << int(c.display));
        const int height = 200;
        ChannelLayout layout;
        // A separate layout with the same geometry gives the expected mark and text places.
        SetChannelLayoutGeometry(layout, 352, 240, c.width, height, 0);
        PictureOptions options = BareOptions();
        // hidden uses the default textRecordDisplay, since the case's value is set only
        // afterwards.
        const std::vector<DWORD> hidden = Render(c.width, height, &options);
        options.textRecordDisplay = c.display;
        const std::vector<DWORD> target = Render(c.width, height, &options);
        const QPoint at = layout.markPlaces[2];
        int markPixels = 0;
        int matching = 0;
        for (int row = 0; row < 16; ++row) {
            for (int col = 0; col < 16; ++col) {
                const DWORD p = mark[row * 16 + col];
                if (p == mark[0])
                    continue;
                ++markPixels;
                matching += target[std::size_t(at.y() + row) * c.width + at.x() + col] == p;
            }
        }
        // Guards that the mark has enough drawn pixels for the counts to mean something.
        ASSERT_GT(markPixels, 20);
        if (c.markShown) {
            EXPECT_EQ(matching, markPixels);
            // In both cases that show the mark, the render equals the one with default options.
            EXPECT_EQ(target, hidden);
        } else {
            // Fewer than half the mark's pixels remain, so the text has replaced it.
            EXPECT_LT(matching, markPixels / 2);
            // The text itself, right of and below the text position.
            const QPoint text = layout.textPosition;
            int changed = 0;
            // Compares a block fontHeight rows high and 60 columns wide from the text position
            // against the hidden render.
            for (int row = text.y(); row < text.y() + layout.fontHeight; ++row)
                for (int col = text.x(); col < text.x() + 60; ++col)
                    changed += target[std::size_t(row) * c.width + col] != hidden[std::size_t(row) * c.width + col];
            EXPECT_GT(changed, 100);
        }
    }
}

TEST_F(ChannelDecoderTest, MarksFollowThePictureTypeAndTheAudioFlag)
{
    // Audio mask 0x0002 gives only channel 1 the audio flag.
    session.SetAudioChannels(0x0002);
    session.Open(0x0003);
    EXPECT_FALSE(session.Decoder(0)->HasAudioFlag());
    EXPECT_TRUE(session.Decoder(1)->HasAudioFlag());
    std::vector<BYTE> record = MakeVideoRecord(1, true, EncodePictures(18, 1, 30)[0].stream, 18, 1, RecordTime(1, 1));
    // The record is built as a key; the motion bit is then added to its type.
    reinterpret_cast<FrameHeader*>(record.data())->type |= FRAME_TYPE_MOTION;
    session.Feed(record);

    const PictureOptions options = BareOptions();
    std::vector<DWORD> target(352 * 288);
    ASSERT_GE(session.RenderChannel(1, 352, 288, reinterpret_cast<BYTE*>(target.data()), 0, -1, &options), 0);
    ChannelLayout layout;
    // The same geometry RenderChannel uses for 352 x 240 in 352 x 288, where marks are 24 pixels.
    SetChannelLayoutGeometry(layout, 352, 240, 352, 288, 0);
    // Checks only the mark's non-background pixels; any mismatch returns false.
    const auto shows = [&](OsdMark mark, QPoint at) {
        const DWORD* pixels = OsdMarkPixels(mark, 24);
        for (int n = 0; n < 24 * 24; ++n) {
            if (pixels[n] != pixels[0] && target[std::size_t(at.y() + n / 24) * 352 + at.x() + n % 24] != pixels[n])
                return false;
        }
        return true;
    };
    EXPECT_TRUE(shows(OsdMark::Motion, layout.markPlaces[0]));
    EXPECT_TRUE(shows(OsdMark::Speaker, layout.markPlaces[1]));
    // No sensor bit was set, so place 0 shows the motion mark and not the sensor mark.
    EXPECT_FALSE(shows(OsdMark::Sensor, layout.markPlaces[0]));
}

TEST_F(ChannelDecoderTest, WithoutADecoderTheTargetIsTheBackground)
{
    session.Open(0x0001);
    struct Case {
        const char* what;
        bool withOptions;
        DWORD background;
        DWORD expected;
    };
    // Without options the target is opaque black; 0xFFFFFFFF gives the default colour; any other
    // colour gets its top byte set to 0xFF.
    const Case cases[] = {
        {"no options", false, 0, 0xFF000000},
        {"default colour", true, 0xFFFFFFFF, PICTURE_DEFAULT_BACKGROUND},
        {"own colour", true, 0x00123456, 0xFF123456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PictureOptions options = BareOptions(0, c.background);
        // Each pair names a place with no decoder: unopened channel 5, channel 16, and channel 0
        // in banks 1 and 2.
        for (const auto& [channel, bank] : {std::pair{5, 0}, std::pair{0, 1}, std::pair{16, 0}, std::pair{0, 2}}) {
            std::vector<DWORD> target(64 * 48, 0x12345678);
            // Hint 3 names no layout; the result is still -1 and the whole target is background.
            EXPECT_EQ(session.RenderChannel(channel, 64, 48, reinterpret_cast<BYTE*>(target.data()), bank, 3,
                                            c.withOptions ? &options : nullptr),
                      -1);
            EXPECT_EQ(std::count(target.begin(), target.end(), c.expected), 64 * 48);
        }
    }
    QRect place;
    std::vector<DWORD> target(64 * 48, 0x12345678);
    EXPECT_EQ(session.RenderChannelOverlay(5, 64, 48, &place, reinterpret_cast<BYTE*>(target.data()), 0, -1, nullptr), -1);
    // An unopened channel gives -1 even with every output pointer null.
    EXPECT_EQ(session.GetChannelFrameInfo(5, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0), -1);
    // An open channel without a picture yet shows the blank planes.
    EXPECT_GE(session.RenderChannel(0, 64, 48, reinterpret_cast<BYTE*>(target.data()), 0, -1, nullptr), 0);
}

TEST_F(ChannelDecoderTest, RenderingWhileTheDecoderSwitchesFormats)
{
    // Opened with 6, as in the postprocess test.
    session.Open(0x0001, 0, 6);
    // Key interval 1 makes every picture a key, so no format switch ever waits for one.
    const std::vector<CodedPicture> small = EncodePictures(18, 6, 1);
    const std::vector<CodedPicture> large = EncodePictures(4, 6, 1);
    std::atomic<bool> done{false};
    // Feeds 4 rounds, alternating 6 pictures at format 18 with 6 at format 4, while the main
    // thread renders.
    std::thread decode([&] {
        for (int round = 0; round < 4; ++round) {
            const bool big = round % 2;
            for (const CodedPicture& picture : big ? large : small)
                session.Feed(MakeVideoRecord(0, picture.key, picture.stream, big ? 4 : 18, 1, RecordTime(5, round)));
        }
        done = true;
    });
    // Postprocessed, so the filter works on the largest pictures too.
    PictureOptions options = BareOptions();
    options.postprocessLevel = 6;
    std::vector<DWORD> target(400 * 300);
    int renders = 0;
    int hint = -1;
    // Renders until feeding has finished and at least 10 renders are done, passing each returned
    // index back as the next hint.
    while (!done || renders < 10) {
        hint = session.RenderChannel(0, 400, 300, reinterpret_cast<BYTE*>(target.data()), 0, hint, &options);
        // The channel stays open throughout, so a render never returns -1.
        ASSERT_GE(hint, 0);
        ++renders;
    }
    decode.join();
    // 4 rounds of 6 pictures: all 24 decode despite the concurrent renders.
    EXPECT_EQ(session.FrameCount(), 24u);
}

}  // namespace

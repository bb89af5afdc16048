// What the simulator streams must be what a DVR streams: pictures that a
// stock MPEG-4 decoder reads behind the fixed 32-byte stream header of
// their picture format, and ADPCM sound that the DVR's decoders turn back
// into the tone.
#include "CSimVideoEncoder.h"
#include "SimAdpcm.h"
#include "SimFrameRecords.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cmath>
#include <memory>

namespace {

// The stream header clients feed their decoder once per picture format:
// a visual object start, a simple-profile video object layer with time
// base 30 and the format's size (bytes 14-16), and the start of a picture.
std::vector<BYTE> StreamHeader(BYTE w1, BYTE w2, BYTE h1)
{
    return {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x21, 0x00, 0xC4, 0x8D, 0x88, 0x00, 0xF5, w1,   w2,
            h1,   0x14, 0x63, 0x00, 0x00, 0x01, 0xB6, 0x10, 0x61, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
}

struct Decoder {
    AVCodecContext* context = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();

    Decoder(int width, int height)
    {
        context = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_MPEG4));
        context->width = width;
        context->height = height;
        context->workaround_bugs = FF_BUG_AUTODETECT;
        context->err_recognition = 0;
        context->error_concealment = 0;
        avcodec_open2(context, avcodec_find_decoder(AV_CODEC_ID_MPEG4), nullptr);
    }
    ~Decoder()
    {
        avcodec_free_context(&context);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
    // True when the bytes gave a picture.
    bool Decode(std::vector<BYTE> bytes)
    {
        bytes.resize(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        packet->data = bytes.data();
        packet->size = static_cast<int>(bytes.size() - AV_INPUT_BUFFER_PADDING_SIZE);
        if (avcodec_send_packet(context, packet) < 0)
            return false;
        return avcodec_receive_frame(context, frame) == 0;
    }
};

}  // namespace

TEST(SimLiveStream, PicturesDecodeBehindTheFixedStreamHeaderOfTheirFormat)
{
    struct Case {
        BYTE format;
        BYTE w1, w2, h1;
    };
    const Case cases[] = {{18, 0x0B, 0x04, 0x1E}, {1, 0x0B, 0x04, 0x12}, {10, 0x0A, 0x04, 0x1E}, {4, 0x16, 0x04, 0x48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        int width = 0;
        int height = 0;
        ASSERT_TRUE(CSimVideoEncoder::FormatSize(c.format, &width, &height));
        CSimVideoEncoder encoder(2, c.format, 30, 10);
        ASSERT_TRUE(encoder.IsOpen());
        Decoder decoder(width, height);
        decoder.Decode(StreamHeader(c.w1, c.w2, c.h1));  // its result does not matter
        int pictures = 0;
        for (int n = 0; n < 12; ++n) {
            std::vector<BYTE> stream;
            bool key = false;
            ASSERT_TRUE(encoder.EncodeNext(n == 5, "12:34:56.07", &stream, &key));
            // The first and a forced key picture; none right behind them.
            if (n == 0 || n == 5 || n == 1 || n == 6) {
                EXPECT_EQ(key, n == 0 || n == 5);
            }
            // Through a record and back, as the client reverses the words.
            const std::vector<BYTE> record = MakeVideoRecord(2, key, stream, c.format, 1, SimRecordTime::Now());
            EXPECT_TRUE(FrameTrailerMatches(record.data(), static_cast<DWORD>((record.size() - 16) / 4)));
            std::vector<BYTE> back = VideoStreamOfRecord(record.data());
            back.resize(stream.size());
            EXPECT_EQ(back, stream);
            if (decoder.Decode(back)) {
                ++pictures;
                EXPECT_EQ(decoder.frame->width, width);
                EXPECT_EQ(decoder.frame->height, height);
            }
        }
        EXPECT_EQ(pictures, 12);
        // The label box half way down the left edge is dark.
        const AVFrame* f = decoder.frame;
        EXPECT_LT(f->data[0][height / 2 * f->linesize[0] + 3], 60);
    }
}

TEST(SimLiveStream, AdpcmSoundDecodesBackToTheTone)
{
    const std::vector<std::int16_t> tone = SimToneSamples(3, 0, 2048);
    struct Case {
        const char* what;
        bool ima;
        bool oldModel;
    };
    const Case cases[] = {{"own", false, false}, {"IMA", true, false}, {"IMA old model", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimAdpcmState encoder = c.ima ? ImaAdpcmStartState() : OwnAdpcmPrimedState();
        std::vector<BYTE> wire = c.ima ? ImaAdpcmEncode(encoder, tone, c.oldModel) : OwnAdpcmEncode(encoder, tone);
        ASSERT_EQ(wire.size(), tone.size() / 2);
        // Undo the wire order of each 4-byte group the way the client does.
        for (std::size_t n = 0; n < wire.size(); n += 4) {
            if (!c.ima) {
                std::swap(wire[n], wire[n + 2]);
                std::swap(wire[n + 1], wire[n + 3]);
            } else if (c.oldModel) {
                std::reverse(wire.begin() + static_cast<std::ptrdiff_t>(n), wire.begin() + static_cast<std::ptrdiff_t>(n + 4));
            }
        }
        // A player starting from reset: primed own ADPCM, IMA at index 80.
        SimAdpcmState decoder = c.ima ? ImaAdpcmStartState() : OwnAdpcmPrimedState();
        double error = 0;
        double power = 0;
        for (std::size_t n = 0; n < tone.size(); ++n) {
            const int code = (n % 2) ? (wire[n / 2] & 0x0F) : (wire[n / 2] >> 4);
            const int sample = c.ima ? ImaAdpcmDecodeCode(decoder, code) : OwnAdpcmDecodeCode(decoder, code);
            if (n < 200)
                continue;  // the coder settles first
            error += std::pow(sample - tone[n], 2);
            power += std::pow(tone[n], 2);
        }
        // At least 20 dB of signal over coding noise.
        EXPECT_GT(10 * std::log10(power / error), 20.0);
    }
    // Priming moves the own decoder away from the reset state.
    const SimAdpcmState primed = OwnAdpcmPrimedState();
    EXPECT_NE(primed.index, 0);
}

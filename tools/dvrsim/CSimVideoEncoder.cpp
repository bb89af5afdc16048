/*
 * Codes one camera's test picture as MPEG-4 pictures, one at a time, at a fixed quantiser. The
 * constructor opens a libavcodec encoder and a reusable frame and packet for the picture format's
 * size. On any failure it leaves m_context null, so IsOpen is false and EncodeNext returns false.
 * EncodeNext draws the next picture into the frame, stamps it on a 1/30 time base, sends it, and
 * takes one packet back.
 */
#include "CSimVideoEncoder.h"

#include "SimTestPicture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cstdio>

namespace {

// The time base of the stream header clients use: 30 ticks a second.
constexpr int kTimeBase = 30;
// The fixed quantiser the encoder is held at, through the QSCALE flag here and each frame's
// quality.
constexpr int kQuantiser = 6;

}  // namespace

bool CSimVideoEncoder::FormatSize(BYTE format, int* width, int* height)
{
    struct Size {
        BYTE format;
        int width;
        int height;
    };
    // Format codes are not consecutive; an unlisted code gives false and leaves width and height
    // unset.
    static const Size kSizes[] = {{1, 352, 144}, {2, 352, 288}, {3, 704, 288}, {4, 704, 576},  {10, 320, 240},
                                  {26, 320, 240}, {17, 352, 128}, {18, 352, 240}, {19, 704, 240}, {20, 704, 480}};
    for (const Size& s : kSizes) {
        if (s.format == format) {
            *width = s.width;
            *height = s.height;
            return true;
        }
    }
    return false;
}

// Frames a second are clamped to 1..30, so a picture's time stamp never falls below one tick of
// the 1/30 time base.
CSimVideoEncoder::CSimVideoEncoder(int channel, BYTE format, int framesPerSecond, int keyInterval)
    : m_channel(channel), m_format(format), m_framesPerSecond(std::clamp(framesPerSecond, 1, kTimeBase))
{
    int width;
    int height;
    if (!FormatSize(format, &width, &height)) {
        std::fprintf(stderr, "dvrsim: picture format %d has no size\n", format);
        return;
    }
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) {
        std::fprintf(stderr, "dvrsim: no MPEG-4 encoder in libavcodec\n");
        return;
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context)
        return;
    context->width = width;
    context->height = height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = AVRational{1, kTimeBase};
    context->framerate = AVRational{m_framesPerSecond, 1};
    context->gop_size = std::max(1, keyInterval);
    context->max_b_frames = 0;
    context->thread_count = 1;
    // The stream headers go to the extra data, not into the pictures.
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER | AV_CODEC_FLAG_QSCALE;
    context->global_quality = FF_QP2LAMBDA * kQuantiser;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        std::fprintf(stderr, "dvrsim: MPEG-4 encoder not opened for %dx%d\n", width, height);
        avcodec_free_context(&context);
        return;
    }
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_frame || !m_packet) {
        avcodec_free_context(&context);
        return;
    }
    m_frame->format = AV_PIX_FMT_YUV420P;
    m_frame->width = width;
    m_frame->height = height;
    // The frame owns one picture buffer, allocated once here and redrawn for every picture.
    if (av_frame_get_buffer(m_frame, 32) < 0) {
        avcodec_free_context(&context);
        return;
    }
    // Stored only after every step succeeded, so m_context doubles as the flag that the encoder
    // and its frame are usable.
    m_context = context;
}

// Also runs after a failed constructor; the free calls take whatever of the three pointers were
// allocated.
CSimVideoEncoder::~CSimVideoEncoder()
{
    avcodec_free_context(&m_context);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
}

bool CSimVideoEncoder::EncodeNext(bool forceKey, const char* clockText, std::vector<BYTE>* stream, bool* key)
{
    // The encoder may still hold a reference to the last picture's buffer, so the buffer is made
    // writable before it is drawn over.
    if (!m_context || av_frame_make_writable(m_frame) < 0)
        return false;
    const SimPicturePlanes planes{m_frame->data[0], m_frame->data[1], m_frame->data[2], m_frame->linesize[0],
                                  m_frame->linesize[1], m_frame->width, m_frame->height};
    DrawSimTestPicture(planes, m_channel, m_frameNumber, clockText);
    // Ticks of 1/30 s, with integer division: at 10 fps frame 3 is tick 9; at 7 fps frame 1 is
    // tick 4.
    m_frame->pts = m_frameNumber * kTimeBase / m_framesPerSecond;
    m_frame->pict_type = forceKey ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    m_frame->quality = FF_QP2LAMBDA * kQuantiser;
    ++m_frameNumber;
    if (avcodec_send_frame(m_context, m_frame) < 0)
        return false;
    // One packet is expected for each frame sent (no B-pictures delay any); if none comes back the
    // call reports false, though the frame number has already moved on.
    if (avcodec_receive_packet(m_context, m_packet) < 0)
        return false;
    stream->assign(m_packet->data, m_packet->data + m_packet->size);
    *key = (m_packet->flags & AV_PKT_FLAG_KEY) != 0;
    av_packet_unref(m_packet);
    return true;
}

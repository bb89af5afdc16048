// Shared parts of the channel decoder tests and benchmark: MPEG-4 streams
// coded at run time by libavcodec's mpeg4 encoder (the simulator's moving
// test picture), the frame records a DVR wraps them in, a reference decoder
// that is libavcodec used directly, and a session whose decoders the tests
// feed by hand.
#pragma once

#include "CSimVideoEncoder.h"
#include "SimFrameRecords.h"
#include "dvrlib/CChannelDecoder.h"
#include "dvrlib/CDvrSession.h"
#include "dvrlib/ChannelLayout.h"
#include "dvrlib/FrameHeader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

// One coded picture.
struct CodedPicture {
    std::vector<BYTE> stream;
    bool key = false;
};

// count pictures of a picture format, a key picture every keyInterval.
inline std::vector<CodedPicture> EncodePictures(BYTE format, int count, int keyInterval = 30, int channel = 0)
{
    CSimVideoEncoder encoder(channel, format, 30, keyInterval);
    std::vector<CodedPicture> pictures;
    if (!encoder.IsOpen())
        return pictures;
    for (int n = 0; n < count; ++n) {
        char clock[16];
        std::snprintf(clock, sizeof(clock), "10:%02d:%02d.%02d", n / 1800 % 60, n / 30 % 60, n % 30);
        CodedPicture picture;
        if (!encoder.EncodeNext(false, clock, &picture.stream, &picture.key))
            return {};
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

inline SimRecordTime RecordTime(int minute, int second, int hour = 10)
{
    SimRecordTime t;
    t.year = 56;
    t.month = 12;
    t.day = 14;
    t.hour = static_cast<BYTE>(hour);
    t.minute = static_cast<BYTE>(minute);
    t.second = static_cast<BYTE>(second);
    return t;
}

// libavcodec's MPEG-4 decoder used directly, one thread, with the settings
// of a channel decoder, fed the format's stream header first.
class ReferenceDecoder {
public:
    explicit ReferenceDecoder(BYTE format)
    {
        int width = 0;
        int height = 0;
        CChannelDecoder::FormatSize(format, &width, &height, nullptr);
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
        m_context = avcodec_alloc_context3(codec);
        m_context->width = width;
        m_context->height = height;
        m_context->thread_count = 1;
        m_context->workaround_bugs = FF_BUG_AUTODETECT;
        m_context->err_recognition = 0;
        m_context->idct_algo = FF_IDCT_AUTO;
        m_context->error_concealment = 0;
        avcodec_open2(m_context, codec, nullptr);
        std::vector<BYTE> header(CChannelDecoder::kStreamHeaderSize);
        CChannelDecoder::StreamHeader(format, header.data());
        Decode(header);
    }
    ~ReferenceDecoder()
    {
        avcodec_free_context(&m_context);
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
    }
    ReferenceDecoder(const ReferenceDecoder&) = delete;
    ReferenceDecoder& operator=(const ReferenceDecoder&) = delete;

    // True when the bytes gave a picture (then in Frame()).
    bool Decode(const std::vector<BYTE>& stream)
    {
        m_bytes.assign(stream.begin(), stream.end());
        m_bytes.resize(stream.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        m_packet->data = m_bytes.data();
        m_packet->size = static_cast<int>(stream.size());
        if (avcodec_send_packet(m_context, m_packet) < 0)
            return false;
        av_frame_unref(m_frame);
        return avcodec_receive_frame(m_context, m_frame) == 0;
    }
    const AVFrame* Frame() const { return m_frame; }

private:
    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = av_frame_alloc();
    AVPacket* m_packet = av_packet_alloc();
    std::vector<BYTE> m_bytes;
};

// A session without a window whose channels the tests open and feed; it
// counts the pictures it reports.
class DecoderSession : public CDvrSession {
public:
    DecoderSession() = default;
    ~DecoderSession() override { CloseAll(); }

    int UserDefine(int, int group, int sub, int p1, int p2, LPARAM) override
    {
        if (group == SEV_FRAME) {
            std::lock_guard<std::mutex> lock(m_mutex);
            frames.push_back({sub, p1, p2});
        }
        return 0;
    }

    struct FrameEvent {
        int sub;
        int channel;
        int position;
    };

    // Opens the channels of mask in the bank (real decoders); the decoder
    // of the lowest channel.
    CChannelDecoder* Open(WORD mask, int bank = 0, int level = 0)
    {
        {
            CAutoLock lock(m_decoderLock);
            m_availableMask[bank] = 0xFFFF;
            m_pictureOptions.postprocessLevel = static_cast<BYTE>(level);
        }
        SetOpenChannels(mask, bank);
        for (int c = 0; c < kChannels; ++c) {
            if (mask & (1u << c))
                return Decoder(c, bank);
        }
        return nullptr;
    }
    void SetAudioChannels(WORD mask, int bank = 0) { m_audioMask[bank] = mask; }
    void SetTitles(int bank, const char* name, const char (*titles)[kTitleChars]) { SetBankTitles(bank, name, titles); }
    CChannelDecoder* Decoder(int channel, int bank = 0) { return dynamic_cast<CChannelDecoder*>(m_decoders[bank][channel]); }
    std::size_t LayoutCount() { return m_osdMeasures.size(); }
    const ChannelLayout* Layout(int index) { return m_osdMeasures.at(static_cast<std::size_t>(index)).get(); }

    // A record as the live decode thread hands it over: under the decoder
    // lock, from a copy of its own (the decoder rewrites the header).
    void Feed(const std::vector<BYTE>& record, int position = 0, int bank = 0)
    {
        m_record = record;
        auto* header = reinterpret_cast<FrameHeader*>(m_record.data());
        CAutoLock lock(m_decoderLock);
        if (IChannelDecoder* decoder = m_decoders[bank][header->channel])
            decoder->DecodeVideo(header, m_record.data() + FrameHeader::kSize, position);
    }
    // A text record, its length turned into a byte count as the live decode
    // thread does.
    int FeedText(const std::vector<BYTE>& record, int bank = 0)
    {
        m_record = record;
        auto* header = reinterpret_cast<FrameHeader*>(m_record.data());
        header->length = static_cast<WORD>(4 * header->WireWords());
        CAutoLock lock(m_decoderLock);
        IChannelDecoder* decoder = m_decoders[bank][header->channel];
        return decoder ? decoder->SetTextRecord(header, m_record.data() + FrameHeader::kSize) : -1;
    }

    std::size_t FrameCount()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return frames.size();
    }
    void ClearFrames()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        frames.clear();
    }
    std::vector<FrameEvent> Frames()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return frames;
    }

private:
    std::mutex m_mutex;
    std::vector<FrameEvent> frames;
    std::vector<BYTE> m_record;
};

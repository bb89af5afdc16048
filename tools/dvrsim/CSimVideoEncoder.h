// One camera of the simulator: its moving test picture, coded as MPEG-4
// video (ISO/IEC 14496-2 simple profile, no B-pictures, time base 1/30) by
// libavcodec's mpeg4 encoder, the way a DVR streams it: the stream headers
// are left out of the pictures, since a client feeds its decoder the fixed
// header of the picture format.
#pragma once

#include "platform/WinTypes.h"

#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

class CSimVideoEncoder {
public:
    // The coded size of a picture format code; false for a code without one.
    static bool FormatSize(BYTE format, int* width, int* height);

    CSimVideoEncoder(int channel, BYTE format, int framesPerSecond, int keyInterval);
    ~CSimVideoEncoder();
    CSimVideoEncoder(const CSimVideoEncoder&) = delete;
    CSimVideoEncoder& operator=(const CSimVideoEncoder&) = delete;

    bool IsOpen() const { return m_context != nullptr; }
    BYTE Format() const { return m_format; }
    int FramesPerSecond() const { return m_framesPerSecond; }

    // Draws and codes the next picture with the clock showing clockText.
    // False when the encoder gave nothing.
    bool EncodeNext(bool forceKey, const char* clockText, std::vector<BYTE>* stream, bool* key);

private:
    int m_channel;
    BYTE m_format;
    int m_framesPerSecond;
    long long m_frameNumber = 0;
    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
};

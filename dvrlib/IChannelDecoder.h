// What the session's threads need of a channel decoder: one per open
// channel and bank, owned by the session (its decoder slots), created when
// the channel opens and deleted when it closes. The live decode thread and
// the frame thread call it with the session's decoder lock held.
#pragma once

#include "platform/WinTypes.h"

struct FrameHeader;

class IChannelDecoder {
public:
    virtual ~IChannelDecoder() = default;

    // One video record of the decoder's channel: the header and the data
    // words as received (the decoder may rewrite both in place). position
    // is 0 for live pictures and, in playback, the entry's second within
    // the recording's hour. A decoded picture is reported as SEV_FRAME on
    // the calling thread.
    virtual void DecodeVideo(FrameHeader* header, BYTE* payload, int position) = 0;
    // A text record for the channel. The header's length field holds the
    // text's byte count in host order (turned by the caller). Returns the
    // number of bytes kept.
    virtual int SetTextRecord(FrameHeader* header, const BYTE* text) = 0;
    // Whether the channel carries audio (drawn as the speaker mark).
    virtual void SetAudioFlag(bool hasAudio) = 0;
};

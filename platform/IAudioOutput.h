// A sound output with streaming buffers, as the audio player drives it:
// each stream is a ring of bytes that the player writes ahead of the play
// position. Volumes are in hundredths of a decibel (-10,000 silent, 0 full).
// Not thread-safe: the player calls it under its own lock.
#pragma once

#include "platform/WinTypes.h"

class IAudioOutput {
public:
    static constexpr int kStreams = 100;
    static constexpr LONG kVolumeSilent = -10000;
    static constexpr LONG kVolumeFull = 0;

    virtual ~IAudioOutput() = default;

    // Opens the output (with the primary buffer: mixing at 8,000 Hz 16-bit
    // mono). False when no output can be had at all.
    virtual bool Create(bool withPrimary) = 0;
    // A stream of PCM in that format holding max(size, one second) bytes;
    // the slot, or -1.
    virtual int CreateStream(int rate, int channels, int bits, DWORD size) = 0;
    // Bytes taken: never more than the room between what was written and
    // what has not been played yet.
    virtual DWORD Write(int slot, const BYTE* data, DWORD bytes) = 0;
    // Bytes written and not yet played.
    virtual DWORD QueuedBytes(int slot) = 0;
    virtual bool Play(int slot, bool looping) = 0;
    // Stops playing and drops what was written.
    virtual void Stop(int slot) = 0;
    virtual void ReleaseStream(int slot) = 0;
    virtual void SetCurrentPosition(int slot, DWORD position) = 0;
    virtual void SetVolume(int slot, LONG volume) = 0;
    virtual LONG GetVolume(int slot) = 0;
};

// What the session's threads need of its audio player: one per session,
// owned by the session while its audio-player flag is set. Feed runs on the
// live decode thread (live sound) or the user-interface thread (playback);
// an implementation serialises its operations with a lock of its own.
#pragma once

#include "platform/WinTypes.h"

class IAudioPlayer {
public:
    virtual ~IAudioPlayer() = default;

    // One audio record: its data word count (host order) and the ADPCM
    // data. Notes the time of the last sound (DvrTickCount). Returns, for
    // playback, how many further audio entries to request.
    virtual int Feed(WORD words, const BYTE* data) = 0;
    // Stops and drops the output stream; the next record starts a new one.
    virtual void Reset() = 0;
    // Volume in percent (0-100).
    virtual void SetVolume(int percent) = 0;
    virtual bool IsPlaying() const = 0;
    // The DvrTickCount of the last record, or of the last MarkAudioTime.
    virtual DWORD LastAudioTick() const = 0;
    virtual void MarkAudioTime(DWORD tick) = 0;
    // Bytes decoded and not yet played (8,000 Hz 16-bit mono: 16 a
    // millisecond); playback keeps its pictures in step with this.
    virtual DWORD QueuedBytes() const = 0;
    // Playback: how many further audio entries the player wants now.
    virtual int AudioRequests() = 0;
};

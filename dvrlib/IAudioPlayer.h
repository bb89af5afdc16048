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
};

// The sound output on Qt Multimedia. Each stream is a ring buffer of our
// own from which a QAudioSink pulls; the sinks live on one audio thread of
// the process, so a busy user-interface thread never starves them and no
// caller waits on that thread. Without an audio device (or without a Qt
// application) a stream is silent: it is drained at its byte rate by the
// clock, as a device would play it, and nothing is reported.
#pragma once

#include "platform/IAudioOutput.h"

#include <array>
#include <memory>

class CDirectSoundOutput : public IAudioOutput {
public:
    CDirectSoundOutput();
    ~CDirectSoundOutput() override;

    // Linear gain of a volume in hundredths of a decibel (-10,000 and less:
    // 0; 0 and more: 1).
    static double GainFromVolume(LONG volume);

    bool Create(bool withPrimary) override;
    int CreateStream(int rate, int channels, int bits, DWORD size) override;
    DWORD Write(int slot, const BYTE* data, DWORD bytes) override;
    DWORD QueuedBytes(int slot) override;
    bool Play(int slot, bool looping) override;
    void Stop(int slot) override;
    void ReleaseStream(int slot) override;
    void SetCurrentPosition(int slot, DWORD position) override;
    void SetVolume(int slot, LONG volume) override;
    LONG GetVolume(int slot) override;

    struct Stream;

private:
    Stream* StreamAt(int slot) const;

    bool m_created = false;
    std::array<std::unique_ptr<Stream>, kStreams> m_streams;
};

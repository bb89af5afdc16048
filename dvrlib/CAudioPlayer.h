// The sound of one camera of a session: decodes each audio record (the
// DVR's own ADPCM or IMA ADPCM) to 16-bit mono at 8,000 Hz, keeps the
// output stream filled between thresholds, retimes live sound slightly
// (8,100 or 7,900 Hz) so the stream neither runs dry nor overflows, and
// tells playback how many further audio entries to fetch.
#pragma once

#include "dvrlib/IAudioPlayer.h"
#include "dvrlib/ImaAdpcm.h"
#include "dvrlib/OkiAdpcm.h"
#include "platform/CLock.h"
#include "platform/IAudioOutput.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CDvrSession;

class CAudioPlayer : public IAudioPlayer {
public:
    using OutputFactory = std::function<std::unique_ptr<IAudioOutput>()>;

    static constexpr int kRate = 8000;
    static constexpr int kFillRate = 8100;   // more samples: the stream fills
    static constexpr int kDrainRate = 7900;  // fewer samples: the stream drains
    static constexpr DWORD kImaBlockBytes = 2048;
    static constexpr DWORD kOwnBlockBytes = 4096;
    static constexpr DWORD kStreamBlocks = 40;
    static constexpr DWORD kDecodeBlocks = 4;  // the decode buffer, in blocks
    static constexpr DWORD kRequestBelowBlocks = 3;
    static constexpr DWORD kSlowBlocks = 5;
    static constexpr DWORD kFastBlocks = 15;
    static constexpr DWORD kRestartBlocks = 36;
    static constexpr int kImaStartIndex = 80;
    static constexpr BYTE kAudioCodingIma = 3;

    explicit CAudioPlayer(CDvrSession* session);
    ~CAudioPlayer() override;

    // Output volume (hundredths of a decibel) of a volume in percent.
    static LONG VolumeFromPercent(int percent);
    // Audio entries playback should request with this much queued.
    static int RequestsFor(DWORD queuedBytes, DWORD blockBytes);
    // Whole seconds by which the pictures (at videoSeconds) are ahead of the
    // sound being heard (the audio entry at audioSeconds less what is queued).
    static long PlaybackDrift(long videoSeconds, long audioSeconds, DWORD queuedBytes);
    // The most data words one record may carry: its samples, retimed to
    // 8,100 Hz, must fit the decode buffer.
    static DWORD MaxRecordWords(DWORD blockBytes);
    // How outputs are made; tests put a recording output in place. An empty
    // factory restores the sound device.
    static void SetOutputFactory(OutputFactory factory);

    int Feed(WORD words, const BYTE* data) override;
    void Reset() override;
    void SetVolume(int percent) override;
    bool IsPlaying() const override { return m_playing.load(); }
    DWORD LastAudioTick() const override { return m_lastTick.load(); }
    void MarkAudioTime(DWORD tick) override { m_lastTick = tick; }
    DWORD QueuedBytes() const override;
    int AudioRequests() override;

    bool IsEnabled() const { return m_enabled.load(); }
    // The coding of the current stream (taken when it starts).
    bool IsIma() const { return m_ima; }
    bool IsOldModel() const { return m_oldModel; }
    DWORD BlockBytes() const { return m_ima ? kImaBlockBytes : kOwnBlockBytes; }

private:
    // The coding and the old-model flag: the recording's during playback,
    // else the DVR's.
    void TakeCoding();
    bool InPlayback() const;
    bool StartStream();
    // Decodes the record into the decode buffer; the sample count.
    std::size_t Decode(WORD words, const BYTE* data);
    void RestartStream();
    DWORD QueuedLocked() const;

    CDvrSession* m_session;
    mutable CLock m_lock;
    bool m_ima = false;
    bool m_oldModel = false;
    std::atomic<bool> m_enabled{true};
    std::vector<short> m_pcm;        // the decode buffer; empty while no stream
    std::vector<short> m_retimed;
    std::vector<BYTE> m_reordered;
    int m_position = -1;             // -1: the next record starts a stream
    int m_records = 0;               // records written since the stream started
    std::atomic<bool> m_playing{false};
    std::unique_ptr<IAudioOutput> m_output;
    int m_stream = -1;
    LONG m_volume = IAudioOutput::kVolumeFull;
    ImaAdpcmState m_imaState;
    OkiAdpcmState m_ownState;
    std::atomic<DWORD> m_lastTick{0};
    bool m_oversizeLogged = false;
};

// A sound output that plays nothing: it keeps every byte the player gives
// it, and the test decides how much is still queued (as if played), or, when
// draining, the queued sound plays away at the real rate of 8,000 Hz 16-bit
// mono (16 bytes a millisecond) from the moment the stream plays.
#pragma once

#include "dvrlib/CAudioPlayer.h"
#include "platform/IAudioOutput.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct FakeAudioState {
    mutable std::mutex mutex;
    std::vector<BYTE> written;   // every byte taken, in order
    std::vector<DWORD> writes;   // size of each Write call's take
    DWORD queued = 0;
    DWORD capacity = 0;
    bool playing = false;
    int plays = 0;
    int stops = 0;
    int outputs = 0;
    LONG volume = 1;
    bool failCreate = false;
    bool draining = false;
    std::uint64_t played = 0;   // draining: bytes played since the stream started
    std::uint64_t starved = 0;  // draining: bytes the stream ran dry while playing
    std::chrono::steady_clock::time_point drainedUpTo;

    std::vector<BYTE> Written() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return written;
    }
    void SetDraining(bool on)
    {
        std::lock_guard<std::mutex> lock(mutex);
        draining = on;
    }
    // Bytes played since the stream started, and how long it ran dry.
    std::uint64_t Played()
    {
        std::lock_guard<std::mutex> lock(mutex);
        DrainLocked();
        return played;
    }
    std::uint64_t Starved()
    {
        std::lock_guard<std::mutex> lock(mutex);
        DrainLocked();
        return starved;
    }
    // Under the mutex: what has played since the last call leaves the queue.
    void DrainLocked()
    {
        if (!draining || !playing)
            return;
        using namespace std::chrono;
        constexpr std::int64_t kNsPerByte = 62500;  // 16 bytes a millisecond
        const std::int64_t bytes = duration_cast<nanoseconds>(steady_clock::now() - drainedUpTo).count() / kNsPerByte;
        if (bytes <= 0)
            return;
        drainedUpTo += nanoseconds(bytes * kNsPerByte);
        const std::uint64_t take = std::min<std::uint64_t>(static_cast<std::uint64_t>(bytes), queued);
        queued -= static_cast<DWORD>(take);
        played += take;
        starved += static_cast<std::uint64_t>(bytes) - take;
    }
    void SetQueued(DWORD bytes)
    {
        std::lock_guard<std::mutex> lock(mutex);
        queued = bytes;
    }
};

class FakeAudioOutput : public IAudioOutput {
public:
    explicit FakeAudioOutput(std::shared_ptr<FakeAudioState> state) : m_state(std::move(state))
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        ++m_state->outputs;
    }

    bool Create(bool) override { return !m_state->failCreate; }
    int CreateStream(int, int, int, DWORD size) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->capacity = std::max<DWORD>(size, 16000);
        m_state->queued = 0;
        m_state->played = 0;
        m_state->starved = 0;
        return 0;
    }
    DWORD Write(int slot, const BYTE* data, DWORD bytes) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (slot != 0)
            return 0;
        m_state->DrainLocked();
        const DWORD n = std::min(bytes, m_state->capacity - m_state->queued);
        m_state->written.insert(m_state->written.end(), data, data + n);
        m_state->writes.push_back(n);
        m_state->queued += n;
        return n;
    }
    DWORD QueuedBytes(int) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->DrainLocked();
        return m_state->queued;
    }
    bool Play(int, bool) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (!m_state->playing)
            m_state->drainedUpTo = std::chrono::steady_clock::now();
        m_state->playing = true;
        ++m_state->plays;
        return true;
    }
    void Stop(int) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->DrainLocked();
        m_state->playing = false;
        m_state->queued = 0;
        ++m_state->stops;
    }
    void ReleaseStream(int) override {}
    void SetCurrentPosition(int, DWORD) override {}
    void SetVolume(int, LONG volume) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->volume = volume;
    }
    LONG GetVolume(int) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->volume;
    }

private:
    std::shared_ptr<FakeAudioState> m_state;
};

// Puts fake outputs in place of the sound device while it lives.
class FakeAudioOutputScope {
public:
    FakeAudioOutputScope() : state(std::make_shared<FakeAudioState>())
    {
        CAudioPlayer::SetOutputFactory([s = state] { return std::make_unique<FakeAudioOutput>(s); });
    }
    ~FakeAudioOutputScope() { CAudioPlayer::SetOutputFactory({}); }

    std::shared_ptr<FakeAudioState> state;
};

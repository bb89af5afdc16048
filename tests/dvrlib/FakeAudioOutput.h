// A sound output that plays nothing: it keeps every byte the player gives
// it, and the test decides how much is still queued (as if played).
#pragma once

#include "dvrlib/CAudioPlayer.h"
#include "platform/IAudioOutput.h"

#include <algorithm>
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

    std::vector<BYTE> Written() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return written;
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
        return 0;
    }
    DWORD Write(int slot, const BYTE* data, DWORD bytes) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (slot != 0)
            return 0;
        const DWORD n = std::min(bytes, m_state->capacity - m_state->queued);
        m_state->written.insert(m_state->written.end(), data, data + n);
        m_state->writes.push_back(n);
        m_state->queued += n;
        return n;
    }
    DWORD QueuedBytes(int) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->queued;
    }
    bool Play(int, bool) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->playing = true;
        ++m_state->plays;
        return true;
    }
    void Stop(int) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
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

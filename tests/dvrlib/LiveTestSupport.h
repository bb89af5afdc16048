// Shared parts of the live data tests: a session whose live decoders and
// audio player are recording stand-ins (the real ones are separate
// components), and whose events are recorded from any thread.
#pragma once

#include "DvrTestSupport.h"

#include "dvrlib/CEventListener.h"
#include "dvrlib/CLiveDataConnection.h"
#include "dvrlib/DvrClock.h"
#include "dvrlib/FrameHeader.h"
#include "dvrlib/IAudioPlayer.h"
#include "dvrlib/IChannelDecoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

// What reached the decoders and the audio player, in order.
struct LiveDelivery {
    enum Kind { Video, Text, Audio };
    Kind kind;
    int decoder;                // channel of the decoder, -1 for audio
    std::vector<BYTE> record;   // header, data and trailer as they lay in the buffer
    WORD textBytes = 0;         // text: the byte count the decoder was given
    int position = 0;           // video: the position the decoder was given
};

class LiveLog {
public:
    void Add(LiveDelivery delivery)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_deliveries.push_back(std::move(delivery));
    }
    std::vector<LiveDelivery> All() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_deliveries;
    }
    std::size_t Size() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_deliveries.size();
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_deliveries.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<LiveDelivery> m_deliveries;
};

// The bytes of a record as the live decode thread hands it over: the
// header, its data and the trailer behind it (length from the wire count).
inline std::vector<BYTE> CopyRecord(const FrameHeader* header, const BYTE* data, WORD words)
{
    std::vector<BYTE> record(FrameHeader::RecordSize(words));
    std::memcpy(record.data(), header, FrameHeader::kSize);
    std::memcpy(record.data() + FrameHeader::kSize, data, 4u * words + FrameHeader::kTrailerSize);
    return record;
}

class RecordingDecoder : public IChannelDecoder {
public:
    RecordingDecoder(int channel, LiveLog& log) : m_channel(channel), m_log(log) {}

    void DecodeVideo(FrameHeader* header, BYTE* payload, int position) override
    {
        LiveDelivery delivery{LiveDelivery::Video, m_channel, CopyRecord(header, payload, header->WireWords())};
        delivery.position = position;
        m_log.Add(std::move(delivery));
    }
    int SetTextRecord(FrameHeader* header, const BYTE* text) override
    {
        // The length field holds the byte count in host order now.
        LiveDelivery delivery{LiveDelivery::Text, m_channel, {}, header->length};
        delivery.record.assign(text, text + header->length);
        m_log.Add(std::move(delivery));
        return header->length;
    }
    void SetAudioFlag(bool) override {}

private:
    int m_channel;
    LiveLog& m_log;
};

class RecordingAudioPlayer : public IAudioPlayer {
public:
    explicit RecordingAudioPlayer(LiveLog& log) : m_log(log) {}

    DWORD QueuedBytes() const override { return 0; }
    int AudioRequests() override { return 0; }
    int Feed(WORD words, const BYTE* data) override
    {
        // Stamped before the sound is logged: a test that sees it logged
        // may move the clock on at once.
        m_lastTick = DvrTickCount();
        m_playing = true;
        std::vector<BYTE> bytes(data, data + 4u * words);
        m_log.Add({LiveDelivery::Audio, -1, std::move(bytes)});
        return 1;
    }
    void Reset() override
    {
        ++resets;
        m_playing = false;
    }
    void SetVolume(int percent) override { volume = percent; }
    bool IsPlaying() const override { return m_playing; }
    DWORD LastAudioTick() const override { return m_lastTick; }
    void MarkAudioTime(DWORD tick) override { m_lastTick = tick; }

    std::atomic<int> resets{0};
    std::atomic<int> volume{-1};

private:
    LiveLog& m_log;
    std::atomic<DWORD> m_lastTick{0};
    std::atomic<bool> m_playing{false};
};

// A session that records its events from any thread and lends its live
// bank recording decoders.
class LiveSession : public CDvrSession {
public:
    explicit LiveSession(int id = 3) : CDvrSession(id) {}
    ~LiveSession() override { CloseAll(); }

    int UserDefine(int id, int group, int sub, int p1, int p2, LPARAM p3) override
    {
        std::lock_guard<std::mutex> lock(m_eventMutex);
        m_events.push_back({id, group, sub, p1, p2, p3});
        return 0;
    }

    std::vector<SessionEvent> Events() const
    {
        std::lock_guard<std::mutex> lock(m_eventMutex);
        return m_events;
    }
    int Count(int group, int sub, LPARAM p3) const
    {
        std::lock_guard<std::mutex> lock(m_eventMutex);
        int n = 0;
        for (const SessionEvent& e : m_events)
            n += e.group == group && e.sub == sub && e.p3 == p3;
        return n;
    }
    int CountGroup(int group) const
    {
        std::lock_guard<std::mutex> lock(m_eventMutex);
        int n = 0;
        for (const SessionEvent& e : m_events)
            n += e.group == group;
        return n;
    }
    void ClearEvents()
    {
        std::lock_guard<std::mutex> lock(m_eventMutex);
        m_events.clear();
    }

    // Opens the live channels of mask with recording decoders and asks the
    // DVR for their pictures.
    void OpenLiveChannels(WORD open, WORD stream)
    {
        {
            CAutoLock lock(m_decoderLock);
            for (int c = 0; c < kChannels; ++c) {
                if ((open & (1u << c)) && !m_decoders[0][c])
                    m_decoders[0][c] = new RecordingDecoder(c, log);
            }
        }
        SetOpenChannels(open, 0);
        SetLiveStreamMask(stream);
    }

    RecordingAudioPlayer* InstallAudioPlayer()
    {
        CAutoLock lock(m_decoderLock);
        auto* player = new RecordingAudioPlayer(log);
        m_audio = player;
        SetFlags(DSF_AUDIO_PLAYER);
        return player;
    }

    bool HasDecoder(int channel) const { return m_decoders[0][channel] != nullptr; }
    CLiveDataConnection* LiveConnection() const { return m_liveData; }
    CEventListener* Listener() const { return m_listener; }

    LiveLog log;

private:
    mutable std::mutex m_eventMutex;
    std::vector<SessionEvent> m_events;
};

// Logs the session in and starts live; true once the live data connection
// stands.
inline bool LoginAndStartLive(LiveSession& session, CDvrSimulator& simulator)
{
    const ConnectionRecord record = MakeConnectionRecord(simulator.Port());
    session.Connect(&record);
    if (!WaitUntil([&] { return session.Count(SEV_CONNECTION, 4, SR_LOGGED_IN) > 0; }))
        return false;
    if (!session.StartLive(0))
        return false;
    // Both ends: the session is connected and the simulator has taken the
    // connection.
    return WaitUntil([&] {
        return session.Count(SEV_LIVE, 2, 0) > 0 && simulator.Live().ControlOf() == simulator.NewestClient();
    });
}

// Tests whose sessions run an event listener: on 127.0.0.1, on a port of
// the system's choice, for at most 4 clients.
class LoopbackListenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CEventListener::Settings settings;
        settings.address = INADDR_LOOPBACK_HOST;
        settings.port = 0;
        settings.maxClients = 4;
        CEventListener::SetSettings(settings);
    }
    void TearDown() override { CEventListener::SetSettings(CEventListener::Settings()); }
};

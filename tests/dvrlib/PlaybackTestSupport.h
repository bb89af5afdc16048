// Shared parts of the playback tests: a session that plays the simulator's
// recordings with the library's own index and frame thread, and a
// stand-in audio player (the real one is a separate component) whose
// queued sound and wishes the test sets.
#pragma once

#include "LiveTestSupport.h"
#include "SimRecordings.h"
#include "SimTestPicture.h"

#include "dvrlib/CFrameThread.h"
#include "dvrlib/CPlaybackIndex.h"
#include "dvrlib/DvrProtocol.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

class FakeAudioPlayer : public IAudioPlayer {
public:
    int Feed(WORD words, const BYTE*) override
    {
        fedWords += words;
        ++feeds;
        return feedRequests;
    }
    void Reset() override { ++resets; }
    void SetVolume(int) override {}
    bool IsPlaying() const override { return false; }
    DWORD LastAudioTick() const override { return 0; }
    void MarkAudioTime(DWORD) override {}
    DWORD QueuedBytes() const override { return queued; }
    int AudioRequests() override { return requests.exchange(0); }

    std::atomic<DWORD> queued{0};
    std::atomic<int> requests{0};
    std::atomic<int> feedRequests{0};
    std::atomic<int> resets{0};
    std::atomic<int> feeds{0};
    std::atomic<long> fedWords{0};
};

// The frame counter of the channel's current playback picture ("????"
// without a picture or when it cannot be read). The caller holds the
// session's decoder lock, or runs on the frame thread.
inline std::string PlaybackCounter(CDvrSession& session, int channel)
{
    int stride = 0;
    int width = 0;
    int height = 0;
    const BYTE* y = nullptr;
    const BYTE* u = nullptr;
    const BYTE* v = nullptr;
    if (session.GetChannelFrameInfo(channel, &stride, &width, &height, &y, &u, &v, 1) < 0 || !y)
        return "????";
    const SimPicturePlanes planes{const_cast<BYTE*>(y), nullptr, nullptr, stride, stride / 2, width, height};
    return ReadSimTestClock(planes, 4);
}

class PlaybackTestSession : public LiveSession {
public:
    using LiveSession::LiveSession;

    CFrameThread* FrameThread() const { return m_frameThread; }
    CPlaybackIndex* Index() const { return PlaybackIndex(); }
    int AudioKind() const { return m_audioChannel[1]; }
    void SetAudioKind(int kind)
    {
        CAutoLock lock(m_decoderLock);
        m_audioChannel[1] = static_cast<short>(kind);
    }
    int Pending() const { return m_pendingPlayback; }
    void SetPending(int n)
    {
        CAutoLock lock(m_decoderLock);
        m_pendingPlayback = n;
    }
    void SetPlayMode(int mode)
    {
        CAutoLock lock(m_decoderLock);
        m_playMode = mode;
    }

    // The player is the session's from now on.
    FakeAudioPlayer* InstallFakePlayer()
    {
        CAutoLock lock(m_decoderLock);
        auto* player = new FakeAudioPlayer;
        delete m_audio;
        m_audio = player;
        SetFlags(DSF_AUDIO_PLAYER);
        return player;
    }

    // Plays an index without a DVR: the index becomes ready with its
    // video channels available.
    void AdoptIndex(std::unique_ptr<CPlaybackIndex> index)
    {
        const DWORD masks = index->ComputeMasks();
        CAutoLock lock(m_decoderLock);
        m_recordedIndex = std::move(index);
        m_availableMask[1] = static_cast<WORD>(masks);
        m_audioMask[1] = static_cast<WORD>(masks >> 16);
        SetFlags(DSF_INDEX_READY);
    }
    void MarkIndexReady(bool ready)
    {
        if (ready)
            SetFlags(DSF_INDEX_READY);
        else
            ClearFlags(DSF_INDEX_READY);
    }
    // The frame thread of the adopted index, waiting on arrival.
    CFrameThread* StartFrameThread(CEvent* arrival)
    {
        delete m_frameThread;
        m_frameThread = new CFrameThread(this, arrival);
        return m_frameThread;
    }
    void DeleteFrameThread()
    {
        delete m_frameThread;
        m_frameThread = nullptr;
    }

    // The frame counter shown in the channel's current playback picture
    // ("????" when no picture is there or the counter cannot be read).
    std::string PictureCounter(int channel) { return PlaybackCounter(*this, channel); }
};

// An index as a DVR would deliver a recording's: the header, then the
// blocks from the last to the first with their fields in host order.
inline std::unique_ptr<CPlaybackIndex> IndexOfRecording(CDvrSession* session, const SimRecordings::Recording& recording,
                                                        const std::vector<BYTE>* header = nullptr)
{
    auto index = std::make_unique<CPlaybackIndex>(session);
    const BYTE* head = header ? header->data() : recording.bytes.data();
    if (!index->Init(recording.DataEnd(), recording.entryCount, recording.lastBlock, head))
        return nullptr;
    for (auto at = recording.blocks.rbegin(); at != recording.blocks.rend(); ++at) {
        std::vector<BYTE> block = recording.BlockAt(*at);
        for (std::size_t field = 0; field < 16; field += 4)
            SetHost32(block.data(), field, ReadBE32(&block[field]));
        for (std::size_t e = 32; e + 4 <= block.size(); e += 4)
            SetHost16(block.data(), e + 2, ReadBE16(&block[e + 2]));
        if (!index->LoadIndexBlock(block.data(), static_cast<DWORD>(block.size())))
            return nullptr;
    }
    return index;
}

// Entry numbers of the simulator's recordings in the DVR's own ADPCM (the
// default): each second is one block of the two audio records, a text for
// camera 1, ten pictures of each of the four cameras in turn, and the block
// end.
namespace sim_entries {
constexpr long kPerBlock = SimRecordings::kAudioChannels + 1 + SimRecordings::kFramesPerSecond * SimRecordings::kChannels + 1;
constexpr long Audio(int second, int track) { return second * kPerBlock + track; }
constexpr long Text(int second) { return second * kPerBlock + SimRecordings::kAudioChannels; }
constexpr long Picture(int second, int frame, int channel)
{
    return Text(second) + 1 + frame * SimRecordings::kChannels + channel;
}
}  // namespace sim_entries

// The frame number (per camera, from 0) a picture entry of the simulator's
// recordings shows; -1 for another entry.
inline int FrameOfEntry(long entry)
{
    const long second = entry / sim_entries::kPerBlock;
    const long within = entry - sim_entries::Text(static_cast<int>(second)) - 1;
    if (within < 0 || within >= SimRecordings::kFramesPerSecond * SimRecordings::kChannels)
        return -1;
    return static_cast<int>(second * SimRecordings::kFramesPerSecond + within / SimRecordings::kChannels);
}

inline std::string CounterOfEntry(long entry)
{
    return SimRecordings::CounterText(FrameOfEntry(entry));
}

// A session logged in to the simulator; OpenRecording opens one of its
// recordings with the playback channels 0-3 open (decoders made) and the
// frame thread paused.
template <class Session>
class SimPlaybackFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        config.fileCount = fileCount;
        simulator = std::make_unique<CDvrSimulator>(config);
        ASSERT_TRUE(simulator->Start());
        ASSERT_TRUE(ConnectToSimulator());
    }
    void TearDown() override { session.CloseAll(); }

    bool ConnectToSimulator()
    {
        const ConnectionRecord record = MakeConnectionRecord(simulator->Port());
        session.Connect(&record);
        return WaitUntil([&] { return session.Count(SEV_CONNECTION, 4, SR_LOGGED_IN) > 0; });
    }

    bool OpenRecording(const char* name)
    {
        char name16[16] = {};
        std::strncpy(name16, name, sizeof(name16) - 1);
        session.ClearEvents();
        return session.OpenRemoteFile(name16) && WaitReady();
    }

    // The index of a recording (remote or clip) became ready.
    bool WaitReady()
    {
        if (!WaitUntil([&] { return session.Count(SEV_PLAYBACK, SES_INDEX_READY, 0) == 1; }, 20000))
            return false;
        session.SetOpenChannels(0xF, 1);
        simulator->ClearReceived();
        return session.FrameThread() != nullptr;
    }

    // The entries asked for since the last ClearReceived, in order.
    std::vector<long> RequestedEntries() const
    {
        std::vector<long> entries;
        const CPlaybackIndex* index = session.Index();
        for (const CDvrSimulator::Packet& packet : simulator->Received()) {
            if (packet.command != CMD_PLAYBACK_DATA || packet.payload.size() < 8 || !index)
                continue;
            const DWORD offset = ReadBE32(packet.payload.data());
            long found = -1;
            for (DWORD e = 0; e < index->EntryCount() && found < 0; ++e) {
                if (index->Entry(e).offset == offset)
                    found = static_cast<long>(e);
            }
            entries.push_back(found);
        }
        return entries;
    }

    // One step in a mode that ends in a pause: waits until its picture is
    // decoded and nothing is outstanding.
    bool Step(WORD channels, int mode)
    {
        const int frames = session.Count(SEV_FRAME, 33, 0);
        if (!session.SetPlaybackChannels(channels, mode))
            return false;
        return WaitUntil([&] {
            return session.Count(SEV_FRAME, 33, 0) > frames && session.Pending() == 0 && session.GetPlayMode() == PM_PAUSE;
        });
    }

    DWORD fileCount = 4;  // the simulator's recorded files, one an hour from midnight
    DvrSimConfig config;
    std::unique_ptr<CDvrSimulator> simulator;
    Session session;
};

using SimPlaybackTest = SimPlaybackFixture<PlaybackTestSession>;

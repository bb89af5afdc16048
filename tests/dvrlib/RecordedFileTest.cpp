// Opening a recorded file of the DVR: the index blocks fetched from the last
// to the first and handed to the index, the playback and segment-save data
// handed to their consumers, and stopping.
#include "RecordedDataTestSupport.h"
#include "SimRecordings.h"

#include "dvrlib/DvrProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Starts a simulator with ten files and one user, attaches the consumer, logs in, and clears
// events so each test sees only its own.
class RecordedFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        config.name = "Depot";
        config.fileCount = 10;
        config.users = {DvrSimUser{"admin", "1234", 0x00E5, 0x0005}};
        simulator = std::make_unique<CDvrSimulator>(config);
        ASSERT_TRUE(simulator->Start());
        session.SetRecordedDataConsumer(&consumer);
        ASSERT_TRUE(ConnectAndLogin(session, *simulator));
        // Drops the connect and login events, so counts and events.back() refer to the test's own
        // actions.
        session.events.clear();
    }

    // Reads the big-endian offset at the start of each index-block request, in the order sent, so
    // tests can check the order of the requests.
    std::vector<DWORD> IndexRequests() const
    {
        std::vector<DWORD> offsets;
        for (const CDvrSimulator::Packet& packet : simulator->Received()) {
            if (packet.command == CMD_INDEX_BLOCK)
                offsets.push_back(ReadBE32(packet.payload.data()));
        }
        return offsets;
    }

    // Returns true once any event arrives, which may be a refusal as well as the start of
    // indexing.
    bool OpenAndWait(const char* name)
    {
        char name16[16] = {};
        // strncpy zero-fills the rest of the 16 bytes; a name of 16 characters or more would be
        // left without a terminator.
        std::strncpy(name16, name, sizeof(name16));
        return session.OpenRemoteFile(name16) && WaitUntil([&] { return !session.events.empty(); });
    }

    static std::vector<BYTE> OpenReply(DWORD entries, DWORD lastBlock)
    {
        // A 12-byte head of big-endian data end (fixed at 5000), entry count and last-block
        // offset, then a 512-byte header of zeros.
        std::vector<BYTE> payload(12 + 512, 0);
        WriteBE32(&payload[0], 5000);
        WriteBE32(&payload[4], entries);
        WriteBE32(&payload[8], lastBlock);
        return payload;
    }

    // A 0x0202 reply: offset, length, and a block of n entries whose
    // previous-block offset is given.
    static std::vector<BYTE> BlockReply(DWORD offset, DWORD previous, DWORD n, DWORD carried)
    {
        // Eight bytes of offset and length, the 32-byte block head, then only carried entries, so
        // n can claim more than are sent. For example, BlockReply(4000, 512, 1000, 2) announces
        // 1000 entries but carries 2.
        std::vector<BYTE> payload(8 + 32 + 4 * carried, 0);
        WriteBE32(&payload[0], offset);
        WriteBE32(&payload[4], 32 + 4 * carried);
        WriteBE32(&payload[8], previous);
        WriteBE32(&payload[12], n);
        // The count is written twice, at block bytes 4 and 8.
        WriteBE32(&payload[16], n);
        if (carried) {
            // The last carried entry gets 0xFF in its first two bytes and length 0.
            payload[8 + 32 + 4 * (carried - 1)] = 0xFF;
            payload[8 + 32 + 4 * (carried - 1) + 1] = 0xFF;
        }
        return payload;
    }

    DvrSimConfig config;
    std::unique_ptr<CDvrSimulator> simulator;
    KeepingConsumer consumer;
    PlaybackSession session;
};

}  // namespace

TEST_F(RecordedFileTest, IndexBlocksComeFromTheLastToTheFirstThenPlaybackIsReady)
{
    const SimRecordings::Recording recording = SimRecordings::MakeRecording(3, config);
    ASSERT_TRUE(OpenAndWait("REC00003"));
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_PLAYBACK, SES_INDEX_READY, 0) == 1; }));
    // Opening stops what played before: the DVR is told first.
    const std::vector<CDvrSimulator::Packet> received = simulator->Received();
    // Finds the first stop and the first open among the packets received, so the order check
    // compares their positions.
    const auto stop = std::find_if(received.begin(), received.end(), [](auto& p) { return p.command == CMD_STOP_PLAYBACK; });
    const auto open = std::find_if(received.begin(), received.end(), [](auto& p) { return p.command == CMD_OPEN_FILE; });
    ASSERT_TRUE(stop != received.end() && open != received.end());
    EXPECT_LT(stop - received.begin(), open - received.begin());

    // Index requests must run from the file's last block back to its first.
    std::vector<DWORD> expected(recording.blocks.rbegin(), recording.blocks.rend());
    EXPECT_EQ(IndexRequests(), expected);
    // The consumer here makes only KeepingIndex objects, so the cast holds whenever an index
    // exists.
    auto* index = static_cast<KeepingIndex*>(session.GetRecordedIndex());
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->dataEnd, recording.DataEnd());
    EXPECT_EQ(index->entryCount, recording.entryCount);
    EXPECT_EQ(index->lastBlock, recording.lastBlock);
    // The index's header is the first 512 bytes of the recording.
    EXPECT_EQ(std::memcmp(index->Header(), recording.bytes.data(), 512), 0);
    // Each block arrived with its head and entry lengths in host order.
    ASSERT_EQ(index->blocks.size(), recording.blocks.size());
    for (std::size_t b = 0; b < recording.blocks.size(); ++b) {
        const std::vector<BYTE> wire = recording.BlockAt(expected[b]);
        const std::vector<BYTE>& got = index->blocks[b];
        ASSERT_EQ(got.size(), wire.size());
        // Each 4-byte field in the first 16 bytes of the head must arrive turned to host order.
        for (std::size_t field = 0; field < 16; field += 4)
            EXPECT_EQ(GetHost32(got.data(), field), ReadBE32(&wire[field]));
        for (std::size_t e = 32; e < wire.size(); e += 4) {
            // Each entry's first byte is passed unchanged, while its 16-bit length at +2 is
            // turned.
            EXPECT_EQ(got[e], wire[e]);
            EXPECT_EQ(GetHost16(got.data(), e + 2), ReadBE16(&wire[e + 2]));
        }
    }
    // Channels 0-3 recorded, the login may see 0 and 2.
    const SessionEvent ready = session.events.back();
    // p1 is the mask the login may see, 0x0005, matching the user's last mask rather than the four
    // recorded channels.
    EXPECT_EQ(ready.p1, 0x0005);
    EXPECT_EQ(ready.p2, 0);
    EXPECT_EQ(session.GetAvailableMask(1), 0x0005);
    EXPECT_TRUE(session.GetStateFlags() & DSF_INDEX_READY);
    EXPECT_EQ(consumer.frameThreadStarts, 1);
    EXPECT_STREQ(session.GetTitle(1, 16), "Depot");
    EXPECT_STREQ(session.GetTitle(1, 0), "CAM 01");

    // Playback data for a picture entry lands in the frame queue with its
    // event (the recording starts with two audio records and a text).
    CEvent& arrived = session.GetControlConnection()->PlaybackDataEvent();
    // Reset before the request, so a set event can only come from this request's data.
    arrived.Reset();
    // Entry 3 is the first picture, after the two audio records and the text.
    ASSERT_TRUE(session.RequestPlaybackFrame(3));
    ASSERT_TRUE(WaitUntil([&] { return consumer.frames.Size() == 1; }));
    EXPECT_TRUE(arrived.IsSet());
    RecordedDataBlock block;
    ASSERT_TRUE(consumer.frames.Pop(&block));
    EXPECT_EQ(block.offset, index->EntryOffset(3));
    // A frame's length is the next entry's offset minus its own, as laid out by LoadIndexBlock.
    EXPECT_EQ(block.length, index->EntryOffset(4) - index->EntryOffset(3));
    EXPECT_EQ(std::memcmp(block.Data(), &recording.bytes[block.offset], block.length), 0);
    // Only a picture was asked for, so the audio records must not have been passed on.
    EXPECT_EQ(consumer.audio.size(), 0u);

    // Stopping ends the consumer's work, deletes the index and tells the DVR.
    const int stopsBefore = simulator->CountReceived(CMD_STOP_PLAYBACK);
    session.StopPlayback();
    EXPECT_EQ(session.GetRecordedIndex(), nullptr);
    EXPECT_FALSE(session.GetStateFlags() & (DSF_INDEX_READY | DSF_FRAME_THREAD));
    EXPECT_EQ(session.GetAvailableMask(1), 0);
    EXPECT_TRUE(WaitUntil([&] { return simulator->CountReceived(CMD_STOP_PLAYBACK) == stopsBefore + 1; }));
    // With the index gone, a frame request fails even for entry 0.
    EXPECT_FALSE(session.RequestPlaybackFrame(0));
}

TEST_F(RecordedFileTest, TextAudioAndSaveDataGoWhereTheyBelong)
{
    ASSERT_TRUE(OpenAndWait("REC00001"));
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_PLAYBACK, SES_INDEX_READY, 0) == 1; }));
    // Builds a playback-data packet: offset 0x1000, then a record of 12 + 4 * words + 4 bytes with
    // byte 0 set to 2 and byte 1 set to the type, filled with 0x33. For example, record(0xD0, 3)
    // has a 28-byte record, the size the text check expects.
    auto record = [](BYTE type, DWORD words) {
        std::vector<BYTE> payload(8 + 12 + 4 * words + 4, 0x33);
        WriteBE32(&payload[0], 0x1000);
        WriteBE32(&payload[4], 12 + 4 * words + 4);
        payload[8] = 2;
        payload[9] = type;
        return payload;
    };
    simulator->SendPacket(CMD_PLAYBACK_DATA, 0, record(0xD0, 3));
    simulator->SendPacket(CMD_PLAYBACK_DATA, 0, record(0x80, 5));
    simulator->SendPacket(CMD_PLAYBACK_DATA, 0, record(0x20, 1));
    // The picture was sent last, so once it is queued the text and audio sent before it have been
    // handled.
    ASSERT_TRUE(WaitUntil([&] { return consumer.frames.Size() == 1; }));
    ASSERT_EQ(consumer.texts.size(), 1u);
    EXPECT_EQ(consumer.texts[0].size(), 12u + 12 + 4);
    ASSERT_EQ(consumer.audio.size(), 1u);
    EXPECT_EQ(consumer.audio[0].size(), 12u + 20 + 4);

    // Segment-save data: the head turned in place, the event set.
    CEvent& saved = session.GetControlConnection()->SaveDataEvent();
    saved.Reset();
    // A save packet with offset 0x12345678 and 40 bytes of 0x44.
    std::vector<BYTE> data(8 + 40, 0x44);
    WriteBE32(&data[0], 0x12345678);
    WriteBE32(&data[4], 40);
    simulator->SendPacket(CMD_SAVE_DATA, 0, data);
    ASSERT_TRUE(WaitUntil([&] { return consumer.copies.Size() == 1; }));
    EXPECT_TRUE(saved.IsSet());
    RecordedDataBlock copy;
    ASSERT_TRUE(consumer.copies.Pop(&copy));
    EXPECT_EQ(copy.offset, 0x12345678u);
    EXPECT_EQ(copy.length, 40u);
    // The copy's buffer keeps the packet head, with the offset now in host order, in front of the
    // data.
    EXPECT_EQ(GetHost32(copy.buffer.get(), 0), 0x12345678u);
    EXPECT_EQ(copy.Data()[39], 0x44);

    // What was sent before is handled once a refusal sent after it came
    // through: the connection handles its packets in order.
    const auto handled = [&] {
        // Counts refusal events; sending an ended status adds one, which shows that everything
        // sent earlier has been handled.
        const int refusals = session.Count(SEV_PLAYBACK, 0, 0);
        simulator->SendPacket(CMD_PLAYBACK_DATA, DVR_STATUS_ENDED, {});
        return WaitUntil([&] { return session.Count(SEV_PLAYBACK, 0, 0) > refusals; });
    };

    // Without a running saver the data is dropped and nothing is signalled.
    consumer.saverRunning = false;
    saved.Reset();
    simulator->SendPacket(CMD_SAVE_DATA, 0, data);
    ASSERT_TRUE(handled());
    EXPECT_FALSE(saved.IsSet());
    // Playback data is taken only while the frame thread runs.
    session.StopPlayback();
    simulator->SendPacket(CMD_PLAYBACK_DATA, 0, record(0x00, 1));
    ASSERT_TRUE(handled());
    EXPECT_EQ(consumer.frames.Size(), 1u);
    // A record whose length reaches past the payload is dropped.
    session.SetFlags(DSF_FRAME_THREAD);
    std::vector<BYTE> lying = record(0x00, 1);
    WriteBE32(&lying[4], 4000);
    simulator->SendPacket(CMD_PLAYBACK_DATA, 0, lying);
    ASSERT_TRUE(handled());
    EXPECT_EQ(consumer.frames.Size(), 1u);
    // Cleared again so the session is left without a frame thread the consumer never started.
    session.ClearFlags(DSF_FRAME_THREAD);
}

TEST_F(RecordedFileTest, AFileLeftBeforeItsAnswerCameReportsNothingAndTheNextOpenReadsItsOwnIndex)
{
    // The operator leaves (or changes) the recording in the same moment as
    // opening it: the DVR's answer to the open comes after the close.
    struct Case {
        const char* what;
        const char* first;
        // When true, the second file is opened straight away instead of stopping first.
        bool openAnotherAtOnce;
    };
    const Case cases[] = {
        {"left before the open's answer", "REC00002", false},
        {"left before a refusal", "NOSUCH", false},
        {"another file opened before the first one's answer", "REC00002", true},
    };
    // The file that is finally indexed in every case is file 3, so each case expects this
    // recording's blocks.
    const SimRecordings::Recording next = SimRecordings::MakeRecording(3, config);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.events.clear();
        // Clears the packet log so IndexRequests sees only this case's requests.
        simulator->ClearReceived();
        char first[16] = {};
        std::strncpy(first, c.first, sizeof(first));
        char second[16] = {};
        std::strncpy(second, "REC00003", sizeof(second));
        ASSERT_TRUE(session.OpenRemoteFile(first));
        if (c.openAnotherAtOnce) {
            ASSERT_TRUE(session.OpenRemoteFile(second));
        } else {
            session.StopPlayback();
            // Waits for two stops, the one sent by the open and the one sent by StopPlayback, and
            // for the index read to be over.
            ASSERT_TRUE(WaitUntil([&] { return simulator->CountReceived(CMD_STOP_PLAYBACK) >= 2 && !session.IsIndexReadUnderWay(); }));
            // The left file's late answer must not start an index download.
            EXPECT_EQ(IndexRequests().size(), 0u);
            ASSERT_TRUE(session.OpenRemoteFile(second));
        }
        ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_PLAYBACK, SES_INDEX_READY, 0) == 1; }));
        // Neither a late answer nor a late refusal for the first file may be reported for the
        // second.
        EXPECT_EQ(session.Count(SEV_PLAYBACK, 0, SR_NO_INDEX), 0);
        EXPECT_EQ(session.Count(SEV_PLAYBACK, 0, SR_PLAYBACK_REFUSED), 0);
        const std::vector<DWORD> expected(next.blocks.rbegin(), next.blocks.rend());
        // Only the second file's blocks are asked for, from last to first.
        EXPECT_EQ(IndexRequests(), expected);
        auto* index = static_cast<KeepingIndex*>(session.GetRecordedIndex());
        ASSERT_NE(index, nullptr);
        EXPECT_EQ(index->entryCount, next.entryCount);
        EXPECT_EQ(index->blocks.size(), next.blocks.size());
        EXPECT_FALSE(session.IsIndexReadUnderWay());
        // Stops so that the next case starts with no index.
        session.StopPlayback();
    }
}

TEST_F(RecordedFileTest, FilesThatCannotBeIndexedAreRefused)
{
    struct Case {
        const char* what;
        std::function<void()> script;
        LPARAM result;
        // How many index-block requests the simulator should see before the refusal.
        int indexRequests;
    };
    const Case cases[] = {
        {"unknown file", [] {}, SR_PLAYBACK_REFUSED, 0},
        {"no index entries", [&] { simulator->SetReply(CMD_OPEN_FILE, 0, OpenReply(0, 4000)); }, SR_NO_INDEX, 0},
        {"open reply without its header", [&] { simulator->SetReply(CMD_OPEN_FILE, 0, std::vector<BYTE>(100)); }, SR_NO_INDEX, 0},
        {"no index maker", [&] { consumer.makeIndexes = false; }, SR_NO_INDEX, 0},
        {"block rejected by the index", [&] { consumer.rejectBlocks = true; }, SR_NO_INDEX, 1},
        {"block pointing forward",
         [&] {
             // The block's previous offset equals its own 4000, so the chain does not move back
             // toward the start.
             simulator->SetReply(CMD_OPEN_FILE, 0, OpenReply(30, 4000));
             simulator->SetReply(CMD_INDEX_BLOCK, 0, BlockReply(4000, 4000, 2, 2));
         },
         SR_NO_INDEX, 1},
        {"block announcing more entries than it carries",
         [&] {
             simulator->SetReply(CMD_OPEN_FILE, 0, OpenReply(30, 4000));
             // The head claims 1000 entries but carries 2, and the file announces only 30.
             simulator->SetReply(CMD_INDEX_BLOCK, 0, BlockReply(4000, 512, 1000, 2));
         },
         SR_NO_INDEX, 1},
        {"block without its head",
         [&] {
             simulator->SetReply(CMD_OPEN_FILE, 0, OpenReply(30, 4000));
             // Twenty bytes: too short for the 8-byte offset and length plus the 32-byte block
             // head.
             simulator->SetReply(CMD_INDEX_BLOCK, 0, std::vector<BYTE>(20));
         },
         SR_NO_INDEX, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Scripts run before the log is cleared and the file is opened, so each reply set here
        // serves this open.
        c.script();
        simulator->ClearReceived();
        session.events.clear();
        // Only the unknown-file case asks for a name the simulator lacks; every other case opens a
        // file that exists.
        ASSERT_TRUE(OpenAndWait(std::string(c.what) == "unknown file" ? "NOSUCH" : "REC00002"));
        // Gives time for any further event, so the size check catches a second report.
        PumpFor(30);
        ASSERT_EQ(session.events.size(), 1u);
        EXPECT_EQ(session.events[0].group, SEV_PLAYBACK);
        EXPECT_EQ(session.events[0].sub, 0);
        EXPECT_EQ(session.events[0].p3, c.result);
        EXPECT_EQ(static_cast<int>(IndexRequests().size()), c.indexRequests);
        EXPECT_FALSE(session.GetStateFlags() & DSF_INDEX_READY);
        // Restores the simulator's default replies and the consumer's switches, so each case
        // starts from the same state.
        simulator->ClearReply(CMD_OPEN_FILE);
        simulator->ClearReply(CMD_INDEX_BLOCK);
        consumer.makeIndexes = true;
        consumer.rejectBlocks = false;
    }
    // An index block when no file is being opened is ignored.
    session.StopPlayback();
    session.events.clear();
    // A well-formed block sent unasked after stopping must raise no event.
    simulator->SendPacket(CMD_INDEX_BLOCK, 0, BlockReply(4000, 512, 2, 2));
    PumpFor(30);
    EXPECT_TRUE(session.events.empty());
}

// Segment saves of an open clip file and of a DVR's recording: partial
// saves of chosen cameras that reopen and pass the check, whole copies byte
// for byte, a stopped copy resumed, the questions before a save, a write
// that runs out of room, and an output block that would overflow.
#include "ClipBuilder.h"
#include "FifoFile.h"
#include "PlaybackTestSupport.h"
#include "SimRecordings.h"

#include "dvrlib/CClipReader.h"
#include "dvrlib/CClipSignature.h"
#include "dvrlib/CSegmentSaver.h"
#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrProtocol.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <thread>
#include <cstring>

namespace {

// Runs the event loop until pred() holds, waking at once for what other
// threads post (a save moves one range per round trip).
bool RunUntil(const std::function<bool()>& pred, int timeoutMs = 60000)
{
    if (pred())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (pred())
            loop.quit();
    });
    poll.start(2);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return pred();
}

class SaverSession : public PlaybackTestSession {
public:
    using PlaybackTestSession::PlaybackTestSession;

    int UserDefine(int id, int group, int sub, int p1, int p2, LPARAM p3) override
    {
        PlaybackTestSession::UserDefine(id, group, sub, p1, p2, p3);
        if (group == SEV_SEGMENT_SAVE && sub == SES_SAVE_PROGRESS && holdAt > 0 && WriteProgress() == holdAt) {
            // The save thread waits here until the test let it go.
            held = true;
            gate.Wait(60000);
        }
        if (group == SEV_SEGMENT_SAVE && sub == SES_SAVE_QUESTION) {
            questions.push_back(static_cast<int>(p3));
            return answer;
        }
        return 0;
    }
    // A save finished or failed (not the check before it).
    bool Ended() const { return Finished() || Failed(); }
    bool Finished() const { return Count(SEV_SEGMENT_SAVE, SES_SAVE_FINISHED, 0) > 0; }
    bool Failed() const { return Count(SEV_SEGMENT_SAVE, SES_SAVE_FAILED, 0) > 0; }
    // Progress events of the writing (after its start, not the check's).
    int WriteProgress() const
    {
        int n = -1;
        for (const SessionEvent& e : Events()) {
            if (e.group == SEV_SEGMENT_SAVE && e.sub == SES_SAVE_STARTED && e.p3 == 0)
                n = 0;
            else if (n >= 0 && e.group == SEV_SEGMENT_SAVE && e.sub == SES_SAVE_PROGRESS)
                ++n;
        }
        return n;
    }

    // Starts the save and runs until it ended; true when it finished.
    bool Save(SegmentSaveRequest& request, DWORD chunk = 0)
    {
        ClearEvents();
        if (!StartSegmentSave(&request, chunk))
            return false;
        return RunUntil([&] { return Ended(); }, 120000) && Finished();
    }

    CSegmentSaver* Saver() const { return m_saver; }

    int answer = 0;
    std::vector<int> questions;
    int holdAt = 0;
    std::atomic<bool> held{false};
    CEvent gate;
};

// Checks the clip the session has open; SES_SAVE_FINISHED when it passes,
// SES_SAVE_FAILED when not, -1 when no result came.
int RunCheck(SaverSession& checker)
{
    auto result = [&] {
        if (checker.Count(SEV_SIGNATURE, SES_SAVE_FINISHED, SR_SIGNATURE))
            return int(SES_SAVE_FINISHED);
        return checker.Count(SEV_SIGNATURE, SES_SAVE_FAILED, SR_SIGNATURE) ? int(SES_SAVE_FAILED) : -1;
    };
    checker.StartSignatureCheck();
    RunUntil([&] { return result() >= 0; });
    return result();
}

// Cameras 1-4 over three blocks; cameras 1 and 2 with audio tracks 0 and 1,
// camera 3 with track 2; texts of cameras 1 and 2 and for all cameras.
std::vector<BYTE> FourCameraClip(ClipBuilder& b)
{
    b.Header()[360] = 0;
    b.Header()[361] = 1;
    b.Header()[362] = 2;
    for (long s = 0; s < 9; ++s) {
        for (int c = 0; c < 4; ++c)
            b.Add(c, s % 3 == 0 ? 0x10 : (c == 1 ? 0x20 : 0x00), s, std::vector<BYTE>(60 + 10 * c + s, static_cast<BYTE>(c)));
        for (int t = 0; t < 3; ++t)
            b.Add(t, 0x80, s, std::vector<BYTE>(48, static_cast<BYTE>(0x80 + t)));
        b.Add(s % 2, 0xB0, s);
        if (s == 4)
            b.Add(0, 0xD0, s);
        if (s % 3 == 2)
            b.EndBlock();
    }
    std::vector<BYTE> clip = b.Build();
    b.Sign(clip);
    return clip;
}

class ClipSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        source = FourCameraClip(builder);
        sourcePath = Path("source.zb3");
        ASSERT_TRUE(ClipBuilder::WriteFile(sourcePath, source));
        ASSERT_TRUE(session.OpenClipFile(sourcePath.c_str()));
    }

    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }

    // Prepares a save of the open clip into name.
    SegmentSaveRequest Prepare(const char* name)
    {
        SegmentSaveRequest request;
        EXPECT_TRUE(session.PrepareSegmentSave(&request));
        request.path = Path(name);
        return request;
    }

    // Opens a saved clip in a session of its own and checks it.
    int CheckSaved(const std::string& path, CPlaybackIndex** index = nullptr)
    {
        checker = std::make_unique<SaverSession>(9);
        if (!checker->OpenClipFile(path.c_str()))
            return -2;
        if (index)
            *index = checker->Index();
        return RunCheck(*checker);
    }

    QTemporaryDir dir;
    ClipBuilder builder;
    std::vector<BYTE> source;
    std::string sourcePath;
    SaverSession session;
    std::unique_ptr<SaverSession> checker;
};

TEST_F(ClipSaveTest, PreparedRequestCoversTheWholeRecordingUnderItsDefaultName)
{
    SegmentSaveRequest request;
    ASSERT_TRUE(session.PrepareSegmentSave(&request));
    EXPECT_EQ(request.path, "202403141000000.zb3");
    EXPECT_EQ(request.channelMask, 0x000F);
    EXPECT_EQ(request.start, 0);
    EXPECT_EQ(request.end, 8);
    EXPECT_EQ(request.size, source.size());
    EXPECT_EQ(session.GetPlayMode(), PM_PAUSE);
}

TEST_F(ClipSaveTest, PartialSaveOfCameras1And3ReopensAndPassesTheCheck)
{
    SegmentSaveRequest request = Prepare("part.zb3");
    request.channelMask = 0x0005;
    request.start = 3;
    request.end = 7;
    ASSERT_TRUE(session.EstimateSegmentSize(&request));
    const DWORD estimate = request.size;
    ASSERT_TRUE(session.Save(request));

    const std::vector<BYTE> saved = ClipBuilder::ReadFile(request.path);
    ASSERT_GT(saved.size(), 512u);
    EXPECT_LE(saved.size(), estimate);
    EXPECT_EQ(saved[380], 0);
    EXPECT_EQ(saved[381], 3);
    EXPECT_EQ(ReadBE32(&saved[508]), Adler32(saved.data(), 508, 0));

    CPlaybackIndex* index = nullptr;
    ASSERT_EQ(CheckSaved(request.path, &index), SES_SAVE_FINISHED);
    ASSERT_NE(index, nullptr);
    // Seconds 3 to 7 of cameras 1 and 3 with their audio tracks 0 and 2,
    // camera 1's texts and the text for all; one block per source block.
    int blocks = 0;
    for (DWORD e = 0; e < index->EntryCount(); ++e) {
        const PlaybackIndexEntry& entry = index->Entry(e);
        if (entry.kind == PEK_BLOCK_END) {
            ++blocks;
            continue;
        }
        EXPECT_GE(entry.seconds, 3);
        EXPECT_LE(entry.seconds, 8);
        if (entry.kind < PEK_TEXT) {
            EXPECT_TRUE(entry.kind == 0 || entry.kind == 2) << int(entry.kind);
        } else if (entry.kind < 2 * PEK_TEXT) {
            EXPECT_EQ(entry.kind, PEK_TEXT + 0);
        } else if (entry.kind >= PEK_AUDIO) {
            EXPECT_TRUE(entry.kind == PEK_AUDIO || entry.kind == PEK_AUDIO + 2) << int(entry.kind);
        }
        // Each record is the source's, byte for byte.
        const DWORD length = index->EntryLength(e);
        const auto at = std::search(source.begin(), source.end(), saved.begin() + entry.offset,
                                    saved.begin() + entry.offset + length);
        EXPECT_NE(at, source.end()) << "entry " << e;
    }
    EXPECT_EQ(blocks, 2);
    EXPECT_EQ(index->VideoMask(), 0x0005);
}

TEST_F(ClipSaveTest, WholeSaveIsByteIdenticalAndASecondOneIsRefused)
{
    SegmentSaveRequest request = Prepare("whole.zb3");
    request.whole = 1;
    ASSERT_TRUE(session.Save(request, 100));
    EXPECT_EQ(ClipBuilder::ReadFile(request.path), source);
    EXPECT_TRUE(session.questions.empty());

    // The complete result exists: question 3, nothing written.
    session.questions.clear();
    request = Prepare("whole.zb3");
    request.whole = 1;
    EXPECT_FALSE(session.StartSegmentSave(&request, 0));
    EXPECT_EQ(session.questions, std::vector<int>{SSQ_ALREADY_SAVED});
    EXPECT_EQ(ClipBuilder::ReadFile(request.path), source);
}

TEST_F(ClipSaveTest, AFileThatIsNoClipIsKeptUnlessTheOperatorOverwritesIt)
{
    const std::vector<BYTE> other(2000, 0x42);
    ASSERT_TRUE(ClipBuilder::WriteFile(Path("other.zb3"), other));
    SegmentSaveRequest request = Prepare("other.zb3");
    request.whole = 1;
    session.answer = 0;
    EXPECT_FALSE(session.StartSegmentSave(&request, 0));
    EXPECT_EQ(session.questions, std::vector<int>{SSQ_OVERWRITE});
    EXPECT_EQ(ClipBuilder::ReadFile(request.path), other);

    session.answer = SSA_OVERWRITE;
    ASSERT_TRUE(session.Save(request));
    EXPECT_EQ(ClipBuilder::ReadFile(request.path), source);
}

// A target that is a FIFO cannot be saved into, and nothing waits on it.
TEST_F(ClipSaveTest, ATargetThatIsNoFileCannotBeCreated)
{
    FifoFile fifo(dir.filePath("pipe.zb3"));
    ASSERT_TRUE(fifo.Valid());
    SegmentSaveRequest request = Prepare("pipe.zb3");
    request.whole = 1;
    session.answer = 0;
    EXPECT_FALSE(session.StartSegmentSave(&request, 0));
    EXPECT_EQ(session.questions, std::vector<int>{SSQ_CANNOT_CREATE});
    EXPECT_FALSE(fifo.Released()) << "the saver waited on the FIFO";
}

// Starts a whole copy in small pieces and stops it about halfway (the
// pieces move only while the test runs the event loop).
void StartAndStopMidway(SaverSession& session, SegmentSaveRequest& request)
{
    session.ClearEvents();
    session.holdAt = 13;
    session.held = false;
    session.gate.Reset();
    ASSERT_TRUE(session.StartSegmentSave(&request, 256));
    // Held at its thirteenth piece, the save is asked to stop; it goes on
    // to its end once the stop is on its way.
    ASSERT_TRUE(WaitUntil([&] { return session.held.load(); }, 60000));
    std::thread stopper([&] { session.StopSegmentSave(FALSE); });
    const bool stopping = WaitUntil([&] { return !session.Saver()->IsWriting(); }, 60000);
    session.gate.Set();
    stopper.join();
    session.holdAt = 0;
    ASSERT_TRUE(stopping);
}

TEST_F(ClipSaveTest, StoppedWholeCopyResumesToTheCompleteClip)
{
    SegmentSaveRequest request = Prepare("resume.zb3");
    request.whole = 1;
    StartAndStopMidway(session, request);
    const std::vector<BYTE> partial = ClipBuilder::ReadFile(request.path);
    ASSERT_GT(partial.size(), 512u);
    ASSERT_LT(partial.size(), source.size());
    // The copy ends with its resume marker and plays up to its last block.
    EXPECT_TRUE(std::equal(partial.begin(), partial.end() - 4, source.begin()));
    SaverSession player(11);
    EXPECT_TRUE(player.OpenClipFile(request.path.c_str()));

    request = Prepare("resume.zb3");
    request.whole = 1;
    session.answer = SSA_RESUME;
    session.questions.clear();
    ASSERT_TRUE(session.Save(request, 256));
    EXPECT_EQ(session.questions, std::vector<int>{SSQ_RESUME});
    const std::vector<BYTE> done = ClipBuilder::ReadFile(request.path);
    ASSERT_EQ(done.size(), source.size()) << "stopped at " << partial.size();
    const auto diff = std::mismatch(done.begin(), done.end(), source.begin());
    EXPECT_EQ(diff.first, done.end()) << "differs at " << (diff.first - done.begin()) << ", stopped at " << partial.size();
}

TEST_F(ClipSaveTest, ShortWriteDuringAResumedCopyKeepsWhatWasSaved)
{
    SegmentSaveRequest request = Prepare("full.zb3");
    request.whole = 1;
    StartAndStopMidway(session, request);
    const std::size_t before = ClipBuilder::ReadFile(request.path).size();
    ASSERT_GT(before, 512u);

    // The disk holds only a little more than there is.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = before + 600;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    request = Prepare("full.zb3");
    request.whole = 1;
    session.answer = SSA_RESUME;
    session.ClearEvents();
    const bool started = session.StartSegmentSave(&request, 256);
    const bool ended = started && RunUntil([&] { return session.Ended(); });
    session.ReleaseSegmentSaver();
    setrlimit(RLIMIT_FSIZE, &old);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(session.Failed());

    // Nothing saved before is lost: the file is a resumable copy that ends
    // with its marker behind the data written whole.
    const std::vector<BYTE> kept = ClipBuilder::ReadFile(request.path);
    ASSERT_GT(kept.size(), before);
    ASSERT_LE(kept.size(), before + 600);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end() - 4, source.begin()));
    EXPECT_NE(ReadLE32(&kept[kept.size() - 4]), 0u);

    request = Prepare("full.zb3");
    request.whole = 1;
    ASSERT_TRUE(session.Save(request, 256));
    EXPECT_EQ(ClipBuilder::ReadFile(request.path), source);
}

TEST_F(ClipSaveTest, ClipSignedUnderAnotherKeyIsStillSavedButADamagedOneIsNot)
{
    // Digests of another key: the records are sound.
    std::vector<BYTE> foreign = source;
    for (DWORD block : builder.blockOffsets)
        foreign[block + 20] ^= 0x5A;
    const std::string foreignPath = Path("foreign.zb3");
    ASSERT_TRUE(ClipBuilder::WriteFile(foreignPath, foreign));
    ASSERT_TRUE(session.OpenClipFile(foreignPath.c_str()));
    SegmentSaveRequest request = Prepare("fromforeign.zb3");
    request.channelMask = 0x0002;
    ASSERT_TRUE(session.Save(request));
    EXPECT_EQ(session.Count(SEV_SEGMENT_SAVE, SES_SAVE_FINISHED, SR_SIGNATURE), 1);
    EXPECT_EQ(CheckSaved(request.path), SES_SAVE_FINISHED);
    EXPECT_FALSE(session.GetClipReader()->IsVerified());

    // A changed record: the save does not start writing, nothing is left.
    std::vector<BYTE> damaged = source;
    damaged[builder.frameOffsets[3] + 15] ^= 0x01;
    const std::string damagedPath = Path("damaged.zb3");
    ASSERT_TRUE(ClipBuilder::WriteFile(damagedPath, damaged));
    ASSERT_TRUE(session.OpenClipFile(damagedPath.c_str()));
    request = Prepare("fromdamaged.zb3");
    session.ClearEvents();
    ASSERT_TRUE(session.StartSegmentSave(&request, 0));
    ASSERT_TRUE(RunUntil([&] { return session.Count(SEV_SEGMENT_SAVE, SES_SAVE_FAILED, SR_SIGNATURE) > 0; }));
    session.ReleaseSegmentSaver();
    EXPECT_EQ(session.Count(SEV_SEGMENT_SAVE, SES_SAVE_STARTED, 0), 0);
    EXPECT_TRUE(ClipBuilder::ReadFile(request.path).empty());
}

TEST(SegmentSaverBlockTest, SourceBlockBeyondAnOutputBlockIsSplit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ClipBuilder builder;
    const DWORD frames = CSegmentSaver::kMaxBlockEntries + 100;
    for (DWORD f = 0; f < frames; ++f)
        builder.Add(0, f % 50 ? 0x00 : 0x10, static_cast<long>(f / 100), std::vector<BYTE>(4, static_cast<BYTE>(f)));
    builder.Add(1, 0x10, 200);
    std::vector<BYTE> clip = builder.Build();
    builder.Sign(clip);
    const std::string path = dir.filePath("big.zb3").toStdString();
    ASSERT_TRUE(ClipBuilder::WriteFile(path, clip));
    SaverSession session;
    ASSERT_TRUE(session.OpenClipFile(path.c_str()));
    SegmentSaveRequest request;
    ASSERT_TRUE(session.PrepareSegmentSave(&request));
    request.channelMask = 0x0001;
    request.path = dir.filePath("split.zb3").toStdString();
    ASSERT_TRUE(session.Save(request));

    SaverSession checker(5);
    ASSERT_TRUE(checker.OpenClipFile(request.path.c_str()));
    const CPlaybackIndex* index = checker.Index();
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->EntryCount(), frames + 2);
    EXPECT_EQ(index->Entry(CSegmentSaver::kMaxBlockEntries - 1).kind, PEK_BLOCK_END);
    EXPECT_EQ(RunCheck(checker), SES_SAVE_FINISHED);
}

// ------------------------------------------------------------- remote saves

class RemoteSaveTest : public SimPlaybackFixture<SaverSession> {
protected:
    void SetUp() override
    {
        SimPlaybackFixture<SaverSession>::SetUp();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(OpenRecording("REC00001"));
    }
    QTemporaryDir dir;
};

TEST_F(RemoteSaveTest, WholeAndPartialSavesOfADvrRecording)
{
    const SimRecordings::Recording recording = SimRecordings::MakeRecording(1, config);
    SegmentSaveRequest request;
    ASSERT_TRUE(session.PrepareSegmentSave(&request));
    request.whole = 1;
    request.path = dir.filePath("remote.zb3").toStdString();
    ASSERT_TRUE(session.Save(request));
    EXPECT_EQ(ClipBuilder::ReadFile(request.path), recording.bytes);
    {
        // The DVR signed what it recorded: the copy passes the check.
        SaverSession copy(6);
        ASSERT_TRUE(copy.OpenClipFile(request.path.c_str()));
        EXPECT_EQ(RunCheck(copy), SES_SAVE_FINISHED);
    }

    // Cameras 1 and 3 with camera 1's sound; the written clip passes the check.
    ASSERT_TRUE(session.PrepareSegmentSave(&request));
    request.whole = 0;
    request.channelMask = 0x0005;
    request.path = dir.filePath("remotepart.zb3").toStdString();
    ASSERT_TRUE(session.Save(request));
    SaverSession checker(5);
    ASSERT_TRUE(checker.OpenClipFile(request.path.c_str()));
    EXPECT_EQ(checker.Index()->VideoMask(), 0x0005);
    EXPECT_EQ(checker.Index()->AudioTrackMask(), 0x0001);
    EXPECT_EQ(RunCheck(checker), SES_SAVE_FINISHED);
}

// A DVR that records the present: a minute of cameras 1 and 2 out of the
// hour before its start is saved, reopens with that minute and passes the
// check.
TEST_F(RemoteSaveTest, AMinuteOfAnHourOfThePresentIsSavedAndPassesTheCheck)
{
    config.recordPresent = true;
    simulator->SetConfig(config);
    ASSERT_TRUE(OpenRecording(SimRecordings::FileName(config.fileCount).c_str()));
    SegmentSaveRequest request;
    ASSERT_TRUE(session.PrepareSegmentSave(&request));
    EXPECT_EQ(request.start, 0);
    EXPECT_GE(request.end, 3599) << "the whole hour";
    request.whole = 0;
    request.start = 1200;
    request.end = 1260;
    request.channelMask = 0x0003;
    request.path = dir.filePath("minute.zb3").toStdString();
    ASSERT_TRUE(session.Save(request));

    SaverSession checker(5);
    ASSERT_TRUE(checker.OpenClipFile(request.path.c_str()));
    CPlaybackIndex* index = checker.Index();
    EXPECT_EQ(index->VideoMask(), 0x0003);
    long first = -1;
    long last = -1;
    for (DWORD e = 0; e < index->EntryCount(); ++e) {
        const PlaybackIndexEntry& entry = index->Entry(e);
        if (entry.kind >= 16)
            continue;
        first = first < 0 ? entry.seconds : std::min<long>(first, entry.seconds);
        last = std::max<long>(last, entry.seconds);
    }
    EXPECT_EQ(first, 1200);
    EXPECT_GE(last, 1259);
    EXPECT_LE(last, 1260);
    EXPECT_EQ(RunCheck(checker), SES_SAVE_FINISHED);
}

TEST_F(RemoteSaveTest, ADvrThatFallsSilentEndsTheSaveAndTheCopyStaysResumable)
{
    CSegmentSaver::SetAnswerWait(400);
    SegmentSaveRequest request;
    ASSERT_TRUE(session.PrepareSegmentSave(&request));
    request.whole = 1;
    request.path = dir.filePath("silent.zb3").toStdString();
    // The DVR answers the first ranges, then says nothing more while its
    // connection stays up.
    session.holdAt = 2;
    session.ClearEvents();
    ASSERT_TRUE(session.StartSegmentSave(&request, 4096));
    ASSERT_TRUE(RunUntil([&] { return session.held.load(); }));
    simulator->SetStall(true);
    session.gate.Set();
    const bool ended = RunUntil([&] { return session.Ended(); }, 10000);
    CSegmentSaver::SetAnswerWait(0);
    simulator->SetStall(false);
    ASSERT_TRUE(ended) << "the save waited for ever";
    EXPECT_TRUE(session.Failed());
    EXPECT_FALSE(session.Finished());
    // What arrived stays on disk behind the resume marker.
    const std::vector<BYTE> kept = ClipBuilder::ReadFile(request.path);
    ASSERT_GE(kept.size(), 4096u);
    EXPECT_FALSE(kept[kept.size() - 4] == 0xFF && kept[kept.size() - 3] == 0xFF);
}

}  // namespace

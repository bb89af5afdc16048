// Damaged clip files: valid clips with random bytes changed, cut short, or
// with their block heads and entries rewritten, opened by a session, then
// searched, stepped through and read entry by entry. Nothing may read or
// write outside its buffers (this test runs under AddressSanitizer) and a
// refused file leaves nothing open.
#include "ClipBuilder.h"
#include "RecordedDataTestSupport.h"

#include "dvrlib/CClipReader.h"
#include "dvrlib/CPlaybackIndex.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

std::vector<BYTE> SeedClip(ClipBuilder& b, std::mt19937& random)
{
    const int blocks = 1 + static_cast<int>(random() % 4);
    long seconds = static_cast<long>(random() % 3500);
    for (int block = 0; block < blocks; ++block) {
        const int frames = static_cast<int>(random() % 12);
        for (int f = 0; f < frames; ++f) {
            static const BYTE kClasses[] = {0x10, 0x00, 0x20, 0x50, 0x80, 0xB0, 0xD0, 0x90};
            const BYTE cls = kClasses[random() % sizeof(kClasses)];
            b.Add(static_cast<int>(random() % 16), cls, seconds, std::vector<BYTE>(random() % 40, 0x3C));
            seconds += random() % 3;
        }
        b.EndBlock();
    }
    return b.Build();
}

void Mutate(std::vector<BYTE>& bytes, const ClipBuilder& b, std::mt19937& random)
{
    const auto anyOffset = [&] { return static_cast<std::size_t>(random() % bytes.size()); };
    static const DWORD kEdgeValues[] = {0, 1, 4, 511, 512, 513, 0x7FFFFFFF, 0xFFFFFFFF, 0xFFFFFFF0};
    const auto anyValue = [&]() -> DWORD {
        if (random() % 2)
            return kEdgeValues[random() % (sizeof(kEdgeValues) / sizeof(kEdgeValues[0]))];
        return static_cast<DWORD>(random() % (bytes.size() + 64));
    };
    const int changes = 1 + static_cast<int>(random() % 3);
    for (int c = 0; c < changes && !bytes.empty(); ++c) {
        switch (random() % 6) {
        case 0:  // random bytes
            for (int n = 1 + static_cast<int>(random() % 8); n > 0; --n)
                bytes[anyOffset()] = static_cast<BYTE>(random());
            break;
        case 1:  // cut short
            bytes.resize(anyOffset());
            break;
        case 2: {  // a block head field: previous, n or m
            const DWORD block = b.blockOffsets[random() % b.blockOffsets.size()];
            if (block + 12 <= bytes.size())
                WriteBE32(&bytes[block + 4 * (random() % 3)], anyValue());
            break;
        }
        case 3: {  // an entry's length in words
            const DWORD block = b.blockOffsets[random() % b.blockOffsets.size()];
            const DWORD n = 1 + static_cast<DWORD>(random() % 12);
            if (block + 32 + 4 * n <= bytes.size())
                WriteBE16(&bytes[block + 32 + 4 * (n - 1) + 2], static_cast<WORD>(random()));
            break;
        }
        case 4: {  // a resume marker of any size
            BYTE marker[4];
            WriteLE32(marker, anyValue());
            bytes.insert(bytes.end(), marker, marker + 4);
            break;
        }
        case 5:  // wrapped as a self-playing file that locates the clip wrongly, or not
            bytes = ClipBuilder::SelfPlaying(bytes, 64 + static_cast<DWORD>(random() % 200), static_cast<DWORD>(random() % 100),
                                             random() % 2 == 0);
            WriteLE32(&bytes[28 + (random() % 2 ? 16 : 28)], anyValue());
            break;
        }
    }
}

// Everything playback and saving ask of an index, on every entry.
void Exercise(CPlaybackIndex& index, CClipReader& reader)
{
    const long count = static_cast<long>(index.EntryCount());
    for (long t : {-5L, 0L, 1L, 1800L, 3599L, 70000L}) {
        EXPECT_LT(index.FindBefore(t), count);
        EXPECT_LT(index.FindAfter(t), count);
        index.EstimateSize(0xFFFF, 0xFFFF, t, t + 60);
        index.SeekToTime(t, 0xFFFF);
        EXPECT_GE(index.m_current, -1);
        EXPECT_LE(index.m_current, count);
    }
    void (CPlaybackIndex::*steps[])(WORD) = {&CPlaybackIndex::StepForward, &CPlaybackIndex::StepBackward,
                                             &CPlaybackIndex::StepFastForward, &CPlaybackIndex::StepFastBackward};
    for (auto step : steps) {
        index.StepRestart(0xFFFF);
        for (long n = 0; n <= count + 1; ++n)
            (index.*step)(0xFFFF);
        EXPECT_TRUE(index.m_current == -1 || index.m_current == count);
    }
    std::vector<BYTE> buffer;
    for (DWORD e = 0; e < index.EntryCount(); ++e) {
        const DWORD length = index.EntryLength(e);
        buffer.assign(length, 0);
        // Every entry lies inside the clip.
        EXPECT_EQ(reader.ReadAt(buffer.data(), index.EntryOffset(e), length), length);
        index.ResumeDistance(index.EntryOffset(e) + length / 2);
    }
}

TEST(ClipFuzzTest, DamagedClipsNeverReadOrWriteOutOfBounds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("fuzz.zb3").toStdString();
    KeepingConsumer consumer;
    PlaybackSession session;
    session.SetRecordedDataConsumer(&consumer);
    std::mt19937 random(20261214);
    int opened = 0;
    constexpr int kCases = 3000;
    for (int i = 0; i < kCases; ++i) {
        ClipBuilder builder;
        std::vector<BYTE> bytes = SeedClip(builder, random);
        Mutate(bytes, builder, random);
        ASSERT_TRUE(ClipBuilder::WriteFile(path, bytes));
        session.events.clear();
        if (session.OpenClipFile(path.c_str())) {
            ++opened;
            auto* index = static_cast<CPlaybackIndex*>(session.GetRecordedIndex());
            ASSERT_NE(index, nullptr);
            Exercise(*index, *session.GetClipReader());
        } else {
            ASSERT_EQ(session.GetClipReader(), nullptr);
            ASSERT_EQ(session.GetRecordedIndex(), nullptr);
        }
        session.StopPlayback();
    }
    // Some damage leaves a playable clip (a changed payload byte, a resume
    // marker that happens to fit), most does not.
    RecordProperty("opened", opened);
    EXPECT_GT(opened, 0);
    EXPECT_LT(opened, kCases);
}

}  // namespace

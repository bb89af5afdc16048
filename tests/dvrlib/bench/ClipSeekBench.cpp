// Opening a large clip file and seeking in it. Builds a clip of about 4 GB
// (an hour of 4 channels at 15 pictures a second, one index block a second)
// as a sparse file in a temporary folder: only the header and the index
// blocks are written, the frame records are holes. Then opens it through a
// session, counting the bytes the process reads meanwhile (/proc/self/io),
// and seeks to many random times, timing each seek.
//
//   kuv_bench_clip [megabytes]     (default 4000; KUV_BENCH_CLIP_MB also sets it)
#include "dvrlib/CClipReader.h"
#include "dvrlib/CDvrSession.h"
#include "dvrlib/CPlaybackIndex.h"
#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrUtilities.h"
#include "dvrlib/IRecordedDataConsumer.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// 4 channels × 15 pictures × 3600 seconds give 216,000 picture entries, in 3600 index blocks of 60
// entries each.
constexpr int kChannels = 4;
constexpr int kPicturesPerSecond = 15;
constexpr int kSeconds = 3600;

class QuietSession : public CDvrSession {
public:
    QuietSession() : CDvrSession(1) {}
    // Returns 0 for every event. It prints only a refused playback open (group SEV_PLAYBACK, sub
    // 0), with p3 as the reason code.
    int UserDefine(int, int group, int sub, int, int, LPARAM p3) override
    {
        if (group == SEV_PLAYBACK && sub == 0)
            std::fprintf(stderr, "open refused (%ld)\n", static_cast<long>(p3));
        return 0;
    }
};

// Keeps nothing: the frame thread is not part of what is measured.
class NoConsumer : public IRecordedDataConsumer {
public:
    std::unique_ptr<IRecordedIndex> CreateIndex(CDvrSession& session) override
    {
        // main casts GetRecordedIndex to CPlaybackIndex, and that cast relies on this index type.
        return std::make_unique<CPlaybackIndex>(&session);
    }
    void StartFrameThread(CDvrSession&) override {}
    void StopPlayback(CDvrSession&) override {}
    void QueueFrame(RecordedDataBlock) override {}
    void OnText(const RecordedDataBlock&) override {}
    void OnAudio(const RecordedDataBlock&) override {}
    bool QueueCopy(RecordedDataBlock) override { return false; }
};

// rchar counts bytes passed through read calls, page-cache hits included. Returns 0 when the file
// or the key is absent.
unsigned long long BytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    unsigned long long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    return 0;
}

bool WriteAt(int fd, unsigned long long offset, const std::vector<BYTE>& bytes)
{
    // Writes at an absolute offset without moving the file position. It is true only when the
    // whole vector is written in one call.
    return pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) == static_cast<ssize_t>(bytes.size());
}

// Writes the sparse clip; returns its length, 0 on failure.
unsigned long long BuildClip(const std::string& path, unsigned long long targetBytes, DWORD* entries)
{
    const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    // The 512-byte header has a per-channel byte at 312+c, which is 60 for the four used channels
    // and 0 for the rest. It ends with the big-endian Adler-32 of its first 508 bytes.
    std::vector<BYTE> header(512, 0);
    header[1] = 0x04;
    header[379] = 9;
    for (int c = 0; c < 16; ++c) {
        header[312 + c] = c < kChannels ? 4 * kPicturesPerSecond : 0;
        header[360 + c] = 255;
    }
    WriteBE32(&header[508], Adler32(header.data(), 508, 0));
    bool ok = WriteAt(fd, 0, header);
    const unsigned long long pictures = 1ull * kSeconds * kPicturesPerSecond * kChannels;
    const DWORD perBlock = kPicturesPerSecond * kChannels;
    // With 60 pictures per block, blockBytes is 32 + 4 × 61 = 276.
    const DWORD blockBytes = 32 + 4 * (perBlock + 1);
    // Picture lengths around the average that fills the file; every 15th
    // picture of a channel (one a second) is a key picture, twice as long.
    const unsigned long long average = (targetBytes - 512 - 1ull * kSeconds * blockBytes) * kPicturesPerSecond /
                                       ((kPicturesPerSecond + 1) * pictures);
    // The fixed seed makes every run build the same clip.
    std::mt19937 random(4);
    unsigned long long position = 512;
    DWORD previous = 512;
    DWORD m = 0;
    std::vector<BYTE> block(blockBytes, 0);
    for (int second = 0; second < kSeconds && ok; ++second) {
        for (DWORD f = 0; f < perBlock; ++f) {
            // The first four entries of each block are key pictures, one per channel.
            const bool key = f < kChannels;
            // An ordinary picture is 90–110% of average, and a key picture is twice average. For
            // 16 MB, average is 65, so an ordinary picture is (58 + r % 13) / 4 words. The clamp
            // in main keeps average / 5 above zero.
            unsigned long long words = (key ? 2 * average : average * 9 / 10 + random() % (average / 5)) / 4;
            words = std::min<unsigned long long>(words, 0xFFFF);
            BYTE* entry = &block[32 + 4 * f];
            // Byte 0 is the 0x10 key flag plus the channel, and bytes 2–3 hold the length in
            // words. Only the entries are written: position skips over the picture bytes, leaving
            // holes.
            entry[0] = static_cast<BYTE>((key ? 0x10 : 0x00) | f % kChannels);
            entry[1] = 0;
            WriteBE16(entry + 2, static_cast<WORD>(words));
            position += 4 * words;
        }
        // m is the running total of entries, the closing entry included, reaching 3600 × 61 =
        // 219,600.
        m += perBlock + 1;
        // The first block's previous offset is 512, the header's end.
        WriteBE32(&block[0], previous);
        WriteBE32(&block[4], perBlock + 1);
        WriteBE32(&block[8], m);
        WriteBE32(&block[12], static_cast<DWORD>(second));
        BYTE* end = &block[32 + 4 * perBlock];
        // The closing entry has 0xFF 0xFF and perBlock + 1 + 8 = 69.
        end[0] = end[1] = 0xFF;
        WriteBE16(end + 2, static_cast<WORD>(perBlock + 1 + 8));
        // Offsets are stored as 32-bit values, so building stops once a block would end past
        // 0xFFFFFFFF.
        ok = position + blockBytes <= 0xFFFFFFFFull && WriteAt(fd, position, block);
        previous = static_cast<DWORD>(position);
        position += blockBytes;
    }
    // A failed close also fails the build. Entries is set even then.
    ok = close(fd) == 0 && ok;
    *entries = m;
    return ok ? position : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    unsigned long long megabytes = 4000;
    if (const char* env = std::getenv("KUV_BENCH_CLIP_MB"))
        megabytes = std::strtoull(env, nullptr, 10);
    if (argc > 1)
        megabytes = std::strtoull(argv[1], nullptr, 10);
    // The command line overrides the environment, which overrides 4000. For 4000 MB, average is
    // about 17,357 bytes.
    megabytes = std::clamp<unsigned long long>(megabytes, 16, 4090);

    // The folder and the clip are removed when dir leaves scope at the end of main.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const std::string path = dir.filePath("large.zb3").toStdString();
    DWORD entries = 0;
    const unsigned long long length = BuildClip(path, megabytes * 1000000ull, &entries);
    if (!length) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("clip: %.2f GB, %u entries in %d index blocks\n", length / 1e9, entries, kSeconds);

    NoConsumer consumer;
    QuietSession session;
    session.SetRecordedDataConsumer(&consumer);
    const unsigned long long readBefore = BytesReadSoFar();
    const auto openStart = std::chrono::steady_clock::now();
    const bool opened = session.OpenClipFile(path.c_str());
    const auto openEnd = std::chrono::steady_clock::now();
    // Only OpenClipFile's reads are counted. They can be compared with the 3600 × 276 = 993,600
    // index bytes printed next.
    const unsigned long long readOnOpen = BytesReadSoFar() - readBefore;
    if (!opened)
        return 1;
    auto* index = static_cast<CPlaybackIndex*>(session.GetRecordedIndex());
    std::printf("open: %.1f ms, %llu bytes read (index blocks: %llu bytes)\n",
                std::chrono::duration<double, std::milli>(openEnd - openStart).count(), readOnOpen,
                1ull * kSeconds * (32 + 4 * (kPicturesPerSecond * kChannels + 1)));

    constexpr int kSeeks = 100000;
    std::mt19937 random(11);
    std::vector<double> times;
    times.reserve(kSeeks);
    for (int n = 0; n < kSeeks; ++n) {
        const long seconds = static_cast<long>(random() % kSeconds);
        // 1–15 is a nonzero mask over the four channel bits.
        const WORD playable = static_cast<WORD>(1 + random() % 15);
        const auto start = std::chrono::steady_clock::now();
        index->SeekToTime(seconds, playable);
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    // After sorting, index 50,000 is the median, 99,000 is the 99th percentile and the last is the
    // worst.
    std::sort(times.begin(), times.end());
    std::printf("seek (%d random times, 1-4 channels): median %.2f us, 99th %.2f us, worst %.2f us\n", kSeeks,
                times[times.size() / 2], times[times.size() * 99 / 100], times.back());
    // Playback is stopped while consumer and index are still alive.
    session.StopPlayback();
    return 0;
}

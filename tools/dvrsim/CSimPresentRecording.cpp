/*
 * Serves a recording of the present hour as a file that is built as it is read. The constructor
 * makes a loop of kSeconds seconds of sound, a clock-text slot and pictures once, with zero time
 * fields. Each block is then made by dating those records and patching their trailer checksums
 * rather than rebuilding them. Block digests are chained on the CClipSignature kept in the
 * caller's Digests, so a recording with more blocks extends the chain of an earlier one. Range and
 * BlockAt build one block at a time under m_mutex and keep it in m_built; the file is kHeaderSize
 * bytes of header, then per block m_recordBytes of records followed by m_indexBytes of index.
 */
#include "CSimPresentRecording.h"

#include "SimAdpcm.h"
#include "SimFrameRecords.h"

#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/FrameHeader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

namespace {

using namespace SimRecordings;

// The sound of kSeconds seconds of each sound channel, coded once a process
// for each coding: [second][part * kAudioChannels + channel].
const std::vector<std::vector<std::vector<BYTE>>>& LoopSound(BYTE audioCoding, bool oldModel)
{
    // The static mutex guards the cache, and the returned reference stays valid after unlocking
    // because std::map never moves an element when others are inserted.
    static std::mutex mutex;
    static std::map<int, std::vector<std::vector<std::vector<BYTE>>>> made;
    std::lock_guard<std::mutex> lock(mutex);
    const bool ima = audioCoding == 3;
    // The key tells IMA coding (audioCoding 3) from the other coding and old models from new, so
    // at most four sound loops are ever made.
    const int key = (ima ? 2 : 0) | (oldModel ? 1 : 0);
    auto found = made.find(key);
    if (found != made.end())
        return found->second;
    std::vector<std::vector<std::vector<BYTE>>> sound(kSeconds);
    // One coder state per channel is carried across every part and second, so each channel's loop
    // is one continuous coded stream.
    SimAdpcmState state[kAudioChannels];
    for (SimAdpcmState& s : state)
        s = ima ? ImaAdpcmStartState() : OwnAdpcmPrimedState();
    const int parts = AudioRecordsPerSecond(audioCoding);
    // Were kAudioRate 8000 and parts 2, each record would hold 4000 samples, and part 1 of second
    // 3 would start at sample 3 * 8000 + 4000 = 28000.
    const int perRecord = kAudioRate / parts;
    for (int second = 0; second < kSeconds; ++second) {
        for (int part = 0; part < parts; ++part) {
            for (int channel = 0; channel < kAudioChannels; ++channel) {
                const std::uint64_t first = static_cast<std::uint64_t>(kAudioRate) * second + static_cast<std::uint64_t>(part) * perRecord;
                const std::vector<std::int16_t> pcm = SimToneSamples(channel, first, perRecord);
                // Pushed part by part and, within a part, channel by channel, which gives the
                // [part * kAudioChannels + channel] order.
                sound[second].push_back(ima ? ImaAdpcmEncode(state[channel], pcm, oldModel) : OwnAdpcmEncode(state[channel], pcm));
            }
        }
    }
    return made.emplace(key, std::move(sound)).first->second;
}

SimRecordTime RecordTime(const QDateTime& when)
{
    SimRecordTime time;
    // The year byte counts years since 1970, held to 0-255; a leap second 60 is stored as 59.
    time.year = static_cast<BYTE>(std::clamp(when.date().year() - 1970, 0, 255));
    time.month = static_cast<BYTE>(when.date().month());
    time.day = static_cast<BYTE>(when.date().day());
    time.hour = static_cast<BYTE>(when.time().hour());
    time.minute = static_cast<BYTE>(when.time().minute());
    time.second = static_cast<BYTE>(std::min(when.time().second(), 59));
    return time;
}

// Adler-32 modulus: the trailer checksum is two 16-bit sums kept modulo 65521.
constexpr DWORD kAdlerModulus = 65521;
constexpr std::size_t kTimeField = 4;  // year, month, day, hour, minute, second
constexpr std::size_t kTimeFields = 6;

// The checksum of a record of this many hashed bytes (header and data)
// whose time fields, zero when the checksum was taken, now hold time: each
// byte at position i counts once in the first sum and length - i times in
// the second.
DWORD Retimed(DWORD checksum, std::size_t length, const SimRecordTime& time)
{
    const BYTE fields[kTimeFields] = {time.year, time.month, time.day, time.hour, time.minute, time.second};
    // The time fields were zero when the checksum was taken, so adding their bytes to both sums is
    // all the retiming needs; 64-bit sums avoid overflow before the modulo.
    std::uint64_t s1 = checksum & 0xFFFF;
    std::uint64_t s2 = checksum >> 16;
    for (std::size_t n = 0; n < kTimeFields; ++n) {
        s1 += fields[n];
        // A byte at position p adds value * (length - p) to the second sum, e.g. the year byte at
        // position 4 of 100 hashed bytes adds year * 96.
        s2 += static_cast<std::uint64_t>(fields[n]) * (length - (kTimeField + n));
    }
    return static_cast<DWORD>(((s2 % kAdlerModulus) << 16) | (s1 % kAdlerModulus));
}

// Bytes of a record hashed by its trailer (all but the trailer).
std::size_t Hashed(const std::vector<BYTE>& record)
{
    return record.size() - FrameHeader::kTrailerSize;
}

// A loop record dated at time, into out (of the record's size).
void Date(const std::vector<BYTE>& record, const SimRecordTime& time, BYTE* out)
{
    std::memcpy(out, record.data(), record.size());
    const BYTE fields[kTimeFields] = {time.year, time.month, time.day, time.hour, time.minute, time.second};
    std::memcpy(out + kTimeField, fields, kTimeFields);
    const std::size_t hashed = Hashed(record);
    // The trailer starts with the big-endian checksum, right after the hashed bytes.
    WriteBE32(out + hashed, Retimed(ReadBE32(record.data() + hashed), hashed, time));
}

}  // namespace

CSimPresentRecording::CSimPresentRecording(const QDateTime& start, int blocks, const DvrSimConfig& config, Digests& digests)
    : m_start(start),
      m_blocks(std::clamp(blocks, 1, kHourBlocks)),
      m_config(config),
      m_cameras(RecordedCameras(static_cast<DWORD>(start.time().hour()), config.installedMask)),
      m_header(Header(m_cameras, start.date().year(), start.date().month(), start.date().day(), start.time().hour(), config))
{
    // Model codes below 8 count as the old model for IMA coding and for the stride cache.
    const bool oldModel = m_config.modelCode < 8;
    const auto& sound = LoopSound(m_config.audioCoding, oldModel);
    // Loop records carry zero times so that Date and Retimed can add each second's time later.
    const SimRecordTime none{0, 0, 0, 0, 0, 0};
    for (int second = 0; second < kSeconds; ++second) {
        // As in the fixed recordings: the second's sound, a text for camera
        // 1 (here the DVR's clock), then the pictures of the cameras in turn.
        std::vector<LoopRecord>& loop = m_loop[second];
        for (std::size_t n = 0; n < sound[second].size(); ++n) {
            const int channel = static_cast<int>(n % kAudioChannels);
            loop.push_back({MakeAudioRecord(static_cast<BYTE>(channel), sound[second][n], none), static_cast<BYTE>(FRAME_TYPE_AUDIO | channel)});
        }
        // An empty record marks the clock text, which is made anew for each second in MakeRecords
        // and FeedDigest.
        loop.push_back({{}, FRAME_TYPE_TEXT_CHANNEL | 0});
        for (int f = 0; f < kFramesPerSecond; ++f) {
            for (int channel = 0; channel < 16; ++channel) {
                // Were kFramesPerSecond 30 and a camera at 10 pictures a second, step would be 3:
                // that camera's pictures fall on f = 0, 3, ..., 27 and are numbered second * 10 +
                // f / 3.
                const int step = kFramesPerSecond / PicturesPerSecond(channel);
                if (!(m_cameras & (1u << channel)) || f % step != 0)
                    continue;
                bool key = false;
                const std::vector<BYTE>& stream = Picture(channel, second * PicturesPerSecond(channel) + f / step, &key);
                std::vector<BYTE> record = MakeVideoRecord(static_cast<BYTE>(channel), key, stream, kPictureFormat, 0, none);
                // The kind keeps bits 4-6 of the record's second byte with the camera number in
                // the low bits.
                const BYTE kind = static_cast<BYTE>((record[1] & 0x70) | channel);
                loop.push_back({std::move(record), kind});
            }
        }
    }

    // Every block has the same records but for their times and clock
    // texts, which keep their lengths: the first one tells the sizes.
    std::vector<BYTE> records;
    std::vector<BYTE> entries;
    // Block 0 gives the sizes every block is made to match.
    MakeRecords(0, &records, &entries);
    m_recordBytes = static_cast<DWORD>(records.size());
    // The index holds one entry more than there are records.
    m_entries = static_cast<DWORD>(entries.size() / 4) + 1;
    m_indexBytes = kBlockHead + 4 * m_entries;

    // The first recording built with these Digests starts the chain: a key from the header at
    // offset 4 and the header's tail from offset 448.
    if (!digests.signature) {
        digests.signature = std::make_unique<CClipSignature>(nullptr);
        digests.signature->SetKey(&m_header[4]);
        digests.signature->UpdateDigest(&m_header[448], CClipSignature::kDigestTail);
        digests.blocks.clear();
    }
    // Only blocks not yet in digests.blocks are fed, each followed by a Final whose result is that
    // block's digest; a longer recording continues the same chain.
    for (int block = static_cast<int>(digests.blocks.size()); block < m_blocks; ++block) {
        FeedDigest(block, *digests.signature);
        std::array<BYTE, 16> digest{};
        digests.signature->Final(digest.data());
        digests.blocks.push_back(digest);
    }
    // A Digests left by a longer recording still serves: only its first m_blocks digests are
    // taken.
    m_digests.assign(digests.blocks.begin(), digests.blocks.begin() + m_blocks);
}

DWORD CSimPresentRecording::DataEnd() const
{
    return SizeOf(m_blocks, Stride());
}

DWORD CSimPresentRecording::EntryCount() const
{
    return static_cast<DWORD>(m_blocks) * m_entries;
}

DWORD CSimPresentRecording::LastBlock() const
{
    // The offset of the last block's index, e.g. with 3 blocks kHeaderSize + 2 * Stride() +
    // m_recordBytes.
    return kHeaderSize + static_cast<DWORD>(m_blocks - 1) * Stride() + m_recordBytes;
}

int CSimPresentRecording::BlocksBy(const QDateTime& start, const QDateTime& now)
{
    // The block now running counts whole: an event of now lies inside the
    // file, whenever it is opened.
    const qint64 seconds = start.secsTo(now);
    // Were kBlockSeconds 300, 450 seconds after start would give 450 / 300 + 1 = 2 blocks; a now
    // before start still gives 1.
    return static_cast<int>(std::clamp<qint64>(seconds / kBlockSeconds + 1, 1, kHourBlocks));
}

RemoteFileEntry CSimPresentRecording::Entry(DWORD index, const QDateTime& start, int blocks, const DvrSimConfig& config)
{
    blocks = std::clamp(blocks, 1, kHourBlocks);
    // The entry ends at the last second of its last block.
    return SimRecordings::MakeEntry(index, FileName(index), RecordedCameras(static_cast<DWORD>(start.time().hour()), config.installedMask),
                                    start, start.addSecs(static_cast<qint64>(blocks) * kBlockSeconds - 1),
                                    SizeOf(blocks, StrideOf(start, config)));
}

DWORD CSimPresentRecording::StrideOf(const QDateTime& start, const DvrSimConfig& config)
{
    const auto kind = std::make_tuple(RecordedCameras(static_cast<DWORD>(start.time().hour()), config.installedMask), config.audioCoding,
                                      config.modelCode < 8);
    // The stride depends only on the recorded cameras, the audio coding and the model, so it is
    // measured once per combination from a throwaway one-block recording.
    return MeasuredOnce(kind, [&] {
        Digests digests;
        return CSimPresentRecording(start, 1, config, digests).Stride();
    });
}

QDateTime CSimPresentRecording::SecondAt(int block, int second) const
{
    return m_start.addSecs(static_cast<qint64>(block) * kBlockSeconds + second);
}

void CSimPresentRecording::MakeRecords(int block, std::vector<BYTE>* records, std::vector<BYTE>* entries) const
{
    records->clear();
    entries->clear();
    for (int second = 0; second < kBlockSeconds; ++second) {
        const QDateTime when = SecondAt(block, second);
        const SimRecordTime time = RecordTime(when);
        // Within a block the loop repeats every kSeconds seconds.
        for (const LoopRecord& loop : m_loop[second % kSeconds]) {
            if (loop.bytes.empty()) {
                const std::string clock = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
                // The clock format has a fixed length, so the text record has the same size in
                // every second and block.
                AppendRecord(*records, *entries, MakeTextRecord(0, clock, 1, time), loop.kind, static_cast<BYTE>(second));
                continue;
            }
            const std::size_t at = records->size();
            records->resize(at + loop.bytes.size());
            Date(loop.bytes, time, records->data() + at);
            const std::size_t entry = entries->size();
            entries->resize(entry + 4);
            (*entries)[entry] = loop.kind;
            (*entries)[entry + 1] = static_cast<BYTE>(second);
            // Each index entry is the kind, the second within the block and the record's length in
            // four-byte words.
            WriteBE16(&(*entries)[entry + 2], static_cast<WORD>(loop.bytes.size() / 4));
        }
    }
}

void CSimPresentRecording::FeedDigest(int block, CClipSignature& signature) const
{
    constexpr std::size_t kTail = CClipSignature::kDigestTail;
    std::vector<BYTE> dated;
    for (int second = 0; second < kBlockSeconds; ++second) {
        const QDateTime when = SecondAt(block, second);
        const SimRecordTime time = RecordTime(when);
        for (const LoopRecord& loop : m_loop[second % kSeconds]) {
            if (loop.bytes.empty()) {
                dated = MakeTextRecord(0, when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString(), 1, time);
            } else if (loop.bytes.size() < kTail + kTimeField + kTimeFields) {
                dated.resize(loop.bytes.size());
                Date(loop.bytes, time, dated.data());
            } else {
                // The tail holds no time field: the loop's, with the dated
                // record's trailer.
                dated.assign(loop.bytes.end() - static_cast<std::ptrdiff_t>(kTail), loop.bytes.end());
                const std::size_t hashed = Hashed(loop.bytes);
                WriteBE32(&dated[kTail - FrameHeader::kTrailerSize], Retimed(ReadBE32(loop.bytes.data() + hashed), hashed, time));
            }
            // A record shorter than kTail is digested whole.
            const std::size_t tail = std::min(dated.size(), kTail);
            signature.UpdateDigest(dated.data() + dated.size() - tail, static_cast<DWORD>(tail));
        }
    }
}

void CSimPresentRecording::Build(int block) const
{
    // m_built holds block m_builtBlock's records followed by its index.
    if (m_builtBlock == block)
        return;
    std::vector<BYTE> entries;
    MakeRecords(block, &m_built, &entries);
    const DWORD first = kHeaderSize + static_cast<DWORD>(block) * Stride();
    // Each index points back to the previous block's index, and the first one to the end of the
    // header.
    const DWORD previous = block == 0 ? kHeaderSize : first - m_indexBytes;
    std::vector<BYTE> index = IndexBlock(previous, entries, static_cast<DWORD>(block + 1) * m_entries,
                                         static_cast<DWORD>(block) * kBlockSeconds);
    // The block's digest fills bytes 16-31 of its index.
    std::memcpy(&index[16], m_digests[static_cast<std::size_t>(block)].data(), 16);
    if (m_built.size() != m_recordBytes || index.size() != m_indexBytes)
        std::fprintf(stderr, "dvrsim: block %d of the recording of the present is not the size of the others\n", block);
    // Every block is forced to the common size, so offsets computed from Stride() stay right even
    // after the warning.
    m_built.resize(m_recordBytes);
    index.resize(m_indexBytes);
    m_built.insert(m_built.end(), index.begin(), index.end());
    m_builtBlock = block;
}

std::vector<BYTE> CSimPresentRecording::BlockAt(DWORD offset) const
{
    // Only the exact offset of a block's index is accepted, and only that index is returned.
    if (offset < kHeaderSize + m_recordBytes || (offset - kHeaderSize - m_recordBytes) % Stride() != 0)
        return {};
    const DWORD block = (offset - kHeaderSize - m_recordBytes) / Stride();
    if (block >= static_cast<DWORD>(m_blocks))
        return {};
    std::lock_guard<std::mutex> lock(m_mutex);
    Build(static_cast<int>(block));
    return std::vector<BYTE>(m_built.begin() + m_recordBytes, m_built.end());
}

std::vector<BYTE> CSimPresentRecording::Range(DWORD offset, DWORD length) const
{
    // The sum is taken in 64 bits so a large length cannot wrap before being held to DataEnd().
    const DWORD end = static_cast<DWORD>(std::min<ULONGLONG>(static_cast<ULONGLONG>(offset) + length, DataEnd()));
    std::vector<BYTE> out;
    if (offset >= end)
        return out;
    out.reserve(end - offset);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (DWORD at = offset; at < end;) {
        if (at < kHeaderSize) {
            const DWORD n = std::min(end, kHeaderSize) - at;
            out.insert(out.end(), m_header.begin() + at, m_header.begin() + at + n);
            at += n;
            continue;
        }
        // A within below m_recordBytes falls in the block's records; the rest falls in its index.
        const DWORD block = (at - kHeaderSize) / Stride();
        const DWORD within = (at - kHeaderSize) % Stride();
        Build(static_cast<int>(block));
        // A copy stops at the block's end, and the next pass builds the following block.
        const DWORD n = std::min(end - at, Stride() - within);
        out.insert(out.end(), m_built.begin() + within, m_built.begin() + within + n);
        at += n;
    }
    return out;
}

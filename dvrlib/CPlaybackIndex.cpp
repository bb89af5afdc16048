/*
 * Builds and walks the index of one recording. Init checks the announced count and last block,
 * sets up a chunk table that reads a shared empty chunk until blocks arrive, and fills the
 * information record from the header. LoadIndexBlock then takes host-order blocks from last to
 * first, checks each against m_nextSlot and m_nextBlockOffset, and derives entry offsets backward
 * from the block's own position while marking masks and timelines. The steps move m_current and
 * m_needKey over the entries; the clip-file helpers find, check and load a file's big-endian block
 * chain.
 */
#include "dvrlib/CPlaybackIndex.h"

#include "dvrlib/CDvrSession.h"
#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrLog.h"
#include "dvrlib/DvrProtocol.h"
#include "dvrlib/DvrRecords.h"
#include "dvrlib/FrameHeader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr DWORD kHeaderSize = IRecordedIndex::kHeaderSize;
constexpr DWORD kBlockHead = IRecordedIndex::kBlockHeadSize;
constexpr long kSecondsPerHour = 3600;
constexpr WORD kAllChannels = 0xFFFF;
// Pictures of a channel a fast step passes before it takes a key picture.
constexpr int kFastStepPictures = 15;

// Bytes of an index block with n entries.
constexpr ULONGLONG BlockSize(ULONGLONG n)
{
    // n counts the block's closing end entry too: two frames and their end entry take kBlockHead +
    // 12 bytes.
    return kBlockHead + 4 * n;
}

ULONGLONG FileLength(std::FILE* file)
{
    struct stat info {};
    // A failed fstat or a negative size gives 0, which the callers' size checks then refuse.
    if (fstat(fileno(file), &info) != 0 || info.st_size < 0)
        return 0;
    return static_cast<ULONGLONG>(info.st_size);
}

bool ReadExact(std::FILE* file, ULONGLONG offset, void* buffer, std::size_t length)
{
    // Offsets beyond the signed off_t range are refused before the seek; a short read fails as
    // well.
    if (offset > static_cast<ULONGLONG>(INT64_MAX) || fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    return std::fread(buffer, 1, length, file) == length;
}

bool IsEndEntry(const BYTE* raw)
{
    // A block's end entry starts with two 0xFF bytes; its bytes 2-3 hold the block's length in
    // 4-byte words.
    return raw[0] == 0xFF && raw[1] == 0xFF;
}

bool IsVideo(const PlaybackIndexEntry& entry)
{
    // Kinds 0-15 are video; text, audio and block ends all lie at PEK_TEXT or above.
    return entry.kind < PEK_TEXT;
}

}  // namespace

WORD PlaybackInfoRecord::Word(DWORD field) const
{
    WORD value;
    // memcpy reads the field unaligned and in host order, as the record stores it.
    std::memcpy(&value, bytes + field, sizeof(value));
    return value;
}

bool PlaybackInfoRecord::TimelineHas(DWORD field, int channel, long seconds) const
{
    if (channel < 0 || channel >= 16 || seconds < 0 || seconds >= kSecondsPerHour)
        return false;
    // Each channel owns 15 bytes, 120 bits of 30 seconds each. For 1000 s the byte is 1000 / 240 =
    // 4 and the bit (1000 / 30) % 8 = 33 % 8 = 1.
    const BYTE byte = bytes[field + kTimelineBytes * channel + seconds / 240];
    return (byte >> ((seconds / 30) % 8)) & 1;
}

// All fields 0xFF: Entry returns it past the table, and kind 0xFF equals PEK_BLOCK_END, so the
// steps skip it.
const PlaybackIndexEntry CPlaybackIndex::kEmptyEntry{};

namespace {

// The chunk every index reads where no block has filled one yet.
const PlaybackIndexEntry* EmptyChunk()
{
    // A function-local static allocated once and shared by every index; nothrow leaves it null on
    // failure, which makes Init fail. Its entries keep the all-0xFF defaults.
    static const std::unique_ptr<PlaybackIndexEntry[]> chunk(new (std::nothrow) PlaybackIndexEntry[CPlaybackIndex::kChunkEntries]);
    return chunk.get();
}

}  // namespace

CPlaybackIndex::CPlaybackIndex(CDvrSession* session) : m_session(session) {}

CPlaybackIndex::~CPlaybackIndex() = default;

bool CPlaybackIndex::Init(DWORD dataEnd, DWORD entryCount, DWORD lastBlock, const BYTE* header)
{
    if (!header || entryCount == 0 || entryCount > kMaxEntries)
        return false;
    // The last block lies inside the data, behind the header.
    if (lastBlock < kHeaderSize || static_cast<ULONGLONG>(lastBlock) + kBlockHead + 4 > dataEnd)
        return false;
    // The table of chunks is small (a pointer per chunk of the largest
    // count taken); the chunks themselves come with the blocks. Only the
    // closing slot's for now.
    const auto release = [this] {
        m_chunks.clear();
        m_table.clear();
        m_heldChunks = 0;
    };
    // Drops what an earlier Init held so the object can be reused; with m_count zero, a failure
    // below leaves an empty index.
    release();
    m_count = 0;
    const PlaybackIndexEntry* empty = EmptyChunk();
    if (!empty)
        return false;
    try {
        // One chunk past the count's chunk index so the closing slot entryCount has one: 65536
        // entries give chunks 0 and 1, the closing slot being slot 0 of chunk 1.
        m_chunks.resize((entryCount >> kChunkShift) + 1);
        // Every chunk reads the shared empty chunk until Hold takes a real one.
        m_table.assign(m_chunks.size(), empty);
    } catch (const std::bad_alloc&) {
        release();
        return false;
    }
    if (!Hold(entryCount, entryCount)) {
        release();
        return false;
    }
    std::memcpy(m_header, header, kHeaderSize);
    m_dataEnd = dataEnd;
    m_count = entryCount;
    // The last block is loaded first and fills the slots just below entryCount.
    m_nextBlockOffset = lastBlock;
    m_nextSlot = entryCount;
    // The closing slot's offset is the data end, so EntryLength of the last entry reaches it.
    Slot(entryCount).offset = dataEnd;
    m_videoMask = 0;
    m_audioTrackMask = 0;
    m_current = -1;
    m_audioEntry = -1;
    m_audioRunning = false;
    // After Init every channel must start at a key picture.
    m_needKey = kAllChannels;
    std::fill(std::begin(m_frameCounters), std::end(m_frameCounters), 0);
    FillInfoFromHeader();
    return true;
}

bool CPlaybackIndex::Hold(DWORD first, DWORD last)
{
    // Inclusive chunk range: slots 65530 .. 65540 touch chunks 0 and 1. Chunks taken before a
    // failure stay held.
    for (DWORD chunk = first >> kChunkShift; chunk <= last >> kChunkShift; ++chunk) {
        if (m_chunks[chunk])
            continue;
        // Every slot of a new chunk reads as empty until a block fills it.
        m_chunks[chunk].reset(new (std::nothrow) PlaybackIndexEntry[kChunkEntries]);
        if (!m_chunks[chunk])
            return false;
        // From here Entry reads this chunk instead of the shared empty one; m_heldChunks feeds
        // HeldEntries.
        m_table[chunk] = m_chunks[chunk].get();
        ++m_heldChunks;
    }
    return true;
}

void CPlaybackIndex::FillInfoFromHeader()
{
    // Clearing the record also clears both timelines, the video mask and the start and end minute
    // and second, which LoadIndexBlock and ComputeMasks fill later.
    m_info = PlaybackInfoRecord{};
    BYTE* info = m_info.bytes;
    const BYTE* h = m_header;
    const WORD model = h[0];
    std::memcpy(info + PlaybackInfoRecord::kModelCode, &model, sizeof(model));
    info[PlaybackInfoRecord::kAudioCoding] = h[1] >> 4;
    // Header byte 1 packs the audio coding in its high nibble and the channel count in its low
    // one, where 0 stands for 16.
    info[PlaybackInfoRecord::kChannelCount] = (h[1] & 0x0F) ? (h[1] & 0x0F) : 16;
    info[PlaybackInfoRecord::kMajorVersion] = h[3] >> 4;
    info[PlaybackInfoRecord::kMinorVersion] = h[3] & 0x0F;
    info[PlaybackInfoRecord::kModelValue] = h[2];
    info[PlaybackInfoRecord::kModelValue2] = h[383];
    // Only the last three bytes of the MAC address come from the header; the first three are
    // fixed.
    const BYTE mac[6] = {0x02, 0x7A, 0xC1, h[4], h[5], h[6]};
    std::memcpy(info + PlaybackInfoRecord::kMacAddress, mac, sizeof(mac));
    info[PlaybackInfoRecord::kRecordingKind] = h[382];
    info[PlaybackInfoRecord::kNtsc] = (h[296] >> 4) & 1;
    std::memcpy(info + PlaybackInfoRecord::kDvrName, h + 8, 16);
    // The header holds the year as one byte counted from 1970; the record widens it to a
    // host-order u16.
    const WORD year = static_cast<WORD>(h[376] + 1970);
    std::memcpy(info + PlaybackInfoRecord::kStartYear, &year, sizeof(year));
    info[PlaybackInfoRecord::kStartMonth] = h[377];
    info[PlaybackInfoRecord::kStartDay] = h[378];
    info[PlaybackInfoRecord::kStartHour] = h[379];
    // The end hour is the start hour: entry seconds all lie within the recording's one hour.
    info[PlaybackInfoRecord::kEndHour] = h[379];
    std::memcpy(info + PlaybackInfoRecord::kDualRate, h + 280, 16);
    std::memcpy(info + PlaybackInfoRecord::kChannelValues, h + 296, 16);
    std::memcpy(info + PlaybackInfoRecord::kChannelValues2, h + 328, 16);
    std::memcpy(info + PlaybackInfoRecord::kRecordingRates, h + 312, 16);
    std::memcpy(info + PlaybackInfoRecord::kAudioTracks, h + 360, 16);
    std::memcpy(info + PlaybackInfoRecord::kSecondRates, h + 384, 16);
    std::memcpy(info + PlaybackInfoRecord::kCameraTitles, h + 24, 256);
}

void CPlaybackIndex::MarkTimeline(DWORD field, int channel, long seconds)
{
    // Times beyond the hour have no place on the timeline.
    if (seconds < 0 || seconds >= kSecondsPerHour)
        return;
    // Same layout as TimelineHas; channel comes from a low nibble, so 0-15. Bits are only set, so
    // several pictures within one 30-second span leave one mark.
    m_info.bytes[field + PlaybackInfoRecord::kTimelineBytes * channel + seconds / 240] |=
        static_cast<BYTE>(1u << ((seconds / 30) % 8));
}

// The block is in host order. Its head holds the previous block's offset, n entries including the
// end entry, m the slot count up to this block, and the base second; the block fills slots m - n
// .. m - 1.
bool CPlaybackIndex::LoadIndexBlock(const BYTE* block, DWORD size)
{
    if (!block || size < kBlockHead || m_chunks.empty())
        return false;
    const DWORD previous = GetHost32(block, 0);
    const DWORD n = GetHost32(block, 4);
    const DWORD m = GetHost32(block, 8);
    const DWORD base = GetHost32(block, 12);
    if (n == 0 || BlockSize(n) > size)
        return false;
    // Blocks arrive from the last to the first, each filling the slots right
    // below those of the block after it; the first block starts at slot 0.
    if (m != m_nextSlot || n > m || (previous == kHeaderSize) != (m == n))
        return false;
    // The end entry is the nth: with n = 3 it sits at kBlockHead + 8.
    const BYTE* endEntry = block + BlockSize(n - 1);
    if (endEntry[0] != 0xFF)
        return false;
    // A block does not state its own offset: it comes from the chain, lastBlock for the first
    // loaded and each block's previous for the next.
    const DWORD blockOffset = m_nextBlockOffset;
    // The block lies after the one before it and ends before what follows it.
    if (previous < kHeaderSize || previous >= blockOffset)
        return false;
    // Entry m is the first slot of the block after this one, already filled, or the closing slot
    // holding the data end, so it bounds where this block may end.
    if (static_cast<ULONGLONG>(blockOffset) + BlockSize(n) > Entry(m).offset)
        return false;
    // No frame data may lie below this: the header's end for the first block, else the end of the
    // previous block's head.
    const ULONGLONG lowest = previous == kHeaderSize ? kHeaderSize : static_cast<ULONGLONG>(previous) + kBlockHead;

    const DWORD first = m - n;
    if (!Hold(first, m - 1))
        return false;
    // The block end takes the time of the last frame entry, n - 2, its second byte added to the
    // base; a block of only the end entry takes the base.
    const WORD lastSeconds = static_cast<WORD>(n == 1 ? base : base + block[BlockSize(n - 2) + 1]);
    // Its offset is the block's own, so the last frame's data runs up to the index block and the
    // block-end entry's data spans the block.
    Slot(m - 1) = PlaybackIndexEntry{PEK_BLOCK_END, 0, lastSeconds, blockOffset};
    ULONGLONG offset = blockOffset;
    // Offsets are derived back to front, each entry's data ending where the next begins: a block
    // at 10000 whose last frame is 250 words long puts that frame at 10000 - 1000 = 9000.
    for (DWORD e = n - 1; e-- > 0;) {
        const BYTE* raw = block + kBlockHead + 4 * e;
        const ULONGLONG bytes = 4ull * GetHost16(raw, 2);
        // Data reaching below lowest refuses the block; the test is written so the subtraction
        // cannot wrap.
        if (offset < lowest + bytes)
            return false;
        offset -= bytes;
        const BYTE cls = raw[0] & 0xF0;
        const BYTE channel = raw[0] & 0x0F;
        const WORD seconds = static_cast<WORD>(base + raw[1]);
        PlaybackIndexEntry& entry = Slot(first + e);
        entry.seconds = seconds;
        entry.offset = static_cast<DWORD>(offset);
        // 0xB0 and 0xD0 have the high bit set, so they must be tested before the audio test on
        // 0x80 below.
        if (cls == 0xB0) {
            entry.kind = static_cast<BYTE>(PEK_TEXT + channel);
            entry.flags = 1;
        } else if (cls == 0xD0) {
            entry.kind = PEK_TEXT_ALL;
            entry.flags = 1;
        } else if (cls & 0x80) {
            entry.kind = static_cast<BYTE>(PEK_AUDIO + channel);
            entry.flags = cls;
            m_audioTrackMask |= static_cast<WORD>(1u << channel);
        } else {
            entry.kind = channel;
            entry.flags = cls;
            m_videoMask |= static_cast<WORD>(1u << channel);
            MarkTimeline(PlaybackInfoRecord::kVideoTimeline, channel, seconds);
            // Motion and sensor pictures mark the event timeline as well as the video one.
            if (cls & (FRAME_TYPE_MOTION | FRAME_TYPE_SENSOR))
                MarkTimeline(PlaybackInfoRecord::kEventTimeline, channel, seconds);
        }
    }
    // The next block must fill the slots below first and lie at this block's previous offset.
    m_nextSlot = first;
    m_nextBlockOffset = previous;
    if (m_session) {
        // Entry m_count - 2 is the one before the closing block end, filled by the first block
        // loaded when that block holds frames.
        const long lastFrame = m_count >= 2 ? Entry(m_count - 2).seconds : 0;
        m_session->UserDefine(m_session->GetId(), SEV_PLAYBACK, SES_INDEX_BLOCK_LOADED, static_cast<int>(base),
                              static_cast<int>(lastFrame), 0);
    }
    return true;
}

// Meaningful once all blocks are loaded: unfilled entries read 0xFFFF seconds.
DWORD CPlaybackIndex::ComputeMasks()
{
    DWORD audioChannels = 0;
    for (int channel = 0; channel < 16; ++channel) {
        const BYTE track = m_header[360 + channel];
        // A channel gets audio bit 16 + channel when it has video and its header audio track,
        // below 16, was seen in the blocks: channel 2 with track 5 seen sets bit 18.
        if ((m_videoMask >> channel & 1) && track < 16 && (m_audioTrackMask >> track & 1))
            audioChannels |= 1u << (16 + channel);
    }
    std::memcpy(m_info.bytes + PlaybackInfoRecord::kVideoMask, &m_videoMask, sizeof(m_videoMask));
    if (m_count > 0) {
        const WORD start = Entry(0).seconds;
        const WORD end = Entry(m_count - 1).seconds;
        // Seconds split into minute and second: 3599 gives 59 and 59.
        m_info.bytes[PlaybackInfoRecord::kStartMinute] = static_cast<BYTE>(start / 60);
        m_info.bytes[PlaybackInfoRecord::kStartSecond] = static_cast<BYTE>(start % 60);
        m_info.bytes[PlaybackInfoRecord::kEndMinute] = static_cast<BYTE>(end / 60);
        m_info.bytes[PlaybackInfoRecord::kEndSecond] = static_cast<BYTE>(end % 60);
    }
    // Audio channels in the high 16 bits, video channels in the low.
    return audioChannels | m_videoMask;
}

DWORD CPlaybackIndex::EntryOffset(DWORD entry) const
{
    // Entries up to m_count, the closing slot included; past that, or with no chunks, the data
    // end.
    return entry <= m_count && !m_chunks.empty() ? Entry(entry).offset : m_dataEnd;
}

BYTE CPlaybackIndex::EntryFlags(DWORD entry) const
{
    return entry < m_count ? Entry(entry).flags : 0;
}

DWORD CPlaybackIndex::EntryLength(DWORD entry) const
{
    if (entry >= m_count)
        return 0;
    const DWORD offset = Entry(entry).offset;
    const DWORD next = Entry(entry + 1).offset;
    // Zero where the next offset does not lie above this one, as for slots no block has filled
    // (offset 0xFFFFFFFF).
    return next > offset ? next - offset : 0;
}

// ------------------------------------------------------------ searches

long CPlaybackIndex::FindBefore(long seconds) const
{
    // Returns the last entry below m_count - 1 whose seconds are under the target, else 0. Seconds
    // 10, 20, 20, 30, 30 and target 20: hi falls from 4 to 2 to 1, so 0 comes back; target 25
    // gives 2.
    long lo = 0;
    long hi = static_cast<long>(m_count) - 1;
    while (hi - lo > 1) {
        const long mid = (lo + hi) / 2;
        if (At(mid).seconds >= seconds)
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

long CPlaybackIndex::FindAfter(long seconds) const
{
    // The last entry below m_count - 1 at or before the target, else 0: with the seconds above,
    // target 20 gives 2.
    long lo = 0;
    long hi = static_cast<long>(m_count) - 1;
    while (hi - lo > 1) {
        const long mid = (lo + hi) / 2;
        if (seconds < At(mid).seconds)
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

void CPlaybackIndex::SeekToTime(long seconds, WORD playable)
{
    if (m_count == 0)
        return;
    const long before = FindBefore(seconds);
    // One past before makes StepBackward search from before itself, since it begins one below the
    // current entry.
    m_current = before + 1;
    StepBackward(playable);
    if (m_current < 0) {
        // No key picture before the time: the first playable entry after it.
        m_current = before;
        StepForward(playable);
    }
}

// ------------------------------------------------------------- stepping

bool CPlaybackIndex::IsKeyPicture(const PlaybackIndexEntry& entry, WORD playable) const
{
    return IsVideo(entry) && (entry.flags & FRAME_TYPE_KEY) && (playable >> entry.kind & 1);
}

long CPlaybackIndex::BackwardStart() const
{
    // A current past the end (m_count) starts from the last entry; -1 gives -2, so the loop does
    // not run and the result stays -1.
    return std::min(m_current, static_cast<long>(m_count)) - 1;
}

void CPlaybackIndex::StepForward(WORD playable)
{
    const long count = static_cast<long>(m_count);
    long c = std::max(m_current + 1, 0L);
    for (; c < count; ++c) {
        const PlaybackIndexEntry& entry = At(c);
        // Text for all channels always stops the step; it is tested before the kind >= 32 skip it
        // would otherwise fall into.
        if (entry.kind == PEK_TEXT_ALL)
            break;
        if (entry.kind >= 2 * PEK_TEXT)  // audio, block ends
            continue;
        // For text entries (16-31) the low nibble is the channel, so text of a playable channel
        // also stops the step below.
        const WORD bit = static_cast<WORD>(1u << (entry.kind & 0x0F));
        if (!(playable & bit))
            continue;
        // A channel still waiting for a key picture skips its other pictures; once cleared, each
        // picture stops. With playable 0x0001 after a restart, channel 0's non-key picture is
        // skipped, channel 1's is not playable, and channel 0's key picture stops the step and
        // clears bit 0.
        if (!(m_needKey & bit) || !IsVideo(entry))
            break;
        if (entry.flags & FRAME_TYPE_KEY) {
            m_needKey &= static_cast<WORD>(~bit);
            break;
        }
    }
    // Nothing found leaves m_current at m_count; the min also clamps a start beyond it.
    m_current = std::min(c, count);
}

void CPlaybackIndex::StepBackward(WORD playable)
{
    // After a backward step only the found channel plays on; every other channel must wait for its
    // own key picture on the next forward step.
    m_needKey = kAllChannels;
    long c = BackwardStart();
    for (; c >= 0; --c) {
        const PlaybackIndexEntry& entry = At(c);
        if (IsKeyPicture(entry, playable)) {
            m_needKey = static_cast<WORD>(~(1u << entry.kind));
            break;
        }
    }
    // -1 when no key picture lies before.
    m_current = std::max(c, -1L);
}

void CPlaybackIndex::StepByCounting(long from, long step, WORD playable)
{
    m_needKey = kAllChannels;
    const long count = static_cast<long>(m_count);
    long c = from;
    for (; c >= 0 && c < count; c += step) {
        const PlaybackIndexEntry& entry = At(c);
        if (!IsVideo(entry) || !(playable >> entry.kind & 1))
            continue;
        // The counters are members, so the count carries over from one fast step to the next.
        int& counter = m_frameCounters[entry.kind];
        ++counter;
        // A key picture stops only once its channel has passed more than kFastStepPictures
        // pictures, this one counted: the 16th picture onward, if it is a key picture.
        if ((entry.flags & FRAME_TYPE_KEY) && counter > kFastStepPictures) {
            m_needKey &= static_cast<WORD>(~(1u << entry.kind));
            counter = 0;
            break;
        }
    }
    // Clamped to -1 .. m_count, as the loop leaves c one step past either end.
    m_current = std::clamp(c, -1L, count);
}

void CPlaybackIndex::StepFastBackward(WORD playable)
{
    StepByCounting(BackwardStart(), -1, playable);
}

void CPlaybackIndex::StepFastForward(WORD playable)
{
    StepByCounting(std::max(m_current + 1, 0L), 1, playable);
}

void CPlaybackIndex::StepRestart(WORD playable)
{
    // From -1 with every channel waiting for a key picture, StepForward searches from entry 0.
    m_current = -1;
    m_needKey = kAllChannels;
    StepForward(playable);
}

// ------------------------------------------------------- sizes and resume

ULONGLONG CPlaybackIndex::EstimateSize(WORD videoMask, WORD audioTrackMask, long start, long end) const
{
    if (m_count == 0)
        return 0;
    const long first = FindBefore(start);
    // The range runs from the last entry before start to the last at or before end + 59, so it
    // reaches 59 seconds past end.
    const long last = FindAfter(end + 59);
    if (last < first)
        return 0;
    ULONGLONG frames = 0;
    ULONGLONG bytes = 0;
    ULONGLONG blocks = 0;
    for (long i = first; i <= last; ++i) {
        const PlaybackIndexEntry& entry = Entry(static_cast<DWORD>(i));
        bool counted = false;
        // Block ends count as blocks; text for all channels always counts; video and per-channel
        // text follow videoMask by their low nibble; audio follows audioTrackMask.
        if (entry.kind == PEK_BLOCK_END)
            ++blocks;
        else if (entry.kind == PEK_TEXT_ALL)
            counted = true;
        else if (entry.kind < 2 * PEK_TEXT)
            counted = (videoMask >> (entry.kind & 0x0F)) & 1;
        else if (entry.kind >= PEK_AUDIO && entry.kind < PEK_AUDIO + 16)
            counted = (audioTrackMask >> (entry.kind - PEK_AUDIO)) & 1;
        if (counted) {
            ++frames;
            bytes += EntryLength(static_cast<DWORD>(i));
        }
    }
    // No counted entry gives 0; no index or header bytes are added then.
    if (frames == 0 || bytes == 0)
        return bytes;
    // A range that does not end at a block end needs one more closing block.
    if (Entry(static_cast<DWORD>(last)).kind != PEK_BLOCK_END)
        ++blocks;
    // Each counted entry adds its data and a 4-byte index entry, each block a head and its 4-byte
    // end entry, plus one header: 10 entries of 50000 bytes in 2 blocks take 50040 + 2 x
    // (kBlockHead + 4) + kHeaderSize.
    return bytes + 4 * frames + (kBlockHead + 4) * blocks + kHeaderSize;
}

DWORD CPlaybackIndex::ResumeDistance(DWORD clipOffset) const
{
    if (m_count == 0)
        return clipOffset;
    // The entry whose data holds the offset.
    DWORD lo = 0;
    DWORD hi = m_count;
    // Upper-bound search: lo ends at the first entry whose offset lies above clipOffset.
    while (lo < hi) {
        const DWORD mid = lo + (hi - lo) / 2;
        if (clipOffset < Entry(mid).offset)
            hi = mid;
        else
            lo = mid + 1;
    }
    long entry = static_cast<long>(lo) - 1;
    // The last index block the copy holds whole.
    long blockEnd = entry - 1;
    // Searches down from the entry before the one cut for a block end; index 2 is the lowest
    // accepted.
    while (blockEnd >= 2 && Entry(static_cast<DWORD>(blockEnd)).kind != PEK_BLOCK_END)
        --blockEnd;
    if (blockEnd < 2)
        return clipOffset;
    // For a file of clipOffset bytes followed by this 4-byte marker, FindLastIndexBlock's end
    // minus the marker is the offset of entry blockEnd + 1, where it then expects the block's end
    // entry.
    return clipOffset - Entry(static_cast<DWORD>(blockEnd + 1)).offset + 4;
}

// ------------------------------------------------------------ clip files

ULONGLONG CPlaybackIndex::FindLastIndexBlock(std::FILE* file, ULONGLONG clipStart, ULONGLONG tail)
{
    if (!file)
        return 0;
    const ULONGLONG length = FileLength(file);
    if (length < tail)
        return 0;
    // The clip ends tail bytes before the file's end; its last 4 bytes are then the last block's
    // end entry or a resume marker.
    ULONGLONG end = length - tail;
    // A clip needs at least the header and a one-entry block.
    const ULONGLONG smallest = clipStart + kHeaderSize + BlockSize(1);
    if (end < smallest)
        return 0;
    BYTE raw[4];
    if (!ReadExact(file, end - 4, raw, sizeof(raw)))
        return 0;
    if (!IsEndEntry(raw)) {
        // A raw copy cut early: the marker counts the bytes behind the last
        // complete index block.
        const DWORD marker = ReadLE32(raw);
        // A marker reaching below the smallest clip refuses the file.
        if (marker > end - smallest)
            return 0;
        end -= marker;
        if (!ReadExact(file, end - 4, raw, sizeof(raw)) || !IsEndEntry(raw))
            return 0;
    }
    // The end entry gives the block's length in words: 20 words put the block 80 bytes before end.
    const ULONGLONG blockSize = 4ull * ReadBE16(raw + 2);
    // Clip offsets are 32-bit.
    if (blockSize < BlockSize(1) || end - clipStart < kHeaderSize + blockSize || end - clipStart > 0xFFFFFFFFull)
        return 0;
    const ULONGLONG candidate = end - blockSize;
    // end is a file offset, so the returned offset is one too; 0 means no valid chain.
    return ValidateChain(file, clipStart, candidate) ? candidate : 0;
}

bool CPlaybackIndex::ValidateChain(std::FILE* file, ULONGLONG clipStart, ULONGLONG fileOffset)
{
    if (!file || fileOffset < clipStart)
        return false;
    const ULONGLONG length = FileLength(file);
    if (length < clipStart)
        return false;
    // Positions are clip offsets from here on; each block ends before the
    // one after it (the last before the end of the file).
    ULONGLONG limit = length - clipStart;
    ULONGLONG position = fileOffset - clipStart;
    bool chained = false;
    DWORD expectedCount = 0;
    for (;;) {
        BYTE head[16];
        if (!ReadExact(file, clipStart + position, head, sizeof(head)))
            return false;
        const DWORD previous = ReadBE32(head);
        const DWORD n = ReadBE32(head + 4);
        const DWORD m = ReadBE32(head + 8);
        // Each previous must lie below its block, so position strictly falls and the walk ends.
        // From the second block on, m must equal m - n of the block after it.
        if (position <= previous || n == 0 || n > m || (chained && m != expectedCount))
            return false;
        if (position + BlockSize(n) > limit)
            return false;
        BYTE endEntry[4];
        // The end entry must close the block and state its length: n = 3 needs kBlockHead + 12
        // bytes.
        if (!ReadExact(file, clipStart + position + BlockSize(n - 1), endEntry, sizeof(endEntry)) || !IsEndEntry(endEntry) ||
            4ull * ReadBE16(endEntry + 2) != BlockSize(n))
            return false;
        // The first block, right after the header, must start at slot 0.
        if (previous == kHeaderSize)
            return m == n;
        if (previous < kHeaderSize)
            return false;
        chained = true;
        expectedCount = m - n;
        // The earlier block must end before this one begins.
        limit = position;
        position = previous;
    }
}

bool CPlaybackIndex::LoadBlocks(std::FILE* file, ULONGLONG clipStart, DWORD lastBlock)
{
    if (!file)
        return false;
    BYTE header[kHeaderSize];
    BYTE head[kBlockHead];
    if (!ReadExact(file, clipStart, header, sizeof(header)) || !ReadExact(file, clipStart + lastBlock, head, sizeof(head)))
        return false;
    // The data ends where the last block ends; that block's m gives the entry count.
    const ULONGLONG dataEnd = lastBlock + BlockSize(ReadBE32(head + 4));
    if (dataEnd > 0xFFFFFFFFull || !Init(static_cast<DWORD>(dataEnd), ReadBE32(head + 8), lastBlock, header))
        return false;
    std::vector<BYTE> block;
    DWORD position = lastBlock;
    do {
        if (!ReadExact(file, clipStart + position, head, sizeof(head)))
            return false;
        // A block's length in words is 16-bit: that bounds n, and the
        // buffer, whatever the file says meanwhile.
        const DWORD n = ReadBE32(head + 4);
        // n may not exceed the slots still to fill.
        if (n == 0 || n > m_nextSlot || BlockSize(n) > 4ull * 0xFFFF)
            return false;
        block.resize(BlockSize(n));
        std::memcpy(block.data(), head, sizeof(head));
        if (!ReadExact(file, clipStart + position + kBlockHead, block.data() + kBlockHead, 4ull * n))
            return false;
        // The four head fields and each entry's 16-bit length are big-endian in the file and
        // turned to host order; the kind and second bytes need no turning.
        for (std::size_t field = 0; field < 4; ++field)
            TurnBE32(block.data() + 4 * field);
        for (DWORD e = 0; e < n; ++e)
            TurnBE16(block.data() + kBlockHead + 4 * e + 2);
        if (!LoadIndexBlock(block.data(), static_cast<DWORD>(block.size())))
            return false;
        // LoadIndexBlock accepted this previous offset, so it is at least the header's end; the
        // loop ends once it reaches it.
        position = GetHost32(block.data(), 0);
    } while (position > kHeaderSize);
    // True only when the chain filled every slot down to 0.
    return m_nextSlot == 0;
}

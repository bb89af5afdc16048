/*
 * Generates the simulated DVR's recordings from a file index alone: index n starts n hours after
 * the start of kFirstYear in UTC, with a name, a camera set that depends on the hour of day, and a
 * listing entry. MakeRecording builds a whole file, a header followed by each second's sound, text
 * and picture records and an index block chained to the one before, and then SignBlocks signs
 * every block. Coded pictures are made once per camera per process and shared by all files.
 */
#include "SimRecordings.h"

#include "CSimVideoEncoder.h"
#include "SimAdpcm.h"
#include "SimFrameRecords.h"

#include "dvrlib/CClipSignature.h"
#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrUtilities.h"
#include "dvrlib/FrameHeader.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <tuple>

namespace SimRecordings {

QDateTime FileStart(DWORD index)
{
    // Index 25 starts one day and one hour after index 0.
    return QDateTime(QDate(kFirstYear, 1, 1), QTime(0, 0), QTimeZone::utc()).addSecs(3600ll * index);
}

std::string FileName(DWORD index)
{
    char name[16];
    // Only five digits are kept: 123 and 100123 both give REC00123, which FindFile maps to 123
    // alone.
    std::snprintf(name, sizeof(name), "REC%05u", static_cast<unsigned>(index % 100000));
    return name;
}

WORD RecordedCameras(DWORD index, WORD installedMask)
{
    const int hour = static_cast<int>(index % 24);
    // The first kChannels cameras record all day; cameras from kScheduledChannel up record only in
    // hours kWorkFrom to kWorkUntil - 1. The WORD cast drops shifts past camera 16, and
    // uninstalled cameras are masked out.
    WORD cameras = (1u << kChannels) - 1;
    if (hour >= kWorkFrom && hour < kWorkUntil)
        cameras |= static_cast<WORD>(0xFFFFu << kScheduledChannel);
    return cameras & installedMask;
}

WORD MarkedCameras(DWORD index, WORD installedMask)
{
    // Only the motion camera is marked, and only in hours when it records.
    return RecordedCameras(index, installedMask) & (1u << kMotionChannel);
}

int PicturesPerSecond(int channel)
{
    return channel < kScheduledChannel ? kFramesPerSecond : kScheduledPerSecond;
}

RemoteFileEntry Entry(DWORD index, const DvrSimConfig& config)
{
    const QDateTime start = FileStart(index);
    const WORD installed = config.installedMask;
    // Marked cameras go in the high 16 bits and recorded ones in the low 16; the last time is 3599
    // s after the start, the hour's final second.
    return MakeEntry(index, FileName(index), (static_cast<DWORD>(MarkedCameras(index, installed)) << 16) | RecordedCameras(index, installed),
                     start, start.addSecs(3599), RecordingSize(index, config));
}

RemoteFileEntry MakeEntry(DWORD index, const std::string& name, DWORD cameras, const QDateTime& first, const QDateTime& last, DWORD size)
{
    RemoteFileEntry entry{};
    // Copies at most sizeof entry.name bytes and adds no terminator; the zeroed entry fills the
    // rest.
    std::memcpy(entry.name, name.data(), std::min(name.size(), sizeof entry.name));
    entry.diskNumber = static_cast<BYTE>(index % 4);
    entry.diskKind = 1;
    WriteBE16(&entry.value18, static_cast<WORD>(index * 7));
    WriteBE32(&entry.value20, cameras);
    const QDateTime times[2] = {first, last};
    for (int n = 0; n < 2; ++n) {
        entry.second[n] = static_cast<BYTE>(times[n].time().second());
        entry.minute[n] = static_cast<BYTE>(times[n].time().minute());
        entry.hour[n] = static_cast<BYTE>(times[n].time().hour());
        entry.day[n] = static_cast<BYTE>(times[n].date().day());
        entry.month[n] = static_cast<BYTE>(times[n].date().month());
        entry.year1970[n] = static_cast<BYTE>(times[n].date().year() - 1970);
    }
    WriteBE32(&entry.fileSize, size);
    return entry;
}

long FindFile(const BYTE* name16, DWORD fileCount)
{
    // The wire name may lack a terminator, so strnlen bounds it at 16.
    const std::string name(reinterpret_cast<const char*>(name16), strnlen(reinterpret_cast<const char*>(name16), 16));
    if (name.size() != 8 || name.compare(0, 3, "REC") != 0)
        return -1;
    char* end = nullptr;
    const unsigned long index = std::strtoul(name.c_str() + 3, &end, 10);
    // The round trip through FileName rejects forms that strtoul accepts but FileName never makes,
    // such as "REC 0123" or "REC+0123".
    if (*end || index >= fileCount || FileName(index) != name)
        return -1;
    return static_cast<long>(index);
}

long FileAt(int year, int month, int day, int hour, int minute, int second, DWORD fileCount)
{
    const QDateTime time(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
    if (!time.isValid())
        return -1;
    // Whole hours since the first file pick the index: 02:30:00 on the first day is 9000 s, which
    // gives index 2.
    const qint64 seconds = FileStart(0).secsTo(time);
    if (seconds < 0 || seconds / 3600 >= fileCount)
        return -1;
    return static_cast<long>(seconds / 3600);
}

std::vector<BYTE> Recording::BlockAt(DWORD offset) const
{
    // Only known block starts get an answer; the word at +4 counts entries plus the end marker, so
    // the block spans kBlockHead + 4n bytes.
    if (std::find(blocks.begin(), blocks.end(), offset) == blocks.end())
        return {};
    const DWORD n = ReadBE32(&bytes[offset + 4]);
    return Range(offset, kBlockHead + 4 * n);
}

std::vector<BYTE> Recording::Range(DWORD offset, DWORD length) const
{
    // A range running past the end is cut short; one starting at or past the end is empty.
    if (offset >= bytes.size())
        return {};
    const std::size_t n = std::min<std::size_t>(length, bytes.size() - offset);
    return std::vector<BYTE>(bytes.begin() + offset, bytes.begin() + offset + static_cast<std::ptrdiff_t>(n));
}

namespace {

// The coded pictures of a camera in every recording (they show the picture
// number within the recording, the same in all files): made once a process,
// when a recording first holds the camera.
struct CameraPictures {
    std::vector<std::vector<BYTE>> streams;
    std::vector<bool> keys;
};

const CameraPictures& PicturesOf(int channel)
{
    // A once_flag per camera lets concurrent first callers build a camera's pictures exactly once;
    // channel must be 0-15.
    static std::once_flag made[16];
    static CameraPictures pictures[16];
    std::call_once(made[channel], [channel] {
        const int perSecond = PicturesPerSecond(channel);
        CSimVideoEncoder encoder(channel, kPictureFormat, perSecond, perSecond);
        for (int frame = 0; frame < kSeconds * perSecond; ++frame) {
            const std::string counter = CounterText(frame);
            std::vector<BYTE> stream;
            bool key = false;
            // A key picture is asked for at the start of each second; a picture that fails to code
            // is kept as an empty non-key stream, so frame indexes stay aligned.
            if (!encoder.EncodeNext(frame % perSecond == 0, counter.c_str(), &stream, &key)) {
                std::fprintf(stderr, "dvrsim: recorded picture %d of channel %d not coded\n", frame, channel);
                stream.clear();
                key = false;
            }
            pictures[channel].streams.push_back(std::move(stream));
            pictures[channel].keys.push_back(key);
        }
    });
    return pictures[channel];
}

}  // namespace

const std::vector<BYTE>& Picture(int channel, int frame, bool* key)
{
    // frame is not checked: it must be below kSeconds times the camera's pictures per second.
    const CameraPictures& pictures = PicturesOf(channel);
    *key = pictures.keys[static_cast<std::size_t>(frame)];
    return pictures.streams[static_cast<std::size_t>(frame)];
}

void AppendRecord(std::vector<BYTE>& out, std::vector<BYTE>& entries, const std::vector<BYTE>& record, BYTE kind, BYTE second)
{
    out.insert(out.end(), record.begin(), record.end());
    const std::size_t at = entries.size();
    // Each entry is the kind, the second, and the record's length in words, big-endian.
    entries.resize(at + 4, 0);
    entries[at] = kind;
    entries[at + 1] = second;
    WriteBE16(&entries[at + 2], static_cast<WORD>(record.size() / 4));
}

std::vector<BYTE> IndexBlock(DWORD previous, const std::vector<BYTE>& entries, DWORD count, DWORD baseSecond)
{
    // n counts the entries plus the end marker: 3 entries give n = 4 and the marker FF FF 00 0C.
    const DWORD n = static_cast<DWORD>(entries.size() / 4) + 1;
    std::vector<BYTE> block(kBlockHead, 0);
    // The head words are the previous block's offset, n, the running entry count and the second;
    // the rest stays zero, and SignBlocks writes the signature at byte 16 and reads entries from
    // byte 32.
    WriteBE32(&block[0], previous);
    WriteBE32(&block[4], n);
    WriteBE32(&block[8], count);
    WriteBE32(&block[12], baseSecond);
    block.insert(block.end(), entries.begin(), entries.end());
    block.push_back(0xFF);
    block.push_back(0xFF);
    block.push_back(0);
    block.push_back(0);
    WriteBE16(&block[block.size() - 2], static_cast<WORD>(n + 8));
    return block;
}

std::vector<BYTE> Header(WORD cameras, int year, int month, int day, int hour, const DvrSimConfig& config)
{
    std::vector<BYTE> out(kHeaderSize, 0);
    out[0] = config.modelCode;
    out[1] = static_cast<BYTE>((config.audioCoding << 4) | 0);  // 0 = 16 channels
    out[3] = config.version;
    std::memcpy(&out[4], config.mac, 3);
    std::memcpy(&out[8], config.name.data(), std::min<std::size_t>(config.name.size(), 16));
    for (int c = 0; c < 16; ++c) {
        const std::string title = config.Title(c);
        std::memcpy(&out[24 + 16 * c], title.data(), std::min<std::size_t>(title.size(), 16));
        // A recorded camera's rate byte is four times its pictures per second; cameras past the
        // audio channels map to 255.
        out[312 + c] = (cameras & (1u << c)) ? static_cast<BYTE>(4 * PicturesPerSecond(c)) : 0;
        out[360 + c] = c < kAudioChannels ? static_cast<BYTE>(c) : 255;
    }
    out[296] = 0x10;  // NTSC
    out[376] = static_cast<BYTE>(year - 1970);
    out[377] = static_cast<BYTE>(month);
    out[378] = static_cast<BYTE>(day);
    out[379] = static_cast<BYTE>(hour);
    // The Adler-32 of the first 508 bytes goes at 508, so every field must be set before this
    // line.
    WriteBE32(&out[508], Adler32(out.data(), 508, 0));
    return out;
}

std::string CounterText(int frame)
{
    char text[8];
    // Wraps at 10000: frame 12345 shows "2345".
    std::snprintf(text, sizeof(text), "%04d", frame % 10000);
    return text;
}

int AudioRecordsPerSecond(BYTE audioCoding)
{
    return audioCoding == 3 ? 2 : 1;
}

Recording MakeRecording(DWORD index, const DvrSimConfig& config)
{
    const WORD cameras = RecordedCameras(index, config.installedMask);
    const CameraPictures* pictures[16] = {};
    for (int channel = 0; channel < 16; ++channel) {
        if (cameras & (1u << channel))
            pictures[channel] = &PicturesOf(channel);
    }
    Recording recording;
    std::vector<BYTE>& out = recording.bytes;
    const QDateTime start = FileStart(index);
    out = Header(cameras, start.date().year(), start.date().month(), start.date().day(), start.time().hour(), config);

    const bool ima = config.audioCoding == 3;
    const bool oldModel = config.modelCode < 8;
    // Each audio channel keeps one encoder state for the whole file, so the sound runs on across
    // records and seconds.
    SimAdpcmState sound[kAudioChannels];
    for (SimAdpcmState& state : sound)
        state = ima ? ImaAdpcmStartState() : OwnAdpcmPrimedState();

    DWORD previous = kHeaderSize;
    DWORD m = 0;
    for (int second = 0; second < kSeconds; ++second) {
        SimRecordTime time;
        // The date is read back from the header, so the records match it exactly.
        time.year = out[376];
        time.month = out[377];
        time.day = out[378];
        time.hour = out[379];
        time.minute = static_cast<BYTE>(second / 60);
        time.second = static_cast<BYTE>(second % 60);
        std::vector<BYTE> entries;
        // The second's sound first, then a text for camera 1, then the
        // pictures of the cameras in turn, each at its own rate.
        const int parts = AudioRecordsPerSecond(config.audioCoding);
        const int perRecord = kAudioRate / parts;
        for (int part = 0; part < parts; ++part) {
            for (int channel = 0; channel < kAudioChannels; ++channel) {
                // Sample numbers run across the whole file: with two parts, part 1 of second 3
                // starts at 3 * kAudioRate + kAudioRate / 2.
                const std::uint64_t first = static_cast<std::uint64_t>(kAudioRate) * second + static_cast<std::uint64_t>(part) * perRecord;
                const std::vector<std::int16_t> pcm = SimToneSamples(channel, first, perRecord);
                const std::vector<BYTE> adpcm = ima ? ImaAdpcmEncode(sound[channel], pcm, oldModel) : OwnAdpcmEncode(sound[channel], pcm);
                AppendRecord(out, entries, MakeAudioRecord(static_cast<BYTE>(channel), adpcm, time),
                             static_cast<BYTE>(FRAME_TYPE_AUDIO | channel));
            }
        }
        char text[32];
        std::snprintf(text, sizeof(text), "REC %u SEC %d", static_cast<unsigned>(index), second);
        AppendRecord(out, entries, MakeTextRecord(0, text, 1, time), FRAME_TYPE_TEXT_CHANNEL | 0);
        for (int f = 0; f < kFramesPerSecond; ++f) {
            for (int channel = 0; channel < 16; ++channel) {
                // A camera at a quarter of kFramesPerSecond gets step 4, so it is coded at f = 0,
                // 4, 8 and so on, and takes picture second * rate + f / 4.
                const int step = kFramesPerSecond / PicturesPerSecond(channel);
                if (!pictures[channel] || f % step != 0)
                    continue;
                const int frame = second * PicturesPerSecond(channel) + f / step;
                const bool key = pictures[channel]->keys[frame];
                std::vector<BYTE> record =
                    MakeVideoRecord(static_cast<BYTE>(channel), key, pictures[channel]->streams[frame], kPictureFormat, 0, time);
                // Setting the motion bit changes the type byte, so the trailer is rewritten using
                // the word count in bytes 2-3.
                if (channel == kMotionChannel && second == kMotionSecond) {
                    record[1] |= FRAME_TYPE_MOTION;
                    WriteFrameTrailer(record.data(), ReadBE16(&record[2]));
                }
                AppendRecord(out, entries, record, static_cast<BYTE>((record[1] & 0x70) | channel));
            }
        }
        // m is the running entry count over all blocks so far, end markers included.
        m += static_cast<DWORD>(entries.size() / 4) + 1;
        const DWORD offset = static_cast<DWORD>(out.size());
        // The block follows its second's records and points to the previous block; the first block
        // points to kHeaderSize, where the records begin.
        const std::vector<BYTE> block = IndexBlock(previous, entries, m, static_cast<DWORD>(second));
        out.insert(out.end(), block.begin(), block.end());
        recording.blocks.push_back(offset);
        previous = offset;
    }
    recording.entryCount = m;
    recording.lastBlock = previous;
    SignBlocks(recording.bytes, recording.blocks);
    return recording;
}

DWORD RecordingSize(DWORD index, const DvrSimConfig& config)
{
    // What tells one file's bytes from another's: its cameras, its sound
    // and the digits of the number in each second's text.
    const auto kind = std::make_tuple(RecordedCameras(index, config.installedMask), config.audioCoding, config.modelCode < 8,
                                      std::to_string(index).size());
    // Indexes 31 and 55 share a key (hour 7, two digits); the recording is built only to count its
    // bytes.
    return MeasuredOnce(kind, [&] { return static_cast<DWORD>(MakeRecording(index, config).bytes.size()); });
}

void SignBlocks(std::vector<BYTE>& clip, const std::vector<DWORD>& blocks)
{
    CClipSignature signature(nullptr);
    // The key is read from header byte 4 on, and the digest starts with kDigestTail bytes from
    // offset 448.
    signature.SetKey(&clip[4]);
    signature.UpdateDigest(&clip[448], CClipSignature::kDigestTail);
    for (DWORD block : blocks) {
        const DWORD n = ReadBE32(&clip[block + 4]);
        // The block's records lie right before it, in the order of its entries.
        DWORD at = block;
        // Walks back over the block's n - 1 record lengths to the first record of its second.
        for (DWORD e = 0; e + 1 < n; ++e)
            at -= 4u * ReadBE16(&clip[block + 32 + 4 * e + 2]);
        for (DWORD e = 0; e + 1 < n; ++e) {
            const DWORD length = 4u * ReadBE16(&clip[block + 32 + 4 * e + 2]);
            const DWORD tail = std::min(length, CClipSignature::kDigestTail);
            // Only the last kDigestTail bytes of each record, or all of a shorter record, are
            // digested.
            signature.UpdateDigest(&clip[at + length - tail], tail);
            at += length;
        }
        signature.Final(&clip[block + 16]);
    }
}

}  // namespace SimRecordings

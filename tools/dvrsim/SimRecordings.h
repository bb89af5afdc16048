// The recorded files of the simulated DVR: a list of any length, one file an
// hour from 2024-01-01 00:00, and for each file a short recording made on
// demand, so that opening, index download, playback data, segment save and
// file transfer all have real bytes to serve. A recording holds kSeconds
// seconds of the cameras its list entry names, as the DVR's recording setup
// has them record: cameras 1-4 in every hour at kFramesPerSecond, cameras
// 9-16 in working hours (07:00-19:59) at one picture a second; real MPEG-4
// pictures of the test picture, each showing its camera number and its
// picture number within the recording (the frame counter, 0 upwards per
// camera), with a key picture at the start of every second; a second of
// sound a second for the cameras with audio, coded as the config's audio key
// says; one text record a second. Each second is one index block.
//
// These are the fixed old days; the files of the present, which follow
// them in the list, are CSimPresentRecording's.
#pragma once

#include "DvrSimConfig.h"

#include "dvrlib/DvrRecords.h"

#include <QDateTime>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace SimRecordings {

constexpr int kSeconds = 8;          // seconds of a recording, one index block each
constexpr int kBlocks = kSeconds;
constexpr int kFramesPerSecond = 10; // pictures a second of each camera
constexpr int kChannels = 4;         // channels 0-3 carry video in every file
constexpr int kScheduledChannel = 8; // channels 8-15 carry video in working hours
constexpr int kWorkFrom = 7;         // the first working hour
constexpr int kWorkUntil = 20;       // the hour working hours end
constexpr int kScheduledPerSecond = 1;  // pictures a second of a scheduled camera
constexpr int kAudioChannels = 2;    // channels 0-1 carry sound (audio track = channel)
constexpr int kAudioRate = 8000;
constexpr BYTE kPictureFormat = 18;  // 352 x 240
constexpr int kMotionChannel = 1;    // the camera whose pictures carry a motion mark...
constexpr int kMotionSecond = 2;     // ... in this second
constexpr int kFirstYear = 2024;

// "REC00000", "REC00001", ...
std::string FileName(DWORD index);
// The first second of file index (its hour).
QDateTime FileStart(DWORD index);
// The cameras (bit c for channel c) file index holds, of those the DVR has.
WORD RecordedCameras(DWORD index, WORD installedMask = 0xFFFF);
// Those of them whose pictures carry an event (motion) mark.
WORD MarkedCameras(DWORD index, WORD installedMask = 0xFFFF);
// Pictures a second of a recorded camera.
int PicturesPerSecond(int channel);
// Entry index of the list in wire order, of a DVR of this configuration;
// its camera masks (u32 at 20) are the recorded cameras (low half) and the
// marked ones (high half), its size the bytes of the recording.
RemoteFileEntry Entry(DWORD index, const DvrSimConfig& config = DvrSimConfig());
// The list entry of file index named name: its cameras (u32 at 20), its
// first and last second (local time) and its size in bytes.
RemoteFileEntry MakeEntry(DWORD index, const std::string& name, DWORD cameras, const QDateTime& first, const QDateTime& last, DWORD size);
// The list entry with this 16-byte name, or -1.
long FindFile(const BYTE* name16, DWORD fileCount);
// The list entry recorded at this time, or -1.
long FileAt(int year, int month, int day, int hour, int minute, int second, DWORD fileCount);

// What a client reads of a recording it opened or transfers.
class RecordedData {
public:
    virtual ~RecordedData() = default;
    virtual DWORD DataEnd() const = 0;
    // Entries of all blocks, the end entries included.
    virtual DWORD EntryCount() const = 0;
    // Clip offset of the last index block.
    virtual DWORD LastBlock() const = 0;
    // The index block starting at offset (head and entries), or empty.
    virtual std::vector<BYTE> BlockAt(DWORD offset) const = 0;
    // Up to length bytes from offset (the header: the first 512).
    virtual std::vector<BYTE> Range(DWORD offset, DWORD length) const = 0;
};

// One recording as its bytes and where its parts lie.
struct Recording : RecordedData {
    std::vector<BYTE> bytes;   // header, frame records and index blocks
    DWORD entryCount = 0;      // entries of all blocks, the end entries included
    DWORD lastBlock = 0;       // clip offset of the last index block
    std::vector<DWORD> blocks; // clip offsets of all index blocks, first to last

    DWORD DataEnd() const override { return static_cast<DWORD>(bytes.size()); }
    DWORD EntryCount() const override { return entryCount; }
    DWORD LastBlock() const override { return lastBlock; }
    std::vector<BYTE> BlockAt(DWORD offset) const override;
    std::vector<BYTE> Range(DWORD offset, DWORD length) const override;
};

constexpr DWORD kHeaderSize = 512;  // a recording's header
constexpr DWORD kBlockHead = 32;    // an index block's head, before its entries

// The header of a recording of these cameras that starts in this hour
// (year, month, day, hour), as the DVR of this configuration writes it.
std::vector<BYTE> Header(WORD cameras, int year, int month, int day, int hour, const DvrSimConfig& config);
// The coded pictures of a camera in every recording, kSeconds seconds of
// them at its rate (they show their picture number within the recording):
// made once a process, when a recording first holds the camera.
const std::vector<BYTE>& Picture(int channel, int frame, bool* key);
// A record and its 4-byte index entry (class or kind byte, seconds after
// the block's base, length in words) appended.
void AppendRecord(std::vector<BYTE>& out, std::vector<BYTE>& entries, const std::vector<BYTE>& record, BYTE kind, BYTE second = 0);
// The index block of these entries: the previous block's clip offset, the
// entries of all blocks up to this one (count), the base second; its
// digest left zero.
std::vector<BYTE> IndexBlock(DWORD previous, const std::vector<BYTE>& entries, DWORD count, DWORD baseSecond);

// Sound records of a camera in each second: a player decodes a record into
// a buffer of 16,384 bytes (the DVR's own ADPCM) or 8,192 (IMA), so IMA
// sound comes in half seconds.
int AudioRecordsPerSecond(BYTE audioCoding);

Recording MakeRecording(DWORD index, const DvrSimConfig& config);
// The bytes of MakeRecording's recording of file index: the same for every
// file of the same cameras, sound coding and length of number, so measured
// once a process for each such kind of file.
DWORD RecordingSize(DWORD index, const DvrSimConfig& config);

// A measure of a kind of file (any key that orders), made by measure the
// first time the kind is asked for and kept for the process.
template <typename Kind, typename Measure>
DWORD MeasuredOnce(const Kind& kind, Measure measure)
{
    static std::mutex mutex;
    static std::map<Kind, DWORD> measured;
    std::lock_guard<std::mutex> lock(mutex);
    auto found = measured.find(kind);
    if (found == measured.end())
        found = measured.emplace(kind, measure()).first;
    return found->second;
}
// Writes the digests of a recording's index blocks (clip offsets, first to
// last) under the signature key in force, as a DVR of this installation
// signs what it records.
void SignBlocks(std::vector<BYTE>& clip, const std::vector<DWORD>& blocks);
// The frame counter a recorded picture shows: its picture number within
// the recording (per camera), four digits.
std::string CounterText(int frame);

}  // namespace SimRecordings

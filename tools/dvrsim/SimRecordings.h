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
#pragma once

#include "DvrSimConfig.h"

#include "dvrlib/DvrRecords.h"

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
// The cameras (bit c for channel c) file index holds, of those the DVR has.
WORD RecordedCameras(DWORD index, WORD installedMask = 0xFFFF);
// Those of them whose pictures carry an event (motion) mark.
WORD MarkedCameras(DWORD index, WORD installedMask = 0xFFFF);
// Pictures a second of a recorded camera.
int PicturesPerSecond(int channel);
// Entry index of the list in wire order; its camera masks (u32 at 20) are
// the recorded cameras (low half) and the marked ones (high half).
RemoteFileEntry Entry(DWORD index, WORD installedMask = 0xFFFF);
// The list entry with this 16-byte name, or -1.
long FindFile(const BYTE* name16, DWORD fileCount);
// The list entry recorded at this time, or -1.
long FileAt(int year, int month, int day, int hour, int minute, int second, DWORD fileCount);

// One recording as its bytes and where its parts lie.
struct Recording {
    std::vector<BYTE> bytes;   // header, frame records and index blocks
    DWORD entryCount = 0;      // entries of all blocks, the end entries included
    DWORD lastBlock = 0;       // clip offset of the last index block
    std::vector<DWORD> blocks; // clip offsets of all index blocks, first to last

    DWORD DataEnd() const { return static_cast<DWORD>(bytes.size()); }
    // The index block starting at offset (head and entries), or empty.
    std::vector<BYTE> BlockAt(DWORD offset) const;
    // Up to length bytes from offset.
    std::vector<BYTE> Range(DWORD offset, DWORD length) const;
};

// Sound records of a camera in each second: a player decodes a record into
// a buffer of 16,384 bytes (the DVR's own ADPCM) or 8,192 (IMA), so IMA
// sound comes in half seconds.
int AudioRecordsPerSecond(BYTE audioCoding);

Recording MakeRecording(DWORD index, const DvrSimConfig& config);
// Writes the digests of a recording's index blocks (clip offsets, first to
// last) under the signature key in force, as a DVR of this installation
// signs what it records.
void SignBlocks(std::vector<BYTE>& clip, const std::vector<DWORD>& blocks);
// The frame counter a recorded picture shows: its picture number within
// the recording (per camera), four digits.
std::string CounterText(int frame);

}  // namespace SimRecordings

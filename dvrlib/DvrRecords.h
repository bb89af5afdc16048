// Wire records of the DVR control connection shared by the whole program.
#pragma once

#include "dvrlib/DvrByteOrder.h"
#include "platform/WinTypes.h"

#include <cstddef>
#include <cstring>

// What the application gives to CDvrSession::Connect (all in host order).
struct ConnectionRecord {
    DWORD address = 0;      // the DVR's IPv4 address
    char userId[8] = {};    // login ID, zero-filled
    char password[8] = {};  // login password, zero-filled
    WORD port = 0;          // control TCP port; live data uses port + 1
};

// Rights of a login: the capability word of DvrInfoRecord.
constexpr WORD DVR_RIGHT_CONFIG_WRITE = 0x0001;
constexpr WORD DVR_RIGHT_LOGS = 0x0004;
constexpr WORD DVR_RIGHT_LIVE = 0x0020;
constexpr WORD DVR_RIGHT_REMOTE_SETUP = 0x0040;  // Information (DvrUserRights::kLoginInformation)
constexpr WORD DVR_RIGHT_REMOTE_KEYS = 0x0080;   // Control (DvrUserRights::kLoginControl)

// The 512-byte information record a DVR sends after login and on request.
// The u16 fields are big-endian on the wire and held in host order once
// received; bytes without a name are not used.
struct DvrInfoRecord {
    WORD modelWord;          // high byte model code, low nibble variant, bits 4-7 audio coding
    BYTE version;            // firmware version byte (two nibbles)
    BYTE systemId;           // the system id of the configuration's system part
    BYTE mac[3];             // last three octets of the DVR's MAC address
    BYTE reserved7;
    char name[16];           // DVR name
    char titles[16][16];     // camera titles, channel 0 first
    BYTE reserved280;
    BYTE cameraChecksumLow;  // low half of the camera part checksum start value; non-zero on an NTSC DVR, 0 on PAL
    WORD rights;             // DVR_RIGHT_... bits of this login
    WORD installedMask;      // cameras installed
    WORD permittedMask;      // cameras this login may see
    BYTE systemLocked;       // non-zero: the system part is never written
    BYTE version2;           // second version byte
    WORD signalMask;         // cameras with a video signal
    BYTE reserved292[220];
};

constexpr std::size_t kDvrInfoRecordSize = 512;
static_assert(sizeof(DvrInfoRecord) == kDvrInfoRecordSize);
static_assert(offsetof(DvrInfoRecord, mac) == 4);
static_assert(offsetof(DvrInfoRecord, name) == 8);
static_assert(offsetof(DvrInfoRecord, titles) == 24);
static_assert(offsetof(DvrInfoRecord, cameraChecksumLow) == 281);
static_assert(offsetof(DvrInfoRecord, rights) == 282);
static_assert(offsetof(DvrInfoRecord, installedMask) == 284);
static_assert(offsetof(DvrInfoRecord, permittedMask) == 286);
static_assert(offsetof(DvrInfoRecord, systemLocked) == 288);
static_assert(offsetof(DvrInfoRecord, version2) == 289);
static_assert(offsetof(DvrInfoRecord, signalMask) == 290);

// Offsets of the u16 fields of DvrInfoRecord that are turned on receipt.
constexpr std::size_t kDvrInfoWordFields[] = {0, 282, 284, 286, 290};

// The 8-byte header in front of every command and reply. In memory the
// fields are in host order; on the wire command and status are
// little-endian and length is big-endian.
struct PacketHeader {
    static constexpr std::size_t kSize = 8;

    WORD command = 0;
    WORD status = 0;
    DWORD length = 0;  // payload bytes behind the header

    void ToWire(BYTE* out) const
    {
        WriteLE16(out, command);
        WriteLE16(out + 2, status);
        WriteBE32(out + 4, length);
    }

    static PacketHeader FromWire(const BYTE* in)
    {
        PacketHeader h;
        h.command = ReadLE16(in);
        h.status = ReadLE16(in + 2);
        h.length = ReadBE32(in + 4);
        return h;
    }
};

// Reads and writes of a u16 or u32 held in host order at a byte offset of a
// record whose fields are not aligned (configuration parts).
inline WORD GetHost16(const void* record, std::size_t offset)
{
    WORD v;
    std::memcpy(&v, static_cast<const BYTE*>(record) + offset, sizeof(v));
    return v;
}

inline DWORD GetHost32(const void* record, std::size_t offset)
{
    DWORD v;
    std::memcpy(&v, static_cast<const BYTE*>(record) + offset, sizeof(v));
    return v;
}

inline void SetHost16(void* record, std::size_t offset, WORD v)
{
    std::memcpy(static_cast<BYTE*>(record) + offset, &v, sizeof(v));
}

inline void SetHost32(void* record, std::size_t offset, DWORD v)
{
    std::memcpy(static_cast<BYTE*>(record) + offset, &v, sizeof(v));
}

// The 132-byte status record of a DVR: RC4-enciphered on the wire, the reply
// to 0x0308, the tail of DvrConfigBlock and the head of a pushed event. The
// named multi-byte fields are big-endian on the wire and held in host order
// once received (DecodeStatusRecord); bytes without a name are carried as
// they came.
struct DvrStatusRecord {
    BYTE mac[3];            // last three octets of the DVR's MAC address
    BYTE reserved3;
    DWORD deviceStatus;     // device status flags; 0x00010000 refines pushed disk events
    BYTE systemRevision;    // hardware revision: (high nibble + 1).(low nibble)
    BYTE reserved9;
    BYTE videoStandard;     // non-zero NTSC, 0 PAL
    BYTE softwareVersion;
    BYTE diskStatus;        // disks present (bit per disk; 0-3 internal, 4-7 external)
    BYTE diskStatusAlt;     // disks present as mirror members (RAID-1)
    BYTE diskSmart;         // disk SMART warning
    BYTE diskError;
    DWORD diskSize[8];      // kilobytes: internal disks 1-4, then external disks 1-4
    DWORD diskFree[8];      // free kilobytes, same order
    WORD cameraStatus;      // camera status mask
    WORD motionMask;        // motion channel mask
    WORD sensorMask;        // sensor channel mask
    WORD alarmOutputs;      // alarm outputs on
    BYTE reserved88;
    BYTE recordAudio;       // audio recording
    WORD recordVideo;       // video recording mask
    BYTE reserved92[7];
    signed char temperature[3];  // degrees Celsius, signed
    BYTE linkSpeed;         // network link speed in Mbit/s
    BYTE reserved103[2];
    // Span of the recordings, [0] the first and [1] the last recording;
    // year 0 ([0]) means nothing is recorded.
    BYTE spanMinute[2];
    BYTE spanHour[2];
    BYTE spanDay[2];
    BYTE spanMonth[2];
    BYTE spanYear1970[2];
    BYTE softwarePatch;     // software patch level
    BYTE reserved116;
    BYTE fanStatus;         // two bits per fan: 0 none, 3 OK, 1 or 2 failed
    WORD hardwareModel;
    BYTE reserved120[4];
    DWORD value124;         // turned on the control connection only
    BYTE ioExtension;       // non-zero: 16 sensor inputs and 8 alarm outputs whatever the model
    BYTE reserved129[3];
};

constexpr std::size_t kDvrStatusRecordSize = 132;
static_assert(sizeof(DvrStatusRecord) == kDvrStatusRecordSize);
static_assert(offsetof(DvrStatusRecord, deviceStatus) == 4);
static_assert(offsetof(DvrStatusRecord, systemRevision) == 8);
static_assert(offsetof(DvrStatusRecord, softwareVersion) == 11);
static_assert(offsetof(DvrStatusRecord, diskStatus) == 12);
static_assert(offsetof(DvrStatusRecord, diskError) == 15);
static_assert(offsetof(DvrStatusRecord, diskSize) == 16);
static_assert(offsetof(DvrStatusRecord, diskFree) == 48);
static_assert(offsetof(DvrStatusRecord, cameraStatus) == 80);
static_assert(offsetof(DvrStatusRecord, videoStandard) == 10);
static_assert(offsetof(DvrStatusRecord, alarmOutputs) == 86);
static_assert(offsetof(DvrStatusRecord, recordAudio) == 89);
static_assert(offsetof(DvrStatusRecord, recordVideo) == 90);
static_assert(offsetof(DvrStatusRecord, temperature) == 99);
static_assert(offsetof(DvrStatusRecord, linkSpeed) == 102);
static_assert(offsetof(DvrStatusRecord, spanMinute) == 105);
static_assert(offsetof(DvrStatusRecord, spanYear1970) == 113);
static_assert(offsetof(DvrStatusRecord, softwarePatch) == 115);
static_assert(offsetof(DvrStatusRecord, fanStatus) == 117);
static_assert(offsetof(DvrStatusRecord, hardwareModel) == 118);
static_assert(offsetof(DvrStatusRecord, value124) == 124);
static_assert(offsetof(DvrStatusRecord, ioExtension) == 128);

// One recorded file of the DVR (40 bytes). The u16 at 18 and the u32 at 20
// and 36 are turned to host order when the whole list has arrived.
struct RemoteFileEntry {
    char name[16];          // zero-terminated; sent back unchanged with 0x0801
    BYTE diskNumber;
    BYTE diskKind;
    WORD value18;           // shown with the file
    DWORD value20;          // shown with the file
    // Start ([0]) and end ([1]) time, interleaved on the wire.
    BYTE second[2];
    BYTE minute[2];
    BYTE hour[2];
    BYTE day[2];
    BYTE month[2];
    BYTE year1970[2];       // year - 1970
    DWORD fileSize;
};

constexpr std::size_t kRemoteFileEntrySize = 40;
static_assert(sizeof(RemoteFileEntry) == kRemoteFileEntrySize);
static_assert(offsetof(RemoteFileEntry, diskNumber) == 16);
static_assert(offsetof(RemoteFileEntry, value18) == 18);
static_assert(offsetof(RemoteFileEntry, value20) == 20);
static_assert(offsetof(RemoteFileEntry, second) == 24);
static_assert(offsetof(RemoteFileEntry, year1970) == 34);
static_assert(offsetof(RemoteFileEntry, fileSize) == 36);

// The DVR's recorded-file list as the control connection holds it; valid
// while the session's file-list-ready flag is set.
struct RemoteFileList {
    DWORD count = 0;
    RemoteFileEntry* entries = nullptr;
};

// A DVR configuration: the setup id, the whole-read mark and the three wire
// parts in host order. Part offsets used by the system are named below; the
// other fields belong to the remote-setup pages.
struct DvrConfigBlock {
    static constexpr std::size_t kSystemSize = 1024;
    static constexpr std::size_t kCameraSize = 4096;
    static constexpr int kCameras = 16;
    static constexpr std::size_t kNameOffset = 396;        // system part: DVR name, 16 characters
    static constexpr std::size_t kPortOffset = 646;        // system part: TCP port, u16 (0 means 2710)
    static constexpr std::size_t kCameraEntryOffset = 128; // camera part: 16 entries of 80 bytes
    static constexpr std::size_t kCameraEntrySize = 80;
    static constexpr std::size_t kPictureOffset = 1588;    // camera part: AGC, brightness, contrast, saturation per camera
    static constexpr std::size_t kTitleOffset = 1652;      // camera part: 16 titles of 16 bytes
    static constexpr std::size_t kPtzTypeOffset = 1908;    // camera part: PTZ controller type byte per camera
    static constexpr std::size_t kPtzIdOffset = 1924;
    static constexpr std::size_t kPtzPortOffset = 1940;

    // In a block a read delivers: the id given to the read, big-endian. In
    // a block given to a write: host order.
    DWORD setupId;
    DWORD wholeRead;        // 1 from the camera part's arrival until the status part is delivered
    BYTE system[kSystemSize];
    BYTE camera[kCameraSize];
    DvrStatusRecord status;

    char* DvrName() { return reinterpret_cast<char*>(system + kNameOffset); }
    const char* DvrName() const { return reinterpret_cast<const char*>(system + kNameOffset); }
    WORD Port() const { return GetHost16(system, kPortOffset); }
    void SetPort(WORD port) { SetHost16(system, kPortOffset, port); }
    BYTE* CameraEntry(int c) { return camera + kCameraEntryOffset + kCameraEntrySize * c; }
    const BYTE* CameraEntry(int c) const { return camera + kCameraEntryOffset + kCameraEntrySize * c; }
    BYTE* CameraPicture(int c) { return camera + kPictureOffset + 4 * c; }
    const BYTE* CameraPicture(int c) const { return camera + kPictureOffset + 4 * c; }
    char* CameraTitle(int c) { return reinterpret_cast<char*>(camera + kTitleOffset + 16 * c); }
    const char* CameraTitle(int c) const { return reinterpret_cast<const char*>(camera + kTitleOffset + 16 * c); }
    BYTE& PtzType(int c) { return camera[kPtzTypeOffset + c]; }
    BYTE PtzType(int c) const { return camera[kPtzTypeOffset + c]; }
    BYTE& PtzId(int c) { return camera[kPtzIdOffset + c]; }
    BYTE PtzId(int c) const { return camera[kPtzIdOffset + c]; }
    BYTE& PtzPort(int c) { return camera[kPtzPortOffset + c]; }
    BYTE PtzPort(int c) const { return camera[kPtzPortOffset + c]; }
};

constexpr std::size_t kDvrConfigBlockSize = 5260;
static_assert(sizeof(DvrConfigBlock) == kDvrConfigBlockSize);
static_assert(offsetof(DvrConfigBlock, system) == 8);
static_assert(offsetof(DvrConfigBlock, camera) == 8 + 1024);
static_assert(offsetof(DvrConfigBlock, status) == 8 + 1024 + 4096);

// The code of an event-log record is its event type (a system-log record's
// code is a level in the top four bits and a type below).
constexpr WORD DVR_LOG_EVENT_FORMAT = 5120;
constexpr WORD DVR_LOG_EVENT_MOTION = 5121;
constexpr WORD DVR_LOG_EVENT_SENSOR = 5122;
constexpr WORD DVR_LOG_EVENT_FREEZE = 5123;
constexpr WORD DVR_LOG_EVENT_VIDEO_LOSS = 5124;
constexpr WORD DVR_LOG_EVENT_HX7720 = 5136;
constexpr WORD DVR_LOG_EVENT_ATM = 5152;
constexpr WORD DVR_LOG_EVENT_POS = 5184;

// One DVR log record (64 bytes). Code, value, year and milliseconds are
// turned on receipt; month to second stay big-endian and are read from
// their low bytes.
struct DvrLogEntry {
    WORD code;
    WORD value;
    WORD year;
    BYTE month[2];
    BYTE day[2];
    BYTE hour[2];
    BYTE minute[2];
    BYTE second[2];
    WORD milliseconds;      // before turning, bit 7 of byte 16 of a page's first record marks a wrapped log
    char text[46];          // zero-terminated when shorter than the field

    int Month() const { return month[1]; }
    int Day() const { return day[1]; }
    int Hour() const { return hour[1]; }
    int Minute() const { return minute[1]; }
    int Second() const { return second[1]; }
};

constexpr std::size_t kDvrLogEntrySize = 64;
static_assert(sizeof(DvrLogEntry) == kDvrLogEntrySize);
static_assert(offsetof(DvrLogEntry, month) == 6);
static_assert(offsetof(DvrLogEntry, second) == 14);
static_assert(offsetof(DvrLogEntry, milliseconds) == 16);
static_assert(offsetof(DvrLogEntry, text) == 18);

// Where the DVR log paging stands: record numbers count 16 records to a page
// and 8 to a transfer unit. records points at the page just received and is
// valid only while its event is raised.
struct DvrLogPaging {
    DWORD wrapped = 0;      // 1 once the DVR's ring has wrapped
    DWORD count = 0;        // records in the current page
    DWORD position = 0;     // record number of the page's first record
    DWORD first = 0;        // record number of the oldest record
    DWORD last = 0;         // number of records the DVR reports
    DvrLogEntry* records = nullptr;
};

// The last reply to a transfer read (0x0502); data is valid while its event
// is raised.
struct TransferReply {
    DWORD offset = 0;
    DWORD length = 0;
    const BYTE* data = nullptr;
};

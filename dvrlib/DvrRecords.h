// Wire records of the DVR control connection shared by the whole program.
#pragma once

#include "dvrlib/DvrByteOrder.h"
#include "platform/WinTypes.h"

#include <cstddef>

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
constexpr WORD DVR_RIGHT_REMOTE_SETUP = 0x0040;
constexpr WORD DVR_RIGHT_REMOTE_KEYS = 0x0080;

// The 512-byte information record a DVR sends after login and on request.
// The u16 fields are big-endian on the wire and held in host order once
// received; bytes without a name are not used.
struct DvrInfoRecord {
    WORD modelWord;          // high byte model code, low nibble variant, bits 4-7 audio coding
    BYTE version;            // firmware version byte (two nibbles)
    BYTE reserved3;
    BYTE mac[3];             // last three octets of the DVR's MAC address
    BYTE reserved7;
    char name[16];           // DVR name
    char titles[16][16];     // camera titles, channel 0 first
    BYTE reserved280;
    BYTE cameraChecksumLow;  // low half of the camera part checksum start value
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

/*
 * Converts configuration parts between wire and host order by byte-swapping fixed lists of field
 * offsets, and checks or writes their trailing Adler-32. Each list is built once on first use and
 * serves both directions, since a swap is its own inverse. Decoding verifies the checksum on the
 * wire bytes before copying and turning; encoding turns first and then sums the turned bytes, so
 * the checksum always covers wire order.
 */
#include "dvrlib/DvrConfigCodec.h"

#include "dvrlib/DvrUtilities.h"

#include <cstring>
#include <vector>

namespace {

// Offsets within one part of the big-endian 16-bit and 32-bit fields.
struct FieldList {
    std::vector<std::size_t> words;   // u16 offsets
    std::vector<std::size_t> dwords;  // u32 offsets
};

const FieldList& SystemFields()
{
    static const FieldList list = [] {
        FieldList f;
        f.words = {0, 34, 582, 644, DvrConfigBlock::kPortOffset};
        f.dwords = {4, 8, 12, 16, 20, 24, 28, 628, 632, 636, 640};
        // Fifteen 24-byte records starting at 36, each with a u32 at +0 and u16s at +20 and +22,
        // plus fifteen u32s from 652.
        for (std::size_t k = 0; k < 15; ++k) {
            f.dwords.push_back(36 + 24 * k);
            f.words.push_back(56 + 24 * k);
            f.words.push_back(58 + 24 * k);
            f.dwords.push_back(652 + 4 * k);
        }
        return f;
    }();
    return list;
}

const FieldList& CameraFields()
{
    static const FieldList list = [] {
        FieldList f;
        // Per camera entry: the setCells word at its start and the 18 row masks from +8; also that
        // camera's scheduleHours and reserved1504 words.
        for (std::size_t k = 0; k < 16; ++k) {
            const std::size_t entry = DvrConfigBlock::kCameraEntryOffset + DvrConfigBlock::kCameraEntrySize * k;
            f.words.push_back(entry);
            for (std::size_t n = 0; n < 18; ++n)
                f.dwords.push_back(entry + 8 + 4 * n);
            f.dwords.push_back(1440 + 4 * k);
            f.dwords.push_back(1504 + 4 * k);
        }
        f.words.push_back(1584);
        for (std::size_t i = 0; i < 16; ++i) {
            f.words.push_back(1956 + 2 * i);
            f.words.push_back(1988 + 2 * i);
            f.words.push_back(2128 + 2 * i);
            // 1956, 1988 and 2128 are the sensor alarm, sensor record and motion alarm words; 2490
            // + 20 * i is the dwell word of the sixteen 1-Display groups.
            f.words.push_back(2490 + 20 * i);
        }
        // 3610 is the dwell of the single 16-Display group and 3632 the spot dwell; 2068-2074 and
        // 2176-2184 are the sensor and motion notification words.
        for (std::size_t offset : {2068, 2070, 2072, 2074, 2108, 2110, 2112, 2114, 2120, 2122, 2124, 2126, 2176, 2178,
                                   2180, 2182, 2184, 3610, 3632})
            f.words.push_back(offset);
        for (std::size_t i = 0; i < 8; ++i) {
            f.words.push_back(2188 + 2 * i);
            // Alarm words of the other events, and the dwell words of the eight 2H and eight 2V
            // groups.
            f.words.push_back(2810 + 20 * i);
            f.words.push_back(2970 + 20 * i);
        }
        // Dwell words of the six four-group layouts (4- through 13-Display), 80 bytes apart from
        // 3128.
        for (std::size_t m = 0; m < 6; ++m) {
            for (std::size_t i = 0; i < 4; ++i)
                f.words.push_back(3130 + 80 * m + 20 * i);
        }
        return f;
    }();
    return list;
}

void Turn(BYTE* part, const FieldList& fields)
{
    for (std::size_t offset : fields.words)
        TurnBE16(part + offset);
    for (std::size_t offset : fields.dwords)
        TurnBE32(part + offset);
}

// Checks the checksum of a deciphered wire part and turns it to host order.
bool Decode(const BYTE* wire, std::size_t size, DWORD start, const FieldList& fields, BYTE* host)
{
    // The checksum is the last u32: 1020 for the system part, 4092 for the camera part.
    const std::size_t sumOffset = size - 4;
    if (Adler32(wire, sumOffset, start) != ReadBE32(wire + sumOffset))
        return false;
    // host is written only after the check passes, and memcpy needs wire and host to be distinct
    // buffers.
    std::memcpy(host, wire, size);
    Turn(host, fields);
    // The field lists leave out the checksum, so it is turned here to end in host order as well.
    TurnBE32(host + sumOffset);
    return true;
}

void Encode(BYTE* wire, std::size_t size, DWORD start, const FieldList& fields)
{
    Turn(wire, fields);
    const std::size_t sumOffset = size - 4;
    WriteBE32(wire + sumOffset, Adler32(wire, sumOffset, start));
}

}  // namespace

DWORD SystemPartChecksumStart(const DvrInfoRecord& info)
{
    return static_cast<DWORD>(info.version) << 16;
}

DWORD CameraPartChecksumStart(const DvrInfoRecord& info)
{
    return (static_cast<DWORD>(info.version) << 16) | info.cameraChecksumLow;
}

void TurnSystemPart(BYTE* part)
{
    Turn(part, SystemFields());
}

void TurnCameraPart(BYTE* part)
{
    Turn(part, CameraFields());
}

bool DecodeSystemPart(const BYTE* wire, DWORD checksumStart, BYTE* host)
{
    if (!Decode(wire, DvrConfigBlock::kSystemSize, checksumStart, SystemFields(), host))
        return false;
    // Applied after the turn, so the port word is compared in host order.
    if (GetHost16(host, DvrConfigBlock::kPortOffset) == 0)
        SetHost16(host, DvrConfigBlock::kPortOffset, kDefaultDvrPort);
    return true;
}

bool DecodeCameraPart(const BYTE* wire, DWORD checksumStart, BYTE* host)
{
    return Decode(wire, DvrConfigBlock::kCameraSize, checksumStart, CameraFields(), host);
}

void EncodeSystemPart(const BYTE* host, DWORD checksumStart, BYTE* wire)
{
    // memmove allows host and wire to be the same buffer.
    std::memmove(wire, host, DvrConfigBlock::kSystemSize);
    if (GetHost16(wire, DvrConfigBlock::kPortOffset) == 0)
        SetHost16(wire, DvrConfigBlock::kPortOffset, kDefaultDvrPort);
    Encode(wire, DvrConfigBlock::kSystemSize, checksumStart, SystemFields());
}

void EncodeCameraPart(const BYTE* host, DWORD checksumStart, BYTE* wire)
{
    std::memmove(wire, host, DvrConfigBlock::kCameraSize);
    for (int k = 0; k < DvrConfigBlock::kCameras; ++k)
        wire[DvrConfigBlock::kCameraEntryOffset + DvrConfigBlock::kCameraEntrySize * static_cast<std::size_t>(k) + 3] = 0;
    Encode(wire, DvrConfigBlock::kCameraSize, checksumStart, CameraFields());
}

void TurnStatusRecord(DvrStatusRecord* record, bool withValue124)
{
    BYTE* raw = reinterpret_cast<BYTE*>(record);
    TurnBE32(raw + offsetof(DvrStatusRecord, deviceStatus));
    for (std::size_t n = 0; n < 8; ++n) {
        TurnBE32(raw + offsetof(DvrStatusRecord, diskSize) + 4 * n);
        TurnBE32(raw + offsetof(DvrStatusRecord, diskFree) + 4 * n);
    }
    // Raw offsets of further u16 fields in the status record.
    for (std::size_t offset : {80, 82, 84, 86, 90, 118})
        TurnBE16(raw + offset);
    if (withValue124)
        TurnBE32(raw + offsetof(DvrStatusRecord, value124));
}

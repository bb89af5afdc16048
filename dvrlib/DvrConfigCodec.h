// Byte order and checksums of the configuration parts and the status
// record. A DVR sends each part RC4-enciphered; these routines work on the
// deciphered bytes, so the caller enciphers and deciphers with its key.
//
// System part (1,024 bytes): the last u32 is the Adler-32 of bytes 0-1,019
// with the start value (DvrInfoRecord byte 2) << 16, big-endian. Camera part
// (4,096 bytes): the last u32 is the Adler-32 of bytes 0-4,091 with the
// start value ((byte 2) << 16) | byte 281.
#pragma once

#include "dvrlib/DvrRecords.h"

// Start values of the two part checksums.
DWORD SystemPartChecksumStart(const DvrInfoRecord& info);
DWORD CameraPartChecksumStart(const DvrInfoRecord& info);

// Turns every multi-byte field of a part between wire and host order (the
// same operation both ways); the checksum word is not touched.
void TurnSystemPart(BYTE* part);
void TurnCameraPart(BYTE* part);

// A deciphered wire part to host order: checks the checksum, turns the
// fields and the stored checksum, and (system part) replaces a port of 0 by
// 2710. False when the checksum does not match; host is then unchanged.
bool DecodeSystemPart(const BYTE* wire, DWORD checksumStart, BYTE* host);
bool DecodeCameraPart(const BYTE* wire, DWORD checksumStart, BYTE* host);

// A host-order part to wire order before enciphering: (system part) a port
// of 0 becomes 2710; the fields are turned, (camera part) byte 3 of every
// camera entry is cleared, and the checksum is stored big-endian.
void EncodeSystemPart(const BYTE* host, DWORD checksumStart, BYTE* wire);
void EncodeCameraPart(const BYTE* host, DWORD checksumStart, BYTE* wire);

// Turns the fields of a status record between wire and host order. The u32
// at 124 is turned only on the control connection (withValue124).
void TurnStatusRecord(DvrStatusRecord* record, bool withValue124);

// The default port behind a stored port of 0.
constexpr WORD kDefaultDvrPort = 2710;

// What the DVR simulator tells a client about itself, and who may log in.
// Read from a small text file of "key = value" lines ('#' starts a comment):
//
//   model = 3               model code 0-9
//   variant = 0             model variant (low nibble of the model word)
//   audio = 0               audio coding (3 = IMA ADPCM)
//   version = 0x20          firmware version byte (2.0, what the client
//                           expects; 0x21 makes it warn of a mismatch)
//   version2 = 5            second version byte
//   mac = 00:1A:2B          last three octets of the MAC address
//   name = KUV-SIM          DVR name (at most 16 characters)
//   title1 = Gate           camera titles 1-16
//   channels = 16           installed cameras 1..channels
//   installed = 0xFFFF      or the installed camera mask itself
//   signal = 0xFFFF         cameras with a video signal
//   locked = 0              system part locked
//   user = admin:1234:0xE5:0xFFFF   id:password[:rights[:permitted mask]], repeatable
//   key = 54555641...       protocol key in hex (default: the installation's key,
//                           KUV_PROTOCOL_KEY or the built-in one)
//   files = 40              fixed recorded files in the file list, one an
//                           hour from 2024-01-01 00:00
//   present = 1             also a recorded file for every hour since the
//                           hour before the start, the file of the hour now
//                           growing as it passes (CSimPresentRecording.h)
//   syslog = 40             records of the system log
//   eventlog = 160          records of the event log (four an hour: 160
//                           cover 40 files)
//
// The program starts from the defaults below but records the present and,
// unless the file names the event log's length, keeps an event log of all
// its files' hours (dvrsim.conf says the same); tests start from the
// defaults.
//   logwrapped = 0          1: both logs have wrapped around their ring
//   block = plausible       the configuration block it starts with:
//                           plausible (a DVR as installed) or pattern
//                           (counting bytes, for tests of the byte order)
//   store = FILE            keep the configuration block in FILE: read at
//                           the start when it exists, written after every
//                           configuration a client applies
//   silence = 60:30         60 seconds after the start, stop answering and
//                           streaming without closing anything (as a DVR
//                           that lost its power or cable) for 30 seconds;
//                           without the second number for good
#pragma once

#include "platform/WinTypes.h"

#include <string>
#include <vector>

struct DvrSimUser {
    std::string id;
    std::string password;
    WORD rights = 0x00E5;
    WORD permittedMask = 0xFFFF;
};

struct DvrSimConfig {
    BYTE modelCode = 3;
    BYTE modelVariant = 0;
    BYTE audioCoding = 0;
    BYTE version = 0x20;
    BYTE version2 = 0x05;
    // Information record byte 281 and status byte 10: non-zero NTSC, 0 PAL.
    // Byte 281 is also the low half of the camera part's checksum start
    // value, so the checksums follow it too.
    BYTE videoStandard = 1;
    BYTE mac[3] = {0x00, 0x1A, 0x2B};
    std::string name = "KUV-SIM";
    std::vector<std::string> titles;  // missing titles read "CAM 01" and so on
    WORD installedMask = 0xFFFF;
    WORD signalMask = 0xFFFF;
    BYTE systemLocked = 0;
    std::vector<DvrSimUser> users = {DvrSimUser{"admin", "1234", 0x00E5, 0xFFFF}};
    std::vector<BYTE> protocolKey;  // empty: the installation's key
    DWORD fileCount = 40;
    DWORD systemLogCount = 40;
    DWORD eventLogCount = 100;
    bool eventLogGiven = false;  // an eventlog line set eventLogCount
    bool recordPresent = false;
    bool logWrapped = false;
    // The record number of both logs dated 1999 (none by default).
    DWORD logOldRecord = 0xFFFFFFFF;
    bool patternBlock = false;         // block = pattern
    std::string storePath;             // store = FILE; empty: applied blocks live until the end
    unsigned silenceAfterSeconds = 0;  // 0: never silent
    unsigned silenceForSeconds = 0;    // 0: for good

    // Reads the lines into this configuration; false with a message naming
    // the line when a line cannot be used.
    bool Parse(const std::string& text, std::string* error);
    bool Load(const std::string& path, std::string* error);
    // The program's event log: unless an eventlog line named its length,
    // four events an hour of the fixed files, however many they are.
    void FitEventLogToFiles();

    // The user with this ID and password, or null.
    // The title of camera 0-15: its own, or "CAM 01" and so on.
    std::string Title(int camera) const;
    const DvrSimUser* FindUser(const std::string& id, const std::string& password) const;
    // The 512-byte information record for a login, in wire order. Its byte
    // 3 is systemId: the system id of the configuration block in force, as
    // the DVR's System setup shows it.
    std::vector<BYTE> BuildInfoRecord(const DvrSimUser& user, BYTE systemId) const;
    std::vector<BYTE> Key() const;
};

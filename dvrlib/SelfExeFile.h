// The self-playing file: a clip that plays itself on a Linux PC. It is a
// small POSIX shell launcher, the clip as the segment saver wrote it behind
// the launcher, and the player program at the end. The 32-byte
// SelfExeHeader at file offset 28 locates the clip and the player; the clip
// reader opens such a file by the header's marker.
//
// The launcher's second line opens a quoted here-document whose body is the
// header, so the shell reads the header's bytes as data only (newlines and
// NULs included), never as commands; the launcher then copies the player
// out to a temporary folder and runs it on its own file.
#pragma once

#include "platform/WinTypes.h"

#include <string>
#include <vector>

struct SelfExeHeader {
    static constexpr DWORD kOffset = 28;
    static constexpr DWORD kSize = 32;
    static constexpr DWORD kMarker = 0x77ABBA77;
    static constexpr DWORD kVersion = 0x00010002;
    static constexpr DWORD kFormat = 0x01010002;
    // The edition stamp of a build without the live update.
    static constexpr DWORD kNoUpdateStamp = 2710;

    DWORD marker = kMarker;
    DWORD stamp = 0;
    DWORD version = kVersion;
    DWORD format = kFormat;
    DWORD clipStart = 0;   // the launcher's size
    DWORD clipLength = 0;
    DWORD clipEnd = 0;     // the file's length before the player
    DWORD playerSize = 0;

    // The 32 bytes as written, each field a little-endian u32.
    void Write(BYTE* bytes) const;
};

// The launcher's bytes, header area zero; its length is the clip's start.
const std::vector<BYTE>& SelfExeLoader();

// The shell never mistakes a line of these header bytes for the end of the
// here-document that holds them.
bool SelfExeHeaderIsSafe(const BYTE* header);

// Finishes a self-playing file at path (UTF-8) that holds the launcher of
// loaderSize bytes and the clip behind it: writes the header at offset 28
// and appends the player. False with the reason in error when the file
// cannot be finished; the file then holds what it held before.
bool WriteSelfExeFile(const char* path, DWORD loaderSize, const std::vector<BYTE>& player, DWORD stamp,
                      std::string* error);

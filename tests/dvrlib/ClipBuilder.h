// Writes clip files for the tests: a 512-byte header, frame records grouped
// into index blocks, and the variants a clip reader meets on disk (a raw
// copy cut early with its resume marker, a self-playing file with or
// without the header that locates the clip).
#pragma once

#include "platform/WinTypes.h"

#include <string>
#include <vector>

struct ClipFrame {
    int channel = 0;         // 0-15 (the track for audio)
    BYTE cls = 0x00;         // video: 0x10 key, 0x20 motion, 0x40 sensor; 0x80 audio; 0xB0 / 0xD0 text
    long seconds = 0;        // within the recording's hour
    std::vector<BYTE> payload;
};

class ClipBuilder {
public:
    static constexpr BYTE kHour = 10;
    static constexpr DWORD kHeaderSize = 512;

    ClipBuilder();

    // The header as it will be written (its checksum is set by Build).
    BYTE* Header() { return m_header; }

    // Adds a frame to the open block.
    void Add(int channel, BYTE cls, long seconds, std::vector<BYTE> payload = {});
    void Add(const ClipFrame& frame) { Add(frame.channel, frame.cls, frame.seconds, frame.payload); }
    // Closes the open block (a block without frames holds only its end entry).
    void EndBlock();

    // The whole clip; an open block is closed first.
    std::vector<BYTE> Build();

    // Where Build put things: clip offsets of each frame record (in the
    // order added) and of each index block, and the entries of all blocks.
    std::vector<DWORD> frameOffsets;
    std::vector<DWORD> blockOffsets;
    DWORD entryCount = 0;

    // A raw copy of the clip stopped at cut, ending with its resume marker.
    std::vector<BYTE> CutCopy(const std::vector<BYTE>& clip, DWORD cut) const;
    // A self-playing file: a loader of loaderSize bytes ("MZ" first), the
    // clip, then a player of playerSize bytes. With the marker the loader
    // carries the 32-byte header at 28 that locates the clip; without it
    // only the clip start is at 28 (and the player is then read as clip).
    static std::vector<BYTE> SelfPlaying(const std::vector<BYTE>& clip, DWORD loaderSize, DWORD playerSize, bool marker,
                                         const char* firstBytes = "MZ");

    // Writes the block digests of a built clip as the library's writer
    // makes them, under the signature key in force.
    void Sign(std::vector<BYTE>& clip) const;

    static bool WriteFile(const std::string& path, const std::vector<BYTE>& bytes);
    static std::vector<BYTE> ReadFile(const std::string& path);

private:
    BYTE m_header[kHeaderSize] = {};
    std::vector<std::vector<ClipFrame>> m_blocks{1};
};

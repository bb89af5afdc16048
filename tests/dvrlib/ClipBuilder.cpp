/*
 * Assembles test clip images in memory. The constructor fills a 512-byte header, Add collects
 * frames into the open block, and EndBlock opens a new one. Build writes each block's frame
 * records followed by its index block, and records where each one landed. CutCopy and Sign rely on
 * those stored block offsets, so Build must run first. SelfPlaying wraps any clip bytes in a
 * loader and a player, and WriteFile and ReadFile move byte vectors to and from disk.
 */
#include "ClipBuilder.h"
#include "SimRecordings.h"

#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrUtilities.h"
#include "dvrlib/FrameHeader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

ClipBuilder::ClipBuilder()
{
    m_header[0] = 0x21;                      // model code
    m_header[1] = 0x30;                      // IMA ADPCM, 16 channels
    m_header[3] = 0x23;                      // version 2.3
    const BYTE id[4] = {0xA1, 0xB2, 0xC3, 0x01};
    std::memcpy(m_header + 4, id, sizeof(id));
    std::memcpy(m_header + 8, "CLIP DVR", 8);
    for (int c = 0; c < 16; ++c) {
        char title[17];
        std::snprintf(title, sizeof(title), "CAM %02d", c + 1);
        std::memcpy(m_header + 24 + 16 * c, title, std::strlen(title));
        m_header[312 + c] = 4 * 5;           // 5 pictures a second
        m_header[360 + c] = 255;             // no audio track
    }
    // Bytes 376 to 379 hold the recording's start stamp, years since 1970 first and kHour last;
    // Build copies these four bytes into every frame record.
    m_header[376] = 2024 - 1970;
    m_header[377] = 3;
    m_header[378] = 14;
    m_header[379] = kHour;
}

void ClipBuilder::Add(int channel, BYTE cls, long seconds, std::vector<BYTE> payload)
{
    if (payload.empty()) {
        // A few recognisable bytes: channel, seconds and the frame's place.
        const std::size_t place = m_blocks.back().size();
        payload = {static_cast<BYTE>(channel), static_cast<BYTE>(seconds), static_cast<BYTE>(seconds >> 8),
                   static_cast<BYTE>(place), 0x5A, 0xA5};
    }
    m_blocks.back().push_back(ClipFrame{channel, cls, seconds, std::move(payload)});
}

void ClipBuilder::EndBlock()
{
    m_blocks.emplace_back();
}

std::vector<BYTE> ClipBuilder::Build()
{
    // An EndBlock with no frames after it leaves an empty trailing block, which is dropped unless
    // it is the only block; a lone block is written holding just its end entry.
    if (m_blocks.back().empty() && m_blocks.size() > 1)
        m_blocks.pop_back();
    // The checksum covers bytes 0 to 507 and goes big-endian into the last four, so edits made
    // through Header() before Build are included.
    WriteBE32(m_header + 508, Adler32(m_header, 508, 0));
    std::vector<BYTE> out(m_header, m_header + kHeaderSize);
    frameOffsets.clear();
    blockOffsets.clear();
    DWORD previous = kHeaderSize;
    DWORD m = 0;
    for (const std::vector<ClipFrame>& frames : m_blocks) {
        const long base = frames.empty() ? 0 : frames.front().seconds;
        std::vector<BYTE> entries;
        for (const ClipFrame& frame : frames) {
            // Payloads are padded to whole words: 6 bytes give 2 words.
            const DWORD words = static_cast<DWORD>((frame.payload.size() + 3) / 4);
            std::vector<BYTE> record(FrameHeader::RecordSize(words), 0);
            record[0] = static_cast<BYTE>(frame.channel);
            record[1] = frame.cls;
            WriteBE16(&record[2], static_cast<WORD>(words));
            std::memcpy(&record[4], m_header + 376, 4);
            record[8] = static_cast<BYTE>(frame.seconds / 60);
            record[9] = static_cast<BYTE>(frame.seconds % 60);
            std::copy(frame.payload.begin(), frame.payload.end(), record.begin() + FrameHeader::kSize);
            WriteFrameTrailer(record.data(), words);
            frameOffsets.push_back(static_cast<DWORD>(out.size()));
            out.insert(out.end(), record.begin(), record.end());
            // An entry holds the class's high nibble ORed with the channel, then seconds since the
            // block's first frame in one byte, then the record length in words, which the next
            // line writes big-endian.
            const BYTE entry[4] = {static_cast<BYTE>((frame.cls & 0xF0) | frame.channel),
                                   static_cast<BYTE>(frame.seconds - base), 0, 0};
            entries.insert(entries.end(), entry, entry + 4);
            WriteBE16(&entries[entries.size() - 2], static_cast<WORD>(record.size() / 4));
        }
        // n counts the frames plus the end entry, and m keeps the running total across blocks.
        // With 2 frames, n is 3 and the block is 32 + 12 = 44 bytes, or 11 words, the n + 8 stored
        // in its end entry.
        const DWORD n = static_cast<DWORD>(frames.size()) + 1;
        m += n;
        std::vector<BYTE> block(32, 0);
        WriteBE32(&block[0], previous);
        WriteBE32(&block[4], n);
        WriteBE32(&block[8], m);
        WriteBE32(&block[12], static_cast<DWORD>(base));
        block.insert(block.end(), entries.begin(), entries.end());
        const BYTE end[4] = {0xFF, 0xFF, 0, 0};
        block.insert(block.end(), end, end + 4);
        WriteBE16(&block[block.size() - 2], static_cast<WORD>(n + 8));
        // Each block follows its own frames, and the next block's head points back to it; the
        // first block points at the header's end.
        previous = static_cast<DWORD>(out.size());
        blockOffsets.push_back(previous);
        out.insert(out.end(), block.begin(), block.end());
    }
    entryCount = m;
    return out;
}

std::vector<BYTE> ClipBuilder::CutCopy(const std::vector<BYTE>& clip, DWORD cut) const
{
    // The end of the last index block the copy holds whole.
    DWORD complete = kHeaderSize;
    for (DWORD offset : blockOffsets) {
        // n is read from the clip itself, so blockOffsets must come from the Build that produced
        // this clip.
        const DWORD end = offset + 32 + 4 * ReadBE32(&clip[offset + 4]);
        if (end <= cut)
            complete = end;
    }
    std::vector<BYTE> copy(clip.begin(), clip.begin() + std::min<std::size_t>(cut, clip.size()));
    BYTE marker[4];
    // The marker counts the bytes past the last whole block plus its own four: a whole block
    // ending at 600 and a cut at 650 give 54.
    WriteLE32(marker, cut - complete + 4);
    copy.insert(copy.end(), marker, marker + 4);
    return copy;
}

std::vector<BYTE> ClipBuilder::SelfPlaying(const std::vector<BYTE>& clip, DWORD loaderSize, DWORD playerSize, bool marker,
                                           const char* firstBytes)
{
    // The loader has at least 64 bytes so the eight fields at offset 28 fit, and the clip starts
    // right after it.
    std::vector<BYTE> out(std::max<DWORD>(loaderSize, 64), 0x90);
    out[0] = static_cast<BYTE>(firstBytes[0]);
    out[1] = static_cast<BYTE>(firstBytes[1]);
    const DWORD start = static_cast<DWORD>(out.size());
    if (marker) {
        const DWORD fields[8] = {0x77ABBA77u, 0, 0x00010002u, 0x01010002u, start, static_cast<DWORD>(clip.size()),
                                 start + static_cast<DWORD>(clip.size()), playerSize};
        for (int f = 0; f < 8; ++f)
            WriteLE32(&out[28 + 4 * f], fields[f]);
    } else {
        WriteLE32(&out[28], start);
    }
    out.insert(out.end(), clip.begin(), clip.end());
    out.insert(out.end(), playerSize, 0xCC);
    return out;
}

bool ClipBuilder::WriteFile(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose is checked as well, since buffered data can fail to reach the disk at close.
    return std::fclose(file) == 0 && written;
}

void ClipBuilder::Sign(std::vector<BYTE>& clip) const
{
    SimRecordings::SignBlocks(clip, blockOffsets);
}

std::vector<BYTE> ClipBuilder::ReadFile(const std::string& path)
{
    std::vector<BYTE> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // An unopenable file and an empty one both give an empty vector.
    if (!file)
        return bytes;
    BYTE chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    return bytes;
}

// A recorded file of the present: the simulated DVR records all the time,
// so beside its fixed old days it has a file for every hour since the hour
// before it was started, and the file of the hour now grows as the hour
// passes (block by block of kBlockSeconds). A file holds the cameras the recording setup records in its hour
// (SimRecordings::RecordedCameras), with the pictures and sound of the
// fixed recordings repeated every kSeconds seconds (the frame counter runs
// 0-79 again), a text record each second that tells the DVR's clock, and an
// index block every kBlockSeconds seconds.
//
// An hour is some hundreds of megabytes, so nothing of it is kept: every
// block is made again when it is read, from the pictures coded once a
// process. Only the digests of its index blocks are kept (they run on from
// block to block), and the caller keeps them across opens of a growing file.
#pragma once

#include "DvrSimConfig.h"
#include "SimRecordings.h"

#include "dvrlib/CClipSignature.h"
#include "dvrlib/DvrRecords.h"

#include <QDateTime>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

class CSimPresentRecording : public SimRecordings::RecordedData {
public:
    static constexpr int kBlockSeconds = SimRecordings::kSeconds;
    static constexpr int kHourBlocks = 3600 / kBlockSeconds;

    // The digests of a file's index blocks so far, and the running digest
    // that continues them.
    struct Digests {
        std::unique_ptr<CClipSignature> signature;
        std::vector<std::array<BYTE, 16>> blocks;
    };

    // The file that starts at start (a local hour's start) and holds its
    // first blocks (1 to kHourBlocks); digests are continued up to them.
    CSimPresentRecording(const QDateTime& start, int blocks, const DvrSimConfig& config, Digests& digests);

    DWORD DataEnd() const override;
    DWORD EntryCount() const override;
    DWORD LastBlock() const override;
    std::vector<BYTE> BlockAt(DWORD offset) const override;
    std::vector<BYTE> Range(DWORD offset, DWORD length) const override;

    // The blocks recorded by now of the file that started at start: the
    // block now running included, so the file holds every moment up to now
    // (and up to 7 seconds beyond it).
    static int BlocksBy(const QDateTime& start, const QDateTime& now);
    // The list entry (wire order) of file index that started at start and
    // holds blocks, on a DVR of this configuration: its size is DataEnd's.
    static RemoteFileEntry Entry(DWORD index, const QDateTime& start, int blocks, const DvrSimConfig& config);

private:
    // A record of the loop of kSeconds seconds, dated at no time: the
    // records of a second are copies of the loop's, dated (the time fields
    // and the trailer changed); the clock texts are made for their second.
    struct LoopRecord {
        std::vector<BYTE> bytes;  // empty: the second's clock text
        BYTE kind = 0;            // its index entry's class or kind byte
    };

    // The frame records of block (seconds kBlockSeconds * block onwards)
    // and their index entries.
    void MakeRecords(int block, std::vector<BYTE>* records, std::vector<BYTE>* entries) const;
    // Feeds the tails of block's records to the running digest (without
    // making the records the tails do not need).
    void FeedDigest(int block, CClipSignature& signature) const;
    // Block's records followed by its index block, into m_built.
    void Build(int block) const;
    DWORD Stride() const { return m_recordBytes + m_indexBytes; }
    // The bytes of a file of blocks blocks of stride bytes each.
    static DWORD SizeOf(int blocks, DWORD stride) { return SimRecordings::kHeaderSize + static_cast<DWORD>(blocks) * stride; }
    // The stride of the files that start at start: the same for every file
    // of the same cameras and sound coding, so measured once a process for
    // each such kind of file.
    static DWORD StrideOf(const QDateTime& start, const DvrSimConfig& config);
    QDateTime SecondAt(int block, int second) const;

    QDateTime m_start;
    int m_blocks = 0;
    DvrSimConfig m_config;
    WORD m_cameras = 0;
    std::vector<BYTE> m_header;
    std::vector<LoopRecord> m_loop[SimRecordings::kSeconds];
    DWORD m_recordBytes = 0;  // the frame records of a block
    DWORD m_indexBytes = 0;   // its index block
    DWORD m_entries = 0;      // entries of a block, its end entry included
    std::vector<std::array<BYTE, 16>> m_digests;

    mutable std::mutex m_mutex;
    mutable int m_builtBlock = -1;
    mutable std::vector<BYTE> m_built;
};

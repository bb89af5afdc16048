// Writes part or all of the recording a session plays (a DVR file or a
// clip file) into a new clip file, optionally behind a prefix. A partial
// save copies the chosen cameras' frame records of a time range and writes
// new index blocks with new digests; a whole save copies the recording's
// bytes unchanged and can be resumed after an interruption. The data comes
// from the DVR (0x0402) or from the clip reader (UM_CLIP_COPY); a thread of
// its own writes the file and reports through UserDefine, group
// SEV_SEGMENT_SAVE.
#pragma once

#include "dvrlib/CDataBlockQueue.h"
#include "platform/WinTypes.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class CDvrSession;
class CEvent;
class CPlaybackIndex;

// What to save: filled by CDvrSession::PrepareSegmentSave, edited by the
// application, passed to the estimate and the start.
struct SegmentSaveRequest {
    const BYTE* prefix = nullptr;  // written at the start of the file (a loader), or none
    DWORD prefixLength = 0;
    WORD whole = 0;                // copy the whole recording unchanged
    WORD channelMask = 0;          // cameras 1-16 as bits 0-15
    WORD start = 0;                // seconds within the recording's hour
    WORD end = 0;
    DWORD size = 0;                // the estimate in bytes
    std::string path;              // UTF-8
};

// The questions raised before a save starts (SEV_SEGMENT_SAVE sub 13, p3),
// answered by UserDefine's return value.
enum SegmentSaveQuestion : int {
    SSQ_CANNOT_CREATE = 0,   // no answer; the save does not start
    SSQ_RESUME = 1,          // 1 resume, 2 start again, other cancel
    SSQ_OVERWRITE = 2,       // 2 overwrite, other cancel
    SSQ_ALREADY_SAVED = 3,   // no answer; the save does not start
};
enum SegmentSaveAnswer : int {
    SSA_RESUME = 1,
    SSA_OVERWRITE = 2,
};

class CSegmentSaver {
public:
    static constexpr DWORD kDefaultChunk = 0x4000;
    // Entries of one written index block, its end entry included; a longer
    // run of source entries is split over several blocks.
    static constexpr DWORD kMaxBlockEntries = 15000;
    // How long a save waits for the DVR to answer a range it asked for: a
    // DVR that stays silent longer fails the save (a whole copy stays
    // resumable).
    static constexpr unsigned kAnswerWaitMs = 30000;
    // The wait for an answer (tests shorten it); 0 restores kAnswerWaitMs.
    static void SetAnswerWait(unsigned ms);

    explicit CSegmentSaver(CDvrSession* session);
    // Stops a running save and releases the session's signature object.
    virtual ~CSegmentSaver();

    // The audio tracks of the chosen cameras and the size the save takes;
    // false for an empty channel mask.
    bool Estimate(SegmentSaveRequest* request);
    // Opens the file (asking the questions on the calling thread) and
    // starts the save thread; false when the save does not start.
    bool Start(const SegmentSaveRequest& request, DWORD chunkSize);
    // Stops the save thread (waiting for it) and drops what arrived; with
    // deleteFile the file goes too.
    void Stop(bool deleteFile);
    // The save goes on: neither stopped nor ended.
    bool IsWriting() const { return m_running.load(); }
    // The save thread has not ended yet.
    bool IsRunning() const { return m_active.load(); }

    // An arrived range while the save runs; false (dropped) otherwise.
    bool QueueCopy(RecordedDataBlock block);

private:
    bool OpenFile();
    bool Recreate();
    int Ask(int question);
    bool ResumableCopy(ULONGLONG length) const;
    void Run();
    void WriteHeader();
    void RequestNext();
    bool WriteQueued();
    void WriteIndexBlock();
    void CloseOutputBlock();
    void Finish();
    // Writes all of it at the current end; false on a short write.
    bool WriteAll(const void* data, std::size_t length);
    // Cuts the file back to what was written whole and ends it with the
    // resume marker.
    void KeepResumable();
    void Progress();
    void Fail();

    CDvrSession* m_session;
    const CPlaybackIndex* m_index = nullptr;
    bool m_fromClip = false;
    CEvent* m_arrival = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_active{false};
    bool m_complete = false;
    bool m_failed = false;
    SegmentSaveRequest m_request;
    std::vector<BYTE> m_prefix;
    WORD m_audioTracks = 0;
    long m_nextEntry = 0;
    long m_lastEntry = 0;
    DWORD m_previousBlock = 0;
    DWORD m_blockEntries = 0;
    DWORD m_entriesWritten = 0;  // m of the last written block
    DWORD m_baseTime = 0;
    std::vector<BYTE> m_entries;  // 4 bytes each
    int m_fd = -1;
    DWORD m_written = 0;          // clip bytes written, the prefix not counted
    DWORD m_progressUnit = 1;
    // The range asked for and not yet arrived.
    std::atomic<bool> m_outstanding{false};
    std::atomic<DWORD> m_requestedOffset{0};
    std::atomic<DWORD> m_requestedEntry{0};
    std::atomic<DWORD> m_queuedEnd{0};
    DWORD m_chunk = kDefaultChunk;
    CDataBlockQueue m_queue;
};

// A clip file on disk, or the clip inside a self-playing file, opened for
// playback: finds and loads the recording's index and serves byte ranges of
// the recording to the frame thread (UM_CLIP_READ) and the segment saver
// (UM_CLIP_COPY). Lives on the session's thread; ReadAt may also be called
// from other threads (the signature check).
#pragma once

#include "platform/CEvent.h"
#include "platform/CLock.h"
#include "platform/CMessageTarget.h"
#include "platform/WinTypes.h"

#include <atomic>
#include <cstdio>

class CDvrSession;
struct RecordedDataBlock;

class CClipReader : public CMessageTarget {
public:
    // wParam the clip offset, lParam the length of the range.
    static constexpr UINT UM_CLIP_READ = WM_USER + 9;
    static constexpr UINT UM_CLIP_COPY = WM_USER + 10;
    // The header of a self-playing file that locates its clip: eight
    // little-endian u32 at file offset 28, the first one the marker.
    static constexpr DWORD kSelfExeHeaderOffset = 28;
    static constexpr DWORD kSelfExeMarker = 0x77ABBA77;
    static constexpr DWORD kSelfExeClipStart = 44;
    static constexpr DWORD kSelfExePlayerSize = 56;

    explicit CClipReader(CDvrSession* session);
    // Closes the file.
    ~CClipReader() override;

    // Opens the file (UTF-8 path) and loads its index; false (and SR_NO_INDEX
    // raised) when the file cannot be read or holds no valid index.
    bool Open(const char* path);
    // Finds the index blocks from the end of the clip and loads them; on
    // success the session holds the index and playback is ready.
    bool LoadIndex();
    void Close();
    bool IsOpen() const { return m_file != nullptr; }

    // Up to length bytes of the clip from clipOffset; fewer at its end.
    DWORD ReadAt(void* buffer, DWORD clipOffset, DWORD length);
    // Asks for the data of an index entry (UM_CLIP_READ); an entry that is
    // not audio counts as a pending playback request. FALSE when nothing was
    // asked for.
    BOOL RequestEntry(DWORD entry);

    // Set when a video record has been queued to the frame thread, and when
    // a range has been handed to the segment saver. Manual reset.
    CEvent& FrameArrivalEvent() { return m_frameArrival; }
    CEvent& CopyArrivalEvent() { return m_copyArrival; }

    // Where the clip lies in the file, and the bytes after it.
    ULONGLONG ClipStart() const { return m_clipStart; }
    ULONGLONG ClipTail() const { return m_tail; }
    // The clip's signature was checked and found right.
    bool IsVerified() const { return m_verified.load(); }
    void SetVerified(bool verified) { m_verified.store(verified); }

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    // Reads the range into a data block; the block holds the bytes read.
    void ReadBlock(DWORD offset, DWORD length, RecordedDataBlock* block);
    void OnClipRead(DWORD offset, DWORD length);
    void OnClipCopy(DWORD offset, DWORD length);
    bool Refuse(const char* why);

    CDvrSession* m_session;
    std::FILE* m_file = nullptr;
    CLock m_fileLock;
    CEvent m_frameArrival{true};
    CEvent m_copyArrival{true};
    std::atomic<bool> m_verified{false};
    ULONGLONG m_clipStart = 0;
    ULONGLONG m_tail = 0;
    ULONGLONG m_clipEnd = 0;  // file offset of the clip's end
};

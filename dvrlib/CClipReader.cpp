/*
 * Opens a clip file, finds where the clip lies inside it, loads the clip's index into the session
 * and then serves byte ranges of the clip through messages. Open closes any earlier file, works
 * out the clip start and tail from the first bytes, and hands over to LoadIndex, which installs
 * the index and starts playback. RequestEntry posts UM_CLIP_READ, and OnMessage sends each request
 * to OnClipRead (frame delivery) or OnClipCopy (segment saver). m_fileLock guards the FILE and the
 * three offsets, because ReadAt is also called from other threads.
 */
#include "dvrlib/CClipReader.h"

#include "dvrlib/CDataBlockQueue.h"
#include "dvrlib/CDvrSession.h"
#include "dvrlib/CPlaybackIndex.h"
#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrLog.h"
#include "dvrlib/DvrRecords.h"
#include "dvrlib/FrameHeader.h"
#include "dvrlib/IRecordedDataConsumer.h"
#include "platform/RegularFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <climits>
#include <new>

CClipReader::CClipReader(CDvrSession* session) : m_session(session) {}

CClipReader::~CClipReader()
{
    Close();
}

void CClipReader::Close()
{
    CAutoLock lock(m_fileLock);
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    // With the offsets at zero, ReadAt and ReadBlock find no clip bytes and return nothing.
    m_clipStart = m_tail = m_clipEnd = 0;
}

// The shared failure path: it logs, closes the file, clears the open flag and raises SR_NO_INDEX.
// It returns false so callers can return its result directly.
bool CClipReader::Refuse(const char* why)
{
    qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": clip file refused:" << why;
    Close();
    m_session->ClearFlags(DSF_CLIP_OPEN);
    m_session->UserDefine(m_session->GetId(), SEV_PLAYBACK, 0, 0, 0, SR_NO_INDEX);
    return false;
}

bool CClipReader::Open(const char* path)
{
    Close();
    // The flag is cleared before anything is opened, so a failed open never leaves an earlier clip
    // marked open.
    m_session->ClearFlags(DSF_CLIP_OPEN);
    // A FIFO or a device is refused before it is opened: opening or
    // reading one could wait for ever.
    const int fd = OpenRegularFileForReading(path);
    if (fd < 0)
        return Refuse(errno == EINVAL ? "not a file" : "cannot be opened");
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return Refuse("cannot be opened");
    }
    struct stat info {};
    // The file length from fstat becomes the end of the clip.
    if (fstat(fileno(file), &info) != 0) {
        std::fclose(file);
        return Refuse("cannot be opened");
    }
    // Reads are of whole index blocks and frame records at scattered
    // places: a read buffer would only read more than asked for.
    std::setvbuf(file, nullptr, _IONBF, 0);
    const ULONGLONG length = static_cast<ULONGLONG>(info.st_size);
    BYTE head[64] = {};
    const std::size_t got = std::fread(head, 1, sizeof(head), file);
    ULONGLONG start = 0;
    ULONGLONG tail = 0;
    // A self-playing file carries the header that locates its clip at 28;
    // an older loader ("MZ" or "ZM" first) only the clip start there.
    if (got >= kSelfExePlayerSize + 4 && ReadLE32(head + kSelfExeHeaderOffset) == kSelfExeMarker) {
        start = ReadLE32(head + kSelfExeClipStart);
        tail = ReadLE32(head + kSelfExePlayerSize);
    } else if (got >= kSelfExeHeaderOffset + 4 && ((head[0] == 'M' && head[1] == 'Z') || (head[0] == 'Z' && head[1] == 'M'))) {
        start = ReadLE32(head + kSelfExeHeaderOffset);
    }
    {
        CAutoLock lock(m_fileLock);
        m_file = file;
        m_clipStart = start;
        m_tail = tail;
        // A tail longer than the file gives a clip end of 0, so every read returns nothing.
        m_clipEnd = length >= tail ? length - tail : 0;
    }
    // The session fields are int, so larger values are clamped to INT_MAX.
    m_session->m_clipStart = static_cast<int>(std::min<ULONGLONG>(start, INT_MAX));
    m_session->m_clipTail = static_cast<int>(std::min<ULONGLONG>(tail, INT_MAX));
    m_session->SetFlags(DSF_CLIP_OPEN);
    return LoadIndex();
}

bool CClipReader::LoadIndex()
{
    auto index = std::make_unique<CPlaybackIndex>(m_session);
    bool loaded = false;
    {
        CAutoLock lock(m_fileLock);
        if (m_file) {
            // The search returns a file offset, or 0 when it finds none; subtracting the clip
            // start makes it a clip offset for LoadBlocks.
            const ULONGLONG last = CPlaybackIndex::FindLastIndexBlock(m_file, m_clipStart, m_tail);
            loaded = last != 0 && index->LoadBlocks(m_file, m_clipStart, static_cast<DWORD>(last - m_clipStart));
        }
    }
    if (!loaded)
        return Refuse("no valid chain of index blocks");
    {
        CAutoLock lock(m_session->m_decoderLock);
        // The old index, if there is one, is destroyed here, still under the decoder lock.
        m_session->m_recordedIndex = std::move(index);
    }
    // Every channel of a clip may be played.
    m_session->StartIndexedPlayback(0xFFFF);
    return true;
}

DWORD CClipReader::ReadAt(void* buffer, DWORD clipOffset, DWORD length)
{
    CAutoLock lock(m_fileLock);
    if (!m_file || !buffer)
        return 0;
    // Offsets are relative to the clip: with a start of 200,000, a clipOffset of 1,000 reads from
    // file offset 201,000.
    const ULONGLONG position = m_clipStart + clipOffset;
    if (position >= m_clipEnd)
        return 0;
    // Reads are clamped to the clip end. With the end at 9,700,000, position 9,699,990 and length
    // 64, only 10 bytes are read.
    const std::size_t wanted = static_cast<std::size_t>(std::min<ULONGLONG>(length, m_clipEnd - position));
    if (fseeko(m_file, static_cast<off_t>(position), SEEK_SET) != 0)
        return 0;
    return static_cast<DWORD>(std::fread(buffer, 1, wanted, m_file));
}

BOOL CClipReader::RequestEntry(DWORD entry)
{
    DWORD offset;
    DWORD length;
    bool video;
    if (!m_session->PlaybackEntryRange(entry, &offset, &length, &video))
        return FALSE;
    // The read itself happens later on the session's thread, through OnMessage.
    if (!PostMessage(UM_CLIP_READ, offset, static_cast<LPARAM>(length)))
        return FALSE;
    // Only video entries count as pending playback requests.
    if (video)
        m_session->CountPlaybackRequest();
    return TRUE;
}

LRESULT CClipReader::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case UM_CLIP_READ:
        OnClipRead(static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
        return 0;
    case UM_CLIP_COPY:
        OnClipCopy(static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
        return 0;
    default:
        return 0;
    }
}

void CClipReader::ReadBlock(DWORD offset, DWORD length, RecordedDataBlock* block)
{
    // The lock is let go before ReadAt, which takes it again.
    ULONGLONG available = 0;
    {
        CAutoLock lock(m_fileLock);
        const ULONGLONG position = m_clipStart + offset;
        if (m_file && position < m_clipEnd)
            available = m_clipEnd - position;
    }
    // Never more than the clip holds, whatever was asked for.
    const DWORD wanted = static_cast<DWORD>(std::min<ULONGLONG>(length, available));
    block->offset = offset;
    // The block holds a head of kHeadSize bytes, then the data. nothrow makes a failed allocation
    // give an empty block rather than an exception.
    block->buffer.reset(new (std::nothrow) BYTE[RecordedDataBlock::kHeadSize + wanted]);
    if (!block->buffer) {
        block->length = 0;
        return;
    }
    block->length = ReadAt(block->Data(), offset, wanted);
    // The head carries the offset and the length actually read, in host byte order.
    SetHost32(block->buffer.get(), 0, block->offset);
    SetHost32(block->buffer.get(), 4, block->length);
}

void CClipReader::OnClipRead(DWORD offset, DWORD length)
{
    RecordedDataBlock block;
    ReadBlock(offset, length, &block);
    // A range too short to hold a frame header is dropped with a warning and is not delivered.
    if (block.length < FrameHeader::kSize) {
        qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": clip range at" << offset << "could not be read";
        return;
    }
    m_session->DeliverPlaybackData(std::move(block), m_frameArrival);
}

void CClipReader::OnClipCopy(DWORD offset, DWORD length)
{
    RecordedDataBlock block;
    ReadBlock(offset, length, &block);
    if (!block.buffer)
        return;
    if (IRecordedDataConsumer* consumer = m_session->m_recordedConsumer)
        consumer->QueueCopy(std::move(block));
    // The event is set whether or not a consumer took the block.
    m_copyArrival.Set();
}

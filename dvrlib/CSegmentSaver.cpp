/*
 * Copies part or all of a session's playback recording into a file, on a thread of its own. Start
 * sizes the request with Estimate, checks the free space, and opens, overwrites or resumes the
 * target after asking questions through UserDefine; it then launches Run. Run asks for one range
 * at a time with RequestNext. Each reply arrives from the clip reader or the DVR through QueueCopy
 * into m_queue, and WriteQueued writes it to the file, with at most one range outstanding at a
 * time. A partial save rebuilds the header and index blocks with new digests from the session's
 * signature object, while a whole save copies the bytes and leaves a resume marker when it is cut
 * short; Finish then syncs and closes the file.
 */
#include "dvrlib/CSegmentSaver.h"

#include "dvrlib/CClipReader.h"
#include "dvrlib/CClipSignature.h"
#include "dvrlib/CControlConnection.h"
#include "dvrlib/CDvrSession.h"
#include "dvrlib/CPlaybackIndex.h"
#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrLog.h"
#include "dvrlib/DvrProtocol.h"
#include "dvrlib/DvrUtilities.h"
#include "platform/RegularFile.h"
#include "platform/Tick.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr DWORD kHeaderSize = IRecordedIndex::kHeaderSize;
constexpr DWORD kBlockHead = IRecordedIndex::kBlockHeadSize;
// Offset within the header of the tail that starts the first index block's digest in WriteHeader.
constexpr DWORD kHeaderTail = 448;
// Length of each wait in Run's loop, which bounds how soon a stop or the answer timeout is
// noticed.
constexpr unsigned kArrivalWaitMs = 100;

// Shared by every saver in the process; SetAnswerWait can change it while save threads read it, so
// it is atomic.
std::atomic<unsigned> AnswerWaitMs{CSegmentSaver::kAnswerWaitMs};

std::string FolderOf(const std::string& path)
{
    // Folder part handed to statvfs: "clip.dvr" gives ".", "/clip.dvr" gives "/" and "/a/b.dvr"
    // gives "/a".
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The target as it stands, for reading; null (errno set, EINVAL for a
// FIFO, device or folder) when it is not a regular file that can be read.
std::FILE* OpenTargetForReading(const char* path)
{
    const int fd = OpenRegularFileForReading(path);
    if (fd < 0)
        return nullptr;
    // fdopen takes over the descriptor only when it succeeds, so on failure the descriptor is
    // closed here instead.
    std::FILE* file = fdopen(fd, "rb");
    if (!file)
        ::close(fd);
    return file;
}

}  // namespace

CSegmentSaver::CSegmentSaver(CDvrSession* session) : m_session(session) {}

CSegmentSaver::~CSegmentSaver()
{
    // The thread is joined before the signature object it uses is deleted.
    Stop(false);
    delete m_session->m_signature;
    m_session->m_signature = nullptr;
}

bool CSegmentSaver::Estimate(SegmentSaveRequest* request)
{
    const CPlaybackIndex* index = m_session->PlaybackIndex();
    if (!request || !index)
        return false;
    // GetAvailableMask(1) gives the cameras this login may see; a raw copy needs them to match
    // every video channel of the recording.
    const WORD available = m_session->GetAvailableMask(1);
    if (request->whole) {
        if (available == index->VideoMask()) {
            request->size = index->DataEnd();
            return true;
        }
        // Some cameras of the recording are not this login's: no raw copy.
        request->whole = 0;
        request->channelMask = available;
        // The fallback range runs from the first entry's seconds to the last entry's, or from 0 to
        // 0 when there are no entries.
        request->start = index->EntryCount() ? index->Entry(0).seconds : 0;
        request->end = index->EntryCount() ? index->Entry(index->EntryCount() - 1).seconds : 0;
    }
    if (request->channelMask == 0)
        return false;
    const BYTE* header = index->Header();
    // Header byte 360 + c is read as camera c's audio track, and values of 16 or more are ignored;
    // e.g. mask 0x0005 with header[360] = 2 and header[362] = 2 gives m_audioTracks = 0x0004.
    m_audioTracks = 0;
    for (int c = 0; c < 16; ++c) {
        const BYTE track = header[360 + c];
        if ((request->channelMask >> c & 1) && track < 16)
            m_audioTracks |= static_cast<WORD>(1u << track);
    }
    const ULONGLONG size = index->EstimateSize(request->channelMask, m_audioTracks, request->start, request->end);
    // The 64-bit estimate is clamped to the DWORD field, so anything above 4 GiB reads 0xFFFFFFFF.
    request->size = static_cast<DWORD>(std::min<ULONGLONG>(size, 0xFFFFFFFFull));
    return true;
}

bool CSegmentSaver::Start(const SegmentSaveRequest& request, DWORD chunkSize)
{
    if (request.path.empty())
        return false;
    // A save that is already running is stopped and its thread joined before its members are
    // overwritten.
    Stop(false);
    m_request = request;
    // Estimate works on the copy, so the caller's request stays as it was even when a whole
    // request is turned into a partial one.
    if (!Estimate(&m_request))
        return false;
    m_index = m_session->PlaybackIndex();
    // The data comes from the clip reader only when a reader exists and a clip is open; otherwise
    // it comes from the control connection, and the matching event signals each arrival.
    m_fromClip = m_session->m_clipReader && (m_session->GetStateFlags() & DSF_CLIP_OPEN);
    m_arrival = m_fromClip ? &m_session->m_clipReader->CopyArrivalEvent()
                           : (m_session->m_control ? &m_session->m_control->SaveDataEvent() : nullptr);
    if (!m_index || !m_arrival)
        return false;
    m_prefix.clear();
    if (request.prefix && request.prefixLength)
        m_prefix.assign(request.prefix, request.prefix + request.prefixLength);
    // The prefix bytes are copied above, so the caller's buffer is not read after Start returns.
    m_request.prefix = nullptr;
    // A chunk size of 0 selects kDefaultChunk; chunks only bound the ranges of a whole copy.
    m_chunk = chunkSize ? chunkSize : kDefaultChunk;

    // Enough room in the target folder for the estimate and the prefix.
    struct statvfs space {};
    // When statvfs fails the space check is skipped and the save goes on.
    if (statvfs(FolderOf(m_request.path).c_str(), &space) == 0) {
        const ULONGLONG available = static_cast<ULONGLONG>(space.f_bavail) * space.f_frsize;
        if (available < static_cast<ULONGLONG>(m_request.size) + m_prefix.size()) {
            qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": not enough free space for the segment save";
            return false;
        }
    }
    // m_written is reset before OpenFile, which sets it to the kept length when a copy is resumed.
    m_written = 0;
    if (!OpenFile())
        return false;
    m_previousBlock = 0;
    m_blockEntries = 0;
    m_entriesWritten = 0;
    m_baseTime = 0;
    m_entries.clear();
    m_queue.Clear();
    m_queuedEnd = 0;
    m_outstanding = false;
    m_complete = false;
    m_failed = false;
    // One percent of the estimate, at least 1 so that Progress never divides by zero; e.g. a size
    // of 50 gives 1.
    m_progressUnit = std::max<DWORD>(m_request.size / 100, 1);
    // A new signature object: the check before the save and the digests of
    // the written blocks.
    delete m_session->m_signature;
    m_session->m_signature = new CClipSignature(m_session);
    // Both flags are set before the thread starts, so IsWriting and IsRunning read true at once;
    // m_active drops only after Run has returned.
    m_running = true;
    m_active = true;
    m_thread = std::thread([this] {
        Run();
        m_active = false;
    });
    return true;
}

void CSegmentSaver::Stop(bool deleteFile)
{
    // The signature check is stopped first, so that Run, if it is waiting on the check, can return
    // and be joined.
    if (CClipSignature* signature = m_session->m_signature)
        signature->Stop();
    m_running = false;
    if (m_thread.joinable())
        m_thread.join();
    // Ranges still queued belong to the stopped save, and QueueCopy drops later arrivals because
    // m_running is false.
    m_queue.Clear();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (deleteFile && !m_request.path.empty())
        ::unlink(m_request.path.c_str());
}

bool CSegmentSaver::QueueCopy(RecordedDataBlock block)
{
    // Only the range asked for last is taken: a reply still on its way for a
    // save stopped before is not this save's data.
    if (!m_running.load() || !m_outstanding.load() || block.offset != m_requestedOffset.load())
        return false;
    // From here on, a whole copy's block carries its end offset, and m_queuedEnd lets RequestNext
    // ask past data that is queued but not yet written; e.g. offset 0x4000 with length 0x4000
    // gives 0x8000.
    if (m_request.whole) {
        block.offset += block.length;
        m_queuedEnd = block.offset;
    } else {
        // In a partial save the offset field is reused for the index entry the range belongs to,
        // which WriteQueued looks up.
        block.offset = m_requestedEntry.load();
    }
    m_queue.Push(std::move(block));
    // This flag is cleared last, so Run asks for the next range only once this one is in the
    // queue.
    m_outstanding = false;
    return true;
}

// ------------------------------------------------------------ the file

int CSegmentSaver::Ask(int question)
{
    // The application's return value is the answer, compared with the SSA_ values.
    return m_session->UserDefine(m_session->GetId(), SEV_SEGMENT_SAVE, SES_SAVE_QUESTION, 0, 0, question);
}

bool CSegmentSaver::Recreate()
{
    // O_TRUNC drops any earlier content, and the descriptor stays in m_fd for the rest of the
    // save.
    m_fd = ::open(m_request.path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        // The answer to this question is ignored: the save does not start.
        Ask(SSQ_CANNOT_CREATE);
        return false;
    }
    return true;
}

bool CSegmentSaver::ResumableCopy(ULONGLONG length) const
{
    // Only a raw copy of this very recording, shorter than it, goes on.
    if (!m_request.whole || !m_prefix.empty() || length < kHeaderSize + 4 || length - 4 > m_index->DataEnd())
        return false;
    std::FILE* file = OpenTargetForReading(m_request.path.c_str());
    if (!file)
        return false;
    // Only a file whose header matches the recording's byte for byte counts as a partial copy of
    // it.
    BYTE header[kHeaderSize];
    const bool same = std::fread(header, 1, kHeaderSize, file) == kHeaderSize &&
                      std::memcmp(header, m_index->Header(), kHeaderSize) == 0;
    std::fclose(file);
    return same;
}

bool CSegmentSaver::OpenFile()
{
    const char* path = m_request.path.c_str();
    std::FILE* file = OpenTargetForReading(path);
    if (!file) {
        // Any failure other than a missing file stops the save; a missing file is simply created.
        if (errno != ENOENT) {
            Ask(SSQ_CANNOT_CREATE);
            return false;
        }
        if (!Recreate())
            return false;
    } else {
        // An existing file is checked for a last index block and for its final four bytes, which
        // together decide between overwriting, already saved and resuming.
        const bool indexed = CPlaybackIndex::FindLastIndexBlock(file, 0, 0) != 0;
        struct stat info {};
        const ULONGLONG length = fstat(fileno(file), &info) == 0 ? static_cast<ULONGLONG>(info.st_size) : 0;
        BYTE last[4] = {};
        const bool haveLast = length >= 4 && fseeko(file, static_cast<off_t>(length - 4), SEEK_SET) == 0 &&
                              std::fread(last, 1, 4, file) == 4;
        std::fclose(file);
        // With a prefix, without an index block, or when the last four bytes cannot be read, the
        // only choice left is to overwrite.
        if (!m_prefix.empty() || !indexed || !haveLast) {
            if (Ask(SSQ_OVERWRITE) != SSA_OVERWRITE || !Recreate())
                return false;
        } else if (length == m_request.size) {
            Ask(SSQ_ALREADY_SAVED);
            return false;
        } else if ((last[0] == 0xFF && last[1] == 0xFF) || !ResumableCopy(length)) {
            if (Ask(SSQ_OVERWRITE) != SSA_OVERWRITE || !Recreate())
                return false;
        } else {
            const int answer = Ask(SSQ_RESUME);
            if (answer == SSA_RESUME) {
                m_fd = ::open(path, O_RDWR | O_CLOEXEC);
                // Seeking to length - 4 puts the next write over the marker; e.g. a file of 100004
                // bytes resumes at 100000.
                if (m_fd < 0 || ::lseek(m_fd, static_cast<off_t>(length - 4), SEEK_SET) < 0) {
                    Ask(SSQ_CANNOT_CREATE);
                    return false;
                }
                // The marker is written over by the data that follows.
                m_written = static_cast<DWORD>(length - 4);
                return true;
            }
            if (answer != SSA_OVERWRITE || !Recreate())
                return false;
        }
    }
    // The prefix comes before the clip data and is not counted in m_written; if writing it fails,
    // the half-made file is deleted.
    if (!m_prefix.empty() && !WriteAll(m_prefix.data(), m_prefix.size())) {
        ::close(m_fd);
        m_fd = -1;
        ::unlink(path);
        Ask(SSQ_CANNOT_CREATE);
        return false;
    }
    return true;
}

bool CSegmentSaver::WriteAll(const void* data, std::size_t length)
{
    const BYTE* bytes = static_cast<const BYTE*>(data);
    while (length > 0) {
        const ssize_t n = ::write(m_fd, bytes, length);
        // An interrupted write is retried, and a write of zero bytes counts as a failure so the
        // loop cannot spin.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

// ------------------------------------------------------------ the thread

void CSegmentSaver::Run()
{
    const int id = m_session->GetId();
    CClipSignature* signature = m_session->m_signature;
    // A clip that is not yet verified is checked first; only a pass or differing digests let the
    // save go on, and any other result ends it before anything is written.
    if (m_fromClip && !m_session->m_clipReader->IsVerified()) {
        signature->Start(SEV_SEGMENT_SAVE);
        const CClipSignature::CheckResult result = signature->Wait();
        if (result != CClipSignature::kCheckPassed && result != CClipSignature::kCheckDigestsDiffer) {
            m_running = false;
            Finish();
            return;
        }
    }
    // Stop may have been called while the check ran.
    if (!m_running.load()) {
        Finish();
        return;
    }
    m_session->UserDefine(id, SEV_SEGMENT_SAVE, SES_SAVE_STARTED, 0, 0, 0);
    // WriteHeader sets the entry range that RequestNext walks, so it has to come before the first
    // request.
    WriteHeader();
    // The event is reset before the first request, so that a signal left over from earlier is not
    // taken as its answer.
    m_arrival->Reset();
    RequestNext();
    DWORD askedAt = GetTickCount();
    while (m_running.load()) {
        if (!m_arrival->Wait(kArrivalWaitMs)) {
            // The clip reader always answers; a DVR may fall silent while
            // its connection stays up.
            if (!m_fromClip && m_outstanding.load() && GetTickCount() - askedAt >= AnswerWaitMs.load()) {
                qCWarning(lcDvrLib) << "session" << id << ": segment save: the DVR did not answer for" << AnswerWaitMs.load()
                                    << "ms; the save ends";
                Fail();
            }
            continue;
        }
        m_arrival->Reset();
        // A new range is asked for only when none is outstanding; asking before writing the queue
        // lets the next transfer overlap the write.
        if (!m_outstanding.load()) {
            RequestNext();
            askedAt = GetTickCount();
        }
        WriteQueued();
    }
    // Finish runs on every way out of the loop, whether the save completed, failed or was stopped.
    Finish();
    // FINISHED is reported only when RequestNext found nothing left to ask for and no write
    // failed.
    if (m_complete && !m_failed)
        m_session->UserDefine(id, SEV_SEGMENT_SAVE, SES_SAVE_FINISHED, 0, 0, 0);
}

void CSegmentSaver::WriteHeader()
{
    // A whole copy writes no header of its own: the recording's first bytes are copied like any
    // other range.
    if (m_request.whole) {
        m_nextEntry = -1;
        m_lastEntry = static_cast<long>(m_index->EntryCount()) - 1;
        return;
    }
    BYTE header[kHeaderSize];
    std::memcpy(header, m_index->Header(), kHeaderSize);
    // Bytes 380 and 381 take the start as minutes and seconds (a start of 125 gives 2 and 5), and
    // bytes 508 to 511 take a big-endian Adler-32 of the 508 bytes before them.
    header[380] = static_cast<BYTE>(m_request.start / 60);
    header[381] = static_cast<BYTE>(m_request.start % 60);
    WriteBE32(header + 508, Adler32(header, 508, 0));
    if (!WriteAll(header, kHeaderSize)) {
        Fail();
        return;
    }
    m_written += kHeaderSize;
    m_previousBlock = m_written;
    CClipSignature* signature = m_session->m_signature;
    // The header's bytes from offset 4 key the digests, and its tail begins the digest of the
    // first index block.
    signature->SetKey(header + 4);
    signature->UpdateDigest(header + kHeaderTail, CClipSignature::kDigestTail);
    // The walk starts one entry early because RequestNext pre-increments m_nextEntry, so the first
    // entry it examines is FindBefore(start).
    m_nextEntry = m_index->FindBefore(m_request.start) - 1;
    m_lastEntry = m_index->FindAfter(m_request.end);
}

void CSegmentSaver::RequestNext()
{
    if (!m_running.load())
        return;
    DWORD offset = 0;
    DWORD length = 0;
    if (m_request.whole) {
        // The next range starts after what is queued, or else after what is written; e.g. a size
        // of 40000 with 32768 written asks for 7232 bytes at 32768.
        offset = m_queue.Size() ? m_queuedEnd.load() : m_written;
        length = offset < m_request.size ? std::min(m_request.size - offset, m_chunk) : 0;
    } else {
        // Entries are walked until one is taken that has a non-zero length, and each PEK_BLOCK_END
        // met on the way closes the current output block.
        while (++m_nextEntry <= m_lastEntry) {
            const PlaybackIndexEntry& entry = m_index->Entry(static_cast<DWORD>(m_nextEntry));
            bool taken = false;
            if (entry.kind == PEK_BLOCK_END) {
                WriteIndexBlock();
                if (!m_running.load())
                    return;
            } else if (entry.kind < 2 * PEK_TEXT) {
                // These kinds carry a camera in their low four bits, which is tested against the
                // channel mask.
                taken = (m_request.channelMask >> (entry.kind & 0x0F)) & 1;
            } else if (entry.kind == PEK_TEXT_ALL) {
                taken = true;
            } else if (entry.kind >= PEK_AUDIO && entry.kind < PEK_AUDIO + 16) {
                taken = (m_audioTracks >> (entry.kind - PEK_AUDIO)) & 1;
            }
            if (taken) {
                offset = entry.offset;
                length = m_index->EntryLength(static_cast<DWORD>(m_nextEntry));
                if (length)
                    break;
            }
        }
    }
    // With no range left the save is complete, and a partial save still drains the queue and
    // closes its last block.
    if (length == 0) {
        m_running = false;
        m_complete = true;
        if (!m_request.whole)
            WriteIndexBlock();
        return;
    }
    // Entry and offset are stored before m_outstanding, so QueueCopy on another thread matches the
    // reply against them.
    m_requestedEntry = static_cast<DWORD>(m_nextEntry);
    m_requestedOffset = offset;
    m_outstanding = true;
    if (m_fromClip) {
        // The clip reader gets offset and length as message parameters, and the DVR gets them as
        // two big-endian words; if posting or sending fails, the save fails.
        if (!m_session->m_clipReader->PostMessage(CClipReader::UM_CLIP_COPY, offset, static_cast<LPARAM>(length)))
            Fail();
        return;
    }
    BYTE payload[8];
    WriteBE32(payload, offset);
    WriteBE32(payload + 4, length);
    if (!m_session->SendCommand(CMD_SAVE_DATA, payload, sizeof(payload)))
        Fail();
}

void CSegmentSaver::SetAnswerWait(unsigned ms)
{
    AnswerWaitMs = ms ? ms : kAnswerWaitMs;
}

void CSegmentSaver::Fail()
{
    if (m_request.whole && m_fd >= 0) {
        // What came before stays: the copy can be resumed later.
        KeepResumable();
    } else {
        // A partial save keeps nothing: with m_written at 0, Finish unlinks the file.
        m_written = 0;
    }
    m_running = false;
    m_failed = true;
    m_queue.Clear();
    // The failure is reported from whichever thread fails, and Run's loop then ends because
    // m_running is false.
    m_session->UserDefine(m_session->GetId(), SEV_SEGMENT_SAVE, SES_SAVE_FAILED, 0, 0, 0);
}

bool CSegmentSaver::WriteQueued()
{
    RecordedDataBlock block;
    // An empty queue is not an error.
    if (!m_queue.Pop(&block))
        return true;
    // A reply of zero length cannot move the copy forward.
    if (block.length == 0) {
        qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": segment save: an empty range arrived";
        Fail();
        return false;
    }
    if (!m_request.whole) {
        // An output block is full: it is closed before the record that
        // would not fit.
        if (m_blockEntries + 1 >= kMaxBlockEntries)
            CloseOutputBlock();
        // CloseOutputBlock has already reported its own failure.
        if (m_failed)
            return false;
    }
    // After a short write the file is cut back to prefix plus m_written, so the resume marker that
    // Fail writes follows complete data only.
    if (!WriteAll(block.Data(), block.length)) {
        // Cut back to what was written whole.
        if (::ftruncate(m_fd, static_cast<off_t>(m_prefix.size() + m_written)) == 0)
            ::lseek(m_fd, 0, SEEK_END);
        Fail();
        return false;
    }
    m_written += block.length;
    if (!m_request.whole) {
        // block.offset holds the index of the source entry here, as set in QueueCopy.
        const PlaybackIndexEntry& source = m_index->Entry(block.offset);
        BYTE kind;
        // Entry kind: 0xDF for text of all cameras, 0xB0 plus the camera for one camera's text,
        // and otherwise the source flags combined with the camera in the low four bits.
        if (source.kind == PEK_TEXT_ALL)
            kind = 0xDF;
        else if (source.kind >= PEK_TEXT && source.kind < 2 * PEK_TEXT)
            kind = static_cast<BYTE>(0xB0 | (source.kind - PEK_TEXT));
        else
            kind = static_cast<BYTE>(source.flags | (source.kind & 0x0F));
        // The first entry of a block sets the block's base time, and each entry stores only the
        // low byte of its distance from it.
        if (m_blockEntries == 0)
            m_baseTime = source.seconds;
        // Each 4-byte entry holds kind, time offset and length in 4-byte units, big-endian; e.g. a
        // record of 6000 bytes stores 1500 as 05 DC.
        const BYTE entry[4] = {kind, static_cast<BYTE>((source.seconds - m_baseTime) & 0xFF),
                               static_cast<BYTE>((block.length / 4) >> 8), static_cast<BYTE>(block.length / 4)};
        m_entries.insert(m_entries.end(), entry, entry + 4);
        ++m_blockEntries;
        // Only the last kDigestTail bytes of each record, or all of a shorter one, feed the digest
        // of the block.
        const DWORD tail = std::min(block.length, CClipSignature::kDigestTail);
        m_session->m_signature->UpdateDigest(block.Data() + block.length - tail, tail);
    }
    Progress();
    return true;
}

void CSegmentSaver::Progress()
{
    // Percent of the estimate, capped at 100 because index blocks add bytes beyond it; e.g. a unit
    // of 5000 with 260000 bytes written gives 52.
    const DWORD percent = std::min<DWORD>(m_written / m_progressUnit, 100);
    m_session->UserDefine(m_session->GetId(), SEV_SEGMENT_SAVE, SES_SAVE_PROGRESS, 0, 0, static_cast<LPARAM>(percent));
}

void CSegmentSaver::WriteIndexBlock()
{
    // Queued records belong in front of the block's index, so the queue is drained first.
    while (m_queue.Size() && !m_failed)
        WriteQueued();
    if (!m_failed)
        CloseOutputBlock();
}

void CSegmentSaver::CloseOutputBlock()
{
    if (m_blockEntries == 0)
        return;
    // The count includes the end entry, and m_entriesWritten adds it up across blocks.
    const DWORD n = m_blockEntries + 1;
    m_entriesWritten += n;
    // The block head holds the previous block's position, this block's count, the running count,
    // the base time and, from byte 16, the final digest.
    std::vector<BYTE> block(kBlockHead, 0);
    WriteBE32(&block[0], m_previousBlock);
    WriteBE32(&block[4], n);
    WriteBE32(&block[8], m_entriesWritten);
    WriteBE32(&block[12], m_baseTime);
    m_session->m_signature->Final(&block[16]);
    block.insert(block.end(), m_entries.begin(), m_entries.end());
    // The end entry is FF FF followed by n + 8, big-endian; e.g. 3 records give n = 4 and 00 0C.
    const BYTE end[4] = {0xFF, 0xFF, static_cast<BYTE>((n + 8) >> 8), static_cast<BYTE>(n + 8)};
    block.insert(block.end(), end, end + 4);
    // The block's own position is taken before it is written, so the next block can link back to
    // it; after a successful write the data is synced to disk.
    const DWORD own = m_written;
    m_entries.clear();
    m_blockEntries = 0;
    if (!WriteAll(block.data(), block.size())) {
        Fail();
        return;
    }
    m_written += static_cast<DWORD>(block.size());
    m_previousBlock = own;
    Progress();
    ::fdatasync(m_fd);
}

void CSegmentSaver::KeepResumable()
{
    // Nothing beyond the header was written, so no marker is needed and Finish deletes the file.
    if (m_written <= kHeaderSize)
        return;
    const off_t good = static_cast<off_t>(m_prefix.size() + m_written);
    BYTE marker[4];
    // The marker is a little-endian distance that the index gives for the length written, placed
    // right after the complete data.
    WriteLE32(marker, m_index->ResumeDistance(m_written));
    if (::ftruncate(m_fd, good) == 0 && ::pwrite(m_fd, marker, 4, good) == 4)
        return;
    // No room for four more bytes: the marker takes the place of the last
    // four bytes written, which a resume asks for again.
    WriteLE32(marker, m_index->ResumeDistance(m_written - 4));
    if (::ftruncate(m_fd, good) != 0 || ::pwrite(m_fd, marker, 4, good - 4) != 4)
        qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": segment save: the resume marker could not be written";
}

void CSegmentSaver::Finish()
{
    if (m_fd < 0)
        return;
    if (!m_failed && m_written > 0) {
        if (m_request.whole) {
            // A whole copy writes what is still queued, then makes itself resumable if it stopped
            // short of the data end.
            while (m_queue.Size() && !m_failed)
                WriteQueued();
            if (!m_failed && m_written < m_index->DataEnd())
                KeepResumable();
        } else {
            // A partial save writes any remaining records and closes its last index block.
            WriteIndexBlock();
        }
    }
    ::fdatasync(m_fd);
    ::close(m_fd);
    m_fd = -1;
    // A file that holds nothing past the header, which includes any failed partial save, is
    // removed.
    if (m_written <= kHeaderSize)
        ::unlink(m_request.path.c_str());
}

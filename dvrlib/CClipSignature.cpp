/*
 * Checks a opened clip for consistency on a worker thread and works out per-block digests from the
 * clip's records. Start joins any earlier check and runs CheckThread, which calls Check and then
 * reports the result as a session event. Wait blocks until that thread has set m_done. Check
 * verifies the header checksum, keys the digest with SetKey, and then walks the index entries.
 * Every record is checksummed and its tail is fed to UpdateDigest, and at every block end Final is
 * compared with the digest stored in the block head. m_chain, the counts and the RC4 state carry
 * over from one Final to the next.
 */
#include "dvrlib/CClipSignature.h"

#include "dvrlib/CClipReader.h"
#include "dvrlib/CDvrSession.h"
#include "dvrlib/CPlaybackIndex.h"
#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrLog.h"
#include "dvrlib/DvrProtocol.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr DWORD kHeaderSize = IRecordedIndex::kHeaderSize;
constexpr DWORD kBlockHead = IRecordedIndex::kBlockHeadSize;
constexpr DWORD kDigestOffset = 16;   // in an index block
constexpr DWORD kHeaderTail = 448;    // the header's last 64 bytes start here
constexpr DWORD kMd5Init[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};

inline DWORD Rotl(DWORD x, int n)
{
    // n comes from the round table and is always between 4 and 23, so neither shift is ever by 32.
    return (x << n) | (x >> (32 - n));
}

}  // namespace

CClipSignature::CClipSignature(CDvrSession* session) : m_session(session) {}

CClipSignature::~CClipSignature()
{
    Stop();
}

std::string CClipSignature::DefaultKeyText()
{
    return "KUV CLIP SIGNATURE 1";
}

std::string CClipSignature::KeyTextSetting()
{
    // The key text must have exactly kKeyTextLength characters; the assertion keeps the default at
    // that length.
    static_assert(sizeof("KUV CLIP SIGNATURE 1") - 1 == kKeyTextLength);
    const char* text = std::getenv("KUV_SIGNATURE_KEY");
    // When the variable is unset or empty, the default is used without a warning.
    if (!text || !*text)
        return DefaultKeyText();
    if (std::strlen(text) == kKeyTextLength)
        return text;
    // A value of any other length is ignored, with a warning.
    qCWarning(lcDvrLib) << "KUV_SIGNATURE_KEY does not hold 20 characters; the default signature key is used";
    return DefaultKeyText();
}

void CClipSignature::Md5Compress(DWORD state[4], const BYTE* block64)
{
    static const DWORD k[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
    static const int r[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9,  14, 20, 5, 9,
                              14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                              4, 11, 16, 23, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    DWORD w[16];
    // The 64 bytes are read as 16 little-endian words.
    for (int i = 0; i < 16; ++i)
        w[i] = ReadLE32(block64 + 4 * i);
    DWORD a = state[0];
    DWORD b = state[1];
    DWORD c = state[2];
    DWORD d = state[3];
    // These are four rounds of 16 steps, each with its own mixing function and its own order of
    // message words (g).
    for (int i = 0; i < 64; ++i) {
        DWORD f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const DWORD next = b + Rotl(a + f + k[i] + w[g], r[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The result of the block is added to the incoming state rather than replacing it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void CClipSignature::Compress(const BYTE* block64)
{
    Md5Compress(m_chain, block64);
}

void CClipSignature::SetKey(const BYTE* dvrId)
{
    std::string key = KeyTextSetting();
    char hex[8];
    // The first three id bytes become six uppercase hex digits that are appended to the key text.
    // Bytes 0x0A 0x1B 0x2C give "0A1B2C".
    std::snprintf(hex, sizeof(hex), "%02X%02X%02X", dvrId[0], dvrId[1], dvrId[2]);
    key += hex;
    Rc4SetKey(&m_rc4, key.data(), static_cast<int>(key.size()));
    // The key copy is wiped once the cipher has been keyed.
    std::fill(key.begin(), key.end(), '\0');
    m_byteCount = 0;
    m_blockCount = 0;
    // The counts and the chain restart here, so SetKey must come before any UpdateDigest or Final
    // of a check.
    std::memcpy(m_chain, kMd5Init, sizeof(m_chain));
}

void CClipSignature::UpdateDigest(const BYTE* data, DWORD count)
{
    if (!data || count == 0)
        return;
    // The digest reads the data as big-endian words: each whole word is
    // turned, on a copy, before the compression reads it little-endian.
    std::vector<BYTE> copy(data, data + count);
    // Only whole words are reversed; a trailing 1 to 3 bytes keep their order.
    if (count > 3) {
        for (DWORD at = 0; at + 4 <= count; at += 4)
            std::reverse(copy.begin() + at, copy.begin() + at + 4);
    }
    // m_blockCount counts only whole 64-byte blocks, while m_byteCount counts every byte. A
    // 100-byte call adds 1 and 100.
    m_blockCount += count / 64;
    m_byteCount += count;
    DWORD at = 0;
    for (; at + 64 <= count; at += 64)
        Compress(copy.data() + at);
    // A partial block is padded with zeros and compressed at once, so each call ends on a block
    // boundary. For example, 36 bytes get 28 zero bytes after them.
    if (at < count) {
        BYTE last[64] = {};
        std::memcpy(last, copy.data() + at, count - at);
        Compress(last);
    }
}

void CClipSignature::Final(BYTE* out16)
{
    BYTE block[64] = {};
    block[3] = 0x80;
    WriteLE32(block + 56, m_byteCount);
    WriteLE32(block + 60, m_blockCount);
    // The chain and the counts are not reset afterwards, so the next block end's digest also
    // covers everything before it.
    Compress(block);
    for (int i = 0; i < 4; ++i)
        WriteBE32(out16 + 4 * i, m_chain[i]);
    // The RC4 state is not rekeyed, so each Final encrypts with the next 16 bytes of the same key
    // stream.
    Rc4Crypt(&m_rc4, out16, 16);
}

// ------------------------------------------------------------------ check

void CClipSignature::Start(int group)
{
    // Any running check is stopped and joined first, so only one worker at a time uses the shared
    // digest state.
    Stop();
    m_group = group;
    m_result = kCheckNone;
    // m_done is reset before the thread starts, so Wait cannot return on the previous check's
    // signal.
    m_done.Reset();
    m_running = true;
    m_thread = std::thread([this, group] { CheckThread(group); });
}

void CClipSignature::Stop()
{
    // The worker checks m_running before each entry, so a stop takes effect between records.
    m_running = false;
    if (m_thread.joinable())
        m_thread.join();
}

CClipSignature::CheckResult CClipSignature::Wait()
{
    m_done.Wait();
    return m_result.load();
}

void CClipSignature::CheckThread(int group)
{
    const CheckResult result = Check(group);
    // The result is stored before m_done is set, so Wait reads the value of this check.
    m_result = result;
    const bool saving = group == SEV_SEGMENT_SAVE;
    if (result == kCheckPassed) {
        if (CClipReader* reader = m_session->GetClipReader())
            reader->SetVerified(true);
    }
    // A stopped check raises no finish or failure event.
    if (result != kCheckStopped) {
        // Before a save, a clip whose records are sound is saved even when its
        // digests were made under another key than ours.
        const bool passed = result == kCheckPassed || (saving && result == kCheckDigestsDiffer);
        // kDigestsUnconfirmed marks a pass or failure where the records are sound but the digests
        // differ.
        const int detail = result == kCheckDigestsDiffer ? kDigestsUnconfirmed : 0;
        if (result == kCheckDigestsDiffer)
            qCInfo(lcDvrLib) << "session" << m_session->GetId()
                             << ": clip consistency check: records sound, block digests do not match under the signature key in force";
        else if (result == kCheckDamaged)
            qCWarning(lcDvrLib) << "session" << m_session->GetId() << ": clip consistency check failed";
        m_session->UserDefine(m_session->GetId(), group, passed ? SES_SAVE_FINISHED : SES_SAVE_FAILED, detail, 0, SR_SIGNATURE);
    }
    m_running = false;
    // m_done is set on every path, including a stop, so Wait always returns.
    m_done.Set();
}

CClipSignature::CheckResult CClipSignature::Check(int group)
{
    CDvrSession* session = m_session;
    const int id = session->GetId();
    session->UserDefine(id, group, SES_SAVE_STARTED, 0, 0, SR_SIGNATURE);
    CClipReader* reader = session->GetClipReader();
    const CPlaybackIndex* index = session->PlaybackIndex();
    if (!reader || !index)
        return kCheckDamaged;
    BYTE header[kHeaderSize];
    // The header's first 508 bytes must match the big-endian Adler-32 stored in the 4 bytes after
    // them.
    if (reader->ReadAt(header, 0, kHeaderSize) != kHeaderSize || Adler32(header, 508, 0) != ReadBE32(header + 508))
        return kCheckDamaged;
    session->UserDefine(id, group, SES_SAVE_PROGRESS, 0, 0, 0);
    // The DVR id starts at byte 4 of the header.
    SetKey(header + 4);
    UpdateDigest(header + kHeaderTail, kDigestTail);
    // The unit is a hundredth of the data, at least 1. With DataEnd 50,000 the unit is 500, and an
    // entry ending at 12,345 reports 24.
    m_progressUnit = std::max<DWORD>(index->DataEnd() / 100, 1);

    bool digestsDiffer = false;
    std::vector<BYTE> record;
    const DWORD count = index->EntryCount();
    for (DWORD e = 0; e < count; ++e) {
        if (!m_running)
            return kCheckStopped;
        const PlaybackIndexEntry& entry = index->Entry(e);
        const DWORD next = index->EntryOffset(e + 1);
        // Each entry's length is the distance to the next entry's offset, so offsets must strictly
        // increase.
        if (next <= entry.offset)
            return kCheckDamaged;
        const DWORD claimed = next - entry.offset;
        if (entry.kind == PEK_BLOCK_END) {
            BYTE head[kBlockHead];
            if (claimed < kBlockHead || reader->ReadAt(head, entry.offset, kBlockHead) != kBlockHead)
                return kCheckDamaged;
            BYTE digest[16];
            Final(digest);
            // A different digest does not stop the check; the records are still verified, and the
            // result only notes the mismatch.
            if (std::memcmp(digest, head + kDigestOffset, sizeof(digest)) != 0)
                digestsDiffer = true;
        } else {
            // However long the index says the record is, no more than a
            // record can hold is read, and never beyond the file.
            if (claimed > kMaxRecordBytes || claimed < 8)
                return kCheckDamaged;
            record.resize(claimed);
            if (reader->ReadAt(record.data(), entry.offset, claimed) != claimed)
                return kCheckDamaged;
            // The last 4 bytes of a record hold the big-endian Adler-32 of the bytes before them.
            if (Adler32(record.data(), claimed - 4, 0) != ReadBE32(record.data() + claimed - 4))
                return kCheckDamaged;
            // Only the last kDigestTail bytes of a record, or all of a shorter one, go into the
            // digest.
            const DWORD tail = std::min(claimed, kDigestTail);
            UpdateDigest(record.data() + claimed - tail, tail);
        }
        session->UserDefine(id, group, SES_SAVE_PROGRESS, 0, 0, static_cast<LPARAM>(std::min<DWORD>(next / m_progressUnit, 100)));
    }
    return digestsDiffer ? kCheckDigestsDiffer : kCheckPassed;
}

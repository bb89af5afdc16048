// The digests of a clip's index blocks and the check of a clip file.
//
// Every index block carries a 16-byte digest: a running hash on the MD5
// compression function over the header's last 64 bytes and the last 64
// bytes of every frame record before the block, enciphered with RC4 under a
// key made of the installation's signature text and the DVR id in the
// clip's header. The saver feeds it while it writes a clip; the check
// thread reads a clip back and compares the header checksum, every frame
// record's Adler-32 and every block digest.
//
// What the check covers: the clip is consistent with itself and its digests
// match under the signature key in force. It is a consistency check, not a
// proof that nobody altered the clip: anybody who knows the key can sign.
#pragma once

#include "dvrlib/DvrUtilities.h"
#include "platform/CEvent.h"
#include "platform/WinTypes.h"

#include <atomic>
#include <string>
#include <thread>

class CDvrSession;

class CClipSignature {
public:
    // Characters of the installation's signature text.
    static constexpr std::size_t kKeyTextLength = 20;
    // The frame record bytes that go into the digest (its last 64).
    static constexpr DWORD kDigestTail = 64;
    // No frame record is longer: its length field is a 16-bit count of
    // 32-bit words, plus the 12-byte head and the 4-byte trailer.
    static constexpr DWORD kMaxRecordBytes = 4 * 0xFFFF + 16;

    // How a check ended.
    enum CheckResult : int {
        kCheckNone = 0,          // not run, or still running
        kCheckPassed,            // checksums and digests agree
        kCheckDigestsDiffer,     // checksums agree, some digest does not under this key
        kCheckDamaged,           // header, a record or the index does not hold together
        kCheckStopped,           // stopped before the end
    };

    // p1 of the completion event of a check before a save: the records are
    // sound but their digests do not match under the key in force (a clip
    // signed under another key, as a DVR's own may be).
    static constexpr int kDigestsUnconfirmed = 1;

    explicit CClipSignature(CDvrSession* session);
    virtual ~CClipSignature();

    // The installation's signature text: KUV_SIGNATURE_KEY when it holds
    // exactly 20 characters, else the default. Never logged.
    static std::string KeyTextSetting();
    static std::string DefaultKeyText();

    // Builds the key from the signature text and the three DVR id bytes
    // (header bytes 4-6) and starts a new digest.
    void SetKey(const BYTE* dvrId);
    // Feeds bytes into the running digest. The caller's bytes stay as
    // they are (a copy is turned word by word).
    void UpdateDigest(const BYTE* data, DWORD count);
    // The enciphered digest of everything fed so far. The digest and the
    // keystream run on: the next block's digest continues both.
    void Final(BYTE* out16);

    // The MD5 compression function (RFC 1321) on one 64-byte block whose
    // words are read little-endian.
    static void Md5Compress(DWORD state[4], const BYTE* block64);

    // Starts the check of the session's open clip on its own thread,
    // reporting in group (SEV_SIGNATURE or SEV_SEGMENT_SAVE); a running check
    // stops first.
    void Start(int group);
    // Stops the check and waits for its thread.
    void Stop();
    // Waits for a check to end and returns how it ended (from any thread
    // but the check's own).
    CheckResult Wait();
    CheckResult Result() const { return m_result.load(); }
    bool IsRunning() const { return m_running.load(); }

private:
    void CheckThread(int group);
    CheckResult Check(int group);
    void Compress(const BYTE* block64);

    CDvrSession* m_session;
    int m_group = 0;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    CEvent m_done{true, true};
    std::atomic<CheckResult> m_result{kCheckNone};
    DWORD m_byteCount = 0;
    DWORD m_blockCount = 0;
    DWORD m_chain[4] = {};
    Rc4State m_rc4{};
    DWORD m_progressUnit = 1;
};

// The clip digests and the consistency check of a clip file: the MD5
// compression function under the digest, clips signed as the writer signs
// them, and clips whose header, records or digests were changed.
#include "ClipBuilder.h"
#include "LiveTestSupport.h"

#include "dvrlib/CClipReader.h"
#include "dvrlib/CClipSignature.h"
#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrProtocol.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// MD5 of a message through the compression function with RFC 1321's own
// padding and length.
std::string StandardMd5(const std::string& message)
{
    // These four words are MD5's standard initial chaining state. The helper pads by hand so that
    // only Md5Compress is under test. Example: "abc" is 3 bytes, grows to 4 with 0x80, to 56 with
    // zeros and to 64 with the 8-byte length 24, which is one block.
    DWORD state[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
    std::vector<BYTE> bytes(message.begin(), message.end());
    // The length is taken in bits before the padding changes the vector's size.
    const unsigned long long bits = 8ull * bytes.size();
    bytes.push_back(0x80);
    while (bytes.size() % 64 != 56)
        bytes.push_back(0);
    // The bit count is appended low byte first, as MD5 expects.
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<BYTE>(bits >> (8 * i)));
    for (std::size_t at = 0; at < bytes.size(); at += 64)
        CClipSignature::Md5Compress(state, &bytes[at]);
    std::string hex;
    // Each state word is printed low byte first, because the MD5 digest is the four words written
    // out little-endian.
    for (DWORD word : state) {
        char text[9];
        std::snprintf(text, sizeof(text), "%02x%02x%02x%02x", word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF, word >> 24);
        hex += text;
    }
    return hex;
}

TEST(ClipSignatureTest, CompressionFunctionGivesTheRfc1321Digests)
{
    const struct {
        const char* message;
        const char* digest;
    } vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // The lengths cover one and two compressed blocks: the empty message pads to 64 bytes, and the
    // 80-byte message pads to 120 plus 8, giving 128.
    for (const auto& v : vectors)
        EXPECT_EQ(StandardMd5(v.message), v.digest) << '"' << v.message << '"';
}

TEST(ClipSignatureTest, DigestLeavesTheCallersBytesAndRunsOnFromBlockToBlock)
{
    // 70 bytes is more than one 64-byte block, so the digest must carry a partial block over to
    // Final.
    BYTE data[70];
    for (int i = 0; i < 70; ++i)
        data[i] = static_cast<BYTE>(i * 7);
    BYTE copy[70];
    std::memcpy(copy, data, sizeof(data));
    const BYTE id[3] = {1, 2, 3};
    CClipSignature a(nullptr);
    a.SetKey(id);
    a.UpdateDigest(data, sizeof(data));
    // UpdateDigest must not pad or rewrite the caller's buffer in place.
    EXPECT_EQ(std::memcmp(copy, data, sizeof(data)), 0);
    BYTE first[16];
    BYTE second[16];
    a.Final(first);
    a.Final(second);
    // Two Final calls on one object must give different digests, so Final does not leave the
    // object where it repeats its result.
    EXPECT_NE(std::memcmp(first, second, 16), 0);

    // Another DVR id is another key.
    const BYTE other[3] = {1, 2, 4};
    CClipSignature b(nullptr);
    b.SetKey(other);
    b.UpdateDigest(data, sizeof(data));
    BYTE third[16];
    b.Final(third);
    EXPECT_NE(std::memcmp(first, third, 16), 0);
}

class CheckSession : public LiveSession {
public:
    using LiveSession::LiveSession;
    // Returns the sub-code of the first finished-or-failed event in the group whose p3 is
    // SR_SIGNATURE, or -1 while none has arrived. Check polls this until it is non-negative.
    int Result(int group) const
    {
        for (const SessionEvent& e : Events())
            if (e.group == group && (e.sub == SES_SAVE_FINISHED || e.sub == SES_SAVE_FAILED) && e.p3 == SR_SIGNATURE)
                return e.sub;
        return -1;
    }
};

// Channels 0 and 1 over three blocks, with audio, text and a record longer
// than 64 bytes.
std::vector<BYTE> SignedClip(ClipBuilder& b)
{
    b.Header()[360] = 0;
    // Six passes, with a block closed after each odd pass, give three blocks of two passes and
    // eight records each. The first channel-0 record of pass s holds 100 + s bytes, so every block
    // has records longer than 64 bytes.
    for (long s = 0; s < 6; ++s) {
        b.Add(0, s % 2 ? 0x00 : 0x10, s, std::vector<BYTE>(100 + s, static_cast<BYTE>(s)));
        b.Add(1, 0x10, s);
        b.Add(0, 0x80, s, std::vector<BYTE>(40, 0x33));
        b.Add(1, 0xB0, s);
        if (s % 2)
            b.EndBlock();
    }
    std::vector<BYTE> clip = b.Build();
    // Signing runs on the finished bytes, so any later change to the clip leaves its stored
    // digests stale.
    b.Sign(clip);
    return clip;
}

class ClipCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Each test starts from a freshly built and signed clip. SetUp fails the test if the
        // temporary directory could not be made.
        clip = SignedClip(builder);
    }

    // Checks the bytes as a clip file; SES_SAVE_FINISHED or SES_SAVE_FAILED.
    int Check(const std::vector<BYTE>& bytes)
    {
        // Every call reuses one file name and overwrites the bytes of the previous call.
        const std::string path = dir.filePath("check.zb3").toStdString();
        EXPECT_TRUE(ClipBuilder::WriteFile(path, bytes));
        // Events are cleared first so that Result sees only this check's outcome.
        session.ClearEvents();
        // -2 marks a file the session would not open. It stays apart from -1 (no result yet) and
        // from the two event codes.
        if (!session.OpenClipFile(path.c_str()))
            return -2;
        EXPECT_TRUE(session.StartSignatureCheck());
        // If the wait runs out, Result still returns -1, and the caller's comparison fails.
        EXPECT_TRUE(WaitUntil([&] { return session.Result(SEV_SIGNATURE) >= 0; }, 20000));
        return session.Result(SEV_SIGNATURE);
    }

    QTemporaryDir dir;
    ClipBuilder builder;
    std::vector<BYTE> clip;
    CheckSession session;
};

TEST_F(ClipCheckTest, SignedClipPassesOnceAndIsNotCheckedAgain)
{
    ASSERT_EQ(Check(clip), SES_SAVE_FINISHED);
    ASSERT_TRUE(session.GetClipReader()->IsVerified());
    std::vector<SessionEvent> events = session.Events();
    std::erase_if(events, [](const SessionEvent& e) { return e.group != SEV_SIGNATURE; });
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().sub, SES_SAVE_STARTED);
    EXPECT_EQ(events.front().p3, SR_SIGNATURE);
    EXPECT_GE(session.Count(SEV_SIGNATURE, SES_SAVE_PROGRESS, 100), 1);

    // A clip that is already verified is not checked again. The second start reports FINISHED with
    // p3 0 at once, with no wait, and emits no SR_SIGNATURE start.
    session.ClearEvents();
    EXPECT_TRUE(session.StartSignatureCheck());
    EXPECT_EQ(session.Count(SEV_SIGNATURE, SES_SAVE_FINISHED, 0), 1);
    EXPECT_EQ(session.Count(SEV_SIGNATURE, SES_SAVE_STARTED, SR_SIGNATURE), 0);
}

TEST_F(ClipCheckTest, ChangedClipsFailTheCheck)
{
    // The same clip from another DVR, for its digests.
    ClipBuilder otherBuilder;
    otherBuilder.Header()[6] ^= 0x01;
    const std::vector<BYTE> other = SignedClip(otherBuilder);
    // The offsets come from the builder of the unchanged clip, so they find the same block and
    // record in every copy.
    const DWORD lastBlock = builder.blockOffsets.back();
    const DWORD record = builder.frameOffsets[5];
    // Entry 5 of the first block's table, counting 4-byte entries after 32 bytes. The last case
    // lowers the big-endian 16-bit value two bytes into it by one.
    const DWORD recordEntry = builder.blockOffsets[0] + 32 + 4 * 5;

    const struct {
        const char* what;
        std::function<void(std::vector<BYTE>&)> change;
    } cases[] = {
        {"one payload byte", [&](std::vector<BYTE>& c) { c[record + 14] ^= 0x40; }},
        {"one header byte", [&](std::vector<BYTE>& c) { c[9] ^= 0x01; }},
        {"another DVR's digest", [&](std::vector<BYTE>& c) { std::memcpy(&c[lastBlock + 16], &other[lastBlock + 16], 16); }},
        {"a record claimed shorter",
         [&](std::vector<BYTE>& c) { WriteBE16(&c[recordEntry + 2], static_cast<WORD>(ReadBE16(&c[recordEntry + 2]) - 1)); }},
    };
    for (const auto& tamper : cases) {
        // Each case changes its own copy of the signed clip, so changes never add up.
        std::vector<BYTE> changed = clip;
        tamper.change(changed);
        EXPECT_EQ(Check(changed), SES_SAVE_FAILED) << tamper.what;
        // The reader may be absent after a failed open or check, so it is tested for null before
        // IsVerified.
        EXPECT_FALSE(session.GetClipReader() && session.GetClipReader()->IsVerified()) << tamper.what;
    }
}

}  // namespace

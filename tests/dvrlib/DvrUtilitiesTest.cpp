/*
 * These tests check the shared utilities: the RC4 routines against known keystream vectors and a
 * round trip, Adler32 against zlib's reference, FillWords for overrun, and the process-wide
 * protocol key. The key tests cover the built-in default, replacing and resetting it, and deriving
 * it from the KUV_PROTOCOL_KEY environment setting. Tests that change the key reset it at the end,
 * so later tests see the default again.
 */
#include "dvrlib/DvrProtocolKey.h"
#include "dvrlib/DvrUtilities.h"

#include <QByteArray>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Hex digits are read in pairs, and a trailing odd digit is dropped because the loop needs n + 1 <
// size. For example, "0a1" gives {0x0a}.
std::vector<BYTE> FromHex(const std::string& hex)
{
    std::vector<BYTE> bytes;
    for (std::size_t n = 0; n + 1 < hex.size(); n += 2)
        bytes.push_back(static_cast<BYTE>(std::stoul(hex.substr(n, 2), nullptr, 16)));
    return bytes;
}

struct Rc4Vector {
    const char* key;
    // The expected 16 bytes are the keystream starting at this many bytes into the stream.
    std::size_t offset;
    const char* keystream;
};

// Test vectors for RC4 (RFC 6229), keystream at the given offsets.
const Rc4Vector kRfc6229[] = {
    {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
    {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
    {"0102030405", 240, "28cb1132c96ce286421dcaadb8b69eae"},
    {"0102030405", 1008, "45129048e6a0ed0b56b490338f078da5"},
    {"0102030405", 4096, "ff25b58995996707e51fbdf08b34d875"},
    {"0102030405060708", 0, "97ab8a1bf0afb96132f2f67258da15a8"},
    {"0102030405060708", 1024, "c6d0e7b226259fa9023490b26167ad1d"},
    {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
    {"0102030405060708090a0b0c0d0e0f10", 256, "d39d566bc6bce3010768151549f3873f"},
    {"0102030405060708090a0b0c0d0e0f10", 4080, "ff38265c1642c1abe8d3c2fe5e572bf8"},
    {"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20", 0, "eaa6bd25880bf93d3f5d1e4ca2611d91"},
    {"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20", 4096, "f3e4c0a2e02d1d01f7f0a74618af2b48"},
    {"833222772a", 0, "80ad97bdc973df8a2e879e92a497efda"},
    {"833222772a", 1008, "6da453dbf81e82334a3d8866cb50a1e3"},
};

}  // namespace

TEST(Rc4Test, MatchesRfc6229KeystreamAcrossCalls)
{
    for (const Rc4Vector& v : kRfc6229) {
        SCOPED_TRACE(std::string(v.key) + " @" + std::to_string(v.offset));
        const std::vector<BYTE> key = FromHex(v.key);
        Rc4State state;
        Rc4SetKey(&state, key.data(), static_cast<int>(key.size()));
        // Key setup must leave both stream indices at 0.
        EXPECT_EQ(state.i, 0);
        EXPECT_EQ(state.j, 0);
        // Zeros enciphered in uneven pieces: consecutive calls continue one stream.
        std::vector<BYTE> stream(v.offset + 16, 0);
        std::size_t done = 0;
        // Piece sizes run 7, 22, 6, 19, 58, 53, and so on. They stay between 1 and 61, so every
        // pass advances, and the splits are irregular enough to catch state lost between calls.
        for (std::size_t piece = 7; done < stream.size(); piece = piece * 3 % 61 + 1) {
            const std::size_t n = std::min(piece, stream.size() - done);
            Rc4Crypt(&state, stream.data() + done, n);
            done += n;
        }
        // Enciphering zeros gives the raw keystream, and only the last 16 bytes are compared.
        EXPECT_EQ(std::vector<BYTE>(stream.begin() + static_cast<std::ptrdiff_t>(v.offset), stream.end()), FromHex(v.keystream));
    }
}

TEST(Rc4Test, DecipheringRestoresText)
{
    const std::vector<BYTE> key = FromHex("0102030405");
    std::vector<BYTE> text(100);
    for (std::size_t n = 0; n < text.size(); ++n)
        text[n] = static_cast<BYTE>(n * 7);
    std::vector<BYTE> copy = text;
    Rc4State state;
    Rc4SetKey(&state, key.data(), static_cast<int>(key.size()));
    Rc4Crypt(&state, copy.data(), copy.size());
    EXPECT_NE(copy, text);
    // Re-keying restarts the stream, so the second pass XORs the same keystream and restores the
    // text.
    Rc4SetKey(&state, key.data(), static_cast<int>(key.size()));
    Rc4Crypt(&state, copy.data(), copy.size());
    EXPECT_EQ(copy, text);
}

TEST(Adler32Test, MatchesZlibForStartValuesAndLengthsAroundTheReductionRun)
{
    // All-0xFF input makes the sums grow fastest and so stresses the modulo reduction. The lengths
    // sit around one and two runs of 5552 bytes, and the start values have halves close to the
    // modulus 65521.
    std::vector<BYTE> ones(20000, 0xFF);
    std::vector<BYTE> random(20000);
    std::mt19937 rng(6229);
    for (BYTE& b : random)
        b = static_cast<BYTE>(rng());
    const DWORD starts[] = {0, 1, 0x00010000, 0x12340056, 0xFFF0FFF0};
    const std::size_t lengths[] = {0, 1, 15, 16, 5551, 5552, 5553, 11104, 11105, 20000};
    for (const std::vector<BYTE>* data : {&ones, &random}) {
        for (DWORD start : starts) {
            for (std::size_t length : lengths) {
                SCOPED_TRACE(std::to_string(start) + " / " + std::to_string(length));
                const uLong expected = adler32(start, data->data(), static_cast<uInt>(length));
                // zlib takes the start value first, while Adler32 takes it last.
                EXPECT_EQ(Adler32(data->data(), length, start), static_cast<DWORD>(expected));
            }
        }
    }
}

TEST(Adler32Test, ContinuesFromAnEarlierResult)
{
    std::vector<BYTE> data(9000);
    for (std::size_t n = 0; n < data.size(); ++n)
        data[n] = static_cast<BYTE>(n ^ (n >> 8));
    const DWORD whole = Adler32(data.data(), data.size(), 0);
    const DWORD part = Adler32(data.data(), 4000, 0);
    // Seeding the second part with the first part's checksum must give the checksum of the whole
    // buffer.
    EXPECT_EQ(Adler32(data.data() + 4000, data.size() - 4000, part), whole);
}

TEST(FillWordsTest, WritesExactlyTheCount)
{
    WORD words[8];
    std::fill(std::begin(words), std::end(words), WORD(0x1111));
    // Sentinels on both sides show that exactly 5 words are written, starting one word in.
    FillWords(words + 1, 0xABCD, 5);
    const WORD expected[8] = {0x1111, 0xABCD, 0xABCD, 0xABCD, 0xABCD, 0xABCD, 0x1111, 0x1111};
    EXPECT_TRUE(std::equal(std::begin(words), std::end(words), expected));
}

TEST(ProtocolKeyTest, DefaultIsTheSharedKeyAndCanBeReplaced)
{
    static const BYTE kExpected[28] = {'T', 'U', 'V', 'A', '-', 'G', 'R', 'I', 'N', 0, 'H', 'O', 'L', 'M',
                                       'B', 'E', 'R', 'Q', ' ', 'I', 'n', 'd', '.', ' ', 'S', 'A', 0, 0};
    // The key is global, so it is reset first in case another test left a different one.
    ResetProtocolKey();
    EXPECT_EQ(GetProtocolKey(), std::vector<BYTE>(std::begin(kExpected), std::end(kExpected)));

    // Each object gets a fresh key schedule under the key in force.
    BYTE text[16] = "admin";
    BYTE expected[16] = "admin";
    Rc4State state;
    Rc4SetKey(&state, kExpected, sizeof(kExpected));
    Rc4Crypt(&state, expected, sizeof(expected));
    // Each call starts from a fresh key schedule, so a second call undoes the first instead of
    // continuing the stream.
    ProtocolCrypt(text, sizeof(text));
    EXPECT_EQ(std::memcmp(text, expected, sizeof(text)), 0);
    ProtocolCrypt(text, sizeof(text));
    EXPECT_STREQ(reinterpret_cast<const char*>(text), "admin");

    const BYTE other[4] = {1, 2, 3, 4};
    // A zero length or a null pointer is refused with false.
    EXPECT_FALSE(SetProtocolKey(other, 0));
    EXPECT_FALSE(SetProtocolKey(nullptr, 4));
    EXPECT_TRUE(SetProtocolKey(other, sizeof(other)));
    EXPECT_EQ(GetProtocolKey(), std::vector<BYTE>(std::begin(other), std::end(other)));
    ResetProtocolKey();
    EXPECT_EQ(GetProtocolKey(), DefaultProtocolKey());
}

TEST(ProtocolKeyTest, InstallationSettingReplacesTheBuiltInKey)
{
    struct Case {
        const char* text;  // null: not set
        std::vector<BYTE> key;  // empty: the built-in key
    };
    // 514 hex digits decode to 257 bytes, which must be refused.
    const std::string tooLong(2 * 257, 'a');
    const Case cases[] = {
        {nullptr, {}},
        {"", {}},
        {"0102ab", {0x01, 0x02, 0xAB}},
        {"54:55 56", {0x54, 0x55, 0x56}},
        {"012", {}},             // odd digit count
        {"01zz", {}},            // not hex
        {": ", {}},              // no digits
        {tooLong.c_str(), {}},   // 257 bytes
    };
    // The environment variable is saved so that it can be restored after the loop.
    const QByteArray saved = qgetenv("KUV_PROTOCOL_KEY");
    const bool wasSet = qEnvironmentVariableIsSet("KUV_PROTOCOL_KEY");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(unset)");
        if (c.text)
            qputenv("KUV_PROTOCOL_KEY", c.text);
        else
            qunsetenv("KUV_PROTOCOL_KEY");
        // An empty key in the table means the setting falls back to the built-in key. As the
        // "54:55 56" case shows, colons and spaces between pairs are skipped.
        const std::vector<BYTE> expected = c.key.empty() ? DefaultProtocolKey() : c.key;
        EXPECT_EQ(ProtocolKeySetting(), expected);
        // A reset goes back to the installation's key.
        const BYTE other[2] = {9, 9};
        ASSERT_TRUE(SetProtocolKey(other, sizeof(other)));
        // The reset goes back to the key from the environment, not to the built-in one.
        ResetProtocolKey();
        EXPECT_EQ(GetProtocolKey(), expected);
    }
    if (wasSet)
        qputenv("KUV_PROTOCOL_KEY", saved);
    else
        qunsetenv("KUV_PROTOCOL_KEY");
    ResetProtocolKey();
}

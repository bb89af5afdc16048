// Byte order and checksums of the configuration parts and the status record,
// checked against field lists written out here and against zlib's adler32().
#include "dvrlib/DvrConfigCodec.h"
#include "dvrlib/DvrRecords.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Byte offsets of the 2-byte and 4-byte fields. Swapped uses them to build the expected bytes
// without the codec.
struct Fields {
    std::vector<std::size_t> words;
    std::vector<std::size_t> dwords;
};

// The multi-byte fields of the system part, as the DVR documents them.
Fields SystemFieldList()
{
    Fields f;
    f.words = {0, 34, 582, 644, 646};
    f.dwords = {4, 8, 12, 16, 20, 24, 28, 628, 632, 636, 640};
    for (std::size_t k = 0; k <= 14; ++k) {
        f.dwords.push_back(36 + 24 * k);
        f.words.push_back(56 + 24 * k);
        f.words.push_back(58 + 24 * k);
        f.dwords.push_back(652 + 4 * k);
    }
    return f;
}

// Sixteen 80-byte camera entries start at 128, each with a word at its start and 18 dwords at +8
// through +76. The eight-entry and 6×4 tables follow; the last of the grid sits at 3130 + 400 + 60
// = 3590.
Fields CameraFieldList()
{
    Fields f;
    for (std::size_t k = 0; k < 16; ++k) {
        f.words.push_back(128 + 80 * k);
        for (std::size_t a = 8; a <= 76; a += 4)
            f.dwords.push_back(128 + 80 * k + a);
        f.dwords.push_back(1440 + 4 * k);
        f.dwords.push_back(1504 + 4 * k);
        f.words.push_back(1956 + 2 * k);
        f.words.push_back(1988 + 2 * k);
        f.words.push_back(2128 + 2 * k);
        f.words.push_back(2490 + 20 * k);
    }
    for (std::size_t o : {1584, 2068, 2070, 2072, 2074, 2108, 2110, 2112, 2114, 2120, 2122, 2124, 2126, 2176, 2178, 2180, 2182,
                          2184, 3610, 3632})
        f.words.push_back(o);
    for (std::size_t i = 0; i < 8; ++i) {
        f.words.push_back(2188 + 2 * i);
        f.words.push_back(2810 + 20 * i);
        f.words.push_back(2970 + 20 * i);
    }
    for (std::size_t m = 0; m < 6; ++m)
        for (std::size_t i = 0; i < 4; ++i)
            f.words.push_back(3130 + 80 * m + 20 * i);
    return f;
}

// Bytes numbered so that every swap shows.
std::vector<BYTE> Numbered(std::size_t size)
{
    std::vector<BYTE> bytes(size);
    for (std::size_t n = 0; n < size; ++n)
        bytes[n] = static_cast<BYTE>(n * 7 + n / 256);
    return bytes;
}

// Works on its copy: each listed word is reversed first, then each dword.
std::vector<BYTE> Swapped(std::vector<BYTE> bytes, const Fields& fields)
{
    for (std::size_t o : fields.words)
        std::reverse(bytes.begin() + o, bytes.begin() + o + 2);
    for (std::size_t o : fields.dwords)
        std::reverse(bytes.begin() + o, bytes.begin() + o + 4);
    return bytes;
}

// adler32 is seeded with the DVR's start value instead of 1 and covers only the first length
// bytes, which leaves out the checksum word at the end.
DWORD ZlibAdler(const std::vector<BYTE>& bytes, std::size_t length, DWORD start)
{
    return static_cast<DWORD>(adler32(start, bytes.data(), static_cast<uInt>(length)));
}

// Every other field stays zero.
DvrInfoRecord Info(BYTE version, BYTE low)
{
    DvrInfoRecord info{};
    info.version = version;
    info.cameraChecksumLow = low;
    return info;
}

}  // namespace

// Any missing, extra or misplaced swap makes the whole-buffer comparison fail.
TEST(ConfigBlockCodecTest, TurnsExactlyTheListedFields)
{
    struct Case {
        const char* part;
        std::size_t size;
        void (*turn)(BYTE*);
        Fields fields;
    };
    const Case cases[] = {{"system", 1024, TurnSystemPart, SystemFieldList()}, {"camera", 4096, TurnCameraPart, CameraFieldList()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        std::vector<BYTE> bytes = Numbered(c.size);
        c.turn(bytes.data());
        EXPECT_EQ(bytes, Swapped(Numbered(c.size), c.fields));
    }
}

TEST(ConfigBlockCodecTest, SystemPartDecodesWithTheDvrsChecksumAndPortRule)
{
    // The system start is version << 16, here 0x00210000. The camera start also carries the low
    // byte: 0x00210037.
    const DvrInfoRecord info = Info(0x21, 0x37);
    ASSERT_EQ(SystemPartChecksumStart(info), 0x00210000u);
    ASSERT_EQ(CameraPartChecksumStart(info), 0x00210037u);

    // A part as a DVR sends it: port 0, name at 396, checksum by zlib.
    std::vector<BYTE> wire = Numbered(1024);
    // A zero port on the wire must decode as 2710.
    wire[646] = 0;
    wire[647] = 0;
    std::memcpy(&wire[396], "Front desk\0\0\0\0\0\0", 16);
    WriteBE32(&wire[4], 0x11223344);
    WriteBE16(&wire[58 + 24 * 14], 0xBEEF);
    WriteBE32(&wire[652 + 4 * 14], 0xCAFEF00D);
    // The checksum covers bytes 0–1019 and is stored big-endian in the last four bytes.
    WriteBE32(&wire[1020], ZlibAdler(wire, 1020, 0x00210000));

    DvrConfigBlock block{};
    ASSERT_TRUE(DecodeSystemPart(wire.data(), SystemPartChecksumStart(info), block.system));
    EXPECT_EQ(block.Port(), 2710);
    EXPECT_STREQ(block.DvrName(), "Front desk");
    // After decoding, the listed fields read back in host order.
    EXPECT_EQ(GetHost32(block.system, 4), 0x11223344u);
    EXPECT_EQ(GetHost16(block.system, 58 + 24 * 14), 0xBEEF);
    EXPECT_EQ(GetHost32(block.system, 652 + 4 * 14), 0xCAFEF00Du);
    EXPECT_EQ(GetHost32(block.system, 1020), ZlibAdler(wire, 1020, 0x00210000));

    // Written back: the port stays 2710, the checksum is zlib's.
    std::vector<BYTE> back(1024);
    EncodeSystemPart(block.system, SystemPartChecksumStart(info), back.data());
    EXPECT_EQ(ReadBE16(&back[646]), 2710);
    EXPECT_EQ(ReadBE32(&back[1020]), ZlibAdler(back, 1020, 0x00210000));
    wire[646] = back[646];
    wire[647] = back[647];
    std::copy(back.begin() + 1020, back.end(), wire.begin() + 1020);
    EXPECT_EQ(back, wire);

    // A start value of 1 is not the DVR's: the same bytes fail.
    DvrConfigBlock other{};
    // adler32's usual start value of 1 fails.
    EXPECT_FALSE(DecodeSystemPart(wire.data(), 1, other.system));
}

TEST(ConfigBlockCodecTest, EveryFlippedByteFailsTheChecksumAndLeavesThePartAlone)
{
    const DvrInfoRecord info = Info(0x35, 0x02);
    DvrConfigBlock block{};
    const std::vector<BYTE> system = Numbered(1024);
    const std::vector<BYTE> camera = Numbered(4096);
    std::memcpy(block.system, system.data(), 1024);
    std::memcpy(block.camera, camera.data(), 4096);

    std::vector<BYTE> systemWire(1024);
    std::vector<BYTE> cameraWire(4096);
    EncodeSystemPart(block.system, SystemPartChecksumStart(info), systemWire.data());
    EncodeCameraPart(block.camera, CameraPartChecksumStart(info), cameraWire.data());
    // The camera checksum covers 4092 bytes with start 0x00350002.
    EXPECT_EQ(ReadBE32(&cameraWire[4092]), ZlibAdler(cameraWire, 4092, 0x00350002));
    // The numbered bytes put a non-zero value at byte 3 of each entry (131*7 mod 256 = 149), yet
    // the wire carries 0.
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(cameraWire[128 + 80 * c + 3], 0) << c;

    DvrConfigBlock decoded{};
    ASSERT_TRUE(DecodeSystemPart(systemWire.data(), SystemPartChecksumStart(info), decoded.system));
    ASSERT_TRUE(DecodeCameraPart(cameraWire.data(), CameraPartChecksumStart(info), decoded.camera));
    // The round trip gives the part back, but for the checksum word, the
    // port rule and the cleared camera-entry byte.
    std::vector<BYTE> expected = system;
    // A zero port becomes 2710. Here the bytes at 646 decode to a non-zero value, so the value is
    // kept.
    SetHost16(expected.data(), 646, GetHost16(expected.data(), 646) ? GetHost16(expected.data(), 646) : 2710);
    // Only the first 1020 bytes are compared, because the checksum word differs.
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 1020, decoded.system));
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(decoded.camera[128 + 80 * c + 3], 0);
    EXPECT_EQ(decoded.camera[1652], camera[1652]);

    // The flips hit the first byte, the name, the port, the last data byte and the checksum word.
    // Each must fail and leave kept exactly as it was.
    for (std::size_t at : {std::size_t{0}, std::size_t{396}, std::size_t{646}, std::size_t{1019}, std::size_t{1020}, std::size_t{1023}}) {
        std::vector<BYTE> bad = systemWire;
        bad[at] ^= 0x01;
        DvrConfigBlock kept = decoded;
        EXPECT_FALSE(DecodeSystemPart(bad.data(), SystemPartChecksumStart(info), kept.system)) << at;
        EXPECT_EQ(std::memcmp(kept.system, decoded.system, 1024), 0) << at;
    }
    // Byte 3 is the one encoding clears, and flipping it on the wire still fails the check.
    for (std::size_t at : {std::size_t{3}, std::size_t{1652}, std::size_t{3632}, std::size_t{4091}, std::size_t{4095}}) {
        std::vector<BYTE> bad = cameraWire;
        bad[at] ^= 0x80;
        DvrConfigBlock kept = decoded;
        EXPECT_FALSE(DecodeCameraPart(bad.data(), CameraPartChecksumStart(info), kept.camera)) << at;
    }
    // The camera start value carries byte 281 too.
    EXPECT_FALSE(DecodeCameraPart(cameraWire.data(), SystemPartChecksumStart(info), decoded.camera));
}

// The 132-byte record is written big-endian at known offsets. When with124 is false, the value at
// 124 keeps its wire bytes, read in host order.
TEST(ConfigBlockCodecTest, StatusRecordTurnsItsFieldsAndValue124OnlyWhenAsked)
{
    std::vector<BYTE> wire = Numbered(132);
    WriteBE32(&wire[4], 0x00010002);
    WriteBE32(&wire[16 + 4 * 7], 4000000000u);
    WriteBE32(&wire[48], 123456789);
    WriteBE16(&wire[80], 0x8001);
    WriteBE16(&wire[90], 0x00FF);
    WriteBE16(&wire[118], 0x0304);
    WriteBE32(&wire[124], 0x0A0B0C0D);
    for (const bool with124 : {true, false}) {
        DvrStatusRecord record;
        std::memcpy(&record, wire.data(), sizeof(record));
        TurnStatusRecord(&record, with124);
        EXPECT_EQ(record.deviceStatus, 0x00010002u);
        EXPECT_EQ(record.diskSize[7], 4000000000u);
        EXPECT_EQ(record.diskFree[0], 123456789u);
        EXPECT_EQ(record.cameraStatus, 0x8001);
        EXPECT_EQ(record.recordVideo, 0x00FF);
        EXPECT_EQ(record.hardwareModel, 0x0304);
        EXPECT_EQ(record.value124, with124 ? 0x0A0B0C0Du : GetHost32(wire.data(), 124));
        // Bytes without a multi-byte field stay as they came.
        for (std::size_t o : {0, 1, 2, 8, 11, 12, 15, 89, 99, 100, 101, 115, 117, 128})
            EXPECT_EQ(reinterpret_cast<const BYTE*>(&record)[o], wire[o]) << o;
    }
}

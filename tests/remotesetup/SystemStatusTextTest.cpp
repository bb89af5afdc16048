// The status texts of the System Information page: disks with and without
// mirroring, temperatures with their sign, fan states and the span of the
// recordings.
#include "remotesetup/DiskStatusText.h"
#include "remotesetup/SystemStatusText.h"

#include <gtest/gtest.h>

namespace {

// Disks 0-3 of 500, 250, 500, 250 GB with 100, 50, 90, 40 GB free.
DvrStatusRecord Disks(BYTE present, BYTE mirrorPresent, BYTE smart, BYTE error)
{
    DvrStatusRecord s{};
    s.diskStatus = present;
    s.diskStatusAlt = mirrorPresent;
    s.diskSmart = smart;
    s.diskError = error;
    const DWORD sizes[8] = {500000000, 250000000, 500000000, 250000000, 1000000000, 0, 0, 0};
    const DWORD free[8] = {100999999, 50000000, 90000000, 40000000, 7000000, 0, 0, 0};
    for (int d = 0; d < 8; ++d) {
        s.diskSize[d] = sizes[d];
        s.diskFree[d] = free[d];
    }
    return s;
}

TEST(SystemStatusText, DiskTexts)
{
    struct Case {
        BYTE present, smart, error;
        int disk;
        const char* text;
    } cases[] = {
        {0x00, 0x00, 0x00, 0, "N/A"},
        {0x01, 0x00, 0x00, 0, "500GB (100GB free)"},  // free space cut, not rounded
        {0x01, 0x01, 0x00, 0, "500GB (SMART Alert)"},
        {0x01, 0x01, 0x01, 0, "500GB (Error)"},        // the error wins
        {0x02, 0x00, 0x00, 0, "N/A"},
        {0x10, 0x00, 0x00, 4, "1000GB (7GB free)"},    // external disk 1
        {0xFF, 0x00, 0x00, 9, "N/A"},                  // no such disk
    };
    for (const Case& c : cases) {
        const DvrStatusRecord s = Disks(c.present, 0, c.smart, c.error);
        EXPECT_EQ(FormatDiskText(c.disk, s, true), QString::fromUtf8(c.text)) << c.disk << " " << int(c.present);
        EXPECT_EQ(FormatDiskText(c.disk, s, false), QString::fromUtf8(c.text));
    }
}

TEST(SystemStatusText, MirroredDiskTexts)
{
    struct Case {
        BYTE present, smart, error;
        const char* texts[4];
    } cases[] = {
        // Both pairs healthy: the first disk of a pair shows its free space,
        // the second "RAID-1"; a pair shows the size of its first disk.
        {0x0F, 0x00, 0x00, {"500GB (100GB free)", "250GB (50GB free)", "500GB (RAID-1)", "250GB (RAID-1)"}},
        // Disks 2 and 3 missing: 0 and 1 keep their free space, 2 and 3 say their partners are there.
        {0x03, 0x00, 0x00, {"500GB (100GB free)", "250GB (50GB free)", "N/A (RAID-1)", "N/A (RAID-1)"}},
        // Disk 0 in error and disk 2 with a SMART alert.
        {0x05, 0x04, 0x01, {"Error (RAID-1)", "N/A", "500GB (SMART Alert)", "N/A"}},
        // Disk 0 in error with a SMART alert; disk 2 then shows free space.
        {0x05, 0x01, 0x01, {"Error (SMART Alert)", "N/A", "500GB (100GB free)", "N/A"}},
        // Disk 3 alone.
        {0x08, 0x00, 0x00, {"N/A", "N/A (RAID-1)", "N/A", "250GB (50GB free)"}},
    };
    for (const Case& c : cases) {
        const DvrStatusRecord s = Disks(0, c.present, c.smart, c.error);
        for (int d = 0; d < 4; ++d)
            EXPECT_EQ(FormatMirroredDiskText(d, s, true), QString::fromUtf8(c.texts[d]))
                << "present " << int(c.present) << " disk " << d;
    }
    // Byte 12 plays no part in mirroring.
    EXPECT_EQ(FormatMirroredDiskText(0, Disks(0x0F, 0, 0, 0), true), QStringLiteral("N/A"));
}

TEST(SystemStatusText, TemperaturesFansAndSpan)
{
    EXPECT_EQ(FormatTemperature(-5), QString::fromUtf8("-5\u00B0C"));
    EXPECT_EQ(FormatTemperature(41), QString::fromUtf8("41\u00B0C"));
    // A status byte 0xF6 read from the record is -10 degrees.
    DvrStatusRecord s{};
    reinterpret_cast<BYTE*>(&s)[99] = 0xF6;
    EXPECT_EQ(FormatTemperature(s.temperature[0]), QString::fromUtf8("-10\u00B0C"));

    const QString ok = QStringLiteral("OK"), fail = QStringLiteral("Fail"), none = QStringLiteral("N/A");
    const QString fans[3] = {FormatFanState(0x0D, 0, ok, fail, none), FormatFanState(0x0D, 1, ok, fail, none),
                             FormatFanState(0x0D, 2, ok, fail, none)};
    EXPECT_EQ(fans[0], fail);
    EXPECT_EQ(fans[1], ok);
    EXPECT_EQ(fans[2], none);
    EXPECT_EQ(FormatFanState(0x20, 2, ok, fail, none), fail);

    EXPECT_EQ(FormatRecordSpan(s, none), none);
    BYTE* raw = reinterpret_cast<BYTE*>(&s);
    const BYTE span[10] = {5, 59, 8, 23, 1, 31, 2, 12, 36, 37};  // minutes, hours, days, months, years
    for (int i = 0; i < 10; ++i)
        raw[105 + i] = span[i];
    EXPECT_EQ(FormatRecordSpan(s, none), QStringLiteral("2006/02/01   08:05  ~  2007/12/31   23:59"));

    raw[0] = 0x0A, raw[1] = 0xB1, raw[2] = 0x02, raw[102] = 100;
    EXPECT_EQ(FormatMacAndSpeed(s), QStringLiteral("02-7A-C1-0A-B1-02  (100Mbps)"));
}

}  // namespace

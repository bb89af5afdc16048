// The cell texts of the setup grids in their short and long forms.
#include "remotesetup/SetupFormatters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct FormatCase {
    const char* what;
    std::function<QString()> format;
    const char* expected;
};

TEST(SetupFormattersTest, ValuesReadAsTheGridsShowThem)
{
    // Indices are zero-based where the grid counts from one, so channel 0 reads CAM-01, input 7
    // reads #8 and quality 0 reads 1. Negative values mean off or endless. Record speeds count
    // quarter images per second, so 1 reads 1/4, 4 reads 1 and 120 reads 30, while 3 falls to 1/2.
    // Record rate 8 reads 2 in the same way, and 255 is the buffer entry.
    const FormatCase cases[] = {
        {"no camera", [] { return FormatChannelChoice(-1, false); }, "Off"},
        {"no camera, long", [] { return FormatChannelChoice(-1, true); }, "Off"},
        {"camera 1, long", [] { return FormatChannelChoice(0, true); }, "CAM-01"},
        {"camera 12, short", [] { return FormatChannelChoice(11, false); }, "12"},
        {"endless", [] { return FormatDuration(-1, true); }, "INF"},
        {"endless, short", [] { return FormatDuration(-1, false); }, "INF"},
        {"zero seconds count one", [] { return FormatDuration(0, false); }, "1s"},
        {"59 seconds", [] { return FormatDuration(59, true); }, "59 Sec"},
        {"one minute, short", [] { return FormatDuration(60, false); }, "1m"},
        {"600 seconds, long", [] { return FormatDuration(600, true); }, "10 Min"},
        {"600 seconds, short", [] { return FormatDuration(600, false); }, "10m"},
        {"a quarter", [] { return FormatRecordSpeed(1, false); }, "1/4"},
        {"two quarters", [] { return FormatRecordSpeed(2, false); }, "1/2"},
        {"three quarters", [] { return FormatRecordSpeed(3, true); }, "1/2 ips"},
        {"one image", [] { return FormatRecordSpeed(4, false); }, "1"},
        {"thirty images", [] { return FormatRecordSpeed(120, true); }, "30 ips"},
        {"buffer", [] { return FormatRecordRate(255, false); }, "Buf"},
        {"buffer, long", [] { return FormatRecordRate(255, true); }, "Buffer"},
        {"no pre-record, long", [] { return FormatRecordRate(0, true); }, "Off"},
        {"pre-record 2, long", [] { return FormatRecordRate(8, true); }, "2 ips"},
        {"pre-record 2, short", [] { return FormatRecordRate(8, false); }, "2"},
        {"best quality, long", [] { return FormatQualityLevel(0, true); }, "1(High Quality)"},
        {"best quality, short", [] { return FormatQualityLevel(0, false); }, "1"},
        {"middle quality, long", [] { return FormatQualityLevel(4, true); }, "5"},
        {"lowest quality, long", [] { return FormatQualityLevel(8, true); }, "9(Low Quality)"},
        {"lowest sensitivity, long", [] { return FormatSensitivity(0, true); }, "1(Low Sensitivity)"},
        {"highest sensitivity, long", [] { return FormatSensitivity(8, true); }, "9(High Sensitivity)"},
        {"highest sensitivity, short", [] { return FormatSensitivity(8, false); }, "9"},
        {"no input", [] { return FormatInputNumber(-1, false); }, "Off"},
        {"input 1, long", [] { return FormatInputNumber(0, true); }, "#1"},
        {"input 8", [] { return FormatInputNumber(7, false); }, "#8"},
    };
    // Each mismatch streams the case's label after the comparison, so a failure names its entry.
    // EXPECT keeps the loop going, so every case is checked even after one fails.
    for (const FormatCase& c : cases)
        EXPECT_EQ(c.format(), QString::fromLatin1(c.expected)) << c.what;
}

}  // namespace

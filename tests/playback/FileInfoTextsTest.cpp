// The texts of the File Information panel by the recording's values: the
// DVR's language, the camera list's columns in both label forms, and the
// camera count of a record brought into the list's 16 rows.
#include "playback/CCameraRecordList.h"
#include "playback/CFileInfoPage.h"

#include <gtest/gtest.h>

namespace {

TEST(FileInfoTextsTest, LanguageCodesNameTheirLanguage)
{
    // Each row pairs a language byte with its expected label; codes missing from the table, such
    // as 9, 132 and 255, all fall back to "Unknown".
    const struct {
        BYTE code;
        const char* text;
    } rows[] = {
        {0, "English"}, {1, "Dutch"}, {8, "Finnish"}, {9, "Unknown"}, {32, "Czech"}, {128, "Korean"},
        {130, "Chinese(Simplified)"}, {131, "Chinese(Traditional)"}, {132, "Unknown"}, {255, "Unknown"},
    };
    // The code is streamed after each check so that a failure names the byte that produced the
    // wrong label.
    for (const auto& row : rows)
        EXPECT_EQ(CFileInfoPage::LanguageText(row.code), QString(row.text)) << int(row.code);
    // Each of the six bytes is expected as two upper-case hex digits, joined by hyphens in their
    // stored order.
    const BYTE mac[6] = {0x02, 0x7A, 0xC1, 0x00, 0x1A, 0xFF};
    EXPECT_EQ(CFileInfoPage::MacText(mac), QString("02-7A-C1-00-1A-FF"));
}

TEST(FileInfoTextsTest, CameraColumnsInTheShortAndTheLongForm)
{
    using L = CCameraRecordList;
    // One table covers all five column formatters, because each takes the raw byte plus a flag for
    // the long label and returns a QString.
    const struct {
        QString (*text)(BYTE, bool);
        BYTE value;
        const char* shortText;
        const char* longText;
    } rows[] = {
        {L::EventText, 0, "Off", "Off"},
        {L::EventText, 1, "MD", "Motion"},
        {L::EventText, 2, "Sens.", "Sensor"},
        {L::ResolutionText, 0x01, "QCIF", "QCIF"},
        {L::ResolutionText, 0x12, "CIF", "CIF"},
        {L::ResolutionText, 0x03, "Half D1", "Half D1"},
        {L::ResolutionText, 0x09, "D1", "D1"},
        {L::ResolutionText, 0x0A, "QVGA", "QVGA"},
        {L::ResolutionText, 0x00, "D1", "D1"},
        {L::QualityText, 0, "1", "1(High Quality)"},
        {L::QualityText, 4, "5", "5"},
        {L::QualityText, 8, "9", "9(Low Quality)"},
        {L::SpeedText, 0, "1/2", "1/2 ips"},
        {L::SpeedText, 1, "1/4", "1/4 ips"},
        {L::SpeedText, 3, "1/2", "1/2 ips"},
        {L::SpeedText, 4, "1", "1 ips"},
        {L::SpeedText, 120, "30", "30 ips"},
        {L::AudioText, 0, "#1", "#1"},
        {L::AudioText, 15, "#16", "#16"},
        {L::AudioText, 255, "Off", "Off"},
        {L::AudioText, 16, "Off", "Off"},
        {L::PreRecordText, 255, "Buf", "Buffer"},
        {L::PreRecordText, 0, "Off", "Off"},
        {L::PreRecordText, 2, "1/2", "1/2 ips"},
        {L::PreRecordText, 8, "2", "2 ips"},
    };
    // The flag false selects the short label used in the narrow column form, and true selects the
    // long one; both are checked for every row.
    for (const auto& row : rows) {
        EXPECT_EQ(row.text(row.value, false), QString(row.shortText)) << row.shortText;
        EXPECT_EQ(row.text(row.value, true), QString(row.longText)) << row.longText;
    }
}

// A channel-count byte above 16 is cut to 16 so it matches the list's 16 rows: 17 and 255 both
// give 16, while 0 through 16 pass through unchanged.
TEST(FileInfoTextsTest, TheCameraCountOfARecordStaysWithinSixteen)
{
    PlaybackInfoRecord info;
    const struct {
        int count, rows;
    } rows[] = {{0, 0}, {4, 4}, {16, 16}, {17, 16}, {255, 16}};
    for (const auto& row : rows) {
        info.bytes[PlaybackInfoRecord::kChannelCount] = BYTE(row.count);
        EXPECT_EQ(CCameraRecordList::CameraCount(info), row.rows) << row.count;
    }
}

// The version line joins the major, minor and model-value bytes with dots, so 2, 3 and 41 give
// "2.3.41", and no revision part is appended.
TEST(FileInfoTextsTest, TheVersionLineCarriesNoRevision)
{
    PlaybackInfoRecord info;
    info.bytes[PlaybackInfoRecord::kModelCode] = 5;
    info.bytes[PlaybackInfoRecord::kChannelCount] = 16;
    info.bytes[PlaybackInfoRecord::kMajorVersion] = 2;
    info.bytes[PlaybackInfoRecord::kMinorVersion] = 3;
    info.bytes[PlaybackInfoRecord::kModelValue] = 41;
    const QString text = CFileInfoPage::VersionText(info);
    EXPECT_TRUE(text.contains("2.3.41")) << text.toStdString();
    EXPECT_FALSE(text.contains("Rev"));
}

}  // namespace

/*
 * Checks the pure naming helpers that need no DVR. ComposeSnapshotName builds a snapshot path from
 * the option bits, folder, DVR name, MAC and a fixed time. NextFreeSnapshotName picks the first
 * unused "(n)" counter on disk. SnapshotTypeHook rewrites a typed name to the extension of the
 * file type chosen in a save dialog.
 */
#include "live/SnapshotFiles.h"
#include "services/SnapshotName.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {
// A fixed clock, so the date and time parts in the expected names are known: 20260307 and 090504.
const QDateTime kNow(QDate(2026, 3, 7), QTime(9, 5, 4));
}

TEST(SnapshotName, ComposedFromTheOptionBits)
{
    struct Row {
        uint8_t options;
        const char* dvr;
        const char* mac;
        const char* expected;
    };
    // Read off the rows: 0x01 gives JPG, 0x10 the DVR name, 0x08 the MAC in upper case, 0x04 the
    // date, and 0x02 the time. 0x06 gives "20260307-090504" and 0x02 alone "090504". Empty parts
    // are skipped, and with none left the name is Untitled. Slashes and backslashes in the DVR
    // name become "_", and ".." collapses to ".", so "../../etc/x" gives "._._etc_x".
    const Row rows[] = {
        {0x80, "Lobby", "3a0f11", "/snap/Untitled.BMP"},
        {0x81, "Lobby", "3a0f11", "/snap/Untitled.JPG"},
        {0x1F, "Lobby", "3a0f11", "/snap/Lobby-3A0F11-20260307-090504.JPG"},
        {0x10, "Lobby", "", "/snap/Lobby.BMP"},
        {0x18, "", "", "/snap/Untitled.BMP"},  // no session: neither part
        {0x08, "Lobby", "3a0f11", "/snap/3A0F11.BMP"},
        {0x06, "Lobby", "3a0f11", "/snap/20260307-090504.BMP"},
        {0x02, "", "", "/snap/090504.BMP"},
        {0x10, "../../etc/x", "", "/snap/._._etc_x.BMP"},
        {0x10, "a\\b..c", "", "/snap/a_b.c.BMP"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(ComposeSnapshotName(row.options, "/snap/", row.dvr, row.mac, kNow), QString(row.expected));
    }
    // A folder without a trailing slash still gets one before the name.
    EXPECT_EQ(ComposeSnapshotName(0x80, "/snap", "", "", kNow), QString("/snap/Untitled.BMP"));
}

TEST(SnapshotName, IndexingTakesTheFirstFreeCounter)
{
    QTemporaryDir dir;
    const uint8_t pixel[4] = {1, 2, 3, 0};
    // Only the path is composed here; nothing exists yet, yet the first free name is already
    // "(1)", so the plain name never counts as free.
    const QString first = ComposeSnapshotName(0xE0, dir.path(), "", "", kNow);
    EXPECT_EQ(NextFreeSnapshotName(first), dir.filePath("Untitled(1).BMP"));
    ASSERT_TRUE(SaveBmpFile(pixel, 1, 1, first));
    const QString second = NextFreeSnapshotName(first);
    EXPECT_EQ(second, dir.filePath("Untitled(1).BMP"));
    ASSERT_TRUE(SaveBmpFile(pixel, 1, 1, second));
    EXPECT_EQ(NextFreeSnapshotName(first), dir.filePath("Untitled(2).BMP"));
    // The dot in the folder "a.b" is not taken for an extension, and a name without one gets the
    // counter at its end.
    EXPECT_EQ(NextFreeSnapshotName(dir.filePath("a.b/Cam")), dir.filePath("a.b/Cam(1)"));
}

TEST(SnapshotName, TheSaveDialogsNameFollowsTheChosenType)
{
    struct Row {
        const char* typed;
        const char* type;
        const char* expected;
    };
    // The extension comes from the filter's pattern in lower case and replaces everything after
    // the first dot of the typed name. A pattern with no dot leaves the name as typed.
    const Row rows[] = {
        {"Lobby-20260307.BMP", "JPEG Files(.jpg) (*.jpg)", "Lobby-20260307.jpg"},
        {"Untitled.JPG", "Bitmap Files(.bmp) (*.bmp)", "Untitled.bmp"},
        {"Untitled", "JPEG Files(.jpg) (*.jpg)", "Untitled.jpg"},
        {"a.b.c", "Bitmap Files(.bmp) (*.bmp)", "a.bmp"},  // cut at the first dot
        {"Untitled.BMP", "All Files (*)", "Untitled.BMP"},  // a type without a dot
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        EXPECT_EQ(SnapshotTypeHook(row.typed, row.type), QString(row.expected));
    }
}

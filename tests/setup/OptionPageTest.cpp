// The Option page against a real work copy and main file: the file-name
// preview, the date and time samples, the rows a User may change, Default,
// the folder check, and Apply, which writes the options and the
// automatic-login marks into both files and into GlobalOptions.
#include "setup/COptionPage.h"
#include "setup/CSetupDialog.h"
#include "setup/SetupMessages.h"

#include "live/CKUVView.h"
#include "platform/CodePage.h"
#include "services/AppGlobals.h"

#include "SetupTestSupport.h"

#include <QTemporaryDir>

#include <ctime>
#include <map>

namespace {

// Reads the first option row of the work copy (workCopy true) or of the main file (false). EXPECT
// is used instead of ASSERT because gtest's ASSERT macros can only return from void functions; a
// failed open or an empty table is recorded and the test goes on.
OptionRecord StoredOptions(bool workCopy)
{
    COptionTable t;
    EXPECT_TRUE(SUCCEEDED(t.Open(QString(), workCopy)));
    EXPECT_EQ(t.MoveFirst(), S_OK);
    return t.Rec();
}

// USER_ID -> the automatic-login mark.
std::map<QString, bool> Marks(bool workCopy)
{
    // Keyed by user id so a test can pick one user with at() or walk every user. A repeated id
    // would keep the mark of the last row read.
    std::map<QString, bool> marks;
    CUserTable t;
    EXPECT_TRUE(SUCCEEDED(t.Open(QString(), workCopy)));
    // The loop stops at the first result other than S_OK, so an empty table leaves the map empty.
    for (HRESULT hr = t.MoveFirst(); hr == S_OK; hr = t.MoveNext())
        marks[FieldText(t.m_UserId)] = (t.m_UserLevel & CKUVView::kUserLevelAutoLogin) != 0;
    return marks;
}

// Apply writes into the shared GlobalOptions, so each test saves it after filling the installation
// and restores it on tear-down; otherwise the next test would start from the options this one
// applied.
class OptionPageTest : public SetupTest {
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        FillInstallation();
        m_saved = GlobalOptions;
    }
    void TearDown() override
    {
        // The page is released before the dialog it was made on, so it never outlives that dialog;
        // GlobalOptions is restored only once both are gone.
        m_page.reset();
        m_dialog.reset();
        GlobalOptions = m_saved;
        SetupTest::TearDown();
    }
    // Level 1 opens the page as a Manager and level 0 as a User, both under the id "admin". The
    // title is set to "Option", the caption the message-box checks expect.
    COptionPage& Open(bool manager)
    {
        m_dialog = std::make_unique<CSetupDialog>(nullptr, SetupUser{manager ? 1 : 0, QStringLiteral("admin"), QString(), true});
        m_dialog->setWindowTitle(QStringLiteral("Option"));
        m_page = std::make_unique<COptionPage>(m_dialog.get());
        return *m_page;
    }
    // Column 1 is the value column. The text is put in first so that the page finds the new text
    // when it handles UM_PROPLIST_CHANGED, which carries the row and column.
    void Choose(int row, const QString& text)
    {
        m_page->List().SetItemText(row, 1, text);
        m_page->SendMessage(UM_PROPLIST_CHANGED, WPARAM(row), 1);
    }
    // Shows what the value column holds now, which is how these tests see the page redraw a row.
    QString Shown(int row) { return m_page->List().GetItemText(row, 1); }

    OptionRecord m_saved{};
    std::unique_ptr<CSetupDialog> m_dialog;
    std::unique_ptr<COptionPage> m_page;
};

// FileNamePreview is static, so this table needs no page. Each case pairs a capture byte with its
// expected preview, and the byte is streamed into the failure text to show which case failed.
TEST_F(OptionPageTest, FileNamePreviewAndSamples)
{
    struct Case {
        BYTE capture;
        const char* name;
    } cases[] = {{0, "Untitled.BMP"},
                 {1, "Untitled.JPG"},
                 {6, "20010117-235959.BMP"},
                 {0x1F, "DVR-ABCDEF-20010117-235959.JPG"},
                 {0x08, "ABCDEF.BMP"},
                 {0xF2, "DVR-235959.BMP"}};
    for (const Case& c : cases)
        EXPECT_EQ(COptionPage::FileNamePreview(c.capture), QString::fromLatin1(c.name)) << int(c.capture);

    // The samples are the time library's own texts of 2001-11-22 23:22:33.
    COptionPage& page = Open(true);
    // tm_year counts from 1900 (101 gives 2001) and tm_mon from 0 (10 gives November). tm_wday 4
    // (Thursday) and tm_yday 325 (the 326th day) keep the struct consistent even though none of
    // the formats below print them.
    std::tm t{};
    t.tm_year = 101;
    t.tm_mon = 10;
    t.tm_mday = 22;
    t.tm_wday = 4;
    t.tm_yday = 325;
    t.tm_hour = 23;
    t.tm_min = 22;
    t.tm_sec = 33;
    // The position of a format in these lists is the value stored for that choice. For example,
    // the third time choice stores m_TimeFmt 2, as checked at the end of this test.
    const char* dates[12] = {"%Y-%m-%d", "%m-%d-%Y", "%d-%m-%Y", "%Y/%m/%d", "%m/%d/%Y", "%d/%m/%Y",
                             "%Y-%b-%d", "%b-%d-%Y", "%d-%b-%Y", "%Y/%b/%d", "%b/%d/%Y", "%d/%b/%Y"};
    const char* times[3] = {"%I:%M:%S %p", "%p %I:%M:%S", "%H:%M:%S"};
    // strftime writes at most 64 bytes, terminator included. The buffer starts zeroed.
    auto strf = [&](const char* format) {
        char text[64] = {};
        std::strftime(text, sizeof text, format, &t);
        return QString::fromLatin1(text);
    };
    const QStringList dateChoices = page.Choices(COptionPage::ROW_DATE_FORMAT);
    ASSERT_EQ(dateChoices.size(), 12);
    for (int f = 0; f < 12; ++f)
        EXPECT_EQ(dateChoices[f], strf(dates[f])) << f;
    const QStringList timeChoices = page.Choices(COptionPage::ROW_TIME_FORMAT);
    ASSERT_EQ(timeChoices.size(), 3);
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(timeChoices[f], strf(times[f])) << f;
    EXPECT_EQ(dateChoices[0], "2001-11-22");
    EXPECT_EQ(timeChoices[0], "11:22:33 PM");

    // Choosing a file type redraws the preview from the edited byte.
    Choose(COptionPage::ROW_NAME_DATE, QStringLiteral("Not Use"));
    Choose(COptionPage::ROW_NAME_TIME, QStringLiteral("Not Use"));
    // With the date and time parts set to "Not Use", the preview is reduced to "Untitled", so only
    // the file type changes it.
    EXPECT_EQ(Shown(COptionPage::ROW_FILE_NAME), "Untitled.BMP");
    Choose(COptionPage::ROW_FILE_TYPE, QStringLiteral("JPG"));
    EXPECT_EQ(Shown(COptionPage::ROW_FILE_NAME), "Untitled.JPG");
    Choose(COptionPage::ROW_TIME_FORMAT, timeChoices[2]);
    EXPECT_EQ(page.Edited().m_TimeFmt, 2);
}

// Apply must reach three places: the work copy, the main file and GlobalOptions.
TEST_F(OptionPageTest, ApplyWritesTheOptionsAndTheAutoLoginMarksIntoBothFiles)
{
    COptionPage& page = Open(true);
    // ASSERT because every Choose below writes into a row by its fixed number.
    ASSERT_EQ(page.List().GetItemCount(), COptionPage::kRowCount);
    // Choosing the user "guard" is expected to set the login bit and to mark only that user's row.
    Choose(COptionPage::ROW_AUTO_LOGIN, QStringLiteral("guard"));
    Choose(COptionPage::ROW_AUTO_EXIT, QStringLiteral("On"));
    Choose(COptionPage::ROW_SAVE_AAC, QStringLiteral("No"));
    Choose(COptionPage::ROW_DATE_FORMAT, page.Choices(COptionPage::ROW_DATE_FORMAT)[7]);
    Choose(COptionPage::ROW_OVERWRITE, QStringLiteral("Indexing"));
    page.OnApply();
    // Both files are checked with the same expectations; the flag in the failure text tells them
    // apart.
    for (bool workCopy : {true, false}) {
        const OptionRecord r = StoredOptions(workCopy);
        EXPECT_EQ(r.m_AutoLogon, kAutoLogonLoginBit | kAutoLogonExitBit) << workCopy;
        EXPECT_EQ(r.m_SaveAac, 0) << workCopy;
        EXPECT_EQ(r.m_DateFmt, 7) << workCopy;
        // Choosing "Indexing" for the overwrite row is expected to set both bits under 0x60.
        EXPECT_EQ(r.m_Capture & 0x60, 0x60) << workCopy;
        const std::map<QString, bool> marks = Marks(workCopy);
        EXPECT_TRUE(marks.at(QStringLiteral("guard"))) << workCopy;
        // "admin" is the logged-in Manager but gets no mark, so the mark follows the chosen user.
        EXPECT_FALSE(marks.at(QStringLiteral("admin"))) << workCopy;
    }
    EXPECT_EQ(GlobalOptions.m_SaveAac, 0) << "the event receiver reads it at the next push";
    EXPECT_EQ(GlobalOptions.m_DateFmt, 7);
    EXPECT_EQ(GlobalOptions.m_AutoLogon, kAutoLogonLoginBit | kAutoLogonExitBit);

    // The setup dialog's Cancel drops the work copy: the main file alone
    // decides, and it names no other user.
    Choose(COptionPage::ROW_AUTO_LOGIN, QStringLiteral("Off"));
    // With automatic login off, the login bit is cleared in the main file, and every user's mark
    // is cleared in both files, not only guard's.
    page.OnApply();
    EXPECT_EQ(StoredOptions(false).m_AutoLogon & kAutoLogonLoginBit, 0);
    for (const auto& [id, marked] : Marks(false))
        EXPECT_FALSE(marked) << qPrintable(id);
    for (const auto& [id, marked] : Marks(true))
        EXPECT_FALSE(marked) << qPrintable(id);
}

TEST_F(OptionPageTest, ApplySaysWhenTheOptionsCannotBeStored)
{
    COptionPage& page = Open(true);
    // The first Apply succeeds, so no message box is shown.
    Choose(COptionPage::ROW_DATE_FORMAT, page.Choices(COptionPage::ROW_DATE_FORMAT)[5]);
    page.OnApply();
    EXPECT_TRUE(m_prompt->Questions().empty()) << "stored: nothing to tell";

    // The main file has lost its option row: nothing can be written there.
    {
        // The table is closed at the end of this block. Removing the only option row of the main
        // file makes the next write to it fail.
        COptionTable t;
        ASSERT_TRUE(SUCCEEDED(t.Open(QString(), false)));
        ASSERT_TRUE(SUCCEEDED(t.DeleteSelected()));
    }
    Choose(COptionPage::ROW_DATE_FORMAT, page.Choices(COptionPage::ROW_DATE_FORMAT)[7]);
    page.OnApply();
    ASSERT_EQ(m_prompt->Questions().size(), 1);
    EXPECT_EQ(m_prompt->Questions()[0].text, "The options could not be saved; they stay in force until the program ends.");
    EXPECT_EQ(m_prompt->Questions()[0].caption, "Option");
    // One box with the OK button and the error icon.
    EXPECT_EQ(m_prompt->Questions()[0].flags, UINT(MB_OK | MB_ICONERROR));
    // A failed write to the main file is reported but not undone: GlobalOptions and the work copy
    // keep the new date format.
    EXPECT_EQ(GlobalOptions.m_DateFmt, 7) << "in force all the same";
    EXPECT_EQ(StoredOptions(true).m_DateFmt, 7) << "the work copy took them";
}

TEST_F(OptionPageTest, AUserChangesOnlyHisRowsAndDefaultKeepsTheManagersOnes)
{
    {
        // These stored values are written before the page opens, so the page loads them. SaveAac 7
        // lies outside the two values the row offers.
        COptionTable t;
        ASSERT_TRUE(SUCCEEDED(t.Open(QString(), true)));
        ASSERT_EQ(t.MoveFirst(), S_OK);
        t.m_AutoLogon = kAutoLogonExitBit;
        t.m_DirectX9 = 0;
        t.m_LiveUpdate = 1;
        t.m_SaveAac = 7;
        t.m_Capture = 0x9F;
        t.m_DateFmt = 3;
        ASSERT_EQ(t.SetData(), S_OK);
    }
    // Open(false) opens the page as a User.
    COptionPage& page = Open(false);
    ASSERT_EQ(page.List().GetItemCount(), COptionPage::kRowCount);
    for (int row = 0; row < COptionPage::kRowCount; ++row) {
        // A non-zero item data marks a row a User may change: rows 4 to 11, 13 and 14. Every other
        // row is locked.
        const bool changeable = (row >= 4 && row <= 11) || row == 13 || row == 14;
        EXPECT_EQ(page.List().GetItemData(row) != 0, changeable) << row;
    }
    // 7 matches neither choice, so the cell is left blank.
    EXPECT_EQ(Shown(COptionPage::ROW_SAVE_AAC), "") << "neither 0 nor 1";
    EXPECT_EQ(Shown(COptionPage::ROW_UPDATE_CHECK), "Start up");
    EXPECT_EQ(Shown(COptionPage::ROW_JOYSTICK), "No");

    // A User's Default resets only the rows he may change: capture 6, date format 0 and the
    // default snapshot folder. AutoLogon, DirectX9, LiveUpdate and SaveAac keep the values stored
    // above.
    page.OnDefault();
    EXPECT_EQ(page.Edited().m_Capture, 6);
    EXPECT_EQ(page.Edited().m_DateFmt, 0);
    EXPECT_EQ(page.Edited().m_AutoLogon, kAutoLogonExitBit);
    EXPECT_EQ(page.Edited().m_DirectX9, 0);
    EXPECT_EQ(page.Edited().m_LiveUpdate, 1);
    EXPECT_EQ(page.Edited().m_SaveAac, 7);
    // ReadPathField reads at most 256 characters of the fixed-size path field.
    EXPECT_EQ(ReadPathField(page.Edited().m_CaptureDir, 256), COptionPage::DefaultSnapshotFolder());
    // Default counts as applied: a re-selection shows it, not the stored row.
    page.SendMessage(UM_TREE_REFRESH, 0, 0);
    // Capture byte 6 gives the date-time name, as in the case table of the first test.
    EXPECT_EQ(Shown(COptionPage::ROW_FILE_NAME), "20010117-235959.BMP");
    // Default edits only the page's copy; the work copy still holds 0x9F until Apply.
    EXPECT_EQ(StoredOptions(true).m_Capture, 0x9F) << "nothing written before Apply";

    // A Manager's Default resets everything.
    m_page.reset();
    // The page was dropped first, then Open replaces the dialog, in the same order as TearDown.
    COptionPage& manager = Open(true);
    manager.OnDefault();
    // A Manager's Default gives the values a User's Default left alone: AutoLogon 0, DirectX9 1
    // and SaveAac 1.
    EXPECT_EQ(manager.Edited().m_AutoLogon, 0);
    EXPECT_EQ(manager.Edited().m_DirectX9, 1);
    EXPECT_EQ(manager.Edited().m_SaveAac, 1);
}

TEST_F(OptionPageTest, TheSaveDirectoryMustBeAnExistingFolder)
{
    COptionPage& page = Open(false);
    // QTemporaryDir makes a real folder and removes it when the test ends.
    QTemporaryDir folder;
    Choose(COptionPage::ROW_SAVE_DIRECTORY, folder.path());
    // The page stores the chosen folder with a trailing "/".
    EXPECT_EQ(Shown(COptionPage::ROW_SAVE_DIRECTORY), folder.path() + "/");
    EXPECT_EQ(ReadPathField(page.Edited().m_CaptureDir, 256), folder.path() + "/");

    // A path that was never created under the temporary folder fails the existence check.
    Choose(COptionPage::ROW_SAVE_DIRECTORY, folder.path() + "/missing");
    ASSERT_EQ(m_prompt->Questions().size(), 1);
    // The text is a fixed line, CRLF, then the refused path.
    EXPECT_EQ(m_prompt->Questions()[0].text, "Invalid directory error\r\n" + folder.path() + "/missing");
    EXPECT_EQ(m_prompt->Questions()[0].caption, "Option");
    EXPECT_EQ(ReadPathField(page.Edited().m_CaptureDir, 256), folder.path() + "/") << "the folder before stays";
    // Apply stores the last accepted folder, never the refused text.
    page.OnApply();
    EXPECT_EQ(ReadPathField(StoredOptions(false).m_CaptureDir, 256), folder.path() + "/");
    EXPECT_EQ(ReadPathField(GlobalOptions.m_CaptureDir, 256), folder.path() + "/");
}

}  // namespace

// The segment save dialog's texts and choices: the size with its thousands
// separators, the file name, the minutes brought into the recording and
// the controls each enable word leaves usable.
#include "MainWindowTestSupport.h"

#include "playback/CSegmentSaveDialog.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// The singular unit is used only for zero; one byte still reads "Bytes". Digits are grouped by
// threes from the right. The 5,000,000,000 row needs more than 32 bits, so the total travels as a
// 64-bit ULONGLONG.
TEST(SegmentSaveDialogTest, SizeTextGroupsThousandsAndNamesTheUnit)
{
    const struct {
        ULONGLONG total;
        const char* text;
    } rows[] = {
        {0, "0 Byte"},         {1, "1 Bytes"},           {999, "999 Bytes"},
        {1000, "1,000 Bytes"}, {1001, "1,001 Bytes"},    {1234567, "1,234,567 Bytes"},
        {100000, "100,000 Bytes"}, {5000000000ull, "5,000,000,000 Bytes"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CSegmentSaveDialog::SizeText(row.total), QString(row.text)) << row.total;
}

// A name is the cleaned label, "@", the base's stem, then, unless all is saved, a bracket with the
// mask as four hex digits and start and end as two digits each (0x000F, 5, 30 gives [000F0530]).
// The extension is .exe when exe is set, else .zb3.
TEST(SegmentSaveDialogTest, FileNameCarriesTheChoiceAndACleanedLabel)
{
    const QString base = QStringLiteral("202401010000000.zb3");
    const struct {
        const char* label;
        bool saveAll;
        WORD mask;
        int start, end;
        bool exe;
        const char* name;
    } rows[] = {
        {"Local", false, 0x000F, 5, 30, false, "Local@202401010000000[000F0530].zb3"},
        {"Local", true, 0x000F, 5, 30, false, "Local@202401010000000.zb3"},
        {"Lobby", false, 0x8001, 0, 59, true, "Lobby@202401010000000[80010059].exe"},
        // A DVR's name cannot take the file out of the chosen folder.
        {"../../etc/x", false, 0x0001, 1, 2, false, "._._etc_x@202401010000000[00010102].zb3"},
        {"a\\b", true, 0, 0, 0, false, "a_b@202401010000000.zb3"},
    };
    for (const auto& row : rows) {
        const QString name = CSegmentSaveDialog::SegmentFileName(row.label, base, row.saveAll, row.mask, row.start,
                                                                 row.end, row.exe);
        EXPECT_EQ(name, QString(row.name)) << row.label;
        // In the cleaning rows each slash or backslash becomes an underscore and ".." becomes one
        // dot, so "../../etc/x" yields "._._etc_x". No resulting name may hold a slash.
        EXPECT_FALSE(name.contains('/'));
    }
}

// first and last count seconds into the hour: 130 = 2 * 60 + 10 and 2490 = 41 * 60 + 30, so whole
// minutes 2 to 41 are open. A start below 2 rises to 2, and one past the end minute drops to it
// (50 with end 30 gives 30). An end below the start rises to the start, and one past 41 is cut to
// 41.
TEST(SegmentSaveDialogTest, MinutesAreBroughtIntoTheRecording)
{
    // A recording from 2:10 to 41:30 of its hour.
    const WORD first = 130, last = 2490;
    const struct {
        int typed, other, start, end;
    } rows[] = {
        // typed start, end minute -> start
        {0, 41, 2, -1}, {-3, 41, 2, -1}, {2, 41, 2, -1}, {10, 41, 10, -1}, {50, 30, 30, -1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CSegmentSaveDialog::ClampStartMinute(row.typed, first, row.other), row.start) << row.typed;
    const struct {
        int typed, start, end;
    } ends[] = {
        {1, 5, 5}, {5, 5, 5}, {20, 5, 20}, {41, 5, 41}, {42, 5, 41}, {99, 5, 41},
    };
    for (const auto& row : ends)
        EXPECT_EQ(CSegmentSaveDialog::ClampEndMinute(row.typed, row.start, last), row.end) << row.typed;
}

class SegmentSaveDialogViewTest : public MainWindowRoadTest {};

TEST_F(SegmentSaveDialogViewTest, EnableWordsDecideTheControlsAndTheButtonsShown)
{
    OpenMainWindow();
    // Mode 1 lets Save All be enabled, unlike mode 2 further down. The player path names nothing,
    // so the self-playing option stays disabled in every row. The path is cleared right after
    // construction so no later code inherits it.
    view->m_functionMode = 1;
    // No player to carry: no self-playing file.
    CSegmentSaveDialog::SetPlayerPath(QStringLiteral("/nonexistent/kuv-player"));
    // No playback: nothing to save from, only Close.
    CSegmentSaveDialog dialog(view);
    CSegmentSaveDialog::SetPlayerPath(QString());
    EXPECT_EQ(dialog.State(), ISegmentSaveDialog::kFailure);
    EXPECT_TRUE(dialog.m_close->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.m_save->isVisibleTo(&dialog));

    const struct {
        DWORD word;
        bool camera1, camera2, minutes, folder, saveAll, abort, save, saveEnabled, cancel, close, active;
    } rows[] = {
        {0x0003 + CSegmentSaveDialog::kIdleWord, true, true, true, false, true, false, true, false, false, true, false},
        {0x0001 + CSegmentSaveDialog::kEstimatedWord, true, false, true, true, true, false, true, true, false, true, false},
        {CSegmentSaveDialog::kSaveAllWord, false, false, false, true, true, false, true, true, false, true, false},
        {CSegmentSaveDialog::kRunningWord, false, false, false, false, false, true, false, false, true, false, true},
    };
    // Each word is camera enable bits plus one of the dialog's state words, and ControlMask must
    // echo it unchanged. No word sets camera 3's bit. Idle shows Save disabled and the folder
    // button off; Estimated enables both; Save All also disables the cameras and minutes; Running
    // swaps Save and Close for Abort and Cancel.
    for (const auto& row : rows) {
        dialog.EnableControls(row.word);
        SCOPED_TRACE(QString::number(row.word, 16).toStdString());
        EXPECT_EQ(dialog.ControlMask(), row.word);
        EXPECT_EQ(dialog.m_cameras[0]->isEnabled(), row.camera1);
        EXPECT_EQ(dialog.m_cameras[1]->isEnabled(), row.camera2);
        EXPECT_FALSE(dialog.m_cameras[2]->isEnabled());
        EXPECT_EQ(dialog.m_startMinute->isEnabled(), row.minutes);
        EXPECT_EQ(dialog.m_endMinute->isEnabled(), row.minutes);
        EXPECT_EQ(dialog.m_folderButton->isEnabled(), row.folder);
        EXPECT_EQ(dialog.m_saveAll->isEnabled(), row.saveAll);
        EXPECT_EQ(dialog.m_abort->isVisibleTo(&dialog), row.abort);
        EXPECT_EQ(dialog.m_save->isVisibleTo(&dialog), row.save);
        EXPECT_EQ(dialog.m_save->isEnabled(), row.saveEnabled);
        EXPECT_EQ(dialog.m_cancel->isVisibleTo(&dialog), row.cancel);
        EXPECT_EQ(dialog.m_close->isVisibleTo(&dialog), row.close);
        EXPECT_FALSE(dialog.m_exeOption->isEnabled()) << "no player to carry";
    }
    // Save All is never offered in the Control mode.
    view->m_functionMode = 2;
    dialog.EnableControls(CSegmentSaveDialog::kSaveAllWord);
    EXPECT_FALSE(dialog.m_saveAll->isEnabled());

    // Exactly one state text at a time.
    for (int state = 0; state < 6; ++state) {
        // Showing a state must hide the texts of the other five.
        dialog.ShowSaveState(state);
        for (int n = 0; n < 6; ++n)
            EXPECT_EQ(dialog.m_stateTexts[n]->isVisibleTo(&dialog), n == state) << state;
    }
}

// Each WriteSelfExe call here fails, and a failed call must delete the target: an empty file, a
// file that does not exist, and a 4096-byte file whose player path names nothing. The player path
// is static, so it is cleared at the end.
TEST_F(SegmentSaveDialogViewTest, ASelfPlayingFileThatCannotBeFinishedIsAFailure)
{
    OpenMainWindow();
    CSegmentSaveDialog::SetPlayerPath(QStringLiteral(KUV_PLAYER_BINARY));
    CSegmentSaveDialog dialog(view);
    // With a player the option follows its enable bit.
    dialog.EnableControls(0x1 + CSegmentSaveDialog::kEstimatedWord);
    EXPECT_TRUE(dialog.m_exeOption->isEnabled());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Nothing behind the launcher, no file, or no player to append.
    const QString empty = folder.filePath("empty.exe");
    QFile file(empty);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(dialog.WriteSelfExe(empty));
    EXPECT_FALSE(QFileInfo::exists(empty)) << "a file that cannot be finished is deleted";
    EXPECT_FALSE(dialog.WriteSelfExe(folder.filePath("missing.exe")));
    // A launcher and clip whose player cannot be read: deleted too.
    const QString unfinished = folder.filePath("unfinished.exe");
    QFile clip(unfinished);
    ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    clip.write(QByteArray(4096, 'x'));
    clip.close();
    CSegmentSaveDialog::SetPlayerPath(folder.filePath("kuv-player"));
    EXPECT_FALSE(dialog.WriteSelfExe(unfinished));
    EXPECT_FALSE(QFileInfo::exists(unfinished));
    CSegmentSaveDialog::SetPlayerPath(QString());
}

}  // namespace

// The Open File dialog's windows without a DVR: the Local File tab with its
// recent files in the profile, dropped files, the keys, and the Remote File
// and Time/Date Search tabs over entries given to the dialog.
#include "PlaybackTestEntries.h"
#include "TestUtil.h"

#include "playback/CLocalFilePage.h"
#include "playback/COpenFileDialog.h"
#include "playback/CRemoteFilePage.h"
#include "playback/CSearchTimeline.h"
#include "playback/CTimeSearchPage.h"

#include "platform/CProfile.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Recent files live in this profile section as a count under LocalFileCount and as paths under
// LocalFile0, LocalFile1 and so on. WriteRecent and ReadRecent both use that layout.
const QString kSection = QStringLiteral("LocalPlay");

// Each case gets its own temporary folder and starts with an empty recent list. The dialog's
// static script and clock hooks are cleared afterwards so they don't carry into later cases.
class OpenFileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The profile persists between runs, so emptying the list here keeps recent files from
        // earlier cases out of the dialog.
        WriteRecent({});
    }
    void TearDown() override
    {
        // Both hooks are static on the dialog class, so they outlive the dialog that used them and
        // must be reset here.
        COpenFileDialog::SetScript(nullptr);
        COpenFileDialog::SetClock(nullptr);
    }
    // Each file holds 2048 bytes, which the list shows as "   2 KB".
    QString MakeFile(const QString& name)
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'x'));
        return file.fileName();
    }
    static void WriteRecent(const QStringList& paths)
    {
        CProfile profile;
        profile.WriteProfileInt(kSection, QStringLiteral("LocalFileCount"), int(paths.size()));
        for (int n = 0; n < paths.size(); ++n)
            profile.WriteProfileString(kSection, QStringLiteral("LocalFile%1").arg(n), paths[n]);
    }
    static QStringList ReadRecent()
    {
        CProfile profile;
        QStringList paths;
        const int count = profile.GetProfileInt(kSection, QStringLiteral("LocalFileCount"), 0);
        for (int n = 0; n < count; ++n)
            paths.append(profile.GetProfileString(kSection, QStringLiteral("LocalFile%1").arg(n)));
        return paths;
    }
    // Runs the dialog without a DVR through the script.
    int Run(COpenFileDialog& dialog, COpenFileDialog::Script script)
    {
        // The script is installed on the class before DoModal. The return value is the dialog's
        // result, such as IDOK or IDCANCEL.
        COpenFileDialog::SetScript(std::move(script));
        return dialog.DoModal();
    }

    // The folder and every file made in it are removed when the fixture is destroyed.
    QTemporaryDir folder;
};

}  // namespace

TEST_F(OpenFileDialogTest, WithoutADvrOnlyLocalFilesAreOfferedAndRecentFilesCompareExactly)
{
    const QString lower = MakeFile("gate.zb3");
    const QString upper = MakeFile("GATE.zb3");
    const QString gone = folder.filePath("deleted.zb3");
    // The list mixes two names that differ only in case, a path that doesn't exist and an empty
    // entry, which together cover the dialog's filtering and exact comparison.
    WriteRecent({upper, gone, QString(), lower});

    // Although the Time Search tab is requested, no session exists, so only the Local File tab may
    // appear.
    COpenFileDialog dialog(COpenFileDialog::kTimeSearchTab, nullptr);
    CAppDvrSession* none = nullptr;
    // The dialog reads its session through this pointer to a pointer, and that inner pointer is
    // null here, so no DVR is connected.
    dialog.m_sessionPointer = &none;
    const int result = Run(dialog, [&](COpenFileDialog& d) {
        EXPECT_EQ(d.TabBar()->count(), 1);
        EXPECT_EQ(d.TabBar()->tabText(0), QStringLiteral("Local File"));
        CLocalFilePage* page = d.LocalFilePage();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->isVisible());
        // The deleted file and the empty entry are left out; both cases stay.
        EXPECT_EQ(page->RecentFiles(), (QStringList{upper, lower}));
        // Row 1 is the lower-case file, and its size column shows the 2048 bytes as "   2 KB".
        EXPECT_EQ(page->List()->model()->data(page->List()->model()->index(1, 1)).toString(), QStringLiteral("   2 KB"));

        // OK with no path keeps the dialog open.
        d.OnOK();
        EXPECT_TRUE(d.isVisible());
        // A click on a recent file puts it into the path; Enter is OK.
        QTableView* list = page->List();
        list->show();
        // Row 1 is chosen because it holds the lower-case file once the filtered entries have been
        // dropped.
        const QRect row = list->visualRect(list->model()->index(1, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        EXPECT_EQ(page->Path(), lower);
        // The line edit named "1063" is the path field, and Return in it closes the dialog as OK.
        QTest::keyClick(page->findChild<QLineEdit*>(QStringLiteral("1063")), Qt::Key_Return);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_path, lower);
    // m_remote 0 and m_tab 0 mean the local file on the first tab was chosen, not a remote file.
    EXPECT_EQ(dialog.m_remote, 0);
    EXPECT_EQ(dialog.m_tab, 0);
    // Moved to the front once; the upper-case name is another file; the
    // deleted file has left the profile.
    EXPECT_EQ(ReadRecent(), (QStringList{lower, upper}));
}

TEST_F(OpenFileDialogTest, AFileDroppedOnTheDialogIsTakenWholeAndATypedPathIsRecorded)
{
    // The file is never created, and its name carries the @, [ and ] characters that the drop must
    // keep intact.
    const QString path = folder.filePath(QStringLiteral("KUV-SIM@REC00001[000F0530].exe"));
    COpenFileDialog dialog(0, nullptr);
    const int result = Run(dialog, [&](COpenFileDialog& d) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        // The drag-enter event is sent before the drop, in the same order as a real drag.
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&d, &enter);
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&d, &drop);
        ASSERT_NE(d.LocalFilePage(), nullptr);
        EXPECT_EQ(d.LocalFilePage()->Path(), path);
        d.OnOK();
    });
    // Not on disk, still handed over and recorded.
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_path, path);
    // The recent list was empty at setup, so the dropped path is now its only entry.
    EXPECT_EQ(ReadRecent(), QStringList{path});

    // Escape cancels.
    COpenFileDialog again(0, nullptr);
    EXPECT_EQ(Run(again, [](COpenFileDialog& d) {
                  // Escape in the path field ends the dialog as IDCANCEL, without the script
                  // calling OnCancel.
                  QTest::keyClick(d.LocalFilePage()->findChild<QLineEdit*>(QStringLiteral("1063")), Qt::Key_Escape);
              }),
              IDCANCEL);
}

TEST_F(OpenFileDialogTest, TheChooserShowsClipFilesAndSelfPlayingFilesByName)
{
    // The patterns accept .zb3 files and only those .exe files whose names contain @. A plain
    // player.exe is therefore hidden.
    const QStringList patterns = CLocalFilePage::ClipFilePatterns();
    const struct {
        const char* name;
        bool shown;
    } cases[] = {
        {"REC00003.zb3", true},
        {"KUV-SIM@REC00001[000F0530].exe", true},
        {"Local@REC00001.exe", true},
        {"player.exe", false},
        {"notes.txt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QDir::match(patterns, QString::fromLatin1(c.name)), c.shown) << c.name;
    EXPECT_TRUE(CLocalFilePage::FileFilter().startsWith(QStringLiteral("ZB3/EXE (.zb3;.exe) (*.zb3 *@*.exe);;")));
}

TEST_F(OpenFileDialogTest, TheRemoteTreeSkipsTheFileRecordedNowAndRefillsOnANewList)
{
    COpenFileDialog dialog(0, nullptr);
    // The dialog holds two files on May 1 and three files on May 2, at 00:00, 01:00 and 02:00.
    AddHours(dialog.m_entries, 2024, 5, 1, {22, 23});
    AddHours(dialog.m_entries, 2024, 5, 2, {0, 1, 2});
    // At 02:30 the file that started at 02:00 is still being recorded, so the selection skips it
    // and lands on F050201.
    COpenFileDialog::SetClock([] { return At(2024, 5, 2, 2, 30); });
    CRemoteFilePage page(&dialog, nullptr);
    CTreeCtrl& tree = page.Tree();
    HTREEITEM first = tree.GetChildItem(TVI_ROOT);
    ASSERT_NE(first, nullptr);
    HTREEITEM second = tree.GetNextSiblingItem(first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(tree.GetItemText(first), QStringLiteral("2024/05/01"));
    EXPECT_EQ(tree.GetItemText(second), QStringLiteral("2024/05/02"));
    EXPECT_EQ(page.GetSelectedRemoteFile(), QStringLiteral("F050201"));
    // Only the leading times and spacing are compared, because the size and disk text follow them.
    EXPECT_EQ(tree.GetItemText(tree.GetChildItem(second)).left(22), QStringLiteral("00:00:00 ~ 00:59:59   "));
    // A day node itself names no file.
    tree.SelectItem(second);
    EXPECT_EQ(page.GetSelectedRemoteFile(), QString());

    // A new list while the flat list is shown: the tree again, reselected.
    page.ShowTreeView(false);
    EXPECT_EQ(page.GetSelectedRemoteFile(), QString()) << "no row chosen";
    // With the clock on the next day, no file is being recorded, so after the refill the newest
    // file, F050203, can be selected.
    COpenFileDialog::SetClock([] { return At(2024, 5, 3, 9, 0); });
    AddHours(dialog.m_entries, 2024, 5, 2, {3});
    page.FillRemoteFileTree();
    EXPECT_TRUE(page.IsTreeShown());
    EXPECT_EQ(page.GetSelectedRemoteFile(), QStringLiteral("F050203"));
    // The flat list gets one row per entry: the five earlier files plus the new one.
    EXPECT_EQ(page.List()->model()->rowCount(), 6);
}

TEST_F(OpenFileDialogTest, TimelineKeysMoveTheSelectionAndButtonsSwitchTheMode)
{
    COpenFileDialog dialog(0, nullptr);
    AddHours(dialog.m_entries, 2024, 2, 3, {4, 5, 6});
    AddHours(dialog.m_entries, 2024, 2, 9, {1});
    // At noon on Feb 3 all three of that day's files have ended, so the last one, F020306, is
    // selected at the start.
    COpenFileDialog::SetClock([] { return At(2024, 2, 3, 12); });
    CTimeSearchPage page(&dialog, nullptr);
    page.resize(600, 400);
    page.show();
    EXPECT_EQ(page.GetSelectedFile(), QStringLiteral("F020306"));
    CSearchTimeline* timeline = page.Timeline();
    const struct {
        Qt::Key key;
        const char* name;
    } keys[] = {{Qt::Key_Home, "F020304"}, {Qt::Key_Right, "F020305"}, {Qt::Key_PageDown, "F020901"},
                {Qt::Key_Left, "F020306"}, {Qt::Key_End, "F020306"}};
    for (const auto& k : keys) {
        QTest::keyClick(timeline, k.key);
        EXPECT_EQ(page.GetSelectedFile(), QString::fromLatin1(k.name)) << k.key;
    }
    // Each test file holds 1000000 bytes, and 1000000/1024 is 976.56, which shows truncated as "
    // 976 KB".
    EXPECT_EQ(page.SizeText(), QStringLiteral(" 976 KB"));

    // Button "1060" switches to Date Search. The February period then holds all four files, and
    // the selection is kept.
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("1060")), Qt::LeftButton);
    EXPECT_EQ(page.Model().CurrentMode(), TimeSearchModel::kDateSearch);
    EXPECT_EQ(page.Model().Period().size(), 4u);
    EXPECT_EQ(page.GetSelectedFile(), QStringLiteral("F020306")) << "the file stays selected";
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("1061")), Qt::LeftButton);
    EXPECT_EQ(page.GetSelectedFile(), QStringLiteral("F020305"));
}

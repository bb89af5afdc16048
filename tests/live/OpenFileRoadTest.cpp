// Road test of the Open File dialog in the real view on loopback: a DVR
// simulator with 2,500 recorded files fills the Remote File tree, a file
// chosen there plays in the panes, and a time clicked on the Time/Date
// Search timeline plays the file recorded at that time. The dialog runs
// through its test script; what the panes show is checked by their
// pictures.
#include "DvrFilesRoadSupport.h"
#include "PaneGridSupport.h"
#include "PlaybackViewSupport.h"

#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrProtocol.h"
#include "dvrlib/CFrameThread.h"
#include "panels/CTreePanel.h"
#include "playback/CLocalFilePage.h"
#include "playback/COpenFileDialog.h"
#include "playback/CRemoteFilePage.h"
#include "playback/CSearchTimeline.h"
#include "playback/CTimeSearchPage.h"
#include "playback/RemoteFileDays.h"
#include "services/PlaybackBarState.h"

#include <QDateEdit>
#include <QDropEvent>
#include <QMimeData>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QUrl>

#include <cstring>
#include <string>

namespace {

constexpr DWORD kFiles = 2500;

class OpenFileRoadTest : public DvrFilesRoadTest {
protected:
    // The automatic-login user's DVR, a simulator that records 2,500 files.
    void StartDvrWithManyFiles() { StartDvrWithFiles(kFiles); }
    // The cameras the DVR's list names for its file index.
    static WORD ListedCameras(DWORD index)
    {
        const RemoteFileEntry entry = SimRecordings::Entry(index);
        return static_cast<WORD>(ReadBE32(&entry.value20));
    }
    // The chosen file opened with the cameras its list entry names and
    // plays in four panes.
    void ExpectPlaying(DWORD index)
    {
        ASSERT_TRUE(WaitUntil([&] { return view->m_availableMask != 0 && view->m_playState == kBarStop; }, 30000));
        EXPECT_EQ(view->m_availableMask, ListedCameras(index));
        EXPECT_EQ(OpenedNames(), std::vector<std::string>{SimRecordings::FileName(index)});
        EXPECT_EQ(view->m_playbackSession, session);
        EXPECT_EQ(view->m_remoteFile, 1);
        ClickSkinButton(view->m_splitButtons[2]);
        ClickSkinButton(*view->SkinButton(playback_bar::kPlay));
        EXPECT_TRUE(WaitUntil([&] { return PanesShowTestPictures(*view, 4); }, 30000));
    }
    static bool WaitForList(COpenFileDialog& dialog)
    {
        return WaitUntil([&] { return dialog.m_entries.size() == kFiles; }, 30000);
    }
    // The operator's double click on an item of the tree: a click, then
    // the second press; then what it posted.
    static void DoubleClickItem(CTreeCtrl& tree, HTREEITEM item)
    {
        QRect r;
        ASSERT_TRUE(tree.GetItemRect(item, &r, TRUE));
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, r.center());
        PumpFor(20);
    }
    static int ChildCount(CTreeCtrl& tree, HTREEITEM item)
    {
        int n = 0;
        for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
            ++n;
        return n;
    }
    static int RootCount(CTreeCtrl& tree)
    {
        return ChildCount(tree, TVI_ROOT);
    }
};

}  // namespace

TEST_F(OpenFileRoadTest, TwoThousandFiveHundredFilesFillTheTreeAndTheChosenOnePlays)
{
    ASSERT_NO_FATAL_FAILURE(StartDvrWithManyFiles());

    // Cancelled: nothing plays, the playback session is as before.
    int runs = 0;
    COpenFileDialog::SetScript([&](COpenFileDialog& dialog) {
        ++runs;
        EXPECT_EQ(dialog.TabBar()->count(), 4);
        view->OpenFileDialog();  // a second request while one is open
        dialog.OnCancel();
    });
    view->OpenFileDialog();
    EXPECT_EQ(runs, 1) << "one dialog at a time";
    EXPECT_EQ(view->m_playbackSession, nullptr);
    EXPECT_EQ(view->m_openFileDialog, nullptr);

    // The cancelled dialog's list request is still unanswered: the answer
    // goes to the next dialog. The newest file is being recorded now (the dialog's clock says so):
    // the tree selects the one before it.
    const FileEntry newest = MakeFileEntry(SimRecordings::Entry(kFiles - 1));
    const int clients = simulator->ClientCount();
    COpenFileDialog::SetClock([&] { return newest.Start().addSecs(600); });
    COpenFileDialog::SetScript([&](COpenFileDialog& dialog) {
        ++runs;
        ASSERT_TRUE(WaitForList(dialog));
        CRemoteFilePage* page = dialog.RemoteFilePage();
        ASSERT_NE(page, nullptr);
        CTreeCtrl& tree = page->Tree();
        EXPECT_EQ(RootCount(tree), int(remote_file_days::DayNodeEntries(dialog.m_entries).size()));
        EXPECT_GE(RootCount(tree), int(kFiles / 24));
        EXPECT_EQ(page->GetSelectedRemoteFile().toStdString(), SimRecordings::FileName(kFiles - 2));
        EXPECT_TRUE(page->IsTreeShown());
        EXPECT_EQ(page->List()->model()->rowCount(), int(kFiles));
        // Browsed over the DVR's own connection: its live pictures go on.
        EXPECT_EQ(simulator->ClientCount(), clients);
        EXPECT_TRUE(session->IsLiveRunning());

        // The list view: a row far down, chosen with the mouse, and OK.
        page->ShowTreeView(false);
        page->List()->selectRow(1234);
        dialog.OnOK();
    });
    view->OpenFileDialog();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(view->m_openFileTab, 0);
    ASSERT_NO_FATAL_FAILURE(ExpectPlaying(1234));
}

TEST_F(OpenFileRoadTest, ATimeClickedOnTheTimelinePlaysTheFileOfThatTime)
{
    ASSERT_NO_FATAL_FAILURE(StartDvrWithManyFiles());
    view->m_openFileTab = COpenFileDialog::kTimeSearchTab;
    // The DVR's newest day: files 2496-2499, hours 0 to 3 of that day.
    const FileEntry chosen = MakeFileEntry(SimRecordings::Entry(kFiles - 3));
    COpenFileDialog::SetScript([&](COpenFileDialog& dialog) {
        ASSERT_TRUE(WaitForList(dialog));
        CTimeSearchPage* page = dialog.TimeSearchPage();
        ASSERT_NE(page, nullptr);
        ASSERT_FALSE(page->Model().Period().empty());
        EXPECT_EQ(page->GetSelectedFile().toStdString(), SimRecordings::FileName(kFiles - 1)) << "the newest file";

        // A click in the middle of that file's hour, on camera row 1.
        CSearchTimeline* timeline = page->Timeline();
        const TimelineGeometry g = timeline->Geometry();
        const TimelineBar bar = BarOf(chosen, false, g.columnWidth);
        const QPoint click(g.left + bar.x0 + 1 + bar.width / 2, TimelineGeometry::kTop + g.rowHeight / 2);
        QTest::mouseClick(timeline, Qt::LeftButton, {}, click);
        EXPECT_EQ(page->GetSelectedFile().toStdString(), SimRecordings::FileName(kFiles - 3));
        EXPECT_EQ(page->DatePicker()->date(), chosen.Start().date());
        EXPECT_EQ(page->TimePicker()->time(), chosen.Start().time());

        // The picture: the white cursor at the file's start and the file's
        // bar in the rows of its cameras: red where the second mask marks
        // the camera, blue for the others, the groove where it has none.
        const QImage picture = timeline->Render();
        EXPECT_EQ(picture.pixel(g.left + bar.x0, TimelineGeometry::kTop + g.rowHeight), qRgb(255, 255, 255));
        const int x = g.left + bar.x0 + 1 + bar.width / 2;
        // The masks as the session delivered them (the simulator's entry is in wire order).
        const DWORD masks = dialog.m_entries[kFiles - 3].cameraMasks;
        EXPECT_NE(masks & 0xFFFF0000u, 0u) << "a camera in the alternate colour";
        for (int camera = 0; camera < 16; ++camera) {
            const QRgb centre = picture.pixel(x, TimelineGeometry::kTop + camera * g.rowHeight + g.rowHeight / 2);
            const QRgb expected = !(masks & (1u << camera))        ? qRgb(74, 75, 78)
                                  : (masks & (1u << (camera + 16))) ? qRgb(241, 125, 131)
                                                                    : qRgb(103, 166, 255);
            EXPECT_EQ(centre, expected) << "camera " << camera + 1;
        }

        // A double click takes it.
        QTest::mouseDClick(timeline, Qt::LeftButton, {}, click);
        WaitUntil([&] { return !dialog.isVisible(); }, 5000);
    });
    view->OpenFileDialog();
    EXPECT_EQ(view->m_openFileTab, COpenFileDialog::kTimeSearchTab) << "remembered";
    ASSERT_NO_FATAL_FAILURE(ExpectPlaying(kFiles - 3));
}

TEST_F(OpenFileRoadTest, TheCamerasOfATimelineBarAreTheCamerasThatPlay)
{
    // A day and a half of files: the newest day, 2024-01-02, holds the
    // hours 0 to 15.
    constexpr DWORD kDayAndAHalf = 40;
    ASSERT_NO_FATAL_FAILURE(StartDvrWithFiles(kDayAndAHalf));
    view->m_openFileTab = COpenFileDialog::kTimeSearchTab;
    const DWORD noon = 24 + 12;
    const FileEntry chosen = MakeFileEntry(SimRecordings::Entry(noon));
    WORD barRows = 0;
    COpenFileDialog::SetScript([&](COpenFileDialog& dialog) {
        ASSERT_TRUE(WaitUntil([&] { return dialog.m_entries.size() == kDayAndAHalf; }, 30000));
        CTimeSearchPage* page = dialog.TimeSearchPage();
        ASSERT_NE(page, nullptr);
        CSearchTimeline* timeline = page->Timeline();
        const TimelineGeometry g = timeline->Geometry();
        const TimelineBar bar = BarOf(chosen, false, g.columnWidth);
        // A click on noon's bar in camera 9's row.
        const QPoint click(g.left + bar.x0 + 1 + bar.width / 2, TimelineGeometry::kTop + 8 * g.rowHeight + g.rowHeight / 2);
        QTest::mouseClick(timeline, Qt::LeftButton, {}, click);
        ASSERT_EQ(page->GetSelectedFile().toStdString(), SimRecordings::FileName(noon));
        // The rows with a bar there, not the bare groove.
        const QImage picture = timeline->Render();
        for (int camera = 0; camera < 16; ++camera) {
            if (picture.pixel(click.x(), TimelineGeometry::kTop + camera * g.rowHeight + g.rowHeight / 2) != qRgb(74, 75, 78))
                barRows |= static_cast<WORD>(1u << camera);
        }
        QTest::mouseDClick(timeline, Qt::LeftButton, {}, click);
        WaitUntil([&] { return !dialog.isVisible(); }, 5000);
    });
    view->OpenFileDialog();
    EXPECT_EQ(barRows, 0xFF0F) << "cameras 1-4, and 9-16 in working hours";
    ASSERT_TRUE(WaitUntil([&] { return view->m_availableMask != 0 && view->m_playState == kBarStop; }, 30000));
    EXPECT_EQ(OpenedNames(), std::vector<std::string>{SimRecordings::FileName(noon)});
    EXPECT_EQ(view->m_availableMask, barRows);

    // All sixteen panes: each camera with a bar shows its pictures.
    ClickSkinButton(view->m_splitButtons[4]);
    ClickSkinButton(*view->SkinButton(playback_bar::kPlay));
    WORD shown = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
            shown = 0;
            for (int p : PlacedPanes(*view)) {
                const int camera = TestPictureCamera(ShownPicture(view->m_panes[p]));
                if (camera >= 0)
                    shown |= static_cast<WORD>(1u << camera);
            }
            return shown == barRows;
        },
        30000))
        << std::hex << "cameras shown " << shown;
}

TEST_F(OpenFileRoadTest, APlayingClipPausesWhileTheDialogRunsAndLetsGoOfThePanesForTheDvrsFile)
{
    ASSERT_NO_FATAL_FAILURE(StartDvrWithManyFiles());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString clip = folder.filePath("REC00003.zb3");
    ASSERT_TRUE(WriteSimClip(clip));
    CAppDvrSession* player = view->LocalPlayer();
    ASSERT_NE(player, nullptr);

    // A local clip chosen on the Local File tab plays.
    view->m_openFileTab = COpenFileDialog::kLocalFileTab;
    COpenFileDialog::SetScript([&](COpenFileDialog& dialog) {
        ASSERT_NE(dialog.LocalFilePage(), nullptr);
        dialog.LocalFilePage()->SetPath(clip);
        dialog.OnOK();
    });
    view->OpenFileDialog();
    ASSERT_TRUE(WaitUntil([&] { return view->m_availableMask == 0xF; }, 30000));
    EXPECT_EQ(view->m_playbackSession, player);
    EXPECT_EQ(view->m_remoteFile, 0);
    ClickSkinButton(*view->SkinButton(playback_bar::kPlay));
    ASSERT_TRUE(WaitUntil([&] { return player->GetPlayMode() == PM_PLAY; }, 30000));

    // Cancelled: the clip was paused for the dialog and stays paused, its
    // player is the playback session again.
    COpenFileDialog::SetScript([&](COpenFileDialog& dialog) {
        EXPECT_EQ(*dialog.m_sessionPointer, session) << "the dialog browses the selected DVR";
        dialog.OnCancel();
    });
    view->OpenFileDialog();
    EXPECT_EQ(view->m_playbackSession, player);
    EXPECT_EQ(view->m_paused, 1);
    EXPECT_TRUE(WaitUntil([&] { return player->GetPlayMode() == PM_PAUSE; }, 30000));

    // A DVR's file: the clip's player lets go of the panes and stops.
    view->m_openFileTab = COpenFileDialog::kRemoteFileTab;
    COpenFileDialog::SetScript([&](COpenFileDialog& dialog) {
        ASSERT_TRUE(WaitForList(dialog));
        dialog.RemoteFilePage()->ShowTreeView(false);
        dialog.RemoteFilePage()->List()->selectRow(7);
        dialog.OnOK();
    });
    view->OpenFileDialog();
    EXPECT_FALSE(player->GetStateFlags() & DSF_FRAME_THREAD);
    EXPECT_EQ(player->GetConsumer(kConsumerPlayback).assignedMask, 0u);
    ASSERT_NO_FATAL_FAILURE(ExpectPlaying(7));
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(view->m_panes[p].GetSession(), session) << "pane " << p;
}

TEST_F(OpenFileRoadTest, ADoubleClickedRecordingPlaysAndADoubleClickedDayOnlyOpensOrCloses)
{
    constexpr DWORD kThreeDays = 60;  // one file an hour: 24, 24 and 12
    ASSERT_NO_FATAL_FAILURE(StartDvrWithFiles(kThreeDays));
    DWORD chosen = ~0u;
    COpenFileDialog::SetScript([&](COpenFileDialog& dialog) {
        ASSERT_TRUE(WaitUntil([&] { return dialog.m_entries.size() == kThreeDays; }, 30000));
        CRemoteFilePage* page = dialog.RemoteFilePage();
        ASSERT_NE(page, nullptr);
        CTreeCtrl& tree = page->Tree();
        ASSERT_EQ(RootCount(tree), 3);
        const HTREEITEM firstDay = tree.GetRootItem();
        ASSERT_EQ(tree.GetItemState(firstDay, TVIS_EXPANDED), 0u) << "only the newest day starts open";

        // A day: each double click opens or closes it, and the dialog stays.
        ASSERT_NO_FATAL_FAILURE(DoubleClickItem(tree, firstDay));
        EXPECT_NE(tree.GetItemState(firstDay, TVIS_EXPANDED), 0u);
        EXPECT_EQ(ChildCount(tree, firstDay), 24);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_NO_FATAL_FAILURE(DoubleClickItem(tree, firstDay));
        EXPECT_EQ(tree.GetItemState(firstDay, TVIS_EXPANDED), 0u);
        EXPECT_EQ(ChildCount(tree, firstDay), 24);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_NO_FATAL_FAILURE(DoubleClickItem(tree, firstDay));

        // A recording of that day: the double click takes it; it gets no
        // children of its own.
        const HTREEITEM recording = tree.GetNextSiblingItem(tree.GetChildItem(firstDay));
        ASSERT_NE(recording, nullptr);
        chosen = DWORD(tree.GetItemData(recording));
        EXPECT_EQ(chosen, 1u);
        ASSERT_NO_FATAL_FAILURE(DoubleClickItem(tree, recording));
        EXPECT_EQ(tree.GetChildItem(recording), nullptr);
        EXPECT_FALSE(tree.ItemHasChildren(recording));
        if (!WaitUntil([&] { return !dialog.isVisible(); }, 5000)) {
            ADD_FAILURE() << "the dialog stayed open";
            dialog.OnCancel();
        }
    });
    view->OpenFileDialog();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(view->m_openFileTab, COpenFileDialog::kRemoteFileTab);
    ASSERT_NO_FATAL_FAILURE(ExpectPlaying(chosen));
}

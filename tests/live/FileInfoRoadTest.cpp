// Road test of the playback bar's File Information button in the real view
// on loopback: a clip written from the simulator's recording is open, the
// panel takes the place of the video panes and shows the recording DVR,
// the time span and one row per camera with its day bar; a heading click
// switches the labels; the button again, or another playback button,
// takes the panel away and shows the panes again.
#include "MainWindowTestSupport.h"
#include "PlaybackViewSupport.h"

#include "playback/CCameraRecordList.h"
#include "playback/CFileInfoPage.h"
#include "remotesetup/ModelNameTable.h"
#include "services/PlaybackBarState.h"

#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

namespace {

class FileInfoRoadTest : public MainWindowRoadTest {
protected:
    CSkinButton& BarButton(UINT id) { return *view->SkinButton(id); }
    CFileInfoPage* Panel() { return static_cast<CFileInfoPage*>(view->m_fileInfoPanel); }
    void OpenClip()
    {
        ASSERT_NO_FATAL_FAILURE(StartWithAutoLoginDvr());
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath("REC00003.zb3");
        ASSERT_TRUE(WriteSimClip(path));
        view->m_availableMask = 0;
        view->OnDropFiles({path});
        ASSERT_TRUE(WaitUntil([&] { return view->m_availableMask == 0xF; }, 30000));
        ClickSkinButton(BarButton(playback_bar::kPlay));
        ClickSkinButton(BarButton(playback_bar::kPause));
        ASSERT_TRUE(BarButton(playback_bar::kFileInformation).isEnabled());
    }
    void OpenPanel()
    {
        ClickSkinButton(BarButton(playback_bar::kFileInformation));
        ASSERT_TRUE(WaitUntil([&] { return Panel() && Panel()->m_list->topLevelItemCount() > 0; }, 10000));
        PumpFor(50);
    }
    QTemporaryDir folder;
};

// The bar cell of a row, as the list shows it now.
QImage BarCell(CCameraRecordList& list, int row)
{
    const QRect rect = list.visualRect(list.model()->index(row, CCameraRecordList::kBarColumn));
    return list.viewport()->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TEST_F(FileInfoRoadTest, ThePanelShowsTheClipsDvrTimeAndCamerasInPlaceOfThePanes)
{
    ASSERT_NO_FATAL_FAILURE(OpenClip());
    const DWORD shown = view->m_shownMask;
    ASSERT_NE(shown, 0u);
    ASSERT_NO_FATAL_FAILURE(OpenPanel());
    CFileInfoPage& panel = *Panel();
    EXPECT_TRUE(BarButton(playback_bar::kFileInformation).GetCheck());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.geometry(), QRect(32, 20, 714, 586));
    for (int p = 0; p < CKUVView::kPaneCount; ++p)
        EXPECT_FALSE(view->m_panes[p].isVisible()) << "pane " << p;

    // What the simulator recorded with.
    const SimRecordings::Recording recording = SimRecordings::MakeRecording(3, DvrSimConfig());
    const BYTE* h = recording.bytes.data();
    EXPECT_EQ(panel.m_title->text(), QString("File Information"));
    EXPECT_TRUE(panel.m_values[0]->text().startsWith(ModelName(3, 0) + "  ")) << panel.m_values[0]->text().toStdString();
    EXPECT_FALSE(panel.m_values[0]->text().contains("Rev"));
    EXPECT_EQ(panel.m_values[1]->text(), QString("English"));
    EXPECT_EQ(panel.m_values[2]->text(), QString("KUV-SIM"));
    EXPECT_EQ(panel.m_values[3]->text(), QString("02-7A-C1-00-1A-2B"));
    EXPECT_EQ(panel.m_values[4]->text(), QString("NTSC"));
    EXPECT_EQ(panel.m_values[5]->text(), QString::asprintf("%04d-%02d-%02d   %02d:00:00  ~  %02d:00:07", h[376] + 1970,
                                                           h[377], h[378], h[379], h[379]));
    // The group titles fit their texts.
    EXPECT_LT(panel.m_groupTitles[0]->width(), 200);

    // A recording of 16 cameras, of which 1-4 recorded, 10 pictures a second.
    CCameraRecordList& list = *panel.m_list;
    ASSERT_EQ(list.topLevelItemCount(), 16);
    const QStringList shortRow{"1", "Off", "D1", "1", "10", "#1", "Off"};
    for (int column = 0; column < shortRow.size(); ++column)
        EXPECT_EQ(list.topLevelItem(0)->text(column), shortRow[column]) << "column " << column;
    EXPECT_EQ(list.topLevelItem(4)->text(5), QString("Off")) << "camera 5 has no sound";
    EXPECT_EQ(list.headerItem()->text(2), QString("Res."));
    EXPECT_EQ(list.columnWidth(0), 34);

    // The bar: camera 1 recorded the first half minute (light grey in slot
    // 0), the rest of the hour is white; camera 5 has no bar.
    const QImage recorded = BarCell(list, 0);
    ASSERT_GE(recorded.width(), 2 + CCameraRecordList::kBarWidth);
    const int middle = recorded.height() / 2;
    EXPECT_EQ(QColor(recorded.pixel(2, middle)), QColor(128, 128, 128)) << "the frame";
    EXPECT_EQ(QColor(recorded.pixel(3, middle)), QColor(192, 192, 192)) << "slot 0 recorded";
    EXPECT_EQ(QColor(recorded.pixel(3 + 30, middle)), QColor(Qt::white)) << "slot 30 not recorded";
    EXPECT_EQ(QColor(recorded.pixel(3 + 60, 2)), QColor(Qt::black)) << "the tick at slot 60";
    const QImage none = BarCell(list, 4);
    EXPECT_NE(QColor(none.pixel(2, middle)), QColor(128, 128, 128));
    EXPECT_NE(QColor(none.pixel(3, middle)), QColor(192, 192, 192));

    // A heading click: the long labels.
    list.OnHeadingClicked(2);
    EXPECT_TRUE(list.LongLabels());
    EXPECT_EQ(list.headerItem()->text(2), QString("Resolution"));
    EXPECT_EQ(list.columnWidth(0), 90);
    EXPECT_EQ(list.topLevelItem(0)->text(4), QString("10 ips"));
    list.OnHeadingClicked(0);
    EXPECT_FALSE(list.LongLabels());

    // The button again: the panel goes, the button is up and the panes of
    // the shown mask are back.
    ClickSkinButton(BarButton(playback_bar::kFileInformation));
    ASSERT_TRUE(WaitUntil([&] { return view->m_fileInfoPanel == nullptr; }));
    EXPECT_FALSE(BarButton(playback_bar::kFileInformation).GetCheck());
    for (int p = 0; p < CKUVView::kPaneCount; ++p)
        EXPECT_EQ(view->m_panes[p].isVisible(), bool(shown & (1u << p))) << "pane " << p;

    // Another playback button takes it away too.
    ASSERT_NO_FATAL_FAILURE(OpenPanel());
    ClickSkinButton(BarButton(playback_bar::kPlay));
    ASSERT_TRUE(WaitUntil([&] { return view->m_fileInfoPanel == nullptr; }));
    EXPECT_FALSE(BarButton(playback_bar::kFileInformation).GetCheck());
    EXPECT_TRUE(view->m_panes[0].isVisible());
    ClickSkinButton(BarButton(playback_bar::kPause));

    // The view closes with the panel open.
    ASSERT_NO_FATAL_FAILURE(OpenPanel());
}

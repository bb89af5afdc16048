// Road test of the DVR logs in the real view against a simulator on
// loopback: the Log Viewer shows the DVR's system and event logs page by
// page (its rows read and its pixels grabbed), Save writes the whole log to
// a text file while Open File waits, and an event of the downloaded event
// log found on the Event Search tab plays its linked file from the event.
#include "ControlModeTestSupport.h"
#include "DvrFilesRoadSupport.h"
#include "PaneGridSupport.h"
#include "PlaybackViewSupport.h"

#include "app/DatabasePreparation.h"
#include "controls/ControlDefs.h"
#include "db/DatabaseSchema.h"
#include "db/DbTables.h"
#include "dvrlib/DvrProtocol.h"
#include "live/OpenDialogGuard.h"
#include "live/PlaybackBarState.h"
#include "panels/CTreePanel.h"
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"
#include "playback/CEventSearchPage.h"
#include "playback/CHeaderPaintListCtrl.h"
#include "playback/COpenFileDialog.h"
#include "remotesetup/CDvrLogList.h"
#include "remotesetup/CDvrLogPage.h"
#include "remotesetup/CLogSaveDialog.h"
#include "remotesetup/RemoteSetupMessages.h"

#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstring>

namespace {

class LogViewerRoadTest : public ControlModeViewTest {
protected:
    // The DVR (40 system and 100 event log entries) selected, in Control
    // mode, with the Log Viewer open.
    CDvrLogPage* OpenLogViewer()
    {
        DvrSimConfig config;
        config.name = "Lobby";
        config.version = 0x20;
        config.users = {DvrSimUser{"admin", "1234", 0x00E5, 0xFFFF}};  // remote setup and the logs
        session = LoggedInSession(70, config);
        node = std::make_unique<TreeItemData>(DvrNode(session));
        view->SetCurrentNode(node.get(), nullptr);
        view->RunButtonHandler(3073);
        EXPECT_TRUE(WaitUntil([&] { return view->m_openPage && view->m_setupSession == session; }));
        view->RunButtonHandler(3319);
        return dynamic_cast<CDvrLogPage*>(view->m_openPage.data());
    }
    static bool WaitForPage(CDvrLogPage* page, const QString& counter)
    {
        return WaitUntil([&] { return !page->IsRequestPending() && page->PageCounterText() == counter; });
    }
    // Pixels of a colour in the list's first row as the screen shows it.
    static int PixelsOf(CDvrLogList* list, const QColor& colour)
    {
        const QImage shot = list->viewport()->grab().toImage();
        int n = 0;
        for (int x = 0; x < shot.width(); ++x)
            for (int y = 0; y < CDvrLogList::kRowHeight && y < shot.height(); ++y)
                n += QColor(shot.pixel(x, y)) == colour;
        return n;
    }

    std::unique_ptr<TreeItemData> node;
    CAppDvrSession* session = nullptr;
};

}  // namespace

TEST_F(LogViewerRoadTest, TheLogViewerPagesThroughTheDvrsLogsAndSavesOneAsText)
{
    CDvrLogPage* page = OpenLogViewer();
    ASSERT_NE(page, nullptr);
    CDvrLogList* list = page->List();

    // The system log's newest page: entries 32-39 of 40, in black.
    ASSERT_TRUE(WaitForPage(page, QStringLiteral("3 / 3")));
    ASSERT_EQ(list->ItemCount(), 8);
    EXPECT_EQ(list->ItemText(0, 0), QStringLiteral("2024/01/01 00:32:32"));
    EXPECT_EQ(list->ItemText(0, 1), QStringLiteral("Setup changed: camera 7"));
    EXPECT_EQ(list->ItemText(6, 1), QStringLiteral("Time set by the NTP server"));
    EXPECT_EQ(list->ItemColour(0), QColor(0, 0, 0));
    EXPECT_GT(PixelsOf(list, QColor(0, 0, 0)), 20) << "the row's text is drawn";
    EXPECT_FALSE(page->Button(CDvrLogPage::kNextId).isEnabled());
    EXPECT_TRUE(page->Button(CDvrLogPage::kPreviousId).isEnabled());

    // First: the oldest 16.
    page->SendMessage(UM_LOG_PAGE_BUTTON, CDvrLogPage::kFirstId, kSkinButtonPressed);
    page->SendMessage(UM_LOG_PAGE_BUTTON, CDvrLogPage::kFirstId, kSkinButtonClicked);
    ASSERT_TRUE(WaitForPage(page, QStringLiteral("1 / 3")));
    ASSERT_EQ(list->ItemCount(), 16);
    EXPECT_EQ(list->ItemText(0, 1), QStringLiteral("System started"));
    EXPECT_FALSE(page->Button(CDvrLogPage::kFirstId).isEnabled());
    EXPECT_TRUE(page->Button(CDvrLogPage::kLastId).isEnabled());

    // The event log: 100 entries, its newest page of 4 in dark red (critical).
    page->SelectTab(1);
    ASSERT_TRUE(WaitForPage(page, QStringLiteral("7 / 7")));
    ASSERT_EQ(list->ItemCount(), 4);
    EXPECT_EQ(list->ItemText(3, 1), QStringLiteral("Alarm output 4 on"));
    EXPECT_EQ(list->ItemColour(0), QColor(128, 0, 0));
    EXPECT_GT(PixelsOf(list, QColor(128, 0, 0)), 20);

    // Save the system log: Open File waits while the Log Save dialog is up.
    page->SelectTab(0);
    ASSERT_TRUE(WaitForPage(page, QStringLiteral("3 / 3")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Lobby@SystemLog.txt"));
    prompt->AnswerSaveFile(path);
    page->SendMessage(UM_LOG_SAVE_BUTTON, CDvrLogPage::kSaveId, kSkinButtonClicked);
    CLogSaveDialog* dialog = page->SaveDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->HoldsOpenDialogGuard());
    EXPECT_FALSE(view->isEnabled());
    int dialogs = 0;
    COpenFileDialog::SetScript([&](COpenFileDialog& d) {
        ++dialogs;
        d.OnCancel();
    });
    view->OpenFileDialog();
    EXPECT_EQ(dialogs, 0) << "Open File is ignored while the log is saved";
    ASSERT_TRUE(WaitUntil([&] { return dialog->IsFinished(); }, 10000));
    EXPECT_EQ(dialog->Percent(), 100);
    EXPECT_TRUE(dialog->OkButton()->isVisibleTo(dialog));
    EXPECT_TRUE(dialog->OkButton()->isEnabled()) << "the dialog answers while the view waits";

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 2 + 40 + 1 + 1);  // header, dashes, entries, dashes, the empty rest
    EXPECT_EQ(lines[0], QByteArray("Type      Date / Time         Log\r"));
    EXPECT_EQ(lines[2], QByteArray("N    2024/01/01  00:00:00     System started\r"));
    EXPECT_EQ(lines[40], QByteArray("N    2024/01/01  00:38:38     Time set by the NTP server\r"));
    EXPECT_TRUE(lines[41].startsWith("W    2024/01/01  00:39:39     ")) << "a warning entry";
    EXPECT_EQ(lines[42], QByteArray(93, '-') + '\r');

    // OK: the dialog goes, Open File works again and the page reads on.
    dialog->OnOk();
    // (The test's event pumping runs the dialog's deferred deletion itself.)
    ASSERT_TRUE(WaitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page->SaveDialog() == nullptr && view->isEnabled();
    }));
    EXPECT_TRUE(OpenDialogGuard().isNull());
    view->OpenFileDialog();
    EXPECT_EQ(dialogs, 1);
    COpenFileDialog::SetScript(nullptr);
    EXPECT_TRUE(WaitForPage(page, QStringLiteral("3 / 3")));
    if (qEnvironmentVariableIsSet("KUV_TEST_SHOTS"))
        view->grab().save(qEnvironmentVariable("KUV_TEST_SHOTS") + QStringLiteral("/log-viewer-road.png"));
}

namespace {

constexpr DWORD kFiles = 50;

class EventSearchRoadTest : public DvrFilesRoadTest {
protected:
    // An event of the DVR's downloaded event log.
    void StoreEvent(int type, const QDateTime& when, int value, const char* text)
    {
        ASSERT_TRUE(EnsureDvrLogDatabase(session->GetMacText()));
        CDvrLogTable table;
        ASSERT_EQ(table.Open(DatabasePath(session->GetMacText() + QStringLiteral(".MDB")), DvrLogTableName(1)), S_OK);
        table.m_Level = 1024;
        table.m_Type = type;
        table.m_Value = std::int16_t(value);
        table.m_LogDate = COleDateTime(when.date().year(), when.date().month(), when.date().day(), 0, 0, 0);
        table.m_LogTime.SetTime(when.time().hour(), when.time().minute(), when.time().second());
        table.m_Msec = 0;
        std::memset(table.m_Data, 0, sizeof table.m_Data);
        for (int i = 0; text[i]; ++i)
            table.m_Data[i] = char16_t(text[i]);
        ASSERT_EQ(table.Insert(), S_OK);
    }
};

}  // namespace

TEST_F(EventSearchRoadTest, AMotionEventFoundInTheEventLogPlaysItsFileFromTheEvent)
{
    ASSERT_NO_FATAL_FAILURE(StartDvrWithFiles(kFiles));
    ASSERT_FALSE(session->GetMacText().isEmpty());
    const FileEntry file = MakeFileEntry(SimRecordings::Entry(40));
    // Within the recording's own seconds, so that the seek finds pictures.
    const QDateTime when = file.Start().addSecs(3);
    ASSERT_EQ(when.date(), file.Start().date());
    ASSERT_NO_FATAL_FAILURE(StoreEvent(5121, when, 0x0003, "Motion CH1 CH2"));
    ASSERT_NO_FATAL_FAILURE(StoreEvent(5122, QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)), 0, "Sensor 1"));
    const int seek = when.time().minute() * 60 + when.time().second();

    view->m_openFileTab = COpenFileDialog::kEventSearchTab;
    int runs = 0;
    COpenFileDialog::SetScript([&](COpenFileDialog& dialog) {
        ++runs;
        CEventSearchPage* page = dialog.EventSearchPage();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return !page->IsQueryRunning() && dialog.m_entries.size() == kFiles; }, 30000));
        ASSERT_EQ(page->List()->ItemCount(), 2);
        EXPECT_EQ(page->FromPicker()->date(), QDate(2001, 2, 3));
        EXPECT_EQ(page->ToPicker()->date(), when.date());
        // The old sensor event lies in no file: nothing to open, OK keeps the dialog.
        page->List()->SelectRow(0);
        EXPECT_TRUE(page->LinkedFileEdit()->text().isEmpty());
        dialog.OnOK();
        EXPECT_TRUE(dialog.isVisible());
        // The motion event links its file.
        page->List()->SelectRow(1);
        EXPECT_EQ(page->LinkedFileEdit()->text().toStdString(), SimRecordings::FileName(40));
        dialog.OnOK();
    });
    view->OpenFileDialog();
    EXPECT_EQ(runs, 1);
    ASSERT_TRUE(WaitUntil([&] { return view->m_availableMask != 0 && view->m_playState == kBarStop; }, 30000));
    EXPECT_EQ(OpenedNames(), std::vector<std::string>{SimRecordings::FileName(40)});
    EXPECT_EQ(view->m_eventSeekPosition, seek);
    // The event's cameras 1 and 2: the file opens on camera 2 alone.
    EXPECT_EQ(view->m_shownMask, 0x0002u);
    ClickSkinButton(*view->SkinButton(playback_bar::kPlay));
    EXPECT_TRUE(WaitUntil(
        [&] {
            const std::vector<int> placed = PlacedPanes(*view);
            return placed.size() == 1 && IsTestPicture(ShownPicture(view->m_panes[placed[0]]));
        },
        30000));
}

TEST_F(LogViewerRoadTest, ALoginWithoutTheLogRightGetsAnEmptyDisabledPage)
{
    DvrSimConfig config;
    config.version = 0x20;
    config.users = {DvrSimUser{"admin", "1234", 0x00E1, 0xFFFF}};  // remote setup, not the logs
    session = LoggedInSession(71, config);
    node = std::make_unique<TreeItemData>(DvrNode(session));
    view->SetCurrentNode(node.get(), nullptr);
    view->RunButtonHandler(3073);
    ASSERT_TRUE(WaitUntil([&] { return view->m_openPage && view->m_setupSession == session; }));
    view->RunButtonHandler(3319);
    auto* page = dynamic_cast<CDvrLogPage*>(view->m_openPage.data());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->IsRequestPending());
    EXPECT_EQ(page->List()->ItemCount(), 0);
    for (UINT id = CDvrLogPage::kFirstId; id <= CDvrLogPage::kSaveId; ++id)
        EXPECT_FALSE(page->Button(id).isEnabled()) << id;
    EXPECT_FALSE(view->m_controlButtons[CKUVView::kLogViewer].isEnabled());
    EXPECT_FALSE(view->m_controlButtons[CKUVView::kConfigLoadSave].isEnabled());
    // Leaving the page gives the configuration buttons back.
    view->RunButtonHandler(3310);
    EXPECT_TRUE(WaitUntil([&] { return view->m_openPageIndex == 0; }));
    EXPECT_TRUE(view->m_controlButtons[CKUVView::kConfigLoadSave].isEnabled());
    EXPECT_TRUE(view->m_controlButtons[CKUVView::kConfigApply].isEnabled());
}

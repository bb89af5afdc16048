// Road test of the DVR logs in the real view against a simulator on
// loopback: the Log Viewer shows the DVR's system and event logs page by
// page (its rows read and its pixels grabbed), Save writes the whole log to
// a text file while Open File waits, an event of the downloaded event log
// found on the Event Search tab plays its linked file from the event, a
// search for one kind of event lists exactly the DVR's records of it, and
// a motion record of the DVR, double-clicked, shows its camera at its time.
#include "ControlModeTestSupport.h"
#include "DvrFilesRoadSupport.h"
#include "PaneGridSupport.h"
#include "PlaybackViewSupport.h"
#include "SimDvrLog.h"

#include "services/DatabasePreparation.h"
#include "controls/CCheckComboBox.h"
#include "controls/ControlDefs.h"
#include "db/DatabaseSchema.h"
#include "db/DbTables.h"
#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrProtocol.h"
#include "services/OpenDialogGuard.h"
#include "services/WindowHelpers.h"
#include "platform/CodePage.h"
#include "services/DvrLogFile.h"
#include "services/PlaybackBarState.h"
#include "panels/CTreePanel.h"
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"
#include "playback/CEventSearchPage.h"
#include "playback/CHeaderPaintListCtrl.h"
#include "playback/COpenFileDialog.h"
#include "remotesetup/CDvrLogList.h"
#include "remotesetup/CDvrLogPage.h"
#include "remotesetup/CLogDownloadScheduler.h"
#include "remotesetup/CLogSaveDialog.h"
#include "remotesetup/RemoteSetupMessages.h"

#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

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

    // The event log: 100 entries, its newest page of 4 in black (event
    // types 5120-5184 read as the level Normal).
    page->SelectTab(1);
    ASSERT_TRUE(WaitForPage(page, QStringLiteral("7 / 7")));
    ASSERT_EQ(list->ItemCount(), 4);
    EXPECT_EQ(list->ItemText(3, 1), QStringLiteral("Video restored on CH 02"));
    EXPECT_EQ(list->ItemColour(0), QColor(0, 0, 0));
    EXPECT_GT(PixelsOf(list, QColor(0, 0, 0)), 20);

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

TEST_F(LogViewerRoadTest, TextsReadInTheDvrsCodePageAndSaveProposesTheDvrsOwnName)
{
    CDvrLogPage* page = OpenLogViewer();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitForPage(page, QStringLiteral("3 / 3")));
    ASSERT_EQ(CodePageName(), QByteArray("CP1252"));

    // A page whose text holds letters of the code page beyond ASCII (and
    // fills its whole field, without a terminator).
    DvrLogEntry entries[2]{};
    for (DvrLogEntry& e : entries) {
        e.code = 0x1001;
        e.year = 2024;
        e.month[1] = 3;
        e.day[1] = 4;
    }
    std::memcpy(entries[0].text, "Caf\xE9 \x80 5 \x9Cuvre", 14);
    std::memset(entries[1].text, 'x', sizeof entries[1].text);
    entries[1].text[0] = '\xC4';
    DvrLogPaging paging;
    paging.count = 2;
    paging.records = entries;
    page->SendMessage(UM_LOG_RECORDS, WPARAM(1 << 16 | 1), LPARAM(&paging));
    CDvrLogList* list = page->List();
    ASSERT_EQ(list->ItemCount(), 2);
    EXPECT_EQ(list->ItemText(0, 1), QString::fromUtf8("Caf\u00E9 \u20AC 5 \u0153uvre"));
    EXPECT_EQ(list->ItemText(1, 1), QString::fromUtf8("\u00C4") + QString(int(sizeof entries[1].text) - 1, u'x'));

    // Save proposes the name the operator gave the DVR (not the system name
    // the DVR keeps in its configuration), as one file of the folder; no
    // event window opens over the dialogs on the primary display.
    session->m_name = QString::fromUtf8("Halle S\u00FCd/2");
    const int primary = GetPrimaryDisplayIndex();
    view->m_eventMonitor = primary;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.txt"));
    prompt->AnswerSaveFile(path);
    page->SendMessage(UM_LOG_SAVE_BUTTON, CDvrLogPage::kSaveId, kSkinButtonClicked);
    const PromptQuestion asked = prompt->Questions().last();
    EXPECT_EQ(asked.initialName, QString::fromUtf8("Halle S\u00FCd_2@SystemLog.txt"));
    CLogSaveDialog* dialog = page->SaveDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(view->m_eventMonitor, -1);
    ASSERT_TRUE(WaitUntil([&] { return dialog->IsFinished(); }, 10000));
    dialog->OnOk();
    ASSERT_TRUE(WaitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page->SaveDialog() == nullptr && view->isEnabled();
    }));
    EXPECT_EQ(view->m_eventMonitor, primary);
    EXPECT_EQ(DvrLogTextFileName(QStringLiteral("Gate"), kEventLog), QStringLiteral("Gate@EventLog.txt"));
}

namespace {

constexpr DWORD kFiles = 50;

class EventSearchRoadTest : public DvrFilesRoadTest {
protected:
    void TearDown() override
    {
        DvrFilesRoadTest::TearDown();
        CLogDownloadScheduler::SetPassPeriod(0);
    }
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
    int StoredEvents() const
    {
        CDvrLogTable table;
        return FAILED(table.Open(DvrLogDatabaseName(session->GetMacText()), DvrLogTableName(1))) ? -1 : int(table.RowCount());
    }
    // The rows as the list shows them: date, time and text.
    static QStringList ListedRows(const CHeaderPaintListCtrl& list)
    {
        QStringList rows;
        for (int row = 0; row < list.ItemCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < 3; ++column)
                cells << list.model()->index(row, column).data().toString();
            rows << cells.join(QLatin1Char(' '));
        }
        return rows;
    }
    // Open File on the Event Search tab, the page loaded with the DVR's
    // file list, then body; false when the dialog did not run once.
    bool OnEventSearchPage(const std::function<void(COpenFileDialog&, CEventSearchPage&)>& body)
    {
        view->m_openFileTab = COpenFileDialog::kEventSearchTab;
        int runs = 0;
        COpenFileDialog::SetScript([&](COpenFileDialog& dialog) {
            ++runs;
            CEventSearchPage* page = dialog.EventSearchPage();
            ASSERT_NE(page, nullptr);
            ASSERT_TRUE(WaitUntil([&] { return !page->IsQueryRunning() && dialog.m_entries.size() == kFiles; }, 30000));
            body(dialog, *page);
        });
        view->OpenFileDialog();
        return runs == 1;
    }
    // The DVR's event log downloaded and imported after the login.
    void StartDvrWithImportedLog()
    {
        CLogDownloadScheduler::SetPassPeriod(100);
        ASSERT_NO_FATAL_FAILURE(StartDvrWithFiles(kFiles));
        const DWORD events = simulator->Config().eventLogCount;
        ASSERT_TRUE(WaitUntil([&] {
            return StoredEvents() == int(events) && !session->IsLogDownloadActive() && !session->IsLogImportActive(kEventLog);
        }, 20000));
    }
    // From the keyboard: "All" off, then down to "Motion" and on; Search.
    static void SearchMotionOnly(CEventSearchPage& page)
    {
        CCheckComboBox& types = *page.TypeCombo();
        ASSERT_EQ(types.currentIndex(), 0);
        QTest::keyClick(&types, Qt::Key_Space);
        QTest::keyClick(&types, Qt::Key_Down);
        QTest::keyClick(&types, Qt::Key_Down);
        ASSERT_EQ(types.currentIndex(), 2);
        QTest::keyClick(&types, Qt::Key_Space);
        for (int item = 0; item < types.count(); ++item)
            EXPECT_EQ(types.GetCheck(item), item == 2 ? 1 : 0) << item;
        QTest::mouseClick(page.SearchButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return !page.IsQueryRunning(); }, 10000));
    }
    // A record as the list shows it.
    static QString ListedRow(const DvrLogEntry& e)
    {
        return QString::asprintf("%04d/%02d/%02d %02d:%02d:%02d ", ReadBE16(&e.year), e.Month(), e.Day(), e.Hour(), e.Minute(),
                                 e.Second()) +
               QString::fromLatin1(e.text);
    }
    // The simulator's event records whose text begins with prefix, as the
    // list shows them, oldest first.
    static QStringList SimulatorRows(DWORD count, const char* prefix)
    {
        QStringList rows;
        for (DWORD n = 0; n < count; ++n) {
            const DvrLogEntry e = SimDvrLog::Record(true, n, false);
            const QString text = QString::fromLatin1(e.text);
            if (text.startsWith(QLatin1String(prefix)))
                rows << ListedRow(e);
        }
        return rows;
    }
};

}  // namespace

TEST_F(EventSearchRoadTest, OnlyMotionTickedListsTheDvrsMotionRecordsAndNoOthers)
{
    ASSERT_NO_FATAL_FAILURE(StartDvrWithImportedLog());
    const DWORD events = simulator->Config().eventLogCount;
    const QStringList motion = SimulatorRows(events, "Motion detected");
    ASSERT_FALSE(motion.isEmpty());
    ASSERT_LT(motion.size(), int(events));

    view->m_openFileTab = COpenFileDialog::kEventSearchTab;
    bool ran = false;
    COpenFileDialog::SetScript([&](COpenFileDialog& dialog) {
        ran = true;
        CEventSearchPage* page = dialog.EventSearchPage();
        ASSERT_NE(page, nullptr);
        // The first load lists the whole log.
        ASSERT_TRUE(WaitUntil([&] { return !page->IsQueryRunning() && page->List()->ItemCount() == int(events); }, 10000));
        ASSERT_NO_FATAL_FAILURE(SearchMotionOnly(*page));
        EXPECT_EQ(ListedRows(*page->List()).join(QLatin1Char('\n')).toStdString(), motion.join(QLatin1Char('\n')).toStdString());
        dialog.OnCancel();
    });
    view->OpenFileDialog();
    EXPECT_TRUE(ran);
}

TEST_F(EventSearchRoadTest, AMotionRecordOfTheDvrPlaysItsCameraAtItsTime)
{
    ASSERT_NO_FATAL_FAILURE(StartDvrWithImportedLog());
    // The first motion record of a camera other than the first.
    const DWORD events = simulator->Config().eventLogCount;
    DWORD number = 0;
    DvrLogEntry record{};
    int camera = -1;
    for (DWORD n = 0; n < events && camera < 0; ++n) {
        const DvrLogEntry e = SimDvrLog::Record(true, n, false);
        int named = 0;
        if (std::sscanf(e.text, "Motion detected on CH %d", &named) == 1 && named > 1) {
            number = n;
            record = e;
            camera = named - 1;
        }
    }
    ASSERT_GE(camera, 0) << "the log has such a record";
    const QString row = ListedRow(record);

    EXPECT_TRUE(OnEventSearchPage([&](COpenFileDialog& dialog, CEventSearchPage& page) {
        ASSERT_NO_FATAL_FAILURE(SearchMotionOnly(page));
        const int at = int(ListedRows(*page.List()).indexOf(row));
        ASSERT_GE(at, 0) << row.toStdString();
        // Chosen and double-clicked, as an operator plays it.
        CHeaderPaintListCtrl* list = page.List();
        list->SelectRow(at);
        emit list->doubleClicked(list->model()->index(at, 0));
        EXPECT_FALSE(page.LinkedFileEdit()->text().isEmpty());
        EXPECT_TRUE(WaitUntil([&] { return dialog.result() == QDialog::Accepted; }));
    }));
    ASSERT_TRUE(WaitUntil([&] { return view->m_availableMask != 0 && view->m_playState == kBarStop; }, 30000));
    EXPECT_EQ(view->m_shownMask, 1u << camera) << "record " << number << ": " << record.text;
    // The record's camera in its pane, a picture from within a second of the
    // record (the picture's own counter: its number within the recording).
    const int perSecond = SimRecordings::PicturesPerSecond(camera);
    int shownCamera = -1;
    std::string counter;
    const auto nearTheRecord = [&] { return std::abs(std::atoi(counter.c_str()) / perSecond - record.Second()) <= 1; };
    const bool shown = WaitUntil(
        [&] {
            const std::vector<int> placed = PlacedPanes(*view);
            if (placed.size() != 1)
                return false;
            shownCamera = TestPictureCamera(ShownPicture(view->m_panes[placed[0]]));
            counter = PlaybackCounterNow(*session, camera);
            return shownCamera == camera && counter != "????" && nearTheRecord();
        },
        30000);
    EXPECT_TRUE(shown) << "record " << number << " \"" << record.text << "\" at " << ListedRow(record).toStdString()
                       << ": the pane shows camera " << shownCamera + 1 << ", picture " << counter << " (" << perSecond
                       << " a second)";
}

TEST_F(EventSearchRoadTest, AMotionEventFoundInTheEventLogPlaysItsFileFromTheEvent)
{
    // The DVR's own log is not downloaded by itself: the two events stored
    // here are the whole log.
    ASSERT_NO_FATAL_FAILURE(StartDvrWithFiles(kFiles, CAppDvrSession::kConfigManualLogBackup));
    ASSERT_FALSE(session->GetMacText().isEmpty());
    const FileEntry file = MakeFileEntry(SimRecordings::Entry(40));
    // Within the recording's own seconds, so that the seek finds pictures.
    const QDateTime when = file.Start().addSecs(3);
    ASSERT_EQ(when.date(), file.Start().date());
    ASSERT_NO_FATAL_FAILURE(StoreEvent(5121, when, 0x0003, "Motion CH1 CH2"));
    ASSERT_NO_FATAL_FAILURE(StoreEvent(5122, QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)), 0, "Sensor 1"));
    const int seek = when.time().minute() * 60 + when.time().second();

    EXPECT_TRUE(OnEventSearchPage([&](COpenFileDialog& dialog, CEventSearchPage& page) {
        ASSERT_EQ(page.List()->ItemCount(), 2);
        EXPECT_EQ(page.FromPicker()->date(), QDate(2001, 2, 3));
        EXPECT_EQ(page.ToPicker()->date(), when.date());
        // The old sensor event lies in no file: nothing to open, OK keeps the dialog.
        page.List()->SelectRow(0);
        EXPECT_TRUE(page.LinkedFileEdit()->text().isEmpty());
        dialog.OnOK();
        EXPECT_TRUE(dialog.isVisible());
        // The motion event links its file.
        page.List()->SelectRow(1);
        EXPECT_EQ(page.LinkedFileEdit()->text().toStdString(), SimRecordings::FileName(40));
        dialog.OnOK();
    }));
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

// The Event Information page: the disk and temperature texts of a stored
// event, and the page over a real event file: the list ends on the newest
// row, the status area shows the selected row, new rows arrive with the
// receiver's notice, revised DVRs' rows are marked and offer no menu, and
// a right click beside the rows changes nothing.
#include "AppSessionTestSupport.h"
#include "EventListTestSupport.h"

#include "controls/CSkinToggleButton.h"
#include "controls/ControlWindows.h"
#include "live/CEventReceiver.h"
#include "panels/CEventInfoList.h"
#include "panels/CEventInfoPanel.h"
#include "panels/EventInfoTexts.h"
#include "services/ViewMessages.h"

#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <sqlite3.h>

namespace {

EventListRecord DiskRow(int status, int alt, int smart, int error)
{
    EventListRecord row{};
    row.m_HddStatus = std::uint8_t(status);
    row.m_HddStatusAlt = std::uint8_t(alt);
    row.m_HddSmart = std::uint8_t(smart);
    row.m_HddError = std::uint8_t(error);
    for (int d = 0; d < 4; ++d) {
        row.m_IntHddSize[d] = std::int16_t(1000 + d);
        row.m_IntHddFree[d] = std::int16_t(100 + d);
        row.m_ExtHddSize[d] = std::int16_t(2000 + d);
        row.m_ExtHddFree[d] = std::int16_t(200 + d);
    }
    return row;
}

TEST(EventInfoTextsTest, DiskStatesFromTheDiskMasks)
{
    struct Case {
        EventListRecord row;
        int disk;
        bool raid;
        const char* text;
    };
    const Case cases[] = {
        {DiskRow(0x00, 0, 0, 0), 0, false, "N/A"},
        {DiskRow(0x01, 0, 0, 0x01), 0, false, "Error"},
        {DiskRow(0x01, 0, 0x01, 0), 0, false, "1000GB (SMART Alert)"},
        {DiskRow(0x02, 0, 0, 0), 1, false, "1001GB (101GB free)"},
        {DiskRow(0x10, 0, 0, 0), 4, false, "2000GB (200GB free)"},
        {DiskRow(0x80, 0, 0, 0), 7, false, "2003GB (203GB free)"},
        // RAID-1: disks 2 and 3 mirror 0 and 1 and take their sizes.
        {DiskRow(0, 0x01, 0, 0), 2, true, "N/A (RAID-1)"},      // absent mirror of a healthy disk
        {DiskRow(0, 0x00, 0, 0), 2, true, "N/A"},               // both absent
        {DiskRow(0, 0x00, 0, 0), 0, true, "N/A (RAID-1)"},
        {DiskRow(0, 0x05, 0, 0x04), 2, true, "Error (RAID-1)"},
        {DiskRow(0, 0x05, 0, 0x05), 2, true, "Error"},          // the partner failed as well
        {DiskRow(0, 0x01, 0x01, 0), 0, true, "1000GB (SMART Alert)"},
        {DiskRow(0, 0x05, 0, 0), 2, true, "1000GB (RAID-1)"},
        {DiskRow(0, 0x0A, 0, 0), 3, true, "1001GB (RAID-1)"},
        {DiskRow(0, 0x01, 0, 0), 0, true, "1000GB (100GB free)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ((c.raid ? FormatRaidDiskStatus : FormatDiskStatus)(c.row, c.disk), QString::fromLatin1(c.text));
    }

    EventListRecord row{};
    row.m_Temperature[0] = std::uint8_t(-5);
    row.m_Temperature[1] = 41;
    EXPECT_EQ(EventTemperatureText(row, 0), QStringLiteral("-5\u00B0C"));
    EXPECT_EQ(EventTemperatureText(row, 1), QStringLiteral("41\u00B0C"));
    const std::uint8_t mac[3] = {0x00, 0x1A, 0x2B};
    EXPECT_EQ(EventMacAddressText(mac), QStringLiteral("02-7A-C1-00-1A-2B"));
    EXPECT_EQ(EventKindOf(0x3014).label, 4042u);
    EXPECT_EQ(EventKindOf(0x0114).label, 4044u);
    EXPECT_EQ(EventKindOf(17).icon, 1);
    EXPECT_EQ(EventKindOf(19).label, 0u);
}

class EventInfoPanelTest : public ViewSessionTest {
protected:
    void SetUp() override
    {
        ViewSessionTest::SetUp();
        view->m_loginState = 1;
        view->EnableUserControls(true);
    }
    // A stored event of DVR 00-1A-2B at 10:00 plus index seconds.
    static void StoreEvent(int index, int type, int revision = 0)
    {
        CEventListTable table;
        ASSERT_EQ(table.Open(), S_OK);
        table.Rec() = EventListRecord{};
        table.m_Index = index;
        table.m_LocalDate.SetDate(2026, 7, 15);
        table.m_LocalTime.SetTime(10, 0, index % 60);
        table.m_RemoteDate = table.m_LocalDate;
        table.m_RemoteTime = table.m_LocalTime;
        table.m_EventType = std::int16_t(type);
        table.m_HwModel = 0x0400;
        table.m_SwVersion = 0x21;
        table.m_SwVerPatch = 3;
        table.m_SystemRev = std::uint8_t(revision);
        table.m_DvrMac[1] = 0x1A;
        table.m_DvrMac[2] = 0x2B;
        table.m_DeviceStatus = 0x80;
        table.m_Temperature[0] = std::uint8_t(-5);
        table.m_HddStatus = 0x01;
        table.m_IntHddSize[0] = 500;
        table.m_IntHddFree[0] = 20;
        table.m_CameraStatus = 0x000F;
        ASSERT_EQ(table.Insert(), S_OK);
    }
    CEventInfoPanel* OpenPage()
    {
        view->m_functionMode = 3;
        view->OnEventInformation();
        auto* page = dynamic_cast<CEventInfoPanel*>(view->m_openPage.data());
        EXPECT_NE(page, nullptr);
        PumpFor(20);
        return page;
    }
    static QString Text(CEventInfoPanel* page, UINT id) { return page->Label(id)->text(); }
};

TEST_F(EventInfoPanelTest, TheListEndsOnTheNewestEventAndFollowsNewOnes)
{
    for (int n = 0; n < 3; ++n)
        StoreEvent(n, 18);
    CEventInfoPanel* page = OpenPage();
    ASSERT_NE(page, nullptr);
    CEventInfoList* list = page->List();
    EXPECT_EQ(list->ItemCount(), 3);
    EXPECT_EQ(list->SelectedRow(), 2);
    EXPECT_EQ(page->CellText(0, 1), QStringLiteral("02-7A-C1-00-1A-2B"));
    EXPECT_EQ(page->CellText(1, 2), QStringLiteral("2026/07/15 10:00:01"));
    EXPECT_EQ(page->CellText(2, 3), QStringLiteral("Motion"));
    EXPECT_EQ(page->CellText(2, 0), QStringLiteral("N/A")) << "no session has the DVR";
    EXPECT_EQ(Text(page, 4004), QStringLiteral("DVR  2.1.3 "));
    EXPECT_EQ(Text(page, 4006), QStringLiteral("-5\u00B0C"));
    EXPECT_EQ(Text(page, 4010), QStringLiteral("500GB (20GB free)"));
    EXPECT_EQ(Text(page, 4011), QStringLiteral("N/A"));
    EXPECT_TRUE(page->Indicator(CEventInfoPanel::kCameraInput, 3)->GetCheck());
    EXPECT_FALSE(page->Indicator(CEventInfoPanel::kCameraInput, 4)->GetCheck());

    // A right click beside the rows: no menu, and the list still follows.
    list->OnContextMenu(QPoint(5, list->viewport()->height() - 2));
    EXPECT_EQ(list->ContextMenu(), nullptr);
    EXPECT_FALSE(page->RefreshBlocked());

    // A row of a revised DVR: drawn marked, and no menu on it.
    StoreEvent(3, 20, 0x12);
    ::SendMessage(HwndOf(page), UM_EVENTS_STORED, 0, 0);
    EXPECT_EQ(list->ItemCount(), 4);
    EXPECT_EQ(list->SelectedRow(), 3);
    EXPECT_EQ(page->ItemState(3), 0x1u);
    EXPECT_EQ(page->ItemState(0), 0x20000u);
    EXPECT_EQ(Text(page, 4004), QStringLiteral("DVR  2.1.3 (Rev 2.2)"));
    const QRect last = list->visualRect(list->model()->index(3, 0));
    list->OnContextMenu(last.center());
    EXPECT_EQ(list->ContextMenu(), nullptr);

    // The menu of an ordinary row holds the refresh until it closes.
    const QRect first = list->visualRect(list->model()->index(2, 0));
    list->OnContextMenu(first.center());
    ASSERT_NE(list->ContextMenu(), nullptr);
    EXPECT_EQ(list->MenuRow(), 2);
    EXPECT_TRUE(page->RefreshBlocked());
    StoreEvent(4, 16);
    ::SendMessage(HwndOf(page), UM_EVENTS_STORED, 0, 0);
    EXPECT_EQ(list->ItemCount(), 4);
    list->ContextMenu()->close();
    EXPECT_FALSE(page->RefreshBlocked());
    ::SendMessage(HwndOf(page), UM_EVENTS_STORED, 0, 0);
    EXPECT_EQ(list->ItemCount(), 5);

    // Leaving the panel mode closes the page and the view forgets it.
    view->SetPanelMode(0);
    PumpFor(20);
    EXPECT_EQ(view->m_openPage, nullptr);
}

// Pushed events of DVR 00-1A-2B stored as the program stores them: by an
// event receiver writing through the view's table, the page told after
// each stored batch.
class EventInfoIntakeTest : public EventInfoPanelTest {
protected:
    void SetUp() override
    {
        EventInfoPanelTest::SetUp();
        AddDvr(1, 2710, 0, QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("127.0.0.1"), QStringLiteral("001A2B"));
        GlobalOptions.m_SaveAac = 1;
        StartReceiver();
        view->show();
    }
    void TearDown() override
    {
        receiver.reset();
        EventInfoPanelTest::TearDown();
    }
    // A receiver as after the program's start.
    void StartReceiver()
    {
        receiver.reset();
        receiver = std::make_unique<CEventReceiver>(view->m_eventListTable, view->GetSafeHwnd());
        ASSERT_EQ(receiver->LoadRegisteredMacs(), 1);
    }
    void Store(int events, CEventInfoPanel* page)
    {
        DvrStatusRecord record{};
        record.mac[1] = 0x1A;
        record.mac[2] = 0x2B;
        for (int n = 0; n < events; ++n) {
            record.motionMask = WORD(1u << (n % 16));
            ASSERT_TRUE(receiver->StoreAlarmEvent(0x7F000001u, 18, record));
        }
        ASSERT_TRUE(StoreWaitingEvents(*receiver));
        if (page) {
            ::SendMessage(HwndOf(page), UM_EVENTS_STORED, 0, 0);
            // The list lays its rows out again on its next turn, as on screen.
            QCoreApplication::processEvents();
        }
    }
    // Rows written by another connection, INDEX from to to - 1, on that
    // day (an OLE date; 73051 is 2100-01-01, after every stored event).
    static void AddRows(long from, long to, int day = 46000)
    {
        CDbSession session;
        ASSERT_EQ(OpenDatabase(DatabasePath(QString::fromLatin1(EVENT_DB_FILE)), DatabasePassword(), session), S_OK);
        ASSERT_EQ(session.ExecuteNative(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT %1 UNION ALL SELECT x + 1 FROM n WHERE x < %2) "
                                                       "INSERT INTO EVENT_LIST_TABLE (\"INDEX\", LOCAL_DATE, LOCAL_TIME, REMOTE_DATE, "
                                                       "REMOTE_TIME, EVENT_TYPE, HW_MODEL, DVR_MAC) SELECT x, %3, x / 86400.0, %3, "
                                                       "x / 86400.0, 16, 1024, x'001A2B' FROM n")
                                            .arg(from)
                                            .arg(to - 1)
                                            .arg(day)),
                  S_OK);
    }
    // The INDEX of the list's row r.
    static int IndexOf(CEventInfoPanel* page, int r) { return page->MoveToRow(r) ? page->Record().m_Index : -1; }
    // The operator clicks row r, then moves the pointer off the list.
    static void Click(CEventInfoList* list, int r)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(r, 1)).center());
        QCursor::setPos(QPoint(-100, -100));
    }
    static int Steps(void* steps)
    {
        ++*static_cast<long*>(steps);
        return 0;
    }

    std::unique_ptr<CEventReceiver> receiver;
};

TEST_F(EventInfoIntakeTest, AStoredBatchCostsTheSameWithAFewAndWithManyRows)
{
    // The database's steps on the view's table for the first event after a
    // start, stored and taken in by the open page: the receiver's next
    // INDEX and the page's count of rows must not read the rows.
    CEventInfoPanel* page = OpenPage();
    ASSERT_NE(page, nullptr);
    const long sizes[2] = {200, 20000};
    long steps[2] = {};
    long rows = 0;
    for (int s = 0; s < 2; ++s) {
        AddRows(rows, sizes[s]);
        rows = sizes[s];
        ::SendMessage(HwndOf(page), UM_EVENTS_STORED, 0, 0);
        ASSERT_EQ(page->List()->ItemCount(), view->CountEventRecords());
        StartReceiver();
        sqlite3* connection = view->m_eventListTable.Session().Handle();
        sqlite3_progress_handler(connection, 1, &EventInfoIntakeTest::Steps, &steps[s]);
        Store(1, page);
        sqlite3_progress_handler(connection, 0, nullptr, nullptr);
        ++rows;
        EXPECT_EQ(page->List()->ItemCount(), rows);
        EXPECT_EQ(IndexOf(page, int(rows) - 1), rows - 1) << "numbered on from the highest INDEX";
    }
    EXPECT_LT(steps[1], 2 * steps[0] + 100) << steps[0] << " steps with " << sizes[0] << " rows";
}

TEST_F(EventInfoIntakeTest, NewEventsNeverMoveTheOperatorsRowNorTheRowsInView)
{
    Store(40, nullptr);
    CEventInfoPanel* page = OpenPage();
    ASSERT_NE(page, nullptr);
    CEventInfoList* list = page->List();
    ASSERT_EQ(list->SelectedRow(), 39);
    EXPECT_TRUE(page->FollowsNewest());

    // The operator chooses an older event: new ones come below it.
    list->ScrollToTop(20, 7);
    Click(list, 25);
    ASSERT_EQ(list->SelectedRow(), 25);
    EXPECT_FALSE(page->FollowsNewest());
    const int chosen = IndexOf(page, 25);
    const QString shown = Text(page, 4004);
    const QImage before = list->viewport()->grab().toImage();
    Store(3, page);
    EXPECT_EQ(list->ItemCount(), 43);
    EXPECT_EQ(list->SelectedRow(), 25);
    EXPECT_EQ(list->TopRow(), 20);
    EXPECT_EQ(list->viewport()->grab().toImage(), before) << "the rows in view are drawn as they were";

    // The receiver prunes the oldest rows: the chosen event and the rows in
    // view keep their places on screen.
    ASSERT_EQ(view->m_eventListTable.DeleteFirstRows(5), S_OK);
    Store(1, page);
    EXPECT_EQ(list->ItemCount(), 39);
    EXPECT_EQ(list->SelectedRow(), 20);
    EXPECT_EQ(IndexOf(page, list->SelectedRow()), chosen);
    EXPECT_EQ(list->TopRow(), 15);
    EXPECT_EQ(Text(page, 4004), shown);
    EXPECT_EQ(list->viewport()->grab().toImage(), before);

    // Back on the newest event, the list follows new ones again...
    Click(list, 38);
    EXPECT_TRUE(page->FollowsNewest());
    Store(1, page);
    EXPECT_EQ(list->SelectedRow(), 39);
    EXPECT_EQ(IndexOf(page, 39), 44);

    // ...but not while the pointer is on the list.
    QCursor::setPos(list->viewport()->mapToGlobal(list->viewport()->rect().center()));
    const QImage pointed = list->viewport()->grab().toImage();
    Store(2, page);
    EXPECT_EQ(list->ItemCount(), 42);
    EXPECT_EQ(list->SelectedRow(), 39);
    EXPECT_EQ(list->viewport()->grab().toImage(), pointed);
    // Nor when a row another connection wrote has the list filled anew.
    AddRows(100, 101, 73051);
    Store(0, page);
    EXPECT_EQ(list->ItemCount(), 43);
    EXPECT_EQ(list->SelectedRow(), 39);
    EXPECT_EQ(list->viewport()->grab().toImage(), pointed) << "the rows in view moved after the list was filled anew";
    QCursor::setPos(QPoint(-100, -100));
    Store(1, page);
    EXPECT_EQ(list->SelectedRow(), 43);
}

TEST_F(EventInfoIntakeTest, TheMenuKeepsTheClickedEventWhateverIsStoredMeanwhile)
{
    Store(10, nullptr);
    CEventInfoPanel* page = OpenPage();
    ASSERT_NE(page, nullptr);
    CEventInfoList* list = page->List();
    const int clicked = IndexOf(page, 4);
    list->OnContextMenu(list->visualRect(list->model()->index(4, 0)).center());
    ASSERT_NE(list->ContextMenu(), nullptr);
    // Events stored and the oldest pruned while the menu is open; the page
    // draws the list meanwhile.
    Store(3, page);
    ASSERT_EQ(view->m_eventListTable.DeleteFirstRows(2), S_OK);
    Store(1, page);
    list->viewport()->grab();
    EXPECT_EQ(list->MenuEvent().m_Index, clicked);
    EXPECT_EQ(IndexOf(page, list->MenuRow()), clicked) << "the list's rows did not move under the menu";
    list->ContextMenu()->close();
    PumpFor(20);
    EXPECT_EQ(list->ItemCount(), 12);
    EXPECT_EQ(IndexOf(page, 2), clicked);
}

}  // namespace

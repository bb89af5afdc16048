// Road test of the Event Information page in the real main window on
// loopback: the simulator sends a motion text of camera 1 with its moment,
// the Event button blinks, the Event mode's page lists the event with the
// DVR's name, and Play on the row's menu asks the DVR for the recording of
// that moment, which then plays in the panes (decoded test pictures).
// Events that arrive while the operator points at a row and opens its menu
// move no row on screen, and Play plays the clicked row's recording.
#include "LiveWalkSupport.h"
#include "MainWindowTestSupport.h"
#include "PaneGridSupport.h"
#include "PlaybackViewSupport.h"

#include "SimEvents.h"

#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrProtocol.h"
#include "panels/CEventInfoList.h"
#include "panels/CEventInfoPanel.h"
#include "services/PlaybackBarState.h"
#include "services/ViewGlobals.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDateTime>
#include <QMenu>

namespace {

class EventInformationRoadTest : public ListenerRoadTest {
protected:
    CEventInfoPanel* Page() { return dynamic_cast<CEventInfoPanel*>(view->m_openPage.data()); }
};

TEST_F(EventInformationRoadTest, AnEventBlinksIsListedAndItsRecordingPlaysFromTheList)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAutoLoginDvr());
    CAppDvrSession* session = view->m_sessions[0]->session.get();
    ASSERT_TRUE(WaitUntil([&] { return session->GetMacText() == QStringLiteral("001A2B") && view->m_functionMode == 0; }));
    EXPECT_FALSE(view->m_panelTabs[2].IsBlinking());

    // Motion on camera 1 at 2024-01-01 01:00:03 by the DVR's clock: the
    // second recording, three seconds in.
    const std::vector<BYTE> text = {BYTE('!' - 32), 0, 24, 1, 1, 1, 0, 3, 'M', 'D'};
    simulator->SendPacket(CMD_DVR_TEXT, 0, text);
    ASSERT_TRUE(WaitUntil([&] { return view->m_panelTabs[2].IsBlinking(); }, 15000));
    const bool phase = view->m_panelTabs[2].GetBlinkPhase();
    EXPECT_TRUE(WaitUntil([&] { return view->m_panelTabs[2].GetBlinkPhase() != phase; }, 3000)) << "it blinks";
    ASSERT_TRUE(WaitUntil([&] { return view->CountEventRecords() == 1; }, 15000));

    // The Event mode shows the page; the blinking ends.
    ClickSkinButton(view->m_functionTabs[3]);
    ASSERT_EQ(view->m_functionMode, 3);
    CEventInfoPanel* page = Page();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(view->m_panelTabs[2].IsBlinking());
    EXPECT_TRUE(view->m_panelTabs[2].GetCheck());
    CEventInfoList* list = page->List();
    ASSERT_EQ(list->ItemCount(), 1);
    EXPECT_EQ(list->SelectedRow(), 0);
    EXPECT_EQ(page->CellText(0, 0), session->m_name);
    EXPECT_EQ(page->CellText(0, 1), QStringLiteral("02-7A-C1-00-1A-2B"));
    EXPECT_EQ(page->CellText(0, 3), QStringLiteral("Motion"));
    // The row is drawn selected: the highlight fills it.
    const QRect row = list->visualRect(list->model()->index(0, 1));
    const QImage shot = list->viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(row.left() + 2, row.center().y()), list->palette().color(QPalette::Highlight));

    // Play on the row's menu: the DVR's recording of that moment plays.
    QContextMenuEvent click(QContextMenuEvent::Mouse, row.center(), list->viewport()->mapToGlobal(row.center()));
    QCoreApplication::sendEvent(list->viewport(), &click);
    QMenu* menu = list->ContextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[0]).center());
    ASSERT_TRUE(WaitUntil([&] { return simulator->CountReceived(CMD_FIND_FILE_AT) == 1; }, 15000));
    EXPECT_EQ(PendingEventPlay.seconds, 3);
    EXPECT_EQ(PendingEventPlay.cameraMask, 0x1u);
    ASSERT_TRUE(WaitUntil([&] { return view->m_playbackSession == session && view->m_playState >= 0; }, 30000));
    EXPECT_EQ(view->m_functionMode, 1);
    EXPECT_EQ(view->m_currentNode ? view->m_currentNode->object : nullptr, session);
    EXPECT_EQ(simulator->CountReceived(CMD_OPEN_FILE), 1);
    if (view->m_playState != kBarPlay)
        ClickSkinButton(*view->SkinButton(playback_bar::kPlay));
    EXPECT_TRUE(WaitUntil([&] { return PanesShowTestPictures(*view, 1); }, 30000));
    EXPECT_TRUE(WaitUntil([&] { return !PlaybackCounterNow(*session, 0).empty(); }, 30000));
}

TEST_F(EventInformationRoadTest, EventsArrivingUnderTheMenuMoveNoRowAndPlayTakesTheClickedOne)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAutoLoginDvr());
    CAppDvrSession* session = view->m_sessions[0]->session.get();
    ASSERT_TRUE(WaitUntil([&] { return session->GetMacText() == QStringLiteral("001A2B") && view->m_functionMode == 0; }));
    // Motion texts by the DVR's clock on 2024-01-01: camera 1 at 01:00:04,
    // then camera 2 at 01:00:09 and 01:00:10.
    const auto motion = [&](BYTE camera, BYTE second) {
        simulator->SendPacket(CMD_DVR_TEXT, 0, {BYTE('!' - 32), camera, 24, 1, 1, 1, 0, second, 'M', 'D'});
    };
    motion(0, 4);
    ASSERT_TRUE(WaitUntil([&] { return view->CountEventRecords() == 1; }, 15000));
    motion(1, 9);
    ASSERT_TRUE(WaitUntil([&] { return view->CountEventRecords() == 2; }, 15000));

    ClickSkinButton(view->m_functionTabs[3]);
    CEventInfoPanel* page = Page();
    ASSERT_NE(page, nullptr);
    CEventInfoList* list = page->List();
    ASSERT_EQ(list->ItemCount(), 2);
    QWidget* rows = list->viewport();
    const QRect first = list->visualRect(list->model()->index(0, 1));

    // The operator points at the first row and opens its menu; meanwhile
    // the DVR sends two more events, stored and taken in by the page.
    QCursor::setPos(rows->mapToGlobal(first.center()));
    QTest::mouseClick(rows, Qt::LeftButton, {}, first.center());
    ASSERT_EQ(list->SelectedRow(), 0);
    QContextMenuEvent click(QContextMenuEvent::Mouse, first.center(), rows->mapToGlobal(first.center()));
    QCoreApplication::sendEvent(rows, &click);
    QMenu* menu = list->ContextMenu();
    ASSERT_NE(menu, nullptr);
    const QImage before = rows->grab().toImage();
    motion(1, 10);
    motion(1, 11);
    ASSERT_TRUE(WaitUntil([&] { return view->CountEventRecords() == 4; }, 15000));
    PumpFor(300);
    // The rows on screen are drawn as they were, the clicked one selected.
    EXPECT_EQ(rows->grab().toImage(), before);
    EXPECT_EQ(rows->grab().toImage().pixelColor(first.left() + 2, first.center().y()), list->palette().color(QPalette::Highlight));

    // Play: the DVR is asked for the clicked event's recording, which plays.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[0]).center());
    ASSERT_TRUE(WaitUntil([&] { return simulator->CountReceived(CMD_FIND_FILE_AT) == 1; }, 15000));
    EXPECT_EQ(PendingEventPlay.seconds, 4);
    EXPECT_EQ(PendingEventPlay.cameraMask, 0x1u);
    ASSERT_TRUE(WaitUntil([&] { return view->m_playbackSession == session && view->m_playState >= 0; }, 30000));
    if (view->m_playState != kBarPlay)
        ClickSkinButton(*view->SkinButton(playback_bar::kPlay));
    EXPECT_TRUE(WaitUntil([&] { return PanesShowTestPictures(*view, 1); }, 30000));
}

// Two DVRs; DVR 11 keeps sending events while the operator aims at the
// newest row, a motion on camera 4 of DVR 10, in a list longer than its
// window: the pointer rests on the row, then opens its menu. The row under
// the pointer stays that motion's, and Play asks DVR 10, not DVR 11, for
// camera 4 at the motion's moment.
class EventListAimRoadTest : public TwoDvrRoadTest {
protected:
    // A motion text by the DVR's clock: camera from 0, at 2024-01-01 01:00:second.
    void Motion(int dvrIndex, BYTE camera, BYTE second)
    {
        Simulator(dvrIndex).SendPacket(CMD_DVR_TEXT, 0, {BYTE('!' - 32), camera, 24, 1, 1, 1, 0, second, 'M', 'D'});
        ++m_sent;
    }
    // DVR 11's motion on camera 11, n times; true once the view stored them.
    bool OtherDvrSends(int n)
    {
        for (int k = 0; k < n; ++k)
            Motion(11, 10, BYTE(50 + k));
        return WaitUntil([&] { return view->CountEventRecords() == m_sent; });
    }
    int m_sent = 0;
};

TEST_F(EventListAimRoadTest, NewEventsMoveNoAimedRowAndPlayTakesIt)
{
    ASSERT_NO_FATAL_FAILURE(StartDvrs(-1));
    ASSERT_TRUE(WaitUntil([&] { return NodeLoggedIn(10) && NodeLoggedIn(11); }));
    ASSERT_TRUE(OtherDvrSends(20));
    Motion(10, 3, 4);
    ASSERT_TRUE(WaitUntil([&] { return view->CountEventRecords() == m_sent; }));

    ClickSkinButton(view->m_functionTabs[3]);
    auto* page = dynamic_cast<CEventInfoPanel*>(view->m_openPage.data());
    ASSERT_NE(page, nullptr);
    CEventInfoList* list = page->List();
    QWidget* rows = list->viewport();
    ASSERT_EQ(list->ItemCount(), m_sent);
    // The newest row, selected, comes into view once the list is laid out.
    const int newest = m_sent - 1;
    ASSERT_TRUE(WaitUntil([&] { return rows->rect().contains(list->visualRect(list->model()->index(newest, 4))); }, 5000));
    ASSERT_EQ(list->SelectedRow(), newest);
    const QPoint aim = list->visualRect(list->model()->index(newest, 1)).center();
    // What the operator sees under the pointer: the row's DVR and camera.
    const auto underPointer = [&] {
        const int r = list->indexAt(aim).row();
        return (page->CellText(r, 0) + QStringLiteral(" / ") + page->CellText(r, 4)).toStdString();
    };
    const std::string aimed = underPointer();
    ASSERT_EQ(aimed, (Session(10)->m_name + QStringLiteral(" / CAM 04")).toStdString());

    // The pointer rests on the row while new events are stored and listed.
    QCursor::setPos(rows->mapToGlobal(aim));
    QTest::mouseMove(rows, aim);
    ASSERT_TRUE(OtherDvrSends(3));
    EXPECT_TRUE(WaitUntil([&] { return list->ItemCount() == m_sent; })) << list->ItemCount() << " rows listed of " << m_sent;
    EXPECT_EQ(underPointer(), aimed);

    // Its menu (a right click on it), more events meanwhile, then Play.
    QTest::mousePress(rows, Qt::RightButton, {}, aim);
    QContextMenuEvent click(QContextMenuEvent::Mouse, aim, rows->mapToGlobal(aim));
    QCoreApplication::sendEvent(rows, &click);
    QMenu* menu = list->ContextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(OtherDvrSends(3));
    EXPECT_EQ(underPointer(), aimed);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[0]).center());
    const auto asked = [&](int dvrIndex) { return Simulator(dvrIndex).CountReceived(CMD_FIND_FILE_AT); };
    ASSERT_TRUE(WaitUntil([&] { return asked(10) + asked(11) > 0; }));
    EXPECT_EQ(asked(11), 0) << "DVR 11 was asked to play";
    ASSERT_EQ(asked(10), 1) << "DVR 10 was not asked to play";
    for (const CDvrSimulator::Packet& packet : Simulator(10).Received())
        if (packet.command == CMD_FIND_FILE_AT) {
            ASSERT_GE(packet.payload.size(), 16u);
            EXPECT_EQ(ReadBE16(&packet.payload[10]), 4) << "the motion's second";
            EXPECT_EQ(ReadBE32(&packet.payload[12]), 0x8u) << "camera 4";
        }
    EXPECT_TRUE(WaitUntil([&] { return view->m_playbackSession == Session(10) && view->m_shownMask == 0x8u; }, 30000)) << Described();
    EXPECT_EQ(Simulator(11).CountReceived(CMD_OPEN_FILE), 0);
}

// A DVR that records the present tells of a motion on camera 3 now (as
// the simulator's --events-every does): the client lists it, and Play on
// the row plays camera 3 of the DVR's file of this hour from the event's
// second.
TEST_F(EventInformationRoadTest, AnEventOfNowPlaysItsCameraAtItsTimeFromTheList)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAutoLoginDvr());
    DvrSimConfig config = simulator->Config();
    config.recordPresent = true;
    simulator->SetConfig(config);
    CAppDvrSession* session = view->m_sessions[0]->session.get();
    ASSERT_TRUE(WaitUntil([&] { return session->GetMacText() == QStringLiteral("001A2B") && view->m_functionMode == 0; }));
    const QDateTime pushed = QDateTime::currentDateTime();
    ASSERT_EQ(simulator->SendEvent(SimEvent{SimEvent::Motion, 2}), 1);
    ASSERT_TRUE(WaitUntil([&] { return view->CountEventRecords() == 1; }, 15000));
    const QDateTime stored = QDateTime::currentDateTime();

    ClickSkinButton(view->m_functionTabs[3]);
    CEventInfoPanel* page = Page();
    ASSERT_NE(page, nullptr);
    CEventInfoList* list = page->List();
    ASSERT_EQ(list->ItemCount(), 1);
    const QRect row = list->visualRect(list->model()->index(0, 1));
    QContextMenuEvent click(QContextMenuEvent::Mouse, row.center(), list->viewport()->mapToGlobal(row.center()));
    QCoreApplication::sendEvent(list->viewport(), &click);
    QMenu* menu = list->ContextMenu();
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[0]).center());
    ASSERT_TRUE(WaitUntil([&] { return simulator->CountReceived(CMD_FIND_FILE_AT) == 1; }, 15000));
    const int second = PendingEventPlay.seconds;
    const auto withinHour = [](const QDateTime& t) { return t.time().minute() * 60 + t.time().second(); };
    if (withinHour(stored) < withinHour(pushed))
        GTEST_SKIP() << "the hour turned while the event was stored";
    EXPECT_GE(second, withinHour(pushed));
    EXPECT_LE(second, withinHour(stored));
    EXPECT_EQ(PendingEventPlay.cameraMask, 0x4u);

    // The DVR names its file of this hour, which plays camera 3 from there.
    ASSERT_TRUE(WaitUntil([&] { return view->m_playbackSession == session && view->m_playState >= 0; }, 30000));
    EXPECT_EQ(view->m_functionMode, 1);
    EXPECT_EQ(simulator->CountReceived(CMD_OPEN_FILE), 1);
    ASSERT_TRUE(WaitUntil([&] { return view->m_shownMask == 0x4u; }, 30000)) << "camera 3 alone";
    EXPECT_EQ(PlacedPanes(*view), std::vector<int>{2});
    if (view->m_playState != kBarPlay)
        ClickSkinButton(*view->SkinButton(playback_bar::kPlay));
    EXPECT_TRUE(WaitUntil([&] { return !PlaybackCounterNow(*session, 2).empty(); }, 30000)) << "camera 3 plays";
    EXPECT_TRUE(WaitUntil([&] { return IsTestPicture(ShownPicture(view->m_panes[2])); }, 30000));
    EXPECT_TRUE(WaitUntil([&] { return view->m_timeSlider.GetPos() >= second; }, 30000))
        << "from the event's second: " << second << ", the slider at " << view->m_timeSlider.GetPos();
    EXPECT_LE(view->m_timeSlider.GetPos(), second + 60);
}

}  // namespace

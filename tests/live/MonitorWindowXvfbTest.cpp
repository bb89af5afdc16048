// The event window on a real X server with two monitors (ctest's
// live_monitor_windows_xvfb starts one): the window opens on the second
// monitor, covers it, and the X server's own pixels there show the camera
// of the event that the DVR simulator sent. Elsewhere it is skipped.
#include "MonitorScreenSupport.h"

#include "dvrlib/DvrProtocol.h"
#include "services/SessionEntry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

namespace {

class MonitorWindowXvfbTest : public MonitorScreenTest {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("KUV_TWO_MONITORS"))
            GTEST_SKIP() << "needs the X server with two monitors of live_monitor_windows_xvfb";
        started = true;
        MonitorScreenTest::SetUp();
    }
    void TearDown() override
    {
        if (started)
            MonitorScreenTest::TearDown();
    }

    bool started = false;
};

TEST_F(MonitorWindowXvfbTest, TheEventWindowOpensOnTheSecondMonitorWithTheCameraOfTheEvent)
{
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    ASSERT_EQ(FillMonitorTable(), 2);
    QScreen* second = QGuiApplication::screens()[1];
    ASSERT_EQ(second->geometry(), QRect(1024, 0, 1280, 720));
    CAppDvrSession* session = DvrOnTree(31);

    // The DVR reports motion on its camera 4; the text reaches the tree
    // panel as the session hands it on.
    view->treePanel.messages.clear();
    simulators.back()->SendPacket(CMD_DVR_TEXT, 0, {BYTE('!' - 32), 3, 26, 7, 15, 13, 14, 15, 'M', 'D'});
    ASSERT_TRUE(WaitUntil([&] { return view->treePanel.Count(UM_DVR_EVENT) == 1; }));
    const QByteArray text = view->treePanel.Last(UM_DVR_EVENT)->text;
    ASSERT_EQ(text.left(2), QByteArray("!\x03", 2));

    // The user's event monitor is the second one.
    CMonitorWindow* window = view->NewMonitorWindow(1, true, -1, -1, false);
    view->m_monitorWindows[3] = window;
    window->ShowEvent(view->FindSession(31), text.constData(), 10);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->windowHandle()->screen(), second);
    EXPECT_EQ(window->mapToGlobal(QPoint(0, 0)), QPoint(1024, 0));
    EXPECT_EQ(window->size(), QSize(1280, 720));
    EXPECT_EQ(MonitorIndexFromWindow(window), 1);
    EXPECT_EQ(session->GetConsumer(kConsumerEventMonitor).wantedMask, 0x8u);

    // What the X server shows on the second monitor: the simulator's moving
    // picture of camera 4 over the whole monitor, inside the pane's frame.
    auto shown = [&] {
        return second->grabWindow(0, 8, 8, 1280 - 16, 720 - 16).toImage().convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_TRUE(WaitUntil([&] { return ShowsTestPictureInMiddle(shown()); }, 10000));

    // The first monitor shows nothing of it.
    const QImage first = QGuiApplication::screens()[0]->grabWindow(0, 0, 0, 1024, 768).toImage();
    EXPECT_FALSE(ShowsTestPictureInMiddle(first));
    if (qEnvironmentVariableIsSet("KUV_TEST_SHOTS"))
        second->grabWindow(0).save(qEnvironmentVariable("KUV_TEST_SHOTS") + QStringLiteral("/event-window-second-monitor.png"));
}

}  // namespace

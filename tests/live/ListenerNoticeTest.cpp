// A second client on one computer: another program already listens on the
// port where DVRs push their events. The program says so once on screen,
// without blocking, and goes on; with the port free it says nothing.
#include "MainWindowTestSupport.h"

#include "dvrlib/CEventListener.h"

#include <QApplication>
#include <QMessageBox>
#include <QTcpServer>

namespace {

// The message panels shown in the main window or as windows of their own.
int OpenNotices(QWidget* view)
{
    int n = 0;
    for (QMessageBox* box : view->findChildren<QMessageBox*>())
        n += box->isVisible();
    for (QWidget* widget : QApplication::topLevelWidgets())
        n += qobject_cast<QMessageBox*>(widget) && widget->isVisible() && widget->parent() != view;
    return n;
}

class ListenerNoticeTest : public ListenerRoadTest {
protected:
    // The listener's port on loopback.
    void ListenOn(WORD port)
    {
        CEventListener::Settings listener;
        listener.address = INADDR_LOOPBACK_HOST;
        listener.port = port;
        CEventListener::SetSettings(listener);
    }
};

TEST_F(ListenerNoticeTest, APortTakenByAnotherProgramIsToldOnceOnScreen)
{
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    ListenOn(other.serverPort());
    OpenMainWindow();
    ASSERT_TRUE(WaitUntil([&] { return view->m_listenerNotice && view->m_listenerNotice->isVisible(); }));
    auto* notice = qobject_cast<QMessageBox*>(view->m_listenerNotice.data());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->windowTitle(), QStringLiteral("Warning"));
    EXPECT_TRUE(notice->text().contains(QString::number(other.serverPort()))) << notice->text().toStdString();
    EXPECT_FALSE(notice->isWindow()) << "a panel of the main window, which goes on";
    EXPECT_TRUE(view->rect().contains(notice->geometry()));
    EXPECT_TRUE(view->isEnabled());
    // It is what the main window shows there.
    const QImage shown = view->grab(notice->geometry()).toImage();
    const QImage own = notice->grab().toImage();
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), own.convertToFormat(QImage::Format_RGB32));

    // Trying again is no reason to say it again.
    view->StartEventReceiver();
    PumpFor(50);
    EXPECT_EQ(OpenNotices(view), 1);
    notice->close();
    view->StartEventReceiver();
    PumpFor(50);
    EXPECT_EQ(OpenNotices(view), 0);
}

TEST_F(ListenerNoticeTest, AFreePortIsNoNews)
{
    OpenMainWindow();
    PumpFor(50);
    EXPECT_TRUE(view->m_listenerNotice.isNull());
    EXPECT_EQ(OpenNotices(view), 0);
}

}  // namespace

// The Multi-Monitor page on a real X server with two monitors (ctest's
// live_multi_monitor_page_xvfb starts one): while the page is open, the
// second monitor is taken away and given back with xrandr, as when a
// monitor is unplugged and plugged in again. The page's monitor tree, as
// the X server shows it, lists one role and then two again. Elsewhere it is
// skipped.
#include "MainWindowTestSupport.h"

#include "setup/CMultiMonitorPage.h"

#include "../setup/SetupPageChoice.h"

#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

namespace {

// Bands of rows of the tree, as shown on the X server's screen, that carry
// text in the tree's text colour: one per listed node.
int ShownTextRows(CTreeCtrl& tree)
{
    const QPoint origin = tree.mapToGlobal(QPoint(0, 0));
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, origin.x(), origin.y(), tree.width(), tree.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    // A line of text may leave a row or two without much text in it (between
    // its small letters and the tops of its tall ones): rows closer than 4
    // belong to one band.
    int bands = 0;
    int lastText = -100;
    for (int y = 0; y < shown.height(); ++y) {
        int bright = 0;
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb p = shown.pixel(x, y);
            bright += qRed(p) > 0xA0 && qGreen(p) > 0xA0 && qBlue(p) > 0xA0;
        }
        if (bright > 15) {
            bands += y - lastText > 4;
            lastText = y;
        }
    }
    return bands;
}

bool RunXrandr(const QStringList& arguments)
{
    QProcess xrandr;
    xrandr.start(qEnvironmentVariable("KUV_XRANDR", QStringLiteral("xrandr")), arguments);
    return xrandr.waitForFinished(10000) && xrandr.exitStatus() == QProcess::NormalExit && xrandr.exitCode() == 0;
}

class MultiMonitorPageXvfbTest : public ManagerRoadTest {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("KUV_TWO_MONITORS"))
            GTEST_SKIP() << "needs the X server with two monitors of live_multi_monitor_page_xvfb";
        ManagerRoadTest::SetUp();
    }
    void TearDown() override
    {
        if (qEnvironmentVariableIsSet("KUV_TWO_MONITORS"))
            ManagerRoadTest::TearDown();
    }
};

TEST_F(MultiMonitorPageXvfbTest, TheMonitorTreeFollowsAMonitorUnpluggedAndPluggedInAgain)
{
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    AddUser(1, "alice", "a1", CKUVView::kUserLevelManager);
    ASSERT_NO_FATAL_FAILURE(OpenAndLogIn());

    bool ran = false;
    CSetupDialog::SetScript([&](CSetupDialog& dialog) {
        ran = true;
        ChooseSetupPage(dialog, 61215);
        auto* page = dynamic_cast<CMultiMonitorPage*>(dialog.Page(PAGE_MULTI_MONITOR));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return page->isVisible(); }));
        ASSERT_EQ(page->Displays().size(), 2u);
        ASSERT_NE(page->RoleNode(1), nullptr);
        EXPECT_TRUE(WaitUntil([&] { return ShownTextRows(page->MonitorTree()) == 2; })) << ShownTextRows(page->MonitorTree());

        ASSERT_TRUE(RunXrandr({"--delmonitor", "RIGHT"}));
        EXPECT_TRUE(WaitUntil([&] { return page->Displays().size() == 1 && !page->RoleNode(1); }, 10000))
            << page->Displays().size() << " displays";
        EXPECT_NE(page->RoleNode(0), nullptr);
        EXPECT_TRUE(WaitUntil([&] { return ShownTextRows(page->MonitorTree()) == 1; })) << ShownTextRows(page->MonitorTree());

        ASSERT_TRUE(RunXrandr({"--setmonitor", "RIGHT", "1280/340x720/190+1024+0", "none"}));
        EXPECT_TRUE(WaitUntil([&] { return page->Displays().size() == 2 && page->RoleNode(1); }, 10000))
            << page->Displays().size() << " displays";
        EXPECT_TRUE(WaitUntil([&] { return ShownTextRows(page->MonitorTree()) == 2; })) << ShownTextRows(page->MonitorTree());
        if (qEnvironmentVariableIsSet("KUV_TEST_SHOTS"))
            QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("KUV_TEST_SHOTS") +
                                                                 QStringLiteral("/multi-monitor-page.png"));
        dialog.CancelButton()->click();
    });
    ClickSkinButton(view->m_btnConfig);
    EXPECT_TRUE(ran);
}

}  // namespace

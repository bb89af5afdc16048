// What an operator sees of DVR events and rotations, read from the pixels
// of a real X server of one monitor without a window manager (ctest's
// live_alarms_xvfb starts one), with the main window opened as at the
// program's start and its user's DVR a simulator on loopback:
// - a motion event of camera 3 whose action asks for live view, a beep and
//   a program: the Event button blinks (its drawn caption changes colour),
//   the camera of the event shows on the screen for the action's seconds
//   (read from the simulator's tint of that camera) and the program runs;
// - a favourite with a floor plan on the E-Map Screen: the plan shows with
//   its points, which blink when the DVR reports the sensor and the camera;
// - Rotation View with the user's rotation on the main monitor: the
//   rotation screen lies over the main window and its cameras change at
//   their dwell times.
// Elsewhere these tests are skipped.
#include "../panels/EMapTestSupport.h"
#include "MainWindowTestSupport.h"
#include "MonitorScreenSupport.h"

#include "dvrlib/DvrProtocol.h"
#include "panels/CEMapViewPanel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace {

constexpr int kUser = 1;      // alice, who logs in automatically
constexpr int kDvr = 10;
const QString kDvrMac = QStringLiteral("001A2B");

class AlarmsXvfbTest : public MainWindowRoadTest {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("KUV_ONE_MONITOR"))
            GTEST_SKIP() << "needs the X server of live_alarms_xvfb";
        started = true;
        MainWindowRoadTest::SetUp();
    }
    void TearDown() override
    {
        if (!started)
            return;
        if (view)
            view->DestroyMonitorWindows();
        PumpFor(20);
        MainWindowRoadTest::TearDown();
        MonitorTable.count = -1;
    }

    // What the X server shows in a rectangle of the screen.
    static QImage Shown(const QRect& area)
    {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    static void SaveShot(const char* name)
    {
        if (qEnvironmentVariableIsSet("KUV_TEST_SHOTS"))
            QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("KUV_TEST_SHOTS") + QLatin1Char('/') +
                                                                 QLatin1String(name));
    }
    // The program started, its user logged in and the DVR's cameras live.
    void StartLive()
    {
        OpenMainWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        ASSERT_TRUE(WaitUntil([&] { return view->m_loginState == 1 && view->m_sessions.size() == 1; }));
        session = view->m_sessions[0]->session.get();
        ASSERT_TRUE(WaitUntil([&] { return session->GetMacText() == kDvrMac && view->m_functionMode == 0; }, 15000));
        ASSERT_TRUE(WaitUntil([&] { return PanesShowTestPictures(*view, 1); }, 15000));
    }

    // The summed brightness of the brightest tenth of a button's pixels:
    // the caption's fill, whatever its frame.
    static int CaptionLuma(const QImage& image)
    {
        std::vector<int> luma;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                luma.push_back(qGray(image.pixel(x, y)));
        std::sort(luma.rbegin(), luma.rend());
        const size_t tenth = std::max<size_t>(1, luma.size() / 10);
        long sum = 0;
        for (size_t i = 0; i < tenth; ++i)
            sum += luma[i];
        return int(sum / long(tenth));
    }
    // Pixels of the red blink fill (RGB 210, 8, 94, blended at the edges).
    static int RedCaptionPixels(const QImage& image)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                n += qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) > 50 && qBlue(p) < 150;
            }
        return n;
    }

    bool started = false;
    CAppDvrSession* session = nullptr;
};

TEST_F(AlarmsXvfbTest, AMotionEventBlinksShowsItsCameraForItsSecondsAndStartsItsProgram)
{
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    ASSERT_NO_FATAL_FAILURE(StartDvrOfAutoLoginUser(kDvr));
    QTemporaryDir marks;
    ASSERT_TRUE(marks.isValid());
    const QString mark = marks.filePath(QStringLiteral("motion"));
    // Motion: live view for 3 seconds, a beep, touch on a file.
    ASSERT_NO_FATAL_FAILURE(StoreMotionActions(kDvrMac, 3, [&](DvrEventAction& motion) {
        motion.m_Beep = 1;
        SetFieldText(motion.m_Exe, QStringLiteral("/usr/bin/touch"));
        SetFieldText(motion.m_Param, QStringLiteral("\"%1\"").arg(mark));
    }));
    ASSERT_NO_FATAL_FAILURE(StartLive());
    CTextSkinButton& eventButton = view->m_panelTabs[2];
    const QRect eventButtonArea(eventButton.mapToGlobal(QPoint(0, 0)), eventButton.size());

    // A sensor event, whose actions are all off: in Live View the Event
    // button (greyed there) blinks, its caption drawn darker by turns; the
    // other panel buttons stay as they are.
    const QRect viewButtonArea(view->m_panelTabs[0].mapToGlobal(QPoint(0, 0)), view->m_panelTabs[0].size());
    const QImage viewButton = Shown(viewButtonArea);
    const QImage still = Shown(eventButtonArea);
    simulator->SendPacket(CMD_DVR_TEXT, 0, {BYTE('"' - 32), 0, 24, 1, 1, 1, 0, 2, 'S', 'E'});
    EXPECT_TRUE(WaitUntil([&] { return Shown(eventButtonArea) != still; }, 15000)) << "the Event button blinks";
    EXPECT_TRUE(WaitUntil([&] { return Shown(eventButtonArea) == still; }, 3000)) << "and is drawn as before by turns";
    EXPECT_TRUE(WaitUntil([&] { return CaptionLuma(Shown(eventButtonArea)) < CaptionLuma(still) - 20; }, 3000));
    EXPECT_EQ(Shown(viewButtonArea), viewButton);
    EXPECT_EQ(view->m_functionMode, 0) << "a sensor event without live view leaves the view alone";

    // Motion on camera 3 (channel 2): live view for its 3 seconds, which
    // cannot start before the DVR sends it.
    QElapsedTimer sinceSent;
    sinceSent.start();
    simulator->SendPacket(CMD_DVR_TEXT, 0, {BYTE('!' - 32), 2, 24, 1, 1, 1, 0, 3, 'M', 'D'});
    ASSERT_TRUE(WaitUntil([&] { return view->m_eventViewActive; }, 15000));
    EXPECT_EQ(view->m_functionMode, 3);
    const std::vector<int> placed = PlacedPanes(*view);
    ASSERT_EQ(placed.size(), 1u);
    CVideoPane& pane = view->m_panes[placed[0]];
    const QRect paneArea(pane.mapToGlobal(QPoint(CVideoPane::kFrame, CVideoPane::kFrame)),
                         pane.size() - QSize(2 * CVideoPane::kFrame, 2 * CVideoPane::kFrame));
    // The screen shows camera 3's picture where the pane is.
    EXPECT_TRUE(WaitUntil([&] { return TestPictureCamera(Shown(paneArea)) == 2; }, 10000));
    SaveShot("event-live-view.png");

    // In Event mode the Event button is enabled: its caption blinks red.
    EXPECT_TRUE(WaitUntil([&] { return RedCaptionPixels(Shown(eventButtonArea)) > 50; }, 3000));
    EXPECT_TRUE(WaitUntil([&] { return RedCaptionPixels(Shown(eventButtonArea)) == 0; }, 3000));

    // The linked program ran.
    EXPECT_TRUE(WaitUntil([&] { return QFile::exists(mark); }, 5000));

    // After its 3 seconds the event's camera goes.
    ASSERT_TRUE(WaitUntil([&] { return !view->m_eventViewActive; }, 8000));
    EXPECT_GE(sinceSent.elapsed(), 2500);
    EXPECT_TRUE(PlacedPanes(*view).empty());
    EXPECT_TRUE(WaitUntil([&] { return TestPictureCamera(Shown(paneArea)) != 2; }, 3000));
}

TEST_F(AlarmsXvfbTest, RotationViewRunsTheRotationOverTheMainWindowAtItsDwellTimes)
{
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    ASSERT_NO_FATAL_FAILURE(StartDvrOfAutoLoginUser(kDvr));
    // Camera 1 for 2 s, camera 3 for 3 s, on the main monitor's screen.
    ASSERT_NO_FATAL_FAILURE(StoreRotationPoints(4, {{3, kDvr, 1, 2}, {3, kDvr, 3, 3}}));
    ASSERT_NO_FATAL_FAILURE(StoreUserScreensOf(kUser, 0, -1, -1, 4, -1, -1));
    ASSERT_NO_FATAL_FAILURE(StartLive());

    ClickSkinButton(view->m_btnRotationView);
    CMonitorWindow* screen = view->RotationScreen(0);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen));
    const QRect monitor = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(screen->geometry(), monitor);
    // The middle of the monitor, where the main window lies too.
    const QRect middle(monitor.width() / 4, monitor.height() / 4, monitor.width() / 2, monitor.height() / 2);
    ASSERT_TRUE(frame->geometry().intersects(middle));
    auto camera = [&] { return TestPictureCamera(Shown(middle)); };

    ASSERT_TRUE(WaitUntil([&] { return camera() == 0; }, 10000)) << "camera 1 shows over the main window";
    SaveShot("rotation-first-point.png");
    // Each dwell is timed between two changes of the camera shown, so that
    // both ends hold one camera's way to the screen; the very first picture
    // also waited for the live connection.
    ASSERT_TRUE(WaitUntil([&] { return camera() == 2; }, 6000)) << "then camera 3";
    QElapsedTimer dwell;
    dwell.start();
    SaveShot("rotation-second-point.png");
    ASSERT_TRUE(WaitUntil([&] { return camera() == 0; }, 7000)) << "and camera 1 again";
    const qint64 second = dwell.restart();
    ASSERT_TRUE(WaitUntil([&] { return camera() == 2; }, 6000)) << "and camera 3 again";
    const qint64 first = dwell.elapsed();
    // The dwell times with the pictures' own way to the screen.
    EXPECT_GE(first, 1000);
    EXPECT_LE(first, 3500);
    EXPECT_GE(second, 2000);
    EXPECT_LE(second, 4500);
}

TEST_F(AlarmsXvfbTest, TheFloorPlanShowsOnTheEMapScreenAndItsPointsBlinkOnEvents)
{
    ASSERT_NO_FATAL_FAILURE(StartDvrOfAutoLoginUser(kDvr));
    // A floor plan: rooms drawn on a light ground.
    QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    const QString plan = pictures.filePath(QStringLiteral("ground-floor.png"));
    const QColor ground(236, 228, 206);
    {
        QImage image(800, 520, QImage::Format_RGB32);
        image.fill(ground);
        QPainter painter(&image);
        painter.setPen(QPen(QColor(60, 60, 70), 8));
        painter.drawRect(20, 20, 760, 480);
        painter.drawLine(400, 20, 400, 300);
        painter.drawLine(20, 300, 620, 300);
        painter.end();
        ASSERT_TRUE(image.save(plan));
    }
    ASSERT_NO_FATAL_FAILURE(AddFavoriteRow(90, QStringLiteral("Ground floor"), plan, false));
    ASSERT_NO_FATAL_FAILURE(AddMapRows(90,
                                       {{0, kDvr, 3, EMAP_CAMERA, 200, 160, "Desk"},
                                        {1, kDvr, 4, EMAP_CAMERA, 600, 160, "Store"},
                                        {200, kDvr, 1, EMAP_SENSOR, 300, 400, "Back door"}},
                                       false));
    {
        CDbSession db;
        ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), db), S_OK);
        ASSERT_TRUE(CreateUserFavTable(db, kUser));
        CUserFavTable table;
        ASSERT_EQ(table.Open(kUser), S_OK);
        table.Rec() = UserFavRecord{};
        table.m_FavIndex = 90;
        SetFieldText(table.m_FavName, QStringLiteral("Ground floor"));
        SetFieldText(table.m_FavImg, plan);
        ASSERT_EQ(table.Insert(), S_OK);
    }
    // Alice left the program on that favourite.
    ASSERT_NO_FATAL_FAILURE(StoreUserView(kUser, 0, -1, 90, 1));
    ASSERT_NO_FATAL_FAILURE(StartLive());
    ASSERT_TRUE(WaitUntil([&] { return view->m_currentNode && view->m_currentNode->IsFavorite(); }));

    // The E-Map Screen button.
    ASSERT_TRUE(view->m_panelTabs[1].isEnabled());
    ClickSkinButton(view->m_panelTabs[1]);
    auto* page = dynamic_cast<CEMapViewPanel*>(view->EMapPage());
    ASSERT_NE(page, nullptr);
    CEMapCanvas& canvas = page->Canvas();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    PumpFor(100);
    const QRect mapArea(canvas.mapToGlobal(QPoint(0, 0)), canvas.size());
    // The plan's ground where no wall, point or grid line is.
    const QImage map = Shown(mapArea);
    int groundPixels = 0;
    for (int y = 0; y < map.height(); y += 4)
        for (int x = 0; x < map.width(); x += 4)
            groundPixels += QColor(map.pixel(x, y)) == ground;
    EXPECT_GT(groundPixels, (map.width() / 4) * (map.height() / 4) / 2) << "the floor plan fills the map";
    auto pointIcon = [&](const char* label) {
        for (const EMapPoint& point : canvas.m_points)
            if (point.label == QLatin1String(label)) {
                const QRect text = canvas.LabelRect(point);
                const QPoint corner = canvas.mapToGlobal(QPoint(text.x() - (CEMapCanvas::kCell - text.width()) / 2, text.y() - CEMapCanvas::kCell));
                return Shown(QRect(corner, QSize(CEMapCanvas::kCell, CEMapCanvas::kCell)));
            }
        return QImage();
    };
    const QImage deskStill = pointIcon("Desk"), doorStill = pointIcon("Back door"), storeStill = pointIcon("Store");
    ASSERT_FALSE(deskStill.isNull());
    SaveShot("emap-floor-plan.png");

    // The DVR reports its sensor 1 and motion on camera 3: both points
    // blink, drawn by turns in their other picture; camera 4 stays.
    simulator->SendPacket(CMD_DVR_TEXT, 0, {BYTE('"' - 32), 0, 24, 1, 1, 1, 0, 2, 'S', 'E'});
    simulator->SendPacket(CMD_DVR_TEXT, 0, {BYTE('!' - 32), 2, 24, 1, 1, 1, 0, 3, 'M', 'D'});
    EXPECT_TRUE(WaitUntil([&] { return pointIcon("Desk") != deskStill; }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return pointIcon("Desk") == deskStill; }, 3000));
    EXPECT_TRUE(WaitUntil([&] { return pointIcon("Back door") != doorStill; }, 3000));
    EXPECT_TRUE(WaitUntil([&] { return pointIcon("Back door") == doorStill; }, 3000));
    SaveShot("emap-blinking.png");
    EXPECT_EQ(pointIcon("Store"), storeStill);
    EXPECT_EQ(view->m_panelMode, 1) << "no live view was asked for: the map stays";
}

}  // namespace

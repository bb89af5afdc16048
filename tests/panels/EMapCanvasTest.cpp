// The E-Map canvas on its own: hit boxes and labels of each kind of point,
// positions clamped while painting, the per-axis fit, the blink sequence
// read from the drawn icons, selection with the rubber band and Ctrl,
// dragging and panning, the points' round trip through the work copy (a
// negative channel, a label longer than its column, a save that cannot
// write), and the editor's menus: sensors and links added, a sensor added
// twice, restyled and deleted points.
#include "EMapTestSupport.h"
#include "FifoFile.h"

#include "panels/CEMapEditorDialog.h"
#include "platform/AppFolder.h"

#include "controls/ControlWindows.h"
#include "services/DatabasePreparation.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QStyle>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

namespace {

class OwnerWidget : public QWidget, public CMessageTarget, public MessageRecorder {
protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        Record(msg, wParam, lParam);
        return 0;
    }
};

class EMapCanvasTest : public AppSessionDbTest {
protected:
    void SetUp() override
    {
        AppSessionDbTest::SetUp();
        RegisterPlainStrips();
        owner = std::make_unique<OwnerWidget>();
        canvas = new CEMapCanvas(owner.get());
        canvas->resize(700, 500);
    }
    void TearDown() override
    {
        owner.reset();
        UnregisterPlainStrips();
        AppSessionDbTest::TearDown();
    }
    EMapPoint& Add(int kind, int channel, int x, int y, const QString& label = QStringLiteral("Door"))
    {
        EMapPoint point;
        point.kind = kind;
        point.channel = channel;
        point.slot = kind == EMAP_LINK ? kEMapLinkSlot : kind == EMAP_SENSOR ? kEMapSensorSlot : int(canvas->m_points.size());
        point.x = x;
        point.y = y;
        point.label = label;
        canvas->m_points.push_back(point);
        return canvas->m_points.back();
    }
    QPoint LabelCentre(int i) const { return canvas->LabelRect(canvas->m_points[size_t(i)]).center(); }
    void ClientSize(int w, int h)
    {
        const int extent = canvas->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        canvas->resize(w + extent, h + extent);
    }

    std::unique_ptr<OwnerWidget> owner;
    CEMapCanvas* canvas = nullptr;
};

TEST_F(EMapCanvasTest, EachKindIsHitOnItsLabelAndItsIconBoxBoundsIncluded)
{
    struct Case {
        int kind;
        const char* label;
        int boxWidth;
        int boxHeight;
    };
    const Case cases[] = {
        {EMAP_CAMERA, " [3] Door ", 36, 32},
        {EMAP_SENSOR, " [3] Door ", 39, 29},
        {EMAP_LINK, " Door ", 32, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        canvas->m_points.clear();
        Add(c.kind, 3, 300, 200);
        const EMapPoint& p = canvas->m_points[0];
        EXPECT_EQ(canvas->LabelText(p), QString::fromLatin1(c.label));
        const QRect label = canvas->LabelRect(p);
        EXPECT_EQ(label.x(), 300 - label.width() / 2) << "centred on the position";
        EXPECT_EQ(canvas->HitTest(label.topLeft()), 0);
        EXPECT_EQ(canvas->HitTest(QPoint(label.x() + label.width(), label.y() + label.height())), 0) << "bounds included";
        EXPECT_EQ(canvas->HitTest(QPoint(label.x() + label.width() + 1, label.y() + label.height() / 2)), -1);
        const int left = label.x() - (c.boxWidth - label.width()) / 2;
        const int top = label.y() - c.boxHeight;
        EXPECT_EQ(canvas->HitTest(QPoint(left, top)), 0);
        EXPECT_EQ(canvas->HitTest(QPoint(left + c.boxWidth, top)), 0);
        EXPECT_EQ(canvas->HitTest(QPoint(left, top - 1)), -1);
        EXPECT_EQ(canvas->HitTest(QPoint(left + c.boxWidth + 1, top)), -1);
    }
    // A negative channel is never hit, and the later point wins.
    canvas->m_points.clear();
    Add(EMAP_CAMERA, 1, 300, 200);
    Add(EMAP_CAMERA, -1, 300, 200);
    EXPECT_EQ(canvas->HitTest(LabelCentre(0)), 0);
    Add(EMAP_CAMERA, 2, 300, 200);
    EXPECT_EQ(canvas->HitTest(LabelCentre(0)), 2);
}

TEST_F(EMapCanvasTest, PaintingClampsEveryPointIntoTheMap)
{
    QTemporaryDir folder;
    struct Case {
        const char* what;
        int x, y, wantX, wantY;
    };
    // 700 x 500 client, no picture: x in 10 .. 690, y in 25 .. 510.
    const Case plain[] = {
        {"above left", -5, -5, 10, 25},
        {"below right", 800, 600, 690, 510},
        {"inside", 100, 100, 100, 100},
        {"bottom edge plus ten", 300, 510, 300, 510},
    };
    for (const Case& c : plain) {
        SCOPED_TRACE(c.what);
        canvas->m_points.clear();
        Add(EMAP_CAMERA, 1, c.x, c.y);
        canvas->RenderMap();
        EXPECT_EQ(canvas->m_points[0].x, c.wantX);
        EXPECT_EQ(canvas->m_points[0].y, c.wantY);
    }
    // A 350 x 250 picture fitted twice as large: the margins shrink in
    // picture pixels (10 / 2, 25 / 2 truncated).
    const QString path = folder.filePath(QStringLiteral("half.png"));
    WritePicture(path, 350, 250, Qt::blue);
    ClientSize(700, 500);
    canvas->LoadPicture(path);
    ASSERT_FLOAT_EQ(canvas->m_scaleX, 2.0f);
    canvas->m_points.clear();
    Add(EMAP_CAMERA, 1, -100, -100);
    Add(EMAP_CAMERA, 1, 5000, 5000);
    canvas->RenderMap();
    EXPECT_EQ(QPoint(canvas->m_points[0].x, canvas->m_points[0].y), QPoint(5, 12));
    EXPECT_EQ(QPoint(canvas->m_points[1].x, canvas->m_points[1].y), QPoint(695, 505));
}

TEST_F(EMapCanvasTest, FittingStretchesEachAxisOnItsOwn)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("wide.png"));
    WritePicture(path, 400, 100, QColor(0, 0, 255));
    ClientSize(700, 500);
    canvas->LoadPicture(path);
    ASSERT_TRUE(canvas->PictureLoaded());
    EXPECT_EQ(canvas->ClientRect().size(), QSize(700, 500));
    EXPECT_FLOAT_EQ(canvas->m_scaleX, 1.75f);
    EXPECT_FLOAT_EQ(canvas->m_scaleY, 5.0f);
    EXPECT_EQ(owner->Last(UM_EMAP_SCALE_STATE)->wParam, 1u);
    QImage shown = canvas->RenderMap();
    EXPECT_EQ(shown.size(), QSize(700, 500));
    for (QPoint p : {QPoint(0, 0), QPoint(699, 0), QPoint(0, 499), QPoint(699, 499)})
        EXPECT_EQ(QColor(shown.pixel(p)), QColor(0, 0, 255)) << p.x() << "," << p.y();

    // Natural size: the picture's corner, then the grid.
    canvas->SetScaling(false);
    EXPECT_EQ(owner->Last(UM_EMAP_SCALE_STATE)->wParam, 0u);
    shown = canvas->RenderMap();
    EXPECT_EQ(QColor(shown.pixel(399, 99)), QColor(0, 0, 255));
    EXPECT_NE(QColor(shown.pixel(500, 300)), QColor(0, 0, 255));

    // A picture that cannot be read leaves the grid alone.
    const QString broken = folder.filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    canvas->LoadPicture(broken);
    EXPECT_FALSE(canvas->PictureLoaded());
    EXPECT_NE(QColor(canvas->RenderMap().pixel(1, 1)), QColor(0, 0, 255));
}

// A map picture named by a FIFO is neither shown nor copied, and nothing
// waits on it.
TEST_F(EMapCanvasTest, APictureThatIsNoFileIsRefusedWithoutWaiting)
{
    QTemporaryDir folder;
    FifoFile fifo(folder.filePath(QStringLiteral("map.png")));
    ASSERT_TRUE(fifo.Valid());
    canvas->LoadPicture(fifo.Path());
    EXPECT_FALSE(canvas->PictureLoaded());
    QString error;
    EXPECT_TRUE(CEMapEditorDialog::CopyPictureToMapFolder(fifo.Path(), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(fifo.Released()) << "the picture was waited for";
    // A regular picture still loads and copies.
    const QString path = folder.filePath(QStringLiteral("real.png"));
    WritePicture(path, 40, 30, QColor(0, 0, 255));
    canvas->LoadPicture(path);
    EXPECT_TRUE(canvas->PictureLoaded());
    // (The editor makes the map folder when it opens.)
    ASSERT_TRUE(QDir().mkpath(GetAppFolder() + QStringLiteral("EMapImg")));
    const QString copy = CEMapEditorDialog::CopyPictureToMapFolder(path, &error);
    ASSERT_FALSE(copy.isEmpty()) << error.toStdString();
    QFile original(path);
    QFile copied(copy);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), original.readAll());
    QFile::remove(copy);
}

// A picture the disk cannot take whole is not copied, nothing of it stays,
// and the reason given is the system's. The map folder is a small file
// system of its own here (a tmpfs in a mount namespace of a helper process,
// reached through that process's root), which fills up in the middle of a
// write.
TEST_F(EMapCanvasTest, APictureTheDiskCannotTakeIsNotCopiedAndTheSystemSaysWhy)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("plan.png"));
    {
        QFile picture(path);
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
        ASSERT_EQ(picture.write(QByteArray(300 * 1024, 'p')), 300 * 1024);
    }
    QTemporaryDir mountPoint;
    QProcess small;
    small.start(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                                            QStringLiteral("mount -t tmpfs -o size=40k kuv \"$0\" && echo ready && exec cat"),
                                            mountPoint.path()});
    if (!small.waitForStarted(5000) || !small.waitForReadyRead(5000) || !small.readAll().startsWith("ready")) {
        small.kill();
        small.waitForFinished();
        GTEST_SKIP() << "no small file system can be mounted here (unshare -rm)";
    }
    const QString mapFolder = GetAppFolder() + QStringLiteral("EMapImg");
    QDir(mapFolder).removeRecursively();
    const QString smallDisk = QStringLiteral("/proc/%1/root%2").arg(small.processId()).arg(mountPoint.path());
    ASSERT_TRUE(QFile::link(smallDisk, mapFolder));

    QString error;
    const QString copy = CEMapEditorDialog::CopyPictureToMapFolder(path, &error);
    const QStringList left = QDir(mapFolder).entryList(QDir::Files);
    QFile::remove(mapFolder);
    small.closeWriteChannel();
    EXPECT_TRUE(small.waitForFinished(5000));

    EXPECT_TRUE(copy.isEmpty());
    EXPECT_EQ(error.toStdString(), std::string(std::strerror(ENOSPC)));
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
}

TEST_F(EMapCanvasTest, BlinkingAlternatesEachPaintingAndEndsOnTheEventImage)
{
    // A link: never unavailable, drawn normal when still in the viewer.
    Add(EMAP_LINK, 7, 300, 200);
    auto colour = [&] {
        const QImage shown = canvas->RenderMap();
        return IconColour(*canvas, shown, canvas->m_points[0]);
    };
    EXPECT_EQ(colour(), kNormalColour);
    canvas->StartBlink(0);
    EXPECT_EQ(canvas->m_points[0].blinkCounter, 100);
    EXPECT_TRUE(canvas->BlinkTimerRunning());
    const QColor sequence[] = {kNormalColour, kAlternateColour, kNormalColour, kAlternateColour};
    for (int step = 0; step < 4; ++step) {
        EXPECT_EQ(colour(), sequence[step]) << step;
        EXPECT_EQ(canvas->m_points[0].blinkCounter, 99 - step);
    }
    // The end: counter 2, then 1 for good on the event image, timer gone.
    canvas->m_points[0].blinkCounter = 2;
    EXPECT_EQ(colour(), kNormalColour);
    EXPECT_EQ(canvas->m_points[0].blinkCounter, 1);
    EXPECT_FALSE(canvas->BlinkTimerRunning());
    for (int step = 0; step < 2; ++step)
        EXPECT_EQ(colour(), kAlternateColour);
    EXPECT_EQ(canvas->m_points[0].blinkCounter, 1);

    // A click on it returns it to its normal image; a click on a point
    // still blinking leaves it blinking.
    canvas->OnButtonDown(LabelCentre(0), false);
    canvas->OnButtonUp(false);
    EXPECT_EQ(canvas->m_points[0].blinkCounter, 0);
    EXPECT_EQ(colour(), kNormalColour);
    canvas->StartBlink(0);
    canvas->OnButtonDown(LabelCentre(0), false);
    canvas->OnButtonUp(false);
    EXPECT_EQ(canvas->m_points[0].blinkCounter, 100);
}

TEST_F(EMapCanvasTest, PressesSelectBandsAndDragsMovePointsAndThePicture)
{
    canvas->m_mode = CEMapCanvas::kEditor;
    Add(EMAP_CAMERA, 1, 100, 100, QStringLiteral("A"));
    Add(EMAP_SENSOR, 2, 300, 100, QStringLiteral("B"));
    Add(EMAP_LINK, 3, 500, 100, QStringLiteral("C"));
    canvas->RenderMap();

    // A press on A: selected, current, drawn on top (moved to the end).
    canvas->OnButtonDown(LabelCentre(0), false);
    ASSERT_EQ(canvas->m_current, 2);
    EXPECT_EQ(canvas->m_points[2].label, QStringLiteral("A"));
    EXPECT_EQ(owner->Last(UM_EMAP_POINT_SELECTED)->wParam, WPARAM(2));
    // Dragged by (30, 20): moved by as much.
    canvas->OnMouseMove(LabelCentre(2) + QPoint(30, 20));
    canvas->OnButtonUp(false);
    EXPECT_EQ(QPoint(canvas->m_points[2].x, canvas->m_points[2].y), QPoint(130, 120));

    // Ctrl on the selected point: deselected, a band starts there.
    const QPoint at = LabelCentre(2);
    canvas->OnButtonDown(at, true);
    EXPECT_EQ(canvas->m_points[2].selected, 0);
    EXPECT_EQ(canvas->m_current, -1);
    EXPECT_EQ(canvas->m_bandFrom, at);
    EXPECT_EQ(owner->Last(UM_EMAP_POINT_SELECTED)->wParam, WPARAM(-1));
    canvas->OnButtonUp(true);

    // A band around B and C from empty space selects both; with Ctrl a band
    // around C toggles it off again.
    canvas->OnButtonDown(QPoint(250, 150), false);
    canvas->OnMouseMove(QPoint(600, 40));
    canvas->OnButtonUp(false);
    std::vector<int> selected;
    for (const EMapPoint& p : canvas->m_points)
        selected.push_back(p.selected);
    EXPECT_EQ(selected, (std::vector<int>{1, 1, 0}));
    canvas->OnButtonDown(QPoint(450, 150), true);
    canvas->OnMouseMove(QPoint(600, 40));
    canvas->OnButtonUp(true);
    EXPECT_EQ(canvas->m_points[0].selected, 1);
    EXPECT_EQ(canvas->m_points[1].selected, 0);
    // A click on empty space deselects everything.
    canvas->OnButtonDown(QPoint(650, 450), false);
    canvas->OnButtonUp(false);
    EXPECT_EQ(canvas->m_points[0].selected, 0);

    // The viewer pans a picture shown at 1:1, within its edges.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("big.png"));
    WritePicture(path, 1000, 800, Qt::darkCyan);
    canvas->m_mode = CEMapCanvas::kViewer;
    canvas->m_fit = false;
    ClientSize(700, 500);
    canvas->LoadPicture(path);
    canvas->OnButtonDown(QPoint(400, 400), false);
    canvas->OnMouseMove(QPoint(350, 360));
    EXPECT_EQ(canvas->m_scroll, QPoint(-50, -40));
    canvas->OnMouseMove(QPoint(0, 0));
    canvas->OnMouseMove(QPoint(0, 0));
    EXPECT_EQ(canvas->m_scroll, QPoint(-300, -300)) << "clamped to client size - picture size";
    canvas->OnButtonUp(false);
}

class EMapCanvasTableTest : public EMapCanvasTest {
protected:
    void SetUp() override
    {
        EMapCanvasTest::SetUp();
        ASSERT_TRUE(MakeWorkCopy());
        canvas->m_mode = CEMapCanvas::kEditor;
        canvas->m_workCopy = true;
    }
    std::vector<FavCameraRecord> StoredRows(int favourite)
    {
        std::vector<FavCameraRecord> rows;
        CFavCameraTable table;
        LONG count = 0;
        if (FAILED(table.Open(favourite, QString(), true)) || FAILED(table.CountSelected(count)) || count <= 0)
            return rows;
        for (HRESULT hr = S_OK; hr == S_OK; hr = table.MoveNext())
            rows.push_back(table.Rec());
        return rows;
    }
};

TEST_F(EMapCanvasTableTest, PointsMakeTheRoundTripThroughTheWorkCopy)
{
    const char* longName = "A label of forty characters, far too long";
    AddMapRows(4,
               {{0, 5, 1, EMAP_CAMERA, 100, 100, "Door", "001A2B", 2},
                {1, 5, -1, EMAP_CAMERA, 150, 150, "Unused slot"},
                {200, 5, 2, EMAP_SENSOR, -40, 300, longName},
                {100, 9, 9, EMAP_LINK, 400, 200, "Yard", "  ", 7}},
               true);
    canvas->OpenFavorite(QString(), 4);
    ASSERT_TRUE(canvas->TableOpen());
    // Read in INDEX order: the link's slot 100 before the sensor's 200.
    ASSERT_EQ(canvas->m_points.size(), 4u);
    EXPECT_EQ(canvas->m_points[3].label, QString::fromLatin1(longName).left(32));
    // The negative channel is kept but never drawn.
    const QImage shown = canvas->RenderMap();
    EXPECT_EQ(QColor(shown.pixel(canvas->LabelRect(canvas->m_points[1]).center())), ColorFromRef(CEMapCanvas::kBackground))
        << "nothing drawn for it";
    // Painting moved the sensor into the map: that position is what is saved.
    EXPECT_EQ(canvas->m_points[3].x, 10);
    canvas->m_points[0].x = 111;
    ASSERT_TRUE(canvas->SavePoints());

    const std::vector<FavCameraRecord> rows = StoredRows(4);
    ASSERT_EQ(rows.size(), 4u);
    struct Want {
        int slot, dvr, camId, type, x, y, cell;
        const char* mac;
    };
    const Want want[] = {{0, 5, 1, 0, 111, 100, 2, "001A2B"},
                         {1, 5, -1, 0, 150, 150, 0, "001A2B"},
                         {100, 9, 9, 1, 400, 200, 7, "  "},
                         {200, 5, 2, 2, 10, 300, 0, "001A2B"}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].m_Index, want[i].slot);
        EXPECT_EQ(rows[i].m_DvrIndex, want[i].dvr);
        EXPECT_EQ(rows[i].m_CamId, want[i].camId);
        EXPECT_EQ(rows[i].m_CamType, want[i].type);
        EXPECT_EQ(rows[i].m_PosX, want[i].x);
        EXPECT_EQ(rows[i].m_PosY, want[i].y);
        EXPECT_EQ(rows[i].m_CamImg, want[i].cell);
        EXPECT_EQ(FieldText(rows[i].m_DvrMac), QString::fromLatin1(want[i].mac));
    }
    EXPECT_EQ(FieldText(rows[3].m_CamName), QString::fromLatin1(longName).left(32));

    // A label longer than the column is cut when saved.
    canvas->m_points[0].label = QString(40, QLatin1Char('x'));
    ASSERT_TRUE(canvas->SavePoints());
    EXPECT_EQ(FieldText(StoredRows(4)[0].m_CamName), QString(32, QLatin1Char('x')));

    // The viewer saves nothing.
    canvas->m_mode = CEMapCanvas::kViewer;
    EXPECT_FALSE(canvas->SavePoints());
}

TEST_F(EMapCanvasTableTest, ASaveThatCannotWriteKeepsTheStoredPoints)
{
    AddMapRows(4, {{0, 5, 1, EMAP_CAMERA, 100, 100, "Door"}, {200, 5, 2, EMAP_SENSOR, 200, 100, "Gate"}}, true);
    canvas->OpenFavorite(QString(), 4);
    ASSERT_EQ(canvas->m_points.size(), 2u);
    canvas->m_points.erase(canvas->m_points.begin());
    // Another connection holds the file for writing.
    const int savedTimeout = DatabaseBusyTimeout();
    SetDatabaseBusyTimeout(50);
    {
        CDbSession other;
        ASSERT_EQ(OpenDatabase(MainDatabasePath(true), DatabasePassword(), other), S_OK);
        ASSERT_EQ(other.ExecuteNative(QStringLiteral("BEGIN IMMEDIATE")), S_OK);
        EXPECT_FALSE(canvas->SavePoints());
        other.ExecuteNative(QStringLiteral("ROLLBACK"));
    }
    SetDatabaseBusyTimeout(savedTimeout);
    EXPECT_EQ(StoredRows(4).size(), 2u) << "nothing deleted";
    EXPECT_TRUE(canvas->SavePoints());
    EXPECT_EQ(StoredRows(4).size(), 1u);
}

TEST_F(EMapCanvasTableTest, TheEditorsMenusAddRestyleAndDeletePoints)
{
    AddWorkCopyDvr(5, QStringLiteral("Gate DVR"), QStringLiteral("00AA05"), 3);
    AddFavoriteRow(1, QStringLiteral("Ground floor"), QString(), true);
    AddFavoriteRow(2, QStringLiteral("Car park"), QString(), true);
    AddFavoriteRow(3, QStringLiteral("Roof"), QString(), true);
    AddMapRows(1, {{0, 5, 1, EMAP_CAMERA, 100, 100, "Door", "00AA05"}, {100, 2, 2, EMAP_LINK, 300, 100, "Car park", "  "}}, true);
    canvas->m_favIndex = 1;
    canvas->OpenFavorite(QString(), 1);
    ASSERT_EQ(canvas->m_points.size(), 2u);

    auto itemTexts = [](QMenu* menu) {
        QStringList texts;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                texts << a->text();
        return texts;
    };
    // Nothing selected: the sensors of every DVR and the maps not linked yet.
    std::unique_ptr<QMenu> menu(canvas->BuildContextMenu(QPoint(200, 300)));
    ASSERT_TRUE(menu);
    ASSERT_EQ(itemTexts(menu.get()), (QStringList{QStringLiteral("Add Sensor"), QStringLiteral("Add E-Map")}));
    QMenu* sensors = menu->actions()[0]->menu()->actions()[0]->menu();
    EXPECT_EQ(itemTexts(sensors), (QStringList{QStringLiteral("Sensor 1"), QStringLiteral("Sensor 2"), QStringLiteral("Sensor 3")}));
    EXPECT_EQ(sensors->actions()[1]->data().toUInt(), (5u << 16) | 2u);
    QMenu* links = menu->actions()[1]->menu();
    ASSERT_EQ(itemTexts(links), QStringList{QStringLiteral("Roof")});
    EXPECT_EQ(links->actions()[0]->data().toUInt(), 0xFFFF0003u);

    // Sensor 2 added twice: one point, at the second menu position, blinking.
    canvas->OnCommand((5u << 16) | 2u);
    menu.reset(canvas->BuildContextMenu(QPoint(250, 320)));
    canvas->OnCommand((5u << 16) | 2u);
    ASSERT_EQ(canvas->m_points.size(), 3u);
    const EMapPoint& sensor = canvas->m_points[2];
    EXPECT_EQ(sensor.kind, EMAP_SENSOR);
    EXPECT_EQ(sensor.slot, kEMapSensorSlot);
    EXPECT_EQ(sensor.channel, 2);
    EXPECT_EQ(sensor.dvrMac, QStringLiteral("00AA05"));
    EXPECT_EQ(sensor.label, QStringLiteral("Gate DVR - Sensor #2"));
    EXPECT_EQ(QPoint(sensor.x, sensor.y), QPoint(250, 320));
    EXPECT_EQ(sensor.blinkCounter, 100);
    EXPECT_TRUE(canvas->BlinkTimerRunning());
    menu.reset(canvas->BuildContextMenu(QPoint(0, 0)));
    EXPECT_EQ(itemTexts(menu->actions()[0]->menu()->actions()[0]->menu()),
              (QStringList{QStringLiteral("Sensor 1"), QStringLiteral("Sensor 3")}));
    canvas->OnCommand(0xFFFF0003u);
    ASSERT_EQ(canvas->m_points.size(), 4u);
    EXPECT_EQ(canvas->m_points[3].label, QStringLiteral("Roof"));
    EXPECT_EQ(canvas->m_points[3].dvrMac, QStringLiteral("  "));

    // One sensor selected: its icon styles, the current one checked.
    auto selectOnly = [&](std::initializer_list<int> which) {
        for (EMapPoint& p : canvas->m_points)
            p.selected = 0;
        for (int i : which)
            canvas->m_points[size_t(i)].selected = 1;
    };
    selectOnly({2});
    canvas->m_points[2].iconCell = 3;
    menu.reset(canvas->BuildContextMenu(QPoint(0, 0)));
    QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 5);  // Move E-Map, separator, Delete, Rename, Sensor Type
    EXPECT_FALSE(items[0]->isEnabled()) << "Move E-Map only on a link";
    EXPECT_TRUE(items[2]->isEnabled());
    EXPECT_TRUE(items[3]->isEnabled());
    QMenu* styles = items[4]->menu();
    ASSERT_NE(styles, nullptr);
    EXPECT_EQ(items[4]->text(), QStringLiteral("Sensor Type"));
    ASSERT_EQ(styles->actions().size(), 15);
    EXPECT_TRUE(styles->actions()[3]->isChecked());
    canvas->OnCommand(0xDDDD0006u);
    EXPECT_EQ(canvas->m_points[2].iconCell, 6);

    // Mixed kinds: no styles, no rename; cameras alone cannot be deleted.
    selectOnly({1, 2});
    menu.reset(canvas->BuildContextMenu(QPoint(0, 0)));
    EXPECT_EQ(menu->actions().size(), 4);
    EXPECT_FALSE(menu->actions()[3]->isEnabled());
    selectOnly({0});
    menu.reset(canvas->BuildContextMenu(QPoint(0, 0)));
    EXPECT_FALSE(menu->actions()[2]->isEnabled());
    canvas->DeleteSelected();
    EXPECT_EQ(canvas->m_points.size(), 4u);

    // The Delete command takes the link and the sensor, never the camera.
    owner->messages.clear();
    selectOnly({0, 1, 2});
    canvas->OnCommand(CEMapCanvas::kCmdDelete);
    ASSERT_EQ(canvas->m_points.size(), 2u);
    EXPECT_EQ(canvas->m_points[0].kind, EMAP_CAMERA);
    EXPECT_EQ(owner->Count(UM_EMAP_POINT_SELECTED), 2);
    EXPECT_EQ(owner->Last(UM_EMAP_POINT_SELECTED)->wParam, WPARAM(-1));
}

}  // namespace

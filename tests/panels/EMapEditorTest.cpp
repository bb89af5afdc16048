// The E-Map editor on the work copy: the picture types and their filters,
// pictures of every format loaded, a picture copied into EMapImg without
// overwriting (floor.bmp, floor_0.bmp, floor_1.bmp), FAV_IMG set and
// emptied, a copy that fails keeping the old picture and saying why, a
// picture copied during a setup that is then cancelled removed by the
// view's reconciliation, the status bar's texts, and the history of maps
// followed through links with the points saved on the way.
#include "EMapTestSupport.h"

#include "app/DatabasePreparation.h"
#include "panels/CEMapEditorDialog.h"
#include "panels/ImageFileTypes.h"
#include "platform/AppFolder.h"
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <csignal>
#include <sys/resource.h>

namespace {

// Each test gets its own work copy, a scripted prompt installed as the handler for the editor's
// questions, and a temporary folder for source pictures; OpenEditor builds the dialog, and
// TearDown destroys it before the handler and the session go.
class EMapEditorTest : public AppSessionDbTest {
protected:
    void SetUp() override
    {
        AppSessionDbTest::SetUp();
        // The rows the tests add and the editor that reads and saves them both work on this copy,
        // so it must exist before any row is written.
        ASSERT_TRUE(MakeWorkCopy());
        prompt = std::make_shared<CScriptedPrompt>();
        // With the handler set, the editor's open-file and message-box questions are answered from
        // what AnswerOpenFile and AnswerMessageBox queued beforehand, and each question is
        // recorded in Questions for later checks.
        CPrompt::SetHandler(prompt);
        ASSERT_TRUE(source.isValid());
    }
    void TearDown() override
    {
        // The dialog goes first, while the prompt handler and the database session it may still
        // use are both alive.
        dialog.reset();
        CPrompt::SetHandler(nullptr);
        AppSessionDbTest::TearDown();
    }
    // SetFavorite has to come before OnInitDialog, which builds the canvas for that favourite; the
    // test stops at once if no canvas was made.
    void OpenEditor(int favourite)
    {
        dialog = std::make_unique<CEMapEditorDialog>();
        dialog->SetFavorite(favourite);
        dialog->OnInitDialog();
        ASSERT_NE(dialog->Canvas(), nullptr);
    }
    // Reads FAV_IMG of one favourite's row; "<no row>" keeps a missing row apart from an emptied
    // picture, which comes back as an empty string.
    static QString StoredPicture(int favourite)
    {
        CFavoriteTable table;
        LONG rows = 0;
        if (FAILED(table.Open(QStringLiteral("SELECT * FROM FAVORITE_TABLE WHERE INDEX = %1").arg(favourite), true)) ||
            FAILED(table.CountSelected(rows)) || rows <= 0)
            return QStringLiteral("<no row>");
        return FieldText(table.m_FavImg);
    }
    // Ends in a slash, so a bare file name can be appended to make the full stored path.
    static QString MapFolder() { return GetAppFolder() + QStringLiteral("EMapImg/"); }

    std::shared_ptr<CScriptedPrompt> prompt;
    std::unique_ptr<CEMapEditorDialog> dialog;
    QTemporaryDir source;
};

// Patterns are looked up by row number: row 1 is BMP, row 3 joins two extensions with a semicolon,
// and an unknown row such as 99 gives an empty string.
TEST(ImageFileTypesTest, PatternsAndFiltersFollowTheTable)
{
    EXPECT_EQ(ImageTypePattern(3), QStringLiteral("*.jpg;*.jpeg"));
    EXPECT_EQ(ImageTypePattern(1), QStringLiteral("*.bmp"));
    EXPECT_EQ(ImageTypePattern(99), QString());
    const QString filter = ImageTypeFilter(1);
    const QStringList parts = filter.split(QChar(0));
    // Nine name/pattern rows make 18 texts; the NUL after the last one leaves an empty 19th part,
    // which parts[18] checks.
    ASSERT_EQ(parts.size(), 19) << "nine rows of two texts, each ending in a NUL";
    EXPECT_EQ(parts[0], QStringLiteral("Supported files"));
    EXPECT_TRUE(parts[1].startsWith(QStringLiteral("*.bmp;*.gif;*.jpg;")));
    EXPECT_EQ(parts[2], QStringLiteral("BMP files"));
    EXPECT_EQ(parts[16], QStringLiteral("PCX files"));
    EXPECT_EQ(parts[18], QString());
    EXPECT_EQ(ImageTypeFilter(0), filter) << "every row is writable too";
    // The default extension is characters 3-5 of the BMP row's pattern.
    EXPECT_EQ(ImageTypePattern(1).mid(2, 3), QStringLiteral("bmp"));
    // The dialog form turns each pair into "Name (patterns)" with spaces for semicolons, joined by
    // ";;": "JPG files" with "*.jpg;*.jpeg" becomes "JPG files (*.jpg *.jpeg)".
    const QStringList dialogFilter = ImageTypeFilterForDialog(filter).split(QStringLiteral(";;"));
    ASSERT_EQ(dialogFilter.size(), 9);
    EXPECT_EQ(dialogFilter[3], QStringLiteral("JPG files (*.jpg *.jpeg)"));
}

TEST_F(EMapEditorTest, PicturesOfEveryFormatAreLoadedAndCopiedWithoutOverwriting)
{
    AddFavoriteRow(4, QStringLiteral("Ground floor"), QString(), true);
    AddMapRows(4, {}, true);
    OpenEditor(4);
    struct Case {
        const char* file;
        const char* format;
    };
    // A null format marks the one case written by hand below instead of through WritePicture.
    const Case cases[] = {{"floor.bmp", "BMP"}, {"yard.jpg", "JPEG"}, {"roof.png", "PNG"}, {"hall.tif", "TIFF"}, {"gate.gif", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = source.filePath(QString::fromLatin1(c.file));
        if (c.format) {
            WritePicture(path, 64, 48, Qt::yellow, c.format);
        } else {
            // Qt reads GIF but does not write it: a 1 x 1 picture by hand.
            QFile gif(path);
            ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
            // The length 35 is passed explicitly so the embedded zero bytes are kept; the array
            // built from a plain C string would stop at the first of them.
            gif.write(QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\x00\x00\x00\x00"
                                 ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                                 35));
        }
        prompt->AnswerOpenFile(path);
        // Triggering the toolbar action takes the same path as a click: ask for a file, copy it
        // into EMapImg under its own name, store the full copied path in FAV_IMG, then show it
        // fitted with Scaling checked.
        dialog->ToolbarAction(CEMapEditorDialog::kLoadImage)->trigger();
        EXPECT_EQ(StoredPicture(4), MapFolder() + QString::fromLatin1(c.file));
        EXPECT_TRUE(dialog->Canvas()->PictureLoaded());
        EXPECT_TRUE(dialog->Canvas()->m_fit);
        EXPECT_TRUE(dialog->ToolbarAction(CEMapEditorDialog::kScaling)->isChecked());
    }
    EXPECT_EQ(prompt->Questions().first().caption, QStringLiteral("Open image file"));
    EXPECT_TRUE(prompt->Questions().first().filter.startsWith(QStringLiteral("Supported files (*.bmp *.gif")));

    // floor.bmp twice more: floor_0.bmp, then floor_1.bmp; the first copy
    // keeps what it held.
    const QString floor = source.filePath(QStringLiteral("floor.bmp"));
    // The first copy's bytes are read before the source floor.bmp is rewritten as a 20 x 10 red
    // picture, so the later loads clash by name but differ in content.
    const QByteArray first = [&] {
        QFile f(MapFolder() + QStringLiteral("floor.bmp"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    WritePicture(floor, 20, 10, Qt::red, "BMP");
    // Each clash takes the next free suffix: floor.bmp exists, so floor_0.bmp; then floor_1.bmp.
    for (const char* expected : {"floor_0.bmp", "floor_1.bmp"}) {
        prompt->AnswerOpenFile(floor);
        dialog->ToolbarAction(CEMapEditorDialog::kLoadImage)->trigger();
        EXPECT_EQ(StoredPicture(4), MapFolder() + QString::fromLatin1(expected));
    }
    QFile kept(MapFolder() + QStringLiteral("floor.bmp"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), first);
    // The canvas shows the newest copy, 20 x 10, not the first floor.bmp.
    EXPECT_EQ(dialog->Canvas()->PictureSize(), QSize(20, 10));

    // Cancelled, or a file that is not there: nothing changes.
    prompt->AnswerOpenFile(QString());
    // An empty answer is a cancelled dialog; a path to a missing file is refused too; neither
    // changes FAV_IMG from floor_1.bmp.
    dialog->OnCommand(CEMapEditorDialog::kLoadImage);
    prompt->AnswerOpenFile(source.filePath(QStringLiteral("missing.bmp")));
    dialog->OnCommand(CEMapEditorDialog::kLoadImage);
    EXPECT_EQ(StoredPicture(4), MapFolder() + QStringLiteral("floor_1.bmp"));

    // Delete E-Map Image: FAV_IMG emptied, the file stays.
    dialog->ToolbarAction(CEMapEditorDialog::kDeleteImage)->trigger();
    EXPECT_EQ(StoredPicture(4), QString());
    EXPECT_FALSE(dialog->Canvas()->PictureLoaded());
    EXPECT_TRUE(QFile::exists(MapFolder() + QStringLiteral("floor_1.bmp")));
    // Zero here means every question the editor asked had a queued answer.
    EXPECT_EQ(prompt->UnexpectedCount(), 0);
}

TEST_F(EMapEditorTest, OnScreenTheToolbarIsDrawnItsButtonsWorkAndCloseEndsTheDialog)
{
    AddFavoriteRow(4, QStringLiteral("Ground floor"), QString(), true);
    AddMapRows(4, {}, true);
    // Shown as the favourite setup page runs it: content built by the show.
    CEMapEditorDialog editor;
    editor.SetFavorite(4);
    // open() shows the dialog without blocking, so the test can go on driving it while it is on
    // screen.
    editor.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    auto* toolbar = editor.findChild<QToolBar*>();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(toolbar->isVisible());
    ASSERT_NE(editor.Canvas(), nullptr);
    EXPECT_TRUE(editor.Canvas()->isVisible());
    // Each button shows its cell of the strip: drawn, not an empty strip.
    const QImage bar = toolbar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto button = [&](UINT id) {
        QWidget* widget = toolbar->widgetForAction(editor.ToolbarAction(id));
        EXPECT_NE(widget, nullptr);
        return widget;
    };
    for (UINT id : {CEMapEditorDialog::kLoadImage, CEMapEditorDialog::kDeleteImage, CEMapEditorDialog::kScaling, CEMapEditorDialog::kClose}) {
        SCOPED_TRACE(id);
        QWidget* widget = button(id);
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(widget->isVisible());
        const QImage drawn = bar.copy(widget->geometry());
        QSet<QRgb> colours;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                colours.insert(drawn.pixel(x, y));
        EXPECT_GT(colours.size(), 8) << "an icon is drawn on the button";
    }

    // Load E-Map Image by a click on its button: the floor plan shows.
    const QString plan = source.filePath(QStringLiteral("plan.png"));
    WritePicture(plan, 300, 200, QColor(30, 90, 160), "PNG");
    prompt->AnswerOpenFile(plan);
    // A real mouse click on the button widget, checked through the stored path as for the
    // triggered action.
    QTest::mouseClick(button(CEMapEditorDialog::kLoadImage), Qt::LeftButton);
    EXPECT_EQ(StoredPicture(4), MapFolder() + QStringLiteral("plan.png"));
    const QImage map = editor.Canvas()->grab().toImage();
    // Samples a pixel near the canvas centre, which the fitted 300 x 200 plan covers.
    EXPECT_EQ(QColor(map.pixel(map.width() / 2 + 7, map.height() / 2 + 7)), QColor(30, 90, 160));
    // Scaling off and on again.
    QTest::mouseClick(button(CEMapEditorDialog::kScaling), Qt::LeftButton);
    EXPECT_FALSE(editor.Canvas()->m_fit);
    QTest::mouseClick(button(CEMapEditorDialog::kScaling), Qt::LeftButton);
    EXPECT_TRUE(editor.Canvas()->m_fit);
    // Delete E-Map Image.
    QTest::mouseClick(button(CEMapEditorDialog::kDeleteImage), Qt::LeftButton);
    EXPECT_EQ(StoredPicture(4), QString());
    // Close: the dialog ends with 1.
    QTest::mouseClick(button(CEMapEditorDialog::kClose), Qt::LeftButton);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), 1);
    EXPECT_EQ(prompt->UnexpectedCount(), 0);
}

TEST_F(EMapEditorTest, ACopyThatFailsKeepsThePictureAndSaysWhy)
{
    ASSERT_TRUE(QDir().mkpath(MapFolder()));
    const QString old = MapFolder() + QStringLiteral("old.png");
    WritePicture(old, 10, 10, Qt::blue);
    AddFavoriteRow(4, QStringLiteral("Ground floor"), old, true);
    AddMapRows(4, {}, true);
    OpenEditor(4);
    const QString big = source.filePath(QStringLiteral("big.bmp"));
    WritePicture(big, 200, 200, Qt::green, "BMP");

    // Files may grow to 1000 bytes only while the copy runs.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    prompt->AnswerOpenFile(big);
    // OK answers the error box the failed copy raises.
    prompt->AnswerMessageBox(IDOK);
    dialog->OnCommand(CEMapEditorDialog::kLoadImage);
    // Limit and signal handling are restored right after the one command, before the database is
    // read again.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(StoredPicture(4), old);
    // Two questions: the open-file dialog, then the error box explaining the failed copy.
    ASSERT_EQ(prompt->Questions().size(), 2);
    EXPECT_EQ(prompt->Questions()[1].caption, QStringLiteral("Error"));
    EXPECT_TRUE(prompt->Questions()[1].text.startsWith(QStringLiteral("The picture cannot be copied")));
    EXPECT_EQ(dialog->Canvas()->PictureSize(), QSize(10, 10)) << "the old picture still shows";
}

TEST_F(EMapEditorTest, APictureOfACancelledSetupIsRemovedByTheViewsReconciliation)
{
    ASSERT_TRUE(QDir().mkpath(MapFolder()));
    const QString kept = MapFolder() + QStringLiteral("kept.png");
    WritePicture(kept, 10, 10, Qt::blue);
    // The row goes in with false and the work copy is made again, so the editor sees kept.png
    // while the other file names only kept.png.
    AddFavoriteRow(4, QStringLiteral("Ground floor"), kept, false);
    ASSERT_TRUE(MakeWorkCopy());
    OpenEditor(4);
    const QString picture = source.filePath(QStringLiteral("new.png"));
    WritePicture(picture, 10, 10, Qt::red);
    prompt->AnswerOpenFile(picture);
    dialog->OnCommand(CEMapEditorDialog::kLoadImage);
    ASSERT_TRUE(QFile::exists(MapFolder() + QStringLiteral("new.png")));
    // The dialog ends but nothing copies the work copy back, which is how a cancelled setup leaves
    // things.
    dialog->done(1);
    dialog.reset();

    // The setup is cancelled: the work copy is left behind, the main file
    // still names kept.png only.
    CKUVView view;
    // Reconciliation removes new.png, named only by the abandoned work copy, and keeps kept.png,
    // which a favourite still names.
    view.ReconcileEMapImages();
    EXPECT_FALSE(QFile::exists(MapFolder() + QStringLiteral("new.png")));
    EXPECT_TRUE(QFile::exists(kept));
}

TEST_F(EMapEditorTest, TheStatusBarNamesThePointAndLinksAreFollowedWithTheirHistory)
{
    AddWorkCopyDvr(5, QStringLiteral("Gate DVR"), QStringLiteral("00AA05"), 4);
    {
        CDbSession session;
        ASSERT_EQ(OpenDatabase(MainDatabasePath(true), DatabasePassword(), session), S_OK);
        // A camera table for MAC 00AA05 with camera 2 named "Entrance" lets the point on DVR 5,
        // channel 2 show that name.
        ASSERT_TRUE(CreateCameraTable(session, QStringLiteral("00AA05")));
    }
    {
        CCameraTable cameras;
        ASSERT_EQ(cameras.Open(QStringLiteral("00AA05"), QString(), true), S_OK);
        // Clearing the record first keeps any fields the insert does not set at their defaults.
        cameras.Rec() = CameraRecord{};
        cameras.m_Index = 2;
        SetFieldText(cameras.m_CameraName, QStringLiteral("Entrance"));
        ASSERT_EQ(cameras.Insert(), S_OK);
    }
    AddFavoriteRow(4, QStringLiteral("Ground floor"), QString(), true);
    AddFavoriteRow(6, QStringLiteral("Car park"), QString(), true);
    // One point of each status text: a camera on a known DVR, a camera on DVR 8 that has no row, a
    // link to favourite 6, and sensor 3 of DVR 5.
    AddMapRows(4,
               {{0, 5, 2, EMAP_CAMERA, 100, 100, "Door", "00AA05"},
                {1, 8, 1, EMAP_CAMERA, 200, 100, "Lobby", "00BB08"},
                {100, 6, 6, EMAP_LINK, 300, 100, "To the car park", "  "},
                {200, 5, 3, EMAP_SENSOR, 400, 100, "Bell", "00AA05"}},
               true);
    AddMapRows(6, {{0, 5, 1, EMAP_CAMERA, 100, 100, "Ramp", "00AA05"}}, true);
    OpenEditor(4);
    CEMapCanvas* canvas = dialog->Canvas();
    ASSERT_EQ(canvas->m_points.size(), 4u);

    // Each text is "source => label": DVR and camera name, "Unknown" for an unknown DVR, the
    // linked favourite's name, or DVR and sensor number.
    const char* texts[] = {"Gate DVR - Entrance => Door", "Unknown => Lobby", "Car park => To the car park",
                           "Gate DVR - Sensor 3 => Bell"};
    for (int i = 0; i < 4; ++i) {
        dialog->SendMessage(UM_EMAP_POINT_SELECTED, WPARAM(i), 0);
        EXPECT_EQ(dialog->StatusText(), QString::fromLatin1(texts[i])) << i;
    }
    // WPARAM(-1) means no point is selected, which empties the status text.
    dialog->SendMessage(UM_EMAP_POINT_SELECTED, WPARAM(-1), 0);
    EXPECT_EQ(dialog->StatusText(), QString());

    // The Delete key takes the selected sensor, not the selected camera.
    canvas->m_points[0].selected = 1;
    canvas->m_points[3].selected = 1;
    QTest::keyClick(dialog.get(), Qt::Key_Delete);
    ASSERT_EQ(canvas->m_points.size(), 3u);
    EXPECT_EQ(canvas->m_points[0].label, QStringLiteral("Door"));
    canvas->m_points[0].selected = 0;

    // Move a point, then follow the link with Move E-Map: the first map's
    // points are saved, the second shows, Previous is enabled.
    EXPECT_FALSE(dialog->ToolbarAction(CEMapEditorDialog::kPrevious)->isEnabled());
    canvas->m_points[0].x = 150;
    canvas->m_points[2].selected = 1;
    // After the sensor's deletion the link is index 2; following it saves map 4, moved camera
    // included, before map 6 loads.
    canvas->OnCommand(CEMapCanvas::kCmdMoveEMap);
    EXPECT_EQ(dialog->Favorite(), 6);
    EXPECT_EQ(canvas->m_favIndex, 6);
    ASSERT_EQ(canvas->m_points.size(), 1u);
    EXPECT_EQ(canvas->m_points[0].label, QStringLiteral("Ramp"));
    EXPECT_TRUE(dialog->ToolbarAction(CEMapEditorDialog::kPrevious)->isEnabled());
    EXPECT_FALSE(dialog->ToolbarAction(CEMapEditorDialog::kNext)->isEnabled());
    {
        CFavCameraTable table;
        // Read back from FAV_4, proving the save happened on the way to the linked map.
        ASSERT_EQ(table.Open(4, QStringLiteral("SELECT * FROM FAV_4 WHERE INDEX = 0"), true), S_OK);
        EXPECT_EQ(table.m_PosX, 150);
    }
    // Back, and forward again; Close saves the map it shows.
    dialog->ToolbarAction(CEMapEditorDialog::kPrevious)->trigger();
    EXPECT_EQ(dialog->Favorite(), 4);
    // Map 4 reloads from its saved rows, so the deleted sensor stays gone and three points remain.
    EXPECT_EQ(canvas->m_points.size(), 3u) << "saved without the deleted sensor";
    EXPECT_TRUE(dialog->ToolbarAction(CEMapEditorDialog::kNext)->isEnabled());
    dialog->ToolbarAction(CEMapEditorDialog::kNext)->trigger();
    EXPECT_EQ(dialog->Favorite(), 6);
    canvas->m_points[0].y = 222;
    // Close saves the map being shown, here favourite 6 with the camera's y set to 222.
    dialog->ToolbarAction(CEMapEditorDialog::kClose)->trigger();
    EXPECT_EQ(dialog->result(), 1);
    CFavCameraTable table;
    ASSERT_EQ(table.Open(6, QString(), true), S_OK);
    EXPECT_EQ(table.m_PosY, 222);
}

}  // namespace

// The Snapshot button on the real view with a simulator of 16 cameras on
// loopback: the files it writes are read back with real decoders and must
// show the simulator's pictures; the snapshot options decide the name, what
// happens to a name that exists and whether a save dialog asks.
#include "MainWindowTestSupport.h"
#include "PaneGridSupport.h"

#include "platform/AppFolder.h"
#include "platform/CodePage.h"
#include "services/AppGlobals.h"
#include "services/SnapshotName.h"

#include <QDir>
#include <QPalette>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class SnapshotRoadTest : public MainWindowRoadTest {
protected:
    // Waits for the live session, the 4-wide split with 16 panes, and every pane showing the
    // simulator's test picture, allowing up to 8000 ms for the pictures.
    void StartWithLivePictures()
    {
        ASSERT_NO_FATAL_FAILURE(StartWithAutoLoginDvr());
        ASSERT_TRUE(WaitUntil([&] { return view->m_sessions[0]->session->IsLiveRunning(); }));
        ASSERT_TRUE(WaitUntil([&] { return view->m_splitSide == 4; }));
        ASSERT_TRUE(WaitUntil([&] { return PanesShowTestPictures(*view, 16); }, 8000));
    }
    void SetSnapshotOptions(uint8_t options, const QString& folder)
    {
        GlobalOptions.m_Capture = options;
        // The capture folder is a fixed-size field, so a folder too long for it fails the
        // assertion.
        ASSERT_TRUE(StorePathField(GlobalOptions.m_CaptureDir, int(sizeof GlobalOptions.m_CaptureDir), folder));
    }
    void Snap()
    {
        ClickSkinButton(view->m_btnSnapshot);
        // The snapshot button is a push action: after the click it must not stay checked.
        EXPECT_FALSE(view->m_btnSnapshot.GetCheck()) << "the button is shown up again";
    }
    // The file as a decoder reads it.
    static QImage Decode(const QString& path, const char* format)
    {
        QImageReader reader(path, format);
        // Converting to RGB32 lets BMP and JPEG results be compared pixel by pixel whatever format
        // the decoder returns.
        return reader.read().convertToFormat(QImage::Format_RGB32);
    }
    // The trailing slash lets file names be appended directly, as the options folder expects.
    QString Folder() const { return dir.path() + QLatin1Char('/'); }

    QTemporaryDir dir;
};

TEST_F(SnapshotRoadTest, TheSelectedPaneIsSavedAsAJpegInTheProgramsFolderWhenTheOptionsFolderIsGone)
{
    ASSERT_NO_FATAL_FAILURE(StartWithLivePictures());
    // Auto Save, JPEG, the DVR's name in the name; the folder does not exist.
    ASSERT_NO_FATAL_FAILURE(SetSnapshotOptions(kSnapshotAutoSave | kSnapshotJpeg | kSnapshotNameDvr, Folder() + "gone/"));
    view->m_panes[5].Select();
    ASSERT_EQ(view->m_selectedPane, 5);

    Snap();
    // A missing options folder makes the save fall back to "snapshot/" in the program's folder.
    // That folder is also written back into the options, as the next check shows.
    const QString folder = GetAppFolder() + "snapshot/";
    EXPECT_EQ(ReadPathField(GlobalOptions.m_CaptureDir, int(sizeof GlobalOptions.m_CaptureDir)), folder);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].endsWith(".JPG"));
    const QImage saved = Decode(folder + files[0], "jpeg");
    ASSERT_FALSE(saved.isNull());
    // One pane is saved at the pane bitmap's own size, not the whole grid's.
    EXPECT_EQ(saved.size(), QSize(view->m_paneHeader.biWidth, view->m_paneHeader.biHeight));
    EXPECT_TRUE(IsTestPicture(saved)) << "the pane's live picture, not an empty one";
    EXPECT_EQ(CountLogRows("File saved"), 1);
    const QString row = LastLogRow("File saved");
    // The log row carries this flag field for a successful automatic save of a named DVR.
    EXPECT_TRUE(row.contains("|NDV__M___|")) << qPrintable(row);
    // Auto Save writes without any question or dialog.
    EXPECT_EQ(prompt->Questions().size(), 0);
}

TEST_F(SnapshotRoadTest, AllShownPanesAreSavedAtTheirPlacesAndAnExistingNameIsAskedAbout)
{
    ASSERT_NO_FATAL_FAILURE(StartWithLivePictures());
    ASSERT_NO_FATAL_FAILURE(SetSnapshotOptions(kSnapshotAutoSave, Folder()));  // BMP, Untitled, Ask
    // With no pane selected, the whole grid of shown panes is composed into one picture.
    ASSERT_EQ(view->m_selectedPane, -1);

    Snap();
    const QString path = Folder() + "Untitled.BMP";
    const QImage saved = Decode(path, "bmp");
    ASSERT_EQ(saved.size(), QSize(CKUVView::kSnapshotWidth, CKUVView::kSnapshotHeight));
    for (int p : {0, 5, 15}) {
        SCOPED_TRACE(p);
        const QRect place = view->m_panes[p].GetPlacement();
        // Each pane's screen placement, moved by the snapshot's origin, gives where that pane sits
        // inside the saved picture.
        const QRect inSnapshot(place.left() - CKUVView::kSnapshotOriginX, place.top() - CKUVView::kSnapshotOriginY,
                               view->m_paneHeader.biWidth, view->m_paneHeader.biHeight);
        EXPECT_TRUE(IsTestPicture(saved.copy(inSnapshot)));
    }
    // The bottom-right corner is outside every pane: white.
    EXPECT_EQ(saved.pixel(saved.width() - 1, saved.height() - 1), qRgb(255, 255, 255));
    const qint64 firstSize = QFileInfo(path).size();
    // A 54-byte BMP header plus 4 bytes per pixel of the 712 x 584 picture; rows of 4-byte pixels
    // need no padding.
    EXPECT_EQ(firstSize, 54 + 712 * 584 * 4);

    // The name exists: Cancel ends, No goes on to the save dialog, where
    // the operator picks JPEG.
    prompt->AnswerMessageBox(IDCANCEL);
    prompt->AnswerMessageBox(IDNO);
    prompt->AnswerSaveFileOfType(1);
    Snap();
    Snap();
    const QList<PromptQuestion> asked = prompt->Questions();
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].text, "Snapshot file already exist. \nOverwrite snapshot file?");
    EXPECT_EQ(asked[0].caption, path);
    EXPECT_EQ(asked[0].flags, UINT(MB_YESNOCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(asked[2].kind, PromptKind::SaveFile);
    EXPECT_EQ(asked[2].folder, path);
    // The dialog opens on the type that matches the proposed name's extension.
    EXPECT_EQ(asked[2].selectedFilter, 0) << "a .BMP name starts with the bitmap type";
    // The type hook turned "Untitled.BMP" into the lower-case "Untitled.jpg".
    EXPECT_TRUE(IsTestPicture(Decode(Folder() + "Untitled.jpg", "jpeg").copy(40, 40, 100, 100)));
    EXPECT_EQ(prompt->UnexpectedCount(), 0);

    // Indexing: the next free counter each time.
    GlobalOptions.m_Capture = kSnapshotAutoSave | 0x60;
    Snap();
    Snap();
    EXPECT_TRUE(QFileInfo::exists(Folder() + "Untitled(1).BMP"));
    EXPECT_TRUE(QFileInfo::exists(Folder() + "Untitled(2).BMP"));
    // Indexing leaves the first file untouched.
    EXPECT_EQ(QFileInfo(path).size(), firstSize);
    // Four saves in all: the first BMP, the JPEG and the two indexed BMPs; the cancelled Snap logs
    // nothing.
    EXPECT_EQ(CountLogRows("File saved"), 4);
}

TEST_F(SnapshotRoadTest, ABmpAndAJpegOfTheSamePaneLookAlikeInImageMagick)
{
    ASSERT_NO_FATAL_FAILURE(StartWithLivePictures());
    // The pictures stand still: both files show the same one.
    view->m_btnPlayPause.SetCheck(false);
    // Pauses the live pictures, and the pump lets the last frames settle, so both saves hold the
    // same picture.
    view->RunButtonHandler(3101);
    PumpFor(300);
    view->m_panes[5].Select();
    ASSERT_NO_FATAL_FAILURE(SetSnapshotOptions(kSnapshotAutoSave, Folder()));
    Snap();
    GlobalOptions.m_Capture = kSnapshotAutoSave | kSnapshotJpeg;
    Snap();
    // ImageMagick turns each into a PNG, which keeps whatever alpha it read.
    QImage shown[2];
    const char* names[2] = {"Untitled.BMP", "Untitled.JPG"};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(names[k]);
        const QString png = Folder() + QString::number(k) + ".png";
        // PNG32 forces an alpha channel, so any alpha byte the reader took from the file shows up
        // as transparency below.
        ASSERT_EQ(QProcess::execute("convert", {Folder() + names[k], "PNG32:" + png}), 0);
        shown[k] = QImage(png);
        ASSERT_EQ(shown[k].size(), QSize(view->m_paneHeader.biWidth, view->m_paneHeader.biHeight));
        int transparent = 0;
        for (int y = 0; y < shown[k].height(); ++y)
            for (int x = 0; x < shown[k].width(); ++x)
                transparent += qAlpha(shown[k].pixel(x, y)) != 255;
        EXPECT_EQ(transparent, 0) << "the picture is opaque";
        EXPECT_TRUE(IsTestPicture(shown[k].convertToFormat(QImage::Format_RGB32)));
    }
    // Alike: the JPEG differs from the BMP by its coding only.
    qint64 difference = 0;
    for (int y = 0; y < shown[0].height(); ++y)
        for (int x = 0; x < shown[0].width(); ++x) {
            const QRgb a = shown[0].pixel(x, y), b = shown[1].pixel(x, y);
            difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    // The mean difference per colour channel must stay under 12 of 255, which allows for JPEG
    // coding loss only.
    EXPECT_LT(difference / (3 * qint64(shown[0].width()) * shown[0].height()), 12);
}

TEST_F(SnapshotRoadTest, AFileThatCannotBeWrittenIsLoggedAsAFailureAndReported)
{
    ASSERT_NO_FATAL_FAILURE(StartWithLivePictures());
    // Options 0 is Manual Save: the save dialog asks for the path, answered with one inside a
    // folder that does not exist.
    ASSERT_NO_FATAL_FAILURE(SetSnapshotOptions(0, Folder()));  // Manual Save
    prompt->AnswerSaveFile(Folder() + "no such folder/x.bmp");
    prompt->AnswerMessageBox(IDOK);
    Snap();

    const QList<PromptQuestion> asked = prompt->Questions();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].text, "Failure the file open!");
    EXPECT_EQ(asked[1].caption, "Error");
    const QString row = LastLogRow("File saved");
    // A failed write is still logged under "File saved", but with this failure flag field and the
    // path that was tried.
    EXPECT_TRUE(row.startsWith("File saved|EDV__M___|")) << qPrintable(row);
    EXPECT_TRUE(row.endsWith("no such folder/x.bmp"));
    EXPECT_EQ(CountLogRows("File saved"), 1);
}

TEST_F(SnapshotRoadTest, AnOpenPageIsSavedAsItIsShownInsteadOfThePanes)
{
    OpenMainWindow();
    ASSERT_NO_FATAL_FAILURE(SetSnapshotOptions(kSnapshotAutoSave, Folder()));
    // A plain filled widget stands in for an open page; with m_emapPage set, the snapshot grabs
    // that page at its own size instead of the panes.
    QWidget page(view);
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, QColor(10, 120, 230));
    page.setPalette(palette);
    page.setGeometry(31, 19, 300, 200);
    page.show();
    view->m_emapPage = &page;
    view->SaveSnapshot();
    // Cleared before the local page is destroyed at the end of the test, so the view keeps no
    // pointer to it.
    view->m_emapPage = nullptr;

    const QImage saved = Decode(Folder() + "Untitled.BMP", "bmp");
    ASSERT_EQ(saved.size(), QSize(300, 200));
    EXPECT_EQ(saved.pixel(150, 100), qRgb(10, 120, 230));
    // A corner pixel checks that the whole page area was captured, not only its centre.
    EXPECT_EQ(saved.pixel(0, 199), qRgb(10, 120, 230));
}

}  // namespace

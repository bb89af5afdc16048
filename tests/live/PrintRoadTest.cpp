// The Print button on the real view with a simulator of 16 cameras on
// loopback: the Image Print dialog's choices, and the printed page checked
// by its pixels, drawn into a picture and printed to a PDF file that
// Ghostscript turns back into pixels.
#include "MainWindowTestSupport.h"
#include "PaneGridSupport.h"

#include "live/CImagePrintDialog.h"
#include "live/PrintPage.h"
#include "platform/CProfile.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// A page of 8.5 x 11 inches at 100 dots per inch: a page position in
// hundredths of an inch is a pixel.
constexpr int kDpi = 100;

// Exercises the Print button of the real view against a 16-camera simulator. Each test starts live
// video, drives the Image Print dialog through a static script, clicks Print, and then checks
// three things: the view's print fields, the saved profile, and the pixels of the page. The page
// is drawn by OnPrint into an 850 x 1100 picture at kDpi, and in one test also printed to a PDF
// file and rasterised again by Ghostscript. TearDown clears the script, since it is static and its
// lambdas capture a finished test's locals by reference.
class PrintRoadTest : public MainWindowRoadTest {
protected:
    void TearDown() override
    {
        // Cleared before the base teardown, so no later dialog runs this test's lambda.
        CImagePrintDialog::SetScript(nullptr);
        MainWindowRoadTest::TearDown();
    }
    void StartWithLivePictures()
    {
        ASSERT_NO_FATAL_FAILURE(StartWithAutoLoginDvr());
        // The waits build on each other: the live stream runs first, then the four-by-four split,
        // then all 16 panes show test pictures.
        ASSERT_TRUE(WaitUntil([&] { return view->m_sessions[0]->session->IsLiveRunning(); }));
        ASSERT_TRUE(WaitUntil([&] { return view->m_splitSide == 4; }));
        ASSERT_TRUE(WaitUntil([&] { return PanesShowTestPictures(*view, 16); }, 8000));
    }
    // The page as the printer gets it, drawn into a white picture.
    QImage DrawPage()
    {
        // The white fill keeps every area OnPrint leaves untouched from reading as grey frame or
        // dark text.
        QImage page(850, 1100, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        view->OnPrint(painter, page.rect(), kDpi, kDpi);
        return page;
    }
    static bool IsGrey(QRgb pixel)
    {
        // Each channel must lie within 7 of 192: 199 passes, 200 fails.
        return std::abs(qRed(pixel) - 192) < 8 && std::abs(qGreen(pixel) - 192) < 8 && std::abs(qBlue(pixel) - 192) < 8;
    }
    // Dark pixels (text) in a rectangle of the page.
    static int DarkPixels(const QImage& page, const QRect& rect)
    {
        int dark = 0;
        // The QRect bottom and right edges are inclusive, so a rectangle 50 high scans 50 rows.
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                dark += qGray(page.pixel(x, y)) < 96;
        return dark;
    }
};

TEST_F(PrintRoadTest, WithoutASelectedPaneEveryShownPaneIsPrintedAtItsScreenPlace)
{
    ASSERT_NO_FATAL_FAILURE(StartWithLivePictures());
    // With no selected pane, only Current Cameras can be offered.
    ASSERT_EQ(view->m_selectedPane, -1);
    bool offered = false;
    CImagePrintDialog::SetScript([&](CImagePrintDialog& dialog) {
        offered = !dialog.m_selectedRadio->isEnabled() && dialog.m_currentRadio->isEnabled() && dialog.m_currentRadio->isChecked()
                  && !dialog.m_enlargeCheck->isEnabled();
        dialog.m_title->setText("Night shift");
        dialog.m_subject->setText("Gate");
        // The third memo line has 100 characters, and m_printTexts[4] must hold just 80 of them;
        // there is no fourth line, so m_printTexts[5] stays empty.
        dialog.m_memo->setPlainText("first line\nsecond line\n" + QString(100, 'x'));
        dialog.OnPrint();
        return IDOK;
    });
    ClickSkinButton(view->m_btnPrint);
    EXPECT_TRUE(offered) << "only Current Cameras is offered";
    EXPECT_TRUE(view->m_printAllCameras);
    EXPECT_EQ(view->m_printTexts[0], "Night shift");
    EXPECT_EQ(view->m_printTexts[3], "second line");
    EXPECT_EQ(view->m_printTexts[4].size(), 80) << "memo lines are cut at 80 characters";
    EXPECT_EQ(view->m_printTexts[5], "");
    EXPECT_EQ(CProfile().GetProfileString("Settings", "PrintTt"), "Night shift");
    EXPECT_EQ(CProfile().GetProfileInt("Settings", "PrintCh", -1), 1);
    EXPECT_FALSE(view->m_btnPrint.GetCheck());
    // Nothing can be printed here: no "Print" row for a page never printed.
    EXPECT_EQ(CountLogRows("Print"), 0);

    const QImage page = DrawPage();
    for (int p : {0, 6, 15}) {
        SCOPED_TRACE(p);
        const QRect place = view->m_panes[p].GetPlacement();
        // The printed pane is the screen pane moved by (15,247) and shrunk by 4. For a 200 x 150
        // pane at (0,0), that gives (15,247)-(210,392); inset by 4 more, (19,251)-(206,388) is
        // compared. An invalid rectangle yields a null image, which fails the check.
        const QRect printed(place.left() + 15, place.top() + 247, place.width() - 4, place.height() - 4);
        EXPECT_TRUE(IsTestPicture(printed.isValid() ? page.copy(printed.adjusted(4, 4, -4, -4)) : QImage()));
    }
    EXPECT_TRUE(IsGrey(page.pixel(40, 500))) << "the frame (40,260)-(765,856)";
    EXPECT_GT(DarkPixels(page, QRect(0, 50, 850, 50)), 100) << "the title";
    EXPECT_GT(DarkPixels(page, QRect(100, 915, 400, 30)), 30) << "the memo's first line";
}

TEST_F(PrintRoadTest, ASelectedPaneEnlargedFillsTheBigFrameAndReachesAPdfFile)
{
    ASSERT_NO_FATAL_FAILURE(StartWithLivePictures());
    // A selected pane enables Selected Camera, and with it the Enlarge option.
    view->m_panes[3].Select();
    CImagePrintDialog::SetScript([&](CImagePrintDialog& dialog) {
        EXPECT_TRUE(dialog.m_selectedRadio->isEnabled());
        dialog.OnSelectedCamera();
        dialog.m_enlargeCheck->setChecked(true);
        dialog.OnPrint();
        return IDOK;
    });
    ClickSkinButton(view->m_btnPrint);
    EXPECT_FALSE(view->m_printAllCameras);
    EXPECT_TRUE(view->m_printEnlarge);

    const QImage page = DrawPage();
    // The check area lies 10 inside the enlarged picture's area of (50,270)-(754,846).
    EXPECT_TRUE(IsTestPicture(page.copy(QRect(QPoint(60, 280), QPoint(744, 836)))));
    EXPECT_FALSE(IsGrey(page.pixel(52, 272))) << "the picture starts at (50,270)";
    EXPECT_FALSE(IsGrey(page.pixel(752, 844))) << "and ends at (754,846)";
    EXPECT_TRUE(IsGrey(page.pixel(40, 500)));
    // At 600 dpi every coordinate is multiplied by 6. The inclusive end point comes out one less:
    // 754 becomes 4523, and 846 becomes 5075.
    EXPECT_EQ(PrintPageRect(50, 270, 754, 846, 600, 600), QRect(QPoint(300, 1620), QPoint(4523, 5075)));

    // The same page through a PDF file and Ghostscript.
    const QString gs = QStandardPaths::findExecutable("gs");
    if (gs.isEmpty())
        GTEST_SKIP() << "no Ghostscript to read the PDF file";
    QTemporaryDir dir;
    // A full Letter page at 100 dpi rasterises to 850 x 1100, so the coordinates match DrawPage's.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("page.pdf"));
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setFullPage(true);
    view->PrintTo(printer);
    QProcess::execute(gs, {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=png16m", "-r100",
                           "-sOutputFile=" + dir.filePath("page.png"), dir.filePath("page.pdf")});
    const QImage fromPdf = QImage(dir.filePath("page.png")).convertToFormat(QImage::Format_RGB32);
    // The size is asserted before any pixel is read, so a failed Ghostscript run stops the test
    // here.
    ASSERT_EQ(fromPdf.size(), QSize(850, 1100));
    EXPECT_TRUE(IsTestPicture(fromPdf.copy(QRect(QPoint(60, 280), QPoint(744, 836)))));
    EXPECT_TRUE(IsGrey(fromPdf.pixel(40, 500)));
}

TEST_F(PrintRoadTest, CancellingTheDialogRestartsTheLiveVideoThePrintButtonPaused)
{
    ASSERT_NO_FATAL_FAILURE(StartWithLivePictures());
    ASSERT_TRUE(view->m_btnPlayPause.GetCheck());
    bool pausedWhileAsked = false;
    CImagePrintDialog::SetScript([&](CImagePrintDialog& dialog) {
        // The Print button pauses live video while the dialog is open.
        pausedWhileAsked = !view->m_btnPlayPause.GetCheck();
        dialog.OnCancel();
        return IDCANCEL;
    });
    ClickSkinButton(view->m_btnPrint);
    EXPECT_TRUE(pausedWhileAsked);
    EXPECT_TRUE(view->m_btnPlayPause.GetCheck());
    // Cancelling must also release the pictures copied for printing.
    EXPECT_TRUE(view->m_printCopies[0].picture.isNull()) << "the copies are freed";
    EXPECT_TRUE(WaitUntil([&] { return PanesShowTestPictures(*view, 16); }, 8000));
}

}  // namespace

// The Image Options page changes the live picture at once: a Manager watches
// a simulator's cameras, gives the margins a colour of their own on the
// page, applies and leaves the setup with Cancel; the panes draw their
// margins in that colour, and the stretched picture leaves none.
#include "MainWindowTestSupport.h"

#include "setup/CImageOptionPage.h"
#include "setup/CSetupDialog.h"

#include "services/ViewGlobals.h"
#include "dvrlib/PictureOptions.h"

#include "../setup/SetupPageChoice.h"

#include <QPushButton>

namespace {

constexpr COLORREF kMargin = RGB(0x12, 0xE4, 0x37);

int MarginPixels(const QImage& image, QRgb colour = qRgb(0x12, 0xE4, 0x37))
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

// The pixels of the top rows of the preview (its top margin) that are not
// of the colour.
int OtherTopPixels(const QImage& image, QRgb colour, int rows)
{
    int n = 0;
    for (int y = 0; y < rows && y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != colour;
    return n;
}

class ImageOptionsRoadTest : public ManagerRoadTest {
protected:
    // alice watches the 16 cameras of a simulator.
    void WatchSixteenCameras()
    {
        CDvrSimulator& dvr = StartSimulator(0x2E);
        AddUser(1, "alice", "a1", CKUVView::kUserLevelManager);
        AppSessionDbTest::AddDvr(10, dvr.Port());
        AssignDvrs(1, {{10, 0}});
        StoreUserView(1, 0, 4, 10, 0, 0xFFFF);
        ASSERT_NO_FATAL_FAILURE(OpenAndLogIn());
        ASSERT_TRUE(WaitUntil([&] { return PlacedPanes(*view).size() == 16 && PanesShowTestPictures(*view, 16); }, 8000));
    }
    // Runs the setup dialog: the Image Options page, change, Apply, Cancel.
    void ApplyOnPage(const std::function<void(CImageOptionPage&)>& change)
    {
        CSetupDialog::SetScript([&](CSetupDialog& dialog) {
            ChooseSetupPage(dialog, 61221);
            auto* page = dynamic_cast<CImageOptionPage*>(dialog.Page(PAGE_IMAGE_OPTIONS));
            ASSERT_NE(page, nullptr);
            change(*page);
            page->ApplyButton()->click();
            dialog.CancelButton()->click();
        });
        ClickSkinButton(view->m_btnConfig);
    }
};

TEST_F(ImageOptionsRoadTest, AnAppliedMarginColourAndStretchChangeTheLivePicture)
{
    ASSERT_NO_FATAL_FAILURE(WatchSixteenCameras());
    EXPECT_EQ(MarginPixels(ShownPicture(view->m_panes[0])), 0);

    prompt->AnswerColor(kMargin);
    ApplyOnPage([](CImageOptionPage& page) {
        if (page.Stretch())
            page.OnCommand(CImageOptionPage::kCmdStretch);
        page.OnCommand(CImageOptionPage::kCmdCustomColor);
    });
    EXPECT_EQ(AppPictureOptions()->background, 0x0012E437u);
    // The pictures keep coming, now between margins of that colour.
    EXPECT_TRUE(WaitUntil([&] { return MarginPixels(ShownPicture(view->m_panes[0])) > 200; }, 8000));
    EXPECT_TRUE(PanesShowTestPictures(*view, 16));

    ApplyOnPage([](CImageOptionPage& page) { page.OnCommand(CImageOptionPage::kCmdStretch); });
    EXPECT_TRUE(WaitUntil([&] { return MarginPixels(ShownPicture(view->m_panes[0])) == 0; }, 8000)) << "stretched: no margins";
}

TEST_F(ImageOptionsRoadTest, AChosenWhiteMarginIsWhiteInThePanesAsInThePreview)
{
    ASSERT_NO_FATAL_FAILURE(WatchSixteenCameras());

    const QRgb white = qRgb(0xFF, 0xFF, 0xFF);
    QImage preview;
    prompt->AnswerColor(RGB(0xFF, 0xFF, 0xFF));
    ApplyOnPage([&](CImageOptionPage& page) {
        if (page.Stretch())
            page.OnCommand(CImageOptionPage::kCmdStretch);
        page.OnCommand(CImageOptionPage::kCmdCustomColor);
        preview = page.RenderPreview(QDateTime::currentDateTime()).convertToFormat(QImage::Format_RGB32);
    });
    EXPECT_EQ(AppPictureOptions()->background, 0x00FFFFFFu);
    // The preview's margin bars are white ...
    ASSERT_FALSE(preview.isNull());
    EXPECT_EQ(OtherTopPixels(preview, white, 20), 0);
    // ... and so are the live panes' margins, with no trace of the default
    // margin colour, while the pictures keep coming.
    const auto paneMarginIsWhite = [&] {
        const QImage shown = ShownPicture(view->m_panes[0]);
        return MarginPixels(shown, white) > 200 && MarginPixels(shown, QRgb(PICTURE_DEFAULT_BACKGROUND)) == 0;
    };
    EXPECT_TRUE(WaitUntil(paneMarginIsWhite, 8000)) << "margin pixels " << MarginPixels(ShownPicture(view->m_panes[0]), white);
    EXPECT_TRUE(PanesShowTestPictures(*view, 16));
}

}  // namespace

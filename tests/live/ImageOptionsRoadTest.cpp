// The Image Options page changes the live picture at once: a Manager watches
// a simulator's cameras, gives the margins a colour of their own on the
// page, applies and leaves the setup with Cancel; the panes draw their
// margins in that colour, and the stretched picture leaves none.
#include "MainWindowTestSupport.h"

#include "setup/CImageOptionPage.h"
#include "setup/CSetupDialog.h"

#include "live/ViewGlobals.h"
#include "dvrlib/PictureOptions.h"

#include "../setup/SetupPageChoice.h"

#include <QPushButton>

namespace {

constexpr COLORREF kMargin = RGB(0x12, 0xE4, 0x37);

int MarginPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == qRgb(0x12, 0xE4, 0x37);
    return n;
}

class ImageOptionsRoadTest : public MainWindowRoadTest {
protected:
    void SetUp() override
    {
        MainWindowRoadTest::SetUp();
        CLoginDialog::SetScript([](CLoginDialog& dialog) {
            dialog.SetFields("alice", "a1");
            dialog.OnOK();
            return dialog.result();
        });
    }
    void TearDown() override
    {
        CSetupDialog::SetScript(nullptr);
        MainWindowRoadTest::TearDown();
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
    CDvrSimulator& dvr = StartSimulator(0x2E);
    AddUser(1, "alice", "a1", CKUVView::kUserLevelManager);
    AppSessionDbTest::AddDvr(10, dvr.Port());
    AssignDvrs(1, {{10, 0}});
    StoreUserView(1, 0, 4, 10, 0, 0xFFFF);
    OpenMainWindow();
    view->OnLoginButton();
    ASSERT_EQ(view->m_loginState, 1);
    ASSERT_TRUE(WaitUntil([&] { return PlacedPanes(*view).size() == 16 && PanesShowTestPictures(*view, 16); }, 8000));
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

}  // namespace

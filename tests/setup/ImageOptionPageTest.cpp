// The Image Options page: the block read into the controls, one place per
// caption, the margin colour bytes, Default and re-selection, and Apply,
// which writes both files and puts the block in force for the panes.
#include "setup/CImageOptionPage.h"
#include "setup/CSetupDialog.h"

#include "dvrlib/PictureOptions.h"
#include "services/ViewGlobals.h"

#include "setup/SetupMessages.h"

#include "SetupTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>

#include <cstring>

namespace {

using Block = CImageOptionPage::Block;

// Copies block.size() bytes of the option row's m_Image into a Block. workCopy chooses which file
// is opened, so an Apply can be checked in both.
Block StoredImage(bool workCopy)
{
    COptionTable t;
    Block block{};
    EXPECT_TRUE(SUCCEEDED(t.Open(QString(), workCopy)));
    EXPECT_EQ(t.MoveFirst(), S_OK);
    std::memcpy(block.data(), t.m_Image, block.size());
    return block;
}

// The block in force, read byte for byte from AppPictureOptions.
Block InForce()
{
    Block block{};
    std::memcpy(block.data(), AppPictureOptions(), block.size());
    return block;
}

class ImageOptionPageTest : public SetupTest {
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        FillInstallation();
        // The block in force is saved before any test changes it and is put back in TearDown. An
        // Apply in one test therefore does not carry over into the next.
        m_saved = InForce();
        m_dialog = std::make_unique<CSetupDialog>(nullptr, SetupUser{0, QStringLiteral("guard"), QString(), true});
    }
    void TearDown() override
    {
        m_page.reset();
        m_dialog.reset();
        SetImageOptions(m_saved.data());
        SetupTest::TearDown();
    }
    // The block is put in force before the page is built, because the new page fills its controls
    // from the block in force. Each call replaces and destroys the previous page.
    CImageOptionPage& Open(const Block& inForce)
    {
        SetImageOptions(inForce.data());
        m_page = std::make_unique<CImageOptionPage>(m_dialog.get());
        return *m_page;
    }
    void Choose(int position, int choice)
    {
        m_page->Combo(position)->setCurrentIndex(choice);
        // The page's handler runs after the index is set. It moves a caption away from any place
        // that already held it, as the next test shows.
        m_page->OnCaptionChanged(position);
    }

    Block m_saved{};
    std::unique_ptr<CSetupDialog> m_dialog;
    std::unique_ptr<CImageOptionPage> m_page;
};

TEST_F(ImageOptionPageTest, TheBlockSetsTheControls)
{
    struct Case {
        Block block;
        int slider;
        CImageOptionPage::Choices choices;
        bool skip, stretch, caption;
        int dateOrder;
        COLORREF paint;
    } cases[] = {
        {CImageOptionPage::DefaultBlock(), 3, {1, 0, 2, 3, 0, 4}, false, false, true, 0, 0x6A442D},
        {{0, 1, 1, 0, 2, 0x22, 0, 0x12, 0x21, 0, 0, 0, 0x33, 0x22, 0x11, 0}, 0, {0, 3, 0, 0, 1, 4}, true, true, false, 2, 0x332211},
        // A code that names no position is ignored.
        {{6, 0, 0, 0, 1, 0x13, 0x30, 0, 0x10, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 6, {4, 0, 0, 0, 0, 0}, false, false, false, 1, 0x6A442D},
    };
    // Each case opens a fresh page over its block and checks every control. The third case's
    // all-0xFF margin bytes give the same paint colour as the default block.
    for (const Case& c : cases) {
        CImageOptionPage& page = Open(c.block);
        EXPECT_EQ(page.Slider()->value(), c.slider);
        for (int i = 0; i < CImageOptionPage::kPositions; ++i)
            EXPECT_EQ(page.Combo(i)->currentIndex(), c.choices[size_t(i)]) << i;
        EXPECT_EQ(page.SkipVideoLoss()->isChecked(), c.skip);
        EXPECT_EQ(page.Stretch(), c.stretch);
        EXPECT_EQ(page.TextCaption(), c.caption);
        EXPECT_EQ(page.DateOrder(), c.dateOrder);
        EXPECT_EQ(CImageOptionPage::MarginPaintColour(c.block), c.paint);
    }
}

TEST_F(ImageOptionPageTest, ApplyKeepsOneCaptionPerPlaceAndPutsTheBlockInForce)
{
    Block start = CImageOptionPage::DefaultBlock();
    start[9] = 7;  // reserved bytes survive Apply
    CImageOptionPage& page = Open(start);
    // Putting the date at place 5 empties place 0, where it stood before. Putting the time at
    // place 1 likewise empties place 2.
    Choose(5, CImageOptionPage::CHOICE_DATE);
    EXPECT_EQ(page.Combo(0)->currentIndex(), 0) << "the date left the top left";
    Choose(1, CImageOptionPage::CHOICE_TIME);
    EXPECT_EQ(page.Combo(2)->currentIndex(), 0);
    page.Slider()->setValue(6);
    page.SkipVideoLoss()->setChecked(true);
    // Stretch is toggled by a command. A date order is chosen by its offset from
    // kCmdFirstDateOrder, here order 1.
    page.OnCommand(CImageOptionPage::kCmdStretch);
    page.OnCommand(CImageOptionPage::kCmdFirstDateOrder + 1);
    page.OnApply();
    // Byte 0 follows the slider value 6, and byte 9 keeps the 7 set before opening.
    const Block expected = {6, 1, 1, 1, 1, 0x21, 0x12, 0x20, 0, 7, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(StoredImage(true), expected);
    EXPECT_EQ(StoredImage(false), expected);
    EXPECT_EQ(InForce(), expected);
    // The global ImageOptions must match on its first 16 bytes as well.
    EXPECT_EQ(std::memcmp(ImageOptions, expected.data(), 16), 0);

    // Every place empty: no caption at all.
    for (int i = 0; i < CImageOptionPage::kPositions; ++i)
        Choose(i, 0);
    page.OnApply();
    const Block none = StoredImage(false);
    // With every place empty, bytes 5 to 8 are all zero.
    EXPECT_EQ(none[5] | none[6] | none[7] | none[8], 0);
}

TEST_F(ImageOptionPageTest, MarginColourBytesAndPreview)
{
    CImageOptionPage& page = Open(CImageOptionPage::DefaultBlock());
    // The chooser's answer is stored in bytes 12 to 14 in the order blue, green, red, with byte 15
    // set to zero.
    m_prompt->AnswerColor(RGB(0x11, 0x22, 0x33));
    page.OnCommand(CImageOptionPage::kCmdCustomColor);
    EXPECT_EQ(page.Working()[12], 0x33);
    EXPECT_EQ(page.Working()[13], 0x22);
    EXPECT_EQ(page.Working()[14], 0x11);
    EXPECT_EQ(page.Working()[15], 0x00);
    // The bars above and below the sample take the colour; stretched, none.
    const QImage bars = page.RenderPreview(QDateTime(QDate(2001, 1, 17), QTime(23, 59, 59)));
    // Column 200 at heights 20 and 280 lies in the bars above and below the sample. Once
    // stretched, the top bar no longer shows the colour.
    EXPECT_EQ(bars.pixel(200, 20), qRgb(0x11, 0x22, 0x33));
    EXPECT_EQ(bars.pixel(200, 280), qRgb(0x11, 0x22, 0x33));
    page.OnCommand(CImageOptionPage::kCmdStretch);
    EXPECT_NE(page.RenderPreview(QDateTime::currentDateTime()).pixel(200, 20), qRgb(0x11, 0x22, 0x33));
    page.OnApply();
    // Bytes 33 22 11 00 read as 32-bit background 0x00112233.
    EXPECT_EQ(AppPictureOptions()->background, 0x00112233u);

    // The default colour sets bytes 12 to 15 to 0xFF, which is in force as 0xFFFFFFFF after Apply.
    page.OnCommand(CImageOptionPage::kCmdDefaultColor);
    page.OnApply();
    EXPECT_EQ(AppPictureOptions()->background, 0xFFFFFFFFu);
    // nullopt answers the chooser as if it were cancelled.
    m_prompt->AnswerColor(std::nullopt);
    page.OnCommand(CImageOptionPage::kCmdCustomColor);
    EXPECT_EQ(page.Working()[12], 0xFF) << "a cancelled chooser changes nothing";

    struct DateCase {
        int order;
        const char* text;
    } dates[] = {{0, "2001-01-17"}, {1, "17-01-2001"}, {2, "01-17-2001"}};
    for (const DateCase& d : dates)
        EXPECT_EQ(CImageOptionPage::PreviewDate(QDate(2001, 1, 17), d.order), QString::fromLatin1(d.text));
    EXPECT_EQ(CImageOptionPage::PreviewTime(QTime(9, 5, 3)), "09:05:03");
}

TEST_F(ImageOptionPageTest, DefaultStoresNothingAndReselectionRestoresTheBlockInForce)
{
    const Block inForce = {1, 1, 0, 0, 2, 0x22, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0};
    CImageOptionPage& page = Open(inForce);
    // Default changes only the working block and the controls.
    page.OnDefault();
    EXPECT_EQ(page.Working(), CImageOptionPage::DefaultBlock());
    EXPECT_EQ(page.Slider()->value(), 3);
    EXPECT_EQ(InForce(), inForce) << "Default alone puts nothing in force";
    // UM_TREE_REFRESH reloads the page from the block in force, discarding what Default did.
    page.SendMessage(UM_TREE_REFRESH, 0, 0);
    EXPECT_EQ(page.Working(), inForce);
    EXPECT_EQ(page.Combo(4)->currentIndex(), CImageOptionPage::CHOICE_DATE);
}

}  // namespace

// The Display Setup page on a DVR simulator's session: the layouts each model
// is offered and how they are drawn, the camera and dwell cells writing the
// display groups (swap, no camera, dwell), and the other controls writing
// their bytes, the CRT/TV/LCD choice included.
#include "AppSessionTestSupport.h"

#include "dvrlib/DvrCameraConfig.h"
#include "dvrlib/DvrSystemConfig.h"
#include "remotesetup/CDisplaySetupPage.h"
#include "remotesetup/CDwellStatic.h"
#include "remotesetup/RemoteSetupMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QGroupBox>
#include <QPointer>
#include <QTest>

#include <cstring>

namespace {

class DisplaySetupPageTest : public ViewSessionTest {
protected:
    void TearDown() override
    {
        delete page.data();
        ViewSessionTest::TearDown();
    }

    // A page for a logged-in DVR of that model and variant, over a block
    // whose display groups hold cameras 0, 1, 2, ... in order.
    CDisplaySetupPage* Open(BYTE model, BYTE variant, bool ntsc = false, WORD rights = 0x00E5)
    {
        delete page.data();
        DvrSimConfig config;
        config.modelCode = model;
        config.modelVariant = variant;
        config.mac[2] = BYTE(0x50 + simulators.size());
        config.users = {DvrSimUser{"admin", "1234", rights, 0xFFFF}};
        view->m_setupSession = LoggedInSession(int(simulators.size()) + 70, config);
        std::memset(&view->m_configBlock, 0, sizeof(DvrConfigBlock));
        DvrCameraConfig& camera = Camera();
        for (int a = 0; a < kDisplayLayouts; ++a)
            for (int g = 0; g < DisplayLayouts[a].groups; ++g)
                for (int c = 0; c < DisplayGroupRecord::kCells; ++c)
                    DisplayGroup(camera, a, g)->cameras[c] = BYTE(c);
        camera.spotDwell = 10;
        camera.tvFlickerFree = 1;
        reinterpret_cast<BYTE*>(&view->m_configBlock.status)[10] = ntsc ? 1 : 0;
        page = new CDisplaySetupPage;
        page->resize(714, 586);
        page->show();
        QCoreApplication::processEvents();
        return page;
    }
    DvrCameraConfig& Camera() { return CameraConfig(view->m_configBlock); }
    QStringList LayoutNames() const
    {
        QStringList names;
        for (int i = 0; i < page->LayoutList()->count(); ++i)
            names << page->LayoutList()->itemText(i);
        return names;
    }
    void ChooseLayout(const QString& name)
    {
        const int index = page->LayoutList()->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        page->LayoutList()->setCurrentIndex(index);
    }
    int ShownFrames() const
    {
        int n = 0;
        for (int g = 0; g < CDisplaySetupPage::kGroups; ++g)
            n += page->Frame(g)->isVisible();
        return n;
    }
    int ShownCells(int group) const
    {
        int n = 0;
        for (int c = 0; c < DisplayGroupRecord::kCells; ++c)
            n += page->Cell(group, c)->isVisible();
        return n;
    }
    // The mouse rests on a cell, types, and leaves.
    static void TypeInto(CDwellStatic* cell, const char* digits)
    {
        QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
        QCoreApplication::sendEvent(cell, &enter);
        for (const char* d = digits; *d; ++d)
            QTest::keyClick(cell, Qt::Key(Qt::Key_0 + (*d - '0')));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(cell, &leave);
    }

    QPointer<CDisplaySetupPage> page;
};

TEST_F(DisplaySetupPageTest, LayoutsPerModelAndHowTheyAreDrawn)
{
    const QStringList all = {"1-Display", "2H-Display", "2V-Display", "4-Display", "7-Display",
                             "8-Display", "9-Display", "10-Display", "13-Display", "16-Display"};
    QStringList withoutTwoV = all;
    withoutTwoV.removeAll("2V-Display");
    struct Row {
        BYTE model, variant;
        QStringList offered;
        const char* chosen;
        int frames, cells;
        bool dwell;
    } const rows[] = {
        {3, 0, all, "16-Display", 1, 16, false},
        {3, 1, all, "13-Display", 4, 13, true},
        {8, 0, withoutTwoV, "2H-Display", 8, 2, true},
        {9, 1, withoutTwoV, "1-Display", 16, 1, true},
        {7, 0, {"1-Display", "4-Display"}, "4-Display", 4, 4, true},
        {7, 1, {"1-Display", "4-Display"}, "4-Display", 1, 4, false},
        {7, 1, {"1-Display", "4-Display"}, "1-Display", 4, 1, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.model * 10 + r.variant);
        Open(r.model, r.variant);
        EXPECT_EQ(LayoutNames(), r.offered);
        // The first layout is shown at first.
        EXPECT_EQ(page->ShownLayout(), 0);
        ChooseLayout(r.chosen);
        EXPECT_EQ(ShownFrames(), r.frames);
        EXPECT_EQ(ShownCells(0), r.cells);
        EXPECT_EQ(ShownCells(r.frames - 1), r.cells);
        EXPECT_EQ(page->Cell(0, CDwellStatic::kDwellCell)->isVisible(), r.dwell);
        EXPECT_EQ(page->Frame(0)->title(), "#1");
        EXPECT_EQ(page->Frame(0)->pos(), CDisplaySetupPage::kDrawingOrigin + QPoint(14, 18));
    }
    // Model 7 variant 1 "1-Display": four frames of one cell side by side.
    EXPECT_EQ(page->DrawingEntry(), 10);
    EXPECT_EQ(page->Frame(1)->pos(), CDisplaySetupPage::kDrawingOrigin + QPoint(156, 18));
    EXPECT_EQ(page->Frame(2)->pos(), CDisplaySetupPage::kDrawingOrigin + QPoint(14, 118));
}

TEST_F(DisplaySetupPageTest, CellsShowTheirCamerasAndNotAvailableBeyondTheCount)
{
    Open(7, 0);
    ChooseLayout("4-Display");
    DisplayGroup(Camera(), 3, 1)->cameras[2] = 0xF2;
    DisplayGroup(Camera(), 3, 1)->dwell = 12;
    page->SendMessage(UM_CONFIG_BLOCK_CHANGED, 0, 0);
    EXPECT_EQ(page->Cell(0, 0)->Text(), "1");
    EXPECT_EQ(page->Cell(0, 3)->Text(), "4");
    EXPECT_EQ(page->Cell(0, 0)->Maximum(), 4);
    EXPECT_EQ(page->Cell(1, 2)->Text(), "N/A");
    EXPECT_EQ(page->Cell(1, CDwellStatic::kDwellCell)->ShownNumber(), 12);
    // A camera beyond the model's four.
    DisplayGroup(Camera(), 0, 0)->cameras[0] = 9;
    ChooseLayout("1-Display");
    EXPECT_EQ(page->Cell(0, 0)->Text(), "N/A");
}

TEST_F(DisplaySetupPageTest, CellsSwapCamerasClearAndSetTheDwell)
{
    Open(3, 0);
    ChooseLayout("4-Display");
    DisplayGroupRecord& group = *DisplayGroup(Camera(), 3, 0);
    const DisplayGroupRecord otherGroup = *DisplayGroup(Camera(), 3, 1);

    // Camera 3 to cell 0: cell 2, which showed camera 3, takes cell 0's camera.
    TypeInto(page->Cell(0, 0), "3");
    EXPECT_EQ(group.cameras[0], 2);
    EXPECT_EQ(group.cameras[2], 0);
    EXPECT_EQ(page->Cell(0, 2)->Text(), "1");
    EXPECT_EQ(group.cameras[4], 4);  // beyond the layout's four cells: kept

    // No camera: the low nibble keeps the camera; a right click shows 1 and,
    // once the mouse leaves, camera 1 swaps in (its old cell takes 0xF1).
    TypeInto(page->Cell(0, 1), "0");
    EXPECT_EQ(group.cameras[1], 0xF1);
    EXPECT_EQ(page->Cell(0, 1)->Text(), "N/A");
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QCoreApplication::sendEvent(page->Cell(0, 1), &enter);
    QTest::mouseClick(page->Cell(0, 1), Qt::RightButton, {}, QPoint(3, 3));
    EXPECT_EQ(page->Cell(0, 1)->Text(), "1");
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(page->Cell(0, 1), &leave);
    EXPECT_EQ(group.cameras[1], 0);
    EXPECT_EQ(group.cameras[2], 0xF1);
    EXPECT_EQ(page->Cell(0, 2)->Text(), "N/A");

    // Typing 15 over a camera cell of a 16-camera DVR.
    TypeInto(page->Cell(0, 3), "15");
    EXPECT_EQ(group.cameras[3], 14);

    // The dwell cell: 4 and 5 make 45.
    TypeInto(page->Cell(0, CDwellStatic::kDwellCell), "45");
    EXPECT_EQ(group.dwell, 45);
    if (qEnvironmentVariableIsSet("KUV_TEST_SHOTS"))
        page->grab().save(qEnvironmentVariable("KUV_TEST_SHOTS") + QStringLiteral("/display-setup.png"));
    EXPECT_EQ(std::memcmp(DisplayGroup(Camera(), 3, 1), &otherGroup, sizeof otherGroup), 0);
}

TEST(DisplayGroupCameraTest, SwapAndClearRules)
{
    struct Row {
        BYTE before[4];
        int cell, value;
        BYTE after[4];
        DWORD changed;
    } const rows[] = {
        {{0, 1, 2, 3}, 0, 3, {2, 1, 0, 3}, 0x4},          // swap
        {{0, 1, 2, 3}, 1, 2, {0, 1, 2, 3}, 0},            // already there
        {{0xF5, 1, 5, 5}, 2, 2, {0xF5, 5, 1, 5}, 0x2},    // the cell's own camera moves away
        {{0xF5, 1, 2, 3}, 1, 3, {0xF5, 2, 1, 3}, 0x4},
        {{0xF5, 1, 2, 3}, 0, 2, {1, 0xF5, 2, 3}, 0x2},    // an empty byte moves with its 0xF0 bits
        {{0, 1, 2, 3}, 2, 0, {0, 1, 0xF2, 3}, 0},         // none keeps the camera
        {{0, 1, 0xF2, 3}, 2, 0, {0, 1, 0xF2, 3}, 0},      // already none
        {{0, 1, 2, 3}, 2, 17, {0, 1, 2, 3}, 0},           // no such camera
        {{0, 1, 2, 3}, 4, 1, {0, 1, 2, 3}, 0},            // beyond the layout's cells
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.cell << " " << r.value);
        DisplayGroupRecord group{};
        std::memcpy(group.cameras, r.before, 4);
        group.cameras[4] = 1;
        EXPECT_EQ(CDisplaySetupPage::SetGroupCamera(group, 4, r.cell, r.value), r.changed);
        EXPECT_EQ(std::memcmp(group.cameras, r.after, 4), 0);
        EXPECT_EQ(group.cameras[4], 1);
    }
}

TEST_F(DisplaySetupPageTest, OtherControlsWriteTheirBytes)
{
    Open(3, 0);
    EXPECT_TRUE(page->FlickerFreeBox()->isChecked());
    EXPECT_FALSE(page->VideoLossSkipBox()->isChecked());
    EXPECT_EQ(page->SpotDwellList()->count(), 16);
    EXPECT_EQ(page->SpotDwellList()->currentData().toInt(), 10);
    EXPECT_TRUE(page->VideoOutputList()->isEnabled());
    EXPECT_EQ(page->VideoOutputList()->currentData().toInt(), 0);

    QTest::mouseClick(page->VideoLossSkipBox(), Qt::LeftButton);
    QTest::mouseClick(page->FlickerFreeBox(), Qt::LeftButton);
    EXPECT_EQ(Camera().videoLossSkip, 1);
    EXPECT_EQ(Camera().tvFlickerFree, 0);
    page->SpotDwellList()->setCurrentIndex(page->SpotDwellList()->findData(600));
    page->OnSpotDwellChanged();
    EXPECT_EQ(Camera().spotDwell, 600);
    // The output choice goes where the configuration report reads it.
    page->VideoOutputList()->setCurrentIndex(1);
    page->OnVideoOutputChanged();
    EXPECT_EQ(SystemConfig(view->m_configBlock).videoOutput, 1);

    // A new block: every control follows it.
    Camera().spotDwell = 3;
    Camera().tvFlickerFree = 1;
    SystemConfig(view->m_configBlock).videoOutput = 0;
    page->SendMessage(UM_CONFIG_BLOCK_CHANGED, 0, 0);
    EXPECT_EQ(page->SpotDwellList()->currentData().toInt(), 3);
    EXPECT_TRUE(page->FlickerFreeBox()->isChecked());
    EXPECT_EQ(page->VideoOutputList()->currentIndex(), 0);
}

TEST_F(DisplaySetupPageTest, NtscAndMissingRightsLockTheControls)
{
    // NTSC: the output list is greyed and cannot leave CRT+TV.
    Open(3, 0, true);
    SystemConfig(view->m_configBlock).videoOutput = 1;
    page->SendMessage(UM_CONFIG_BLOCK_CHANGED, 0, 0);
    EXPECT_FALSE(page->VideoOutputList()->isEnabled());
    EXPECT_EQ(page->VideoOutputList()->currentIndex(), 0);
    page->VideoOutputList()->setCurrentIndex(1);
    page->OnVideoOutputChanged();
    EXPECT_EQ(page->VideoOutputList()->currentIndex(), 0);
    EXPECT_EQ(SystemConfig(view->m_configBlock).videoOutput, 0);
    EXPECT_TRUE(page->SpotDwellList()->isEnabled());

    // Without the setup right nothing can be changed.
    Open(3, 0, false, 0x00E4);
    EXPECT_FALSE(page->FlickerFreeBox()->isEnabled());
    EXPECT_FALSE(page->VideoLossSkipBox()->isEnabled());
    EXPECT_FALSE(page->VideoOutputList()->isEnabled());
    EXPECT_FALSE(page->SpotDwellList()->isEnabled());
    EXPECT_FALSE(page->Cell(0, 0)->isEnabled());
    EXPECT_TRUE(page->LayoutList()->isEnabled());
}

}  // namespace

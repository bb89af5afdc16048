/*
 * Tests the main live view hosted in a main frame: every skin button, text tab, slider, label and
 * pane is checked against fixed layout tables for its parent, rectangle, message and tooltip.
 * Other tests cover enabled states before and after a login, how the skin and split grid are
 * painted, relabelling on a language change, window dragging and snapping to monitors, and the
 * exit button. Each fixture test gets a fresh frame and view whose data folder, set through
 * KUV_HOME, is a temporary directory. ExpectedSkinButtons and ExpectedTabs are the shared layout
 * tables that several tests walk.
 */
#include "TestUtil.h"

#include "app/CMainFrame.h"
#include "controls/ControlWindows.h"
#include "lang/LanguageFile.h"
#include "live/CKUVView.h"
#include "services/KUVViewLayout.h"
#include "services/MonitorTable.h"
#include "services/ViewGlobals.h"

#include <QApplication>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Every descendant of a class (the control classes carry no meta-object of
// their own, so findChildren cannot tell them apart).
template <class T>
QList<T*> Descendants(QWidget* root)
{
    QList<T*> found;
    // findChildren searches recursively, so buttons inside the mode panels are found too; the
    // dynamic_cast keeps only objects of type T or derived from it.
    for (QWidget* w : root->findChildren<QWidget*>())
        if (auto* t = dynamic_cast<T*>(w))
            found.append(t);
    return found;
}

// Turns an exclusive right/bottom rectangle into a QRect, whose bottom-right corner is inclusive:
// LR(787, 6, 810, 29) is a 23 x 23 rectangle at (787, 6).
QRect LR(int l, int t, int r, int b)
{
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

// Where each control must be, written out from the skin layout of the main
// window: the parent (0 the view, 1 Live View, 2 Playback, 3 Control panel),
// the rectangle in the parent and the message it posts.
struct Expected {
    // For skin buttons this is the key the control is looked up by. For tabs it is the strip
    // bitmap, which several tabs share (3090, 3070), so tabs are keyed by message instead.
    UINT id;
    UINT message;
    int parent;
    QRect rect;
};

QList<Expected> ExpectedSkinButtons()
{
    // Messages may be shared: the PTZ buttons 3111 to 3117 all post 3110, and the Playback buttons
    // 3213, 3214 and 3320 post 3208.
    QList<Expected> e = {
        {3002, 3002, 0, LR(787, 6, 810, 29)},     {3004, 3004, 0, LR(867, 6, 890, 29)},     {3005, 3005, 0, LR(908, 6, 931, 29)},
        {3003, 3003, 0, LR(959, 6, 994, 41)},     {3010, 3010, 0, LR(787, 572, 827, 633)},  {3011, 3011, 0, LR(806, 536, 866, 588)},
        {3012, 3012, 0, LR(856, 531, 922, 560)},  {3013, 3013, 0, LR(912, 536, 972, 588)},  {3014, 3014, 0, LR(951, 572, 991, 633)},
        {3083, 3083, 0, LR(787, 531, 836, 580)},  {3015, 3015, 0, LR(808, 679, 835, 707)},  {3016, 3016, 0, LR(831, 699, 858, 725)},
        {3017, 3017, 0, LR(861, 712, 886, 732)},  {3018, 3018, 0, LR(892, 712, 917, 732)},  {3019, 3019, 0, LR(920, 699, 947, 725)},
        {3020, 3020, 0, LR(943, 679, 970, 707)},
        {3101, 3101, 1, LR(32, 40, 78, 86)},      {3102, 3102, 1, LR(1, 8, 32, 39)},
        {3110, 3110, 1, LR(624, 11, 652, 48)},    {3111, 3110, 1, LR(624, 48, 652, 85)},    {3112, 3110, 1, LR(601, 34, 638, 62)},
        {3113, 3110, 1, LR(638, 34, 675, 62)},    {3114, 3110, 1, LR(639, 14, 672, 47)},    {3115, 3110, 1, LR(604, 14, 637, 47)},
        {3116, 3110, 1, LR(639, 49, 672, 82)},    {3117, 3110, 1, LR(604, 49, 637, 82)},
        {3212, 3212, 2, LR(32, 40, 78, 86)},      {3213, 3208, 2, LR(1, 8, 32, 39)},        {3214, 3208, 2, LR(78, 8, 109, 39)},
        {3320, 3208, 2, LR(611, 10, 656, 37)},
        {3317, 3317, 3, LR(1, 8, 32, 39)},        {3318, 3318, 3, LR(32, 40, 78, 86)},      {3319, 3319, 3, LR(611, 10, 656, 37)},
    };
    // 25 pane buttons, 3041 to 3065, in a 5 x 5 grid of 17-pixel squares at a 19-pixel pitch. For
    // example, k = 7 gives row 1, column 2, at (881, 605).
    for (int k = 0; k < 25; ++k)
        e.append({UINT(3041 + k), UINT(3041 + k), 0, QRect(843 + 19 * (k % 5), 586 + 19 * (k / 5), 17, 17)});
    // 16 camera buttons, 3021 to 3036, in a 4 x 4 grid of 21-pixel squares at a 24-pixel pitch,
    // starting from the same corner as the pane buttons, so the two grids overlap.
    for (int k = 0; k < 16; ++k)
        e.append({UINT(3021 + k), UINT(3021 + k), 0, QRect(843 + 24 * (k % 4), 586 + 24 * (k / 4), 21, 21)});
    // Six Live View buttons, 3103 to 3108, 52 pixels wide at a 68-pixel pitch.
    for (int k = 0; k < 6; ++k)
        e.append({UINT(3103 + k), UINT(3103 + k), 1, LR(165 + 68 * k, 11, 217 + 68 * k, 35)});
    // The ids follow their x order, which puts 3211 before 3210. Each button is 46 wide, 48 apart,
    // and every one posts 3208.
    const UINT transport[] = {3204, 3205, 3206, 3207, 3208, 3209, 3211, 3210};
    const int x[] = {147, 195, 243, 291, 339, 387, 435, 483};
    for (int k = 0; k < 8; ++k)
        e.append({transport[k], 3208, 2, QRect(x[k], 11, 46, 24)});
    // Seven control-panel buttons, 3310 to 3316, 46 wide at a 58-pixel pitch.
    for (int k = 0; k < 7; ++k)
        e.append({UINT(3310 + k), UINT(3310 + k), 3, LR(154 + 58 * k, 11, 200 + 58 * k, 35)});
    return e;
}

// The text tabs: strip bitmap (control id), message, rectangle in the view.
QList<Expected> ExpectedTabs()
{
    // The two tree tabs. Next come three vertical tabs sharing bitmap 3090 and posting 3090 to
    // 3092, stacked 140 pixels apart, and four function tabs sharing bitmap 3070 and posting 3071
    // to 3074 along the bottom.
    QList<Expected> e = {{3401, 3401, 0, LR(771, 34, 883, 55)}, {3402, 3402, 0, LR(860, 34, 972, 55)}};
    for (int k = 0; k < 3; ++k)
        e.append({3090, UINT(3090 + k), 0, LR(5, 10 + 140 * k, 23, 150 + 140 * k)});
    for (int k = 0; k < 4; ++k)
        e.append({3070, UINT(3071 + k), 0, LR(129 + 153 * k, 730, 282 + 153 * k, 754)});
    return e;
}

// A main frame hosting a started view, in a data folder of its own.
class KUVViewTest : public ::testing::Test {
protected:
    // KUV_HOME is pointed at the temporary folder before the frame is created, and the old value
    // is kept for TearDown. Leaving the last window closed must not quit the application, since
    // the exit test closes the frame.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        savedHome = qgetenv("KUV_HOME");
        qputenv("KUV_HOME", home.path().toUtf8());
        QApplication::setQuitOnLastWindowClosed(false);
        frame = std::make_unique<CMainFrame>();
        // The frame is the view's parent, so destroying the frame also destroys the view; view is
        // a raw pointer that does not outlive frame.
        view = new CKUVView(frame.get());
        frame->SetView(view);
        view->OnInitialUpdate();
    }

    void TearDown() override
    {
        // The frame goes first, while the temporary language setting and KUV_HOME still hold; then
        // the language file is cleared and the environment restored.
        frame.reset();
        SetLanguageFile(QString());
        qputenv("KUV_HOME", savedHome);
    }

    // The parent a control must have: the view or a mode panel.
    QWidget* ParentOf(int parent) { return parent == 0 ? static_cast<QWidget*>(view) : &view->m_modePanels[parent - 1]; }

    QTemporaryDir home;
    QByteArray savedHome;
    std::unique_ptr<CMainFrame> frame;
    CKUVView* view = nullptr;
};

}  // namespace

TEST_F(KUVViewTest, EveryControlStandsAtItsPlaceWithItsMessage)
{
    EXPECT_EQ(GlobalView, view);
    EXPECT_EQ(view->geometry(), QRect(0, 0, 1024, 768)) << "the view fills the frame";

    QMap<UINT, CSkinButton*> buttons;
    for (CSkinButton* b : Descendants<CSkinButton>(view))
        buttons.insert(b->GetID(), b);
    const QList<Expected> expectedButtons = ExpectedSkinButtons();
    // The map is keyed by id, so two buttons with the same id would collapse into one entry and
    // show up here as a count mismatch.
    EXPECT_EQ(buttons.size(), expectedButtons.size()) << "no control more, none less";
    for (const Expected& e : expectedButtons) {
        CSkinButton* b = buttons.value(e.id);
        ASSERT_NE(b, nullptr) << e.id;
        EXPECT_EQ(b->GetNotifyMessage(), e.message) << e.id;
        EXPECT_EQ(b->GetNotifyWindow(), view->GetSafeHwnd()) << e.id;
        EXPECT_EQ(b->parentWidget(), ParentOf(e.parent)) << e.id;
        EXPECT_EQ(b->geometry(), e.rect) << e.id;
        // The view's own lookup by id must return the very object found among its children.
        EXPECT_EQ(b, view->SkinButton(e.id)) << e.id;
        EXPECT_TRUE(view->m_tip.HasTool(b)) << e.id;
        EXPECT_FALSE(LoadLangString(e.id).isEmpty()) << "tooltip text of " << e.id;
        // Pane buttons start hidden under the camera buttons.
        EXPECT_EQ(b->isHidden(), e.id >= 3041 && e.id <= 3065) << e.id;
    }

    QMap<UINT, CTextSkinButton*> tabs;
    // Tabs are keyed by message, because the vertical and function tabs share their bitmap id.
    for (CTextSkinButton* t : Descendants<CTextSkinButton>(view))
        tabs.insert(t->GetNotifyMessage(), t);
    const QList<Expected> expectedTabs = ExpectedTabs();
    EXPECT_EQ(tabs.size(), expectedTabs.size());
    for (const Expected& e : expectedTabs) {
        CTextSkinButton* t = tabs.value(e.message);
        ASSERT_NE(t, nullptr) << e.message;
        EXPECT_EQ(t->GetID(), e.id) << e.message;
        EXPECT_EQ(t->parentWidget(), view) << e.message;
        EXPECT_EQ(t->geometry(), e.rect) << e.message;
        // Only the tabs drawn from bitmap 3090 stand vertical.
        EXPECT_EQ(t->Vertical, e.id == 3090) << e.message;
    }
    EXPECT_EQ(tabs[3401]->GetCaption(), "DVR/CAM");
    EXPECT_EQ(tabs[3402]->GetCaption(), "FAVORITE");
    EXPECT_EQ(tabs[3092]->GetCaption(), "Event Information");
    EXPECT_EQ(tabs[3073]->GetCaption(), "Control");

    struct Slider {
        UINT id;
        int parent;
        QRect rect;
        int minimum, maximum, position;
    };
    // The volume slider is expected at the view's m_volume; the two Playback sliders have fixed
    // ranges and start positions.
    const Slider sliders[] = {{3082, 0, QRect(784, 503, 120, 14), 0, 100, view->m_volume},
                              {3201, 2, QRect(142, 52, 391, 20), 0, 3599, 80},
                              {3202, 2, QRect(570, 52, 131, 20), 0, 9, 5}};
    const QList<CSkinSliderCtrl*> found = Descendants<CSkinSliderCtrl>(view);
    EXPECT_EQ(found.size(), 3);
    for (const Slider& s : sliders) {
        auto it = std::find_if(found.begin(), found.end(), [&](CSkinSliderCtrl* c) { return c->GetID() == s.id; });
        ASSERT_NE(it, found.end()) << s.id;
        EXPECT_EQ((*it)->parentWidget(), ParentOf(s.parent)) << s.id;
        EXPECT_EQ((*it)->geometry(), s.rect) << s.id;
        EXPECT_EQ((*it)->GetMin(), s.minimum) << s.id;
        EXPECT_EQ((*it)->GetMax(), s.maximum) << s.id;
        EXPECT_EQ((*it)->GetPos(), s.position) << s.id;
        EXPECT_TRUE(view->m_tip.HasTool(*it)) << s.id;
    }
    EXPECT_EQ(CSkinSliderCtrl::GetViewWindow(), view->GetSafeHwnd());

    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(view->m_modePanels[k].geometry(), LR(26, 630, 740, 726));
        // Each mode panel's control id equals the message of its function tab, 3071 + k.
        EXPECT_EQ(GetDlgCtrlID(&view->m_modePanels[k]), UINT(3071 + k));
        EXPECT_FALSE(view->m_modePanels[k].isVisibleTo(view)) << "no function mode yet";
    }
    EXPECT_EQ(view->m_clockLabel.geometry(), LR(790, 65, 990, 82));
    EXPECT_EQ(view->m_bitRateLabel.geometry(), LR(790, 467, 990, 484));
    EXPECT_EQ(GetDlgCtrlID(&view->m_clockLabel), 0xFFFFu);
    EXPECT_TRUE(view->m_clockLabel.GetText().isEmpty());
    ASSERT_NE(view->m_treePanelWindow, nullptr);
    EXPECT_EQ(view->m_treePanelWindow->parentWidget(), view);
    EXPECT_EQ(view->m_treePanelWindow->geometry(), QRect(780, 84, 219, 380));
    EXPECT_TRUE(view->m_treePanelWindow->isVisibleTo(view));
    // Panes carry ids 0 to kPaneCount - 1 and stay hidden, since no split is shown yet.
    for (int k = 0; k < CKUVView::kPaneCount; ++k) {
        EXPECT_EQ(view->m_panes[k].GetID(), UINT(k));
        EXPECT_EQ(view->m_panes[k].parentWidget(), view);
        EXPECT_FALSE(view->m_panes[k].isVisibleTo(view));
    }
}

TEST_F(KUVViewTest, LockedUntilALoginAndRestoredAsAWhole)
{
    // Before any login only these four buttons are enabled; every other control is off.
    const QList<UINT> alwaysOn = {3002, 3003, 3005, 3014};
    for (const Expected& e : ExpectedSkinButtons())
        EXPECT_EQ(view->SkinButton(e.id)->isEnabled(), alwaysOn.contains(e.id)) << e.id;
    for (CTextSkinButton* tab : Descendants<CTextSkinButton>(view))
        EXPECT_FALSE(tab->isEnabled()) << tab->GetNotifyMessage();
    for (CSkinSliderCtrl* slider : Descendants<CSkinSliderCtrl>(view))
        EXPECT_FALSE(slider->isEnabled()) << slider->GetID();
    for (const CVideoPane& pane : view->m_panes)
        EXPECT_FALSE(pane.isEnabled());
    EXPECT_FALSE(view->m_treePanelWindow->isEnabled());
    EXPECT_EQ(view->m_loginState, 0);
    EXPECT_EQ(view->m_functionMode, -1);
    EXPECT_EQ(view->m_splitLevelIndex, -1);
    EXPECT_EQ(view->m_splitSide, 0);

    // A login restores everything, then the start states of a user.
    view->EnableUserControls(true);
    EXPECT_TRUE(view->m_treePanelWindow->isEnabled());
    // After a login every button is enabled except these four, and function tab 2 stays off.
    const QList<UINT> offAfterLogin = {3004, 3011, 3012, 3083};
    for (const Expected& e : ExpectedSkinButtons())
        EXPECT_EQ(view->SkinButton(e.id)->isEnabled(), !offAfterLogin.contains(e.id)) << e.id;
    EXPECT_TRUE(view->m_functionTabs[0].isEnabled());
    EXPECT_TRUE(view->m_functionTabs[1].isEnabled());
    EXPECT_FALSE(view->m_functionTabs[2].isEnabled());
    EXPECT_TRUE(view->m_functionTabs[3].isEnabled());
    for (CSkinSliderCtrl* slider : Descendants<CSkinSliderCtrl>(view))
        EXPECT_TRUE(slider->isEnabled()) << slider->GetID();

    // Locking keeps the check states that disabling loses, and gives them back.
    view->m_splitButtons[2].SetCheck(true);
    view->m_treeTabs[0].SetCheck(true);
    view->m_btnPlayPause.SetCheck(true);
    view->EnableUserControls(false);
    EXPECT_FALSE(view->m_splitButtons[2].isEnabled());
    EXPECT_FALSE(view->m_splitButtons[2].GetCheck());
    EXPECT_TRUE(view->m_btnLogin.isEnabled());
    view->EnableUserControls(true);
    EXPECT_TRUE(view->m_splitButtons[2].GetCheck());
    EXPECT_TRUE(view->m_treeTabs[0].GetCheck());
    EXPECT_TRUE(view->m_btnPlayPause.GetCheck());
    EXPECT_FALSE(view->m_splitButtons[3].GetCheck());
    EXPECT_TRUE(view->m_controlStates.empty());
}

TEST_F(KUVViewTest, TheChosenTreeTabNeverCoversTheOthersCaption)
{
    view->EnableUserControls(true);
    frame->show();
    for (int chosen : {0, 1}) {
        SCOPED_TRACE(chosen);
        // Choosing a tab goes through the same handler its message reaches.
        view->OnTreeTab(view_layout::TreeTabs()[std::size_t(chosen)].message);
        CTextSkinButton& other = view->m_treeTabs[1 - chosen];
        // The caption's pixels are where the tab drawn with its caption differs from the same tab
        // drawn blank. The caption is restored before the view is grabbed.
        const QImage captioned = other.grab().toImage();
        const QString caption = other.GetCaption();
        other.SetCaption(QString());
        const QImage blank = other.grab().toImage();
        other.SetCaption(caption);
        // What the view shows where the other tab lies, the chosen tab on top.
        const QImage shown = view->grab(other.geometry()).toImage();
        ASSERT_EQ(shown.size(), captioned.size());
        int captionPixels = 0, covered = 0;
        for (int y = 0; y < captioned.height(); ++y)
            for (int x = 0; x < captioned.width(); ++x)
                if (captioned.pixel(x, y) != blank.pixel(x, y)) {
                    ++captionPixels;
                    covered += shown.pixel(x, y) != captioned.pixel(x, y);
                }
        // More than 100 caption pixels makes sure the caption is really drawn, so that zero
        // covered pixels means something.
        EXPECT_GT(captionPixels, 100) << caption.toStdString();
        EXPECT_EQ(covered, 0) << caption.toStdString();
    }
}

TEST_F(KUVViewTest, ExitButtonClosesTheMainWindowOnce)
{
    frame->show();
    int closes = 0;
    struct CloseCounter : QObject {
        int* count;
        explicit CloseCounter(int* c) : count(c) {}
        // Counts every Close event sent to the frame; returning false lets the close go ahead.
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Close)
                ++*count;
            return false;
        }
    } counter(&closes);
    frame->installEventFilter(&counter);
    const QPoint centre = view->m_btnExit.rect().center();
    // The button is shaped, so the click point must lie inside its region or the click could miss.
    ASSERT_TRUE(view->m_btnExit.GetRegion().contains(centre));
    QTest::mouseClick(&view->m_btnExit, Qt::LeftButton, {}, centre);
    EXPECT_TRUE(WaitUntil([&] { return !frame->isVisible(); }, 2000));
    // Gives any second close time to arrive before the count is checked.
    PumpFor(50);
    EXPECT_EQ(closes, 1) << "the press does not close, the click does";
    frame->removeEventFilter(&counter);
}

TEST_F(KUVViewTest, PaintsTheSkinThePaneAreaAndTheGridOfTheSplit)
{
    // Grabs are converted to RGB32 so pixels compare exactly against qRgb values.
    auto paint = [&] { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const QRgb paneArea = qRgb(0x54, 0x71, 0x8E);
    const QRgb grid = qRgb(0x7A, 0x8A, 0x98);

    QImage picture = paint();
    for (const QPoint p : {QPoint(32, 20), QPoint(400, 300), QPoint(745, 605), QPoint(35, 200), QPoint(389, 100)})
        EXPECT_EQ(picture.pixel(p), paneArea) << "no grid without panes: " << p.x() << "," << p.y();
    // The frame skin around it.
    const QImage sides = view->m_frameSides;
    // m_frameSides holds the left strip from x 0 and the right strip from x 32, where view x 746
    // starts. View x 1000 is therefore read at 32 + 254 = 286.
    EXPECT_EQ(picture.pixel(10, 600), sides.pixel(10, 600));
    EXPECT_EQ(picture.pixel(1000, 700), sides.pixel(32 + 1000 - 746, 700));
    // The top and bottom strip image starts at view x 32, so view x 300 is image x 268.
    EXPECT_EQ(picture.pixel(300, 10), view->m_frameTopBottom.pixel(300 - 32, 10));

    // Four panes: lines at x 35, 389, 743 and y 23, 313, 603 (2 pixels wide).
    view->m_splitSide = 2;
    picture = paint();
    for (const QPoint p : {QPoint(34, 200), QPoint(35, 200), QPoint(389, 100), QPoint(743, 500), QPoint(200, 23), QPoint(600, 313),
                           QPoint(100, 603)})
        EXPECT_EQ(picture.pixel(p), grid) << p.x() << "," << p.y();
    EXPECT_EQ(picture.pixel(200, 200), paneArea);
}

TEST_F(KUVViewTest, ALanguageChangeRelabelsTheTabsInPlace)
{
    const QString path = home.filePath("lang.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only four string entries are written: the Playback tab and the second panel tab have none,
    // so they must keep their built-in texts.
    file.write("[StringTable]\n61259=Ecran\n61264=En direct\n61267=Alarmes\n61262=Enregistreurs\n");
    file.close();
    CTextSkinButton* live = &view->m_functionTabs[0];
    SetLanguageFile(path);
    view->RefreshTexts();
    // The tab is relabelled in place, as the same object, not created again.
    EXPECT_EQ(&view->m_functionTabs[0], live);
    EXPECT_EQ(view->m_functionTabs[0].GetCaption(), "En direct");
    EXPECT_EQ(view->m_functionTabs[3].GetCaption(), "Alarmes");
    EXPECT_EQ(view->m_functionTabs[1].GetCaption(), "Playback") << "no entry keeps the built-in text";
    EXPECT_EQ(view->m_panelTabs[0].GetCaption(), "Ecran");
    EXPECT_EQ(view->m_panelTabs[1].GetCaption(), "E-Map Screen");
    EXPECT_EQ(view->m_treeTabs[0].GetCaption(), "Enregistreurs") << "the tree tabs' labels too";
}

TEST(KUVViewDrag, SnapsToTheEdgesOfTheMonitorBelowTwelvePixels)
{
    // A 1280 x 1024 monitor whose work area leaves 30 pixels at the bottom,
    // and a second one to its right.
    FillMonitorTable({MonitorInfo{QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 994), "A"},
                      MonitorInfo{QRect(1280, 0, 1024, 768), QRect(1280, 0, 1024, 768), "B"}});
    struct Case {
        const char* what;
        QPoint at;
        QPoint expected;
    };
    // Each case places a 1024 x 768 window. For example, x = 251 puts its right edge at 1275, 5
    // short of monitor A's 1280, so it snaps to x = 256. y = 234 puts its bottom at 1002, 8 below
    // the work area's 994, so it snaps to y = 226.
    const Case cases[] = {
        {"11 pixels from the left edge snaps", QPoint(11, 100), QPoint(0, 100)},
        {"12 pixels from the left edge stays", QPoint(12, 100), QPoint(12, 100)},
        {"11 pixels from the top snaps", QPoint(300, 11), QPoint(300, 0)},
        {"right edge 5 pixels short of the monitor's", QPoint(1280 - 1024 - 5, 100), QPoint(1280 - 1024, 100)},
        {"bottom snaps to the work area", QPoint(100, 994 - 768 + 8), QPoint(100, 994 - 768)},
        {"bottom near the monitor edge snaps to it", QPoint(100, 1024 - 768 - 3), QPoint(100, 1024 - 768)},
        {"left edge on the second monitor", QPoint(1280 + 7, 200), QPoint(1280, 200)},
        {"far from every edge", QPoint(100, 100), QPoint(100, 100)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CKUVView::SnapToMonitors(QRect(c.at, QSize(1024, 768))).topLeft(), c.expected) << c.what;
    // The monitor table is shared state; its count is put back to -1 after the cases.
    MonitorTable.count = -1;
}

TEST_F(KUVViewTest, DraggingTheBackgroundMovesTheMainWindow)
{
    frame->move(100, 100);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    const QPoint start = frame->pos();
    // Below the pane area, where no mode panel shows before a login.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(400, 680));
    QTest::mouseMove(view, QPoint(430, 720));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(430, 720));
    EXPECT_EQ(frame->pos(), start + QPoint(30, 40));
    EXPECT_FALSE(view->m_dragging);

    // A press on a pane does not drag.
    view->EnableUserControls(true);
    // The pane is placed over the pane area so the press lands on it rather than on the view's
    // background.
    view->m_panes[0].Place(35, 23, 35 + 180, 23 + 148);
    const QPoint before = frame->pos();
    QTest::mousePress(&view->m_panes[0], Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseRelease(&view->m_panes[0], Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_FALSE(view->m_dragging);
    EXPECT_EQ(frame->pos(), before);
}

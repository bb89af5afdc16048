/*
 * Builds a main-window mock for one mode panel. It takes rectangles, ids and colours from the
 * view_layout tables and paints the frame and pane grid itself. The constructor creates the mode
 * panel, then the skin buttons and sliders whose parent is the view or that panel, the text tabs
 * and two colour labels, storing each one in m_controls. The panel argument indexes
 * kModePanelBitmaps and the function tabs, and it offsets Parent::LivePanel. paintEvent draws the
 * frame strips from the two bitmaps loaded in the constructor, then the pane grid and sample tree
 * images.
 */
#include "CViewMock.h"

#include "controls/CBitmapStatic.h"
#include "controls/CColorStatic.h"
#include "controls/CSkinButton.h"
#include "controls/CSkinSliderCtrl.h"
#include "controls/CTextSkinButton.h"
#include "controls/ControlDefs.h"
#include "controls/ControlWindows.h"
#include "controls/SkinResources.h"
#include "services/KUVViewLayout.h"

#include <QPainter>

CViewMock::CViewMock(int panel)
{
    using namespace view_layout;
    setWindowTitle(QStringLiteral("KUV main window skin"));
    setFixedSize(kViewWidth, kViewHeight);
    m_frameTopBottom = LoadSkinBitmap(kFrameTopBottomBitmap);
    m_frameSides = LoadSkinBitmap(kFrameSidesBitmap);
    m_tip.Create(this);

    // The mode panel shown and its buttons.
    const Parent shownPanel = Parent(int(Parent::LivePanel) + panel);
    auto mode = std::make_unique<CBitmapStatic>();
    mode->Create(kModePanelRect, this, kModePanelBitmaps[panel]);
    mode->show();
    QWidget* modePanel = mode.get();
    // Kept before its buttons, so that they go first.
    m_controls.push_back(std::move(mode));

    // Some buttons checked, to show those cells too.
    const QList<UINT> checked = {3014, 3017, 3021, 3022, 3023, 3024, 3101, 3104, 3208, 3310};
    // An entry is skipped unless it is visible and belongs to the view or the shown panel. View
    // buttons go on this window and panel buttons on the mode panel.
    for (const SkinButtonEntry& entry : SkinButtons()) {
        if (entry.parent != Parent::View && entry.parent != shownPanel)
            continue;
        if (!entry.visible)
            continue;
        auto b = std::make_unique<CSkinButton>();
        b->Create(entry.rect, entry.parent == Parent::View ? this : modePanel, entry.id, entry.message, GetSafeHwnd(), &m_tip);
        // A button is checked only if its id is in the list.
        b->SetCheck(checked.contains(entry.id));
        m_controls.push_back(std::move(b));
    }

    auto text = [&](const TabEntry& tab, bool isChecked, const char* caption) {
        auto t = std::make_unique<CTextSkinButton>();
        t->Create(tab.rect, this, tab.bitmap, tab.message);
        t->Vertical = tab.vertical;
        t->SetCaption(QString::fromLatin1(caption));
        t->SetCheck(isChecked);
        m_controls.push_back(std::move(t));
    };
    // FAVORITE first, so that the checked DVR/CAM tab lies on top.
    text(TreeTabs()[1], false, "FAVORITE");
    text(TreeTabs()[0], true, "DVR/CAM");
    // Only the first panel tab is checked, along with the function tab whose index equals panel.
    const char* panels[] = {"View Screen", "E-Map Screen", "Event Information"};
    for (int k = 0; k < 3; ++k)
        text(PanelTabs()[k], k == 0, panels[k]);
    const char* modes[] = {"Live View", "Playback", "Control", "Event"};
    for (int k = 0; k < 4; ++k)
        text(FunctionTabs()[k], k == panel, modes[k]);

    // Sliders are filtered the same way as buttons, but with no visibility test.
    for (const SliderEntry& entry : Sliders()) {
        if (entry.parent != Parent::View && entry.parent != shownPanel)
            continue;
        auto slider = std::make_unique<CSkinSliderCtrl>();
        slider->Create(entry.id, entry.size, entry.position, entry.parent == Parent::View ? this : modePanel, SW_SHOW);
        slider->SetRange(entry.minimum, entry.maximum);
        if (entry.id == 3201)
            slider->SetSelection(0, 2400);
        // Slider 3082 is set to 50 and slider 3201 to 1000, inside its 0-2400 selection; any other
        // slider is set to 5.
        slider->SetPos(entry.id == 3082 ? 50 : entry.id == 3201 ? 1000 : 5, true);
        m_controls.push_back(std::move(slider));
    }

    // The two labels differ only in their text, which is chosen by comparing the rectangle with
    // kClockLabelRect; both share one control id and the same colours.
    for (const QRect& r : {kClockLabelRect, kBitRateLabelRect}) {
        auto label = std::make_unique<CColorStatic>();
        label->Create(r == kClockLabelRect ? QStringLiteral("2026-12-14 PM 03:04:05") : QStringLiteral("1.2 Mbps"), SS_CENTER, r,
                      this, kLabelControlId);
        label->SetColors(kLabelTextColor, kLabelBackColor);
        label->SetTextFont(QString::fromLatin1(kLabelFace), kLabelFontHeight);
        m_controls.push_back(std::move(label));
    }
}

CViewMock::~CViewMock()
{
    // Children before the panels that hold them.
    while (!m_controls.empty())
        m_controls.pop_back();
}

// Every message is answered with 0 and otherwise ignored.
LRESULT CViewMock::OnMessage(UINT, WPARAM, LPARAM)
{
    return 0;
}

void CViewMock::paintEvent(QPaintEvent*)
{
    using namespace view_layout;
    QPainter p(this);
    // The four frame strips are cut from the two bitmaps by their source rectangles.
    p.drawImage(kLeftStripAt, m_frameSides, kLeftStripSource);
    p.drawImage(kRightStripAt, m_frameSides, kRightStripSource);
    p.drawImage(kTopStripAt, m_frameTopBottom, kTopStripSource);
    p.drawImage(kBottomStripAt, m_frameTopBottom, kBottomStripSource);
    // The pane area with a 2 x 2 grid, as the view paints it.
    p.fillRect(kPaneArea, ColorFromRef(kPaneAreaColor));
    p.setPen(QPen(ColorFromRef(kGridColor), kGridPenWidth));
    // The grid uses the table entry for 2. Three lines run each way, spaced by the cell size plus
    // 2, so horizontal line k lies at g.y + 1 + k * (g.height + 2).
    const PaneGrid& g = PaneLayoutTable(2);
    for (int k = 0; k <= 2; ++k) {
        p.drawLine(g.x, g.y + 1 + k * (g.height + 2), g.x + 1 + 2 * (g.width + 2), g.y + 1 + k * (g.height + 2));
        p.drawLine(g.x + 1 + k * (g.width + 2), g.y + 1, g.x + 1 + k * (g.width + 2), g.y + 1 + 2 * (g.height + 2));
    }
    // Where the tree panel stands.
    p.fillRect(kTreePanelRect, QColor(0x11, 0x38, 0x62));
    const QImage tree = LoadSkinBitmap(3403);
    // Fifteen rows of two 20-pixel cells are drawn from bitmap 3403, 22 pixels apart from y 92.
    // The left column takes cells 0-14 and the right column cells 15-29.
    for (int i = 0; i < 15; ++i) {
        p.drawImage(QPoint(788, 92 + 22 * i), tree, QRect(20 * i, 0, 20, 20));
        p.drawImage(QPoint(812, 92 + 22 * i), tree, QRect(20 * (i + 15), 0, 20, 20));
    }
}

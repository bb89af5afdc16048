/*
 * Builds a fixed-size window that lays out skinned controls in a grid. Each copy is driven into
 * one look by sending it the mouse events or calls a pointer would cause. The constructor creates
 * each control at absolute pixel coordinates, forces its state, then hands it to Keep, which moves
 * ownership into m_controls; the text labels from Caption belong to the window as their Qt parent
 * instead. A string loader is installed for the captions and cleared in the destructor once every
 * control is gone. OnMessage shows the last four non-notify messages in the bottom label, and
 * ShowSampleTip opens the balloon tip once the constructor has recorded a control for it.
 */
#include "CGalleryWindow.h"

#include "controls/CBitmapStatic.h"
#include "controls/CClockStatic.h"
#include "controls/CColorStatic.h"
#include "controls/CSkinButton.h"
#include "controls/CSkinProgressCtrl.h"
#include "controls/CSkinSliderCtrl.h"
#include "controls/CSkinToggleButton.h"
#include "controls/CTextSkinButton.h"
#include "controls/CTextStatic.h"
#include "controls/ControlDefs.h"
#include "controls/ControlStrings.h"
#include "controls/SkinResources.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {

// These are the column titles, indexed by the state passed to ForceState: 0-3 are plain looks and
// 4-6 are the same looks with the button checked.
const char* kStateNames[7] = {"normal", "hover", "pressed", "disabled", "checked", "checked+hover", "checked+pressed"};

// Puts a button into one of its seven looks with the events a pointer would
// send it.
void ForceState(CSkinButtonBase* button, int state)
{
    // Each event is aimed at the centre of the bounding box of the button's region, in widget
    // coordinates, and carries the matching global point.
    const QPointF centre = button->GetRegion().boundingRect().center();
    // States 4-6 check the button first, then state % 4 picks the pointer look on top: for
    // example, 5 becomes checked plus the hover move of case 1.
    if (state >= 4)
        button->SetCheck(true);
    switch (state % 4) {
    case 1: {
        QMouseEvent move(QEvent::MouseMove, centre, button->mapToGlobal(centre), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(button, &move);
        break;
    }
    case 2: {
        QMouseEvent press(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &press);
        break;
    }
    // Disabled is reached by a call rather than an event, while states 0 and 4 send nothing and
    // keep the resting look.
    case 3:
        button->Enable(false);
        break;
    default:
        break;
    }
}

}  // namespace

CGalleryWindow::CGalleryWindow()
{
    setWindowTitle(QStringLiteral("KUV skin gallery"));
    setFixedSize(1180, 840);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(24, 30, 40));
    pal.setColor(QPalette::WindowText, QColor(200, 210, 225));
    setPalette(pal);
    setAutoFillBackground(true);

    // Only the ids listed here map to a caption, and any other id yields an empty QString. The
    // destructor removes this loader again.
    SetControlStringLoader([](UINT id) -> QString {
        switch (id) {
        case 3003: return QStringLiteral("Exit");
        case 3016: return QStringLiteral("1 Display Mode");
        case 3104: return QStringLiteral("Pan/Tilt");
        case 3208: return QStringLiteral("Play");
        default: return QString();
        }
    });
    // The tip is set up before the buttons below are given &m_tip.
    m_tip.Create(this);
    m_tip.SetNotifyWindow(GetSafeHwnd());

    // Skin buttons: a push button and toggles, each look in a column.
    Caption(QStringLiteral("CSkinButton: states"), 16, 8, 400);
    // Column titles use x = 150 + 92 * s, the same x as the buttons in every row, so column 2
    // starts at 334.
    for (int s = 0; s < 7; ++s)
        Caption(QString::fromLatin1(kStateNames[s]), 150 + 92 * s, 26, 90);
    struct Row {
        UINT id;
        QSize size;
        const char* name;
    };
    // Each row pairs a skin id with the pixel size its buttons are created with; rows stack
    // downward by each height plus 10.
    const Row rows[] = {{3003, QSize(35, 35), "3003 Exit (push)"},
                        {3110, QSize(28, 37), "3110 pad up (push)"},
                        {3016, QSize(27, 26), "3016 split 1"},
                        {3104, QSize(52, 24), "3104 Pan/Tilt"},
                        {3208, QSize(46, 24), "3208 Play"},
                        {3014, QSize(40, 61), "3014 Login"},
                        {3518, QSize(21, 18), "3518 Alt (remote)"}};
    int y = 44;
    for (const Row& row : rows) {
        // The row label is centred on the row: for the 35-pixel first row at y 44 it sits at 44 +
        // 17 - 8 = 53.
        Caption(QString::fromLatin1(row.name), 16, y + row.size.height() / 2 - 8, 130);
        for (int s = 0; s < 7; ++s) {
            auto button = std::make_unique<CSkinButton>();
            button->Create(QRect(QPoint(150 + 92 * s, y), row.size), this, row.id, 0, 0, &m_tip);
            // The test runs on the created button. A push button skipped here is destroyed when
            // its unique_ptr leaves scope, which leaves its checked columns empty.
            if (s >= 4 && !button->IsToggle())
                continue;  // a push button has no checked looks
            ForceState(button.get(), s);
            // The plain Pan/Tilt button is remembered for ShowSampleTip; m_controls owns it until
            // the destructor, so the raw pointer stays valid.
            if (row.id == 3104 && s == 0)
                m_tipControl = button.get();
            Keep(std::move(button));
        }
        y += row.size.height() + 10;
    }

    // Text skin buttons.
    Caption(QStringLiteral("CTextSkinButton: function tab 3070, tree tabs 3401/3402, panel tab 3090"), 16, y, 700);
    y += 20;
    for (int s = 0; s < 7; ++s) {
        auto tab = std::make_unique<CTextSkinButton>();
        // Seven function tabs are laid out in rows of four: s / 4 picks the row and s % 4 the
        // column, so state 5 lands at x 176 in the second row.
        tab->Create(QRect(16 + 160 * (s % 4), y + 30 * (s / 4), 153, 24), this, 3070, 3071);
        tab->SetCaption(QStringLiteral("Live View"));
        ForceState(tab.get(), s);
        Keep(std::move(tab));
    }
    // This moves past both tab rows: 30 for the second row's offset, 24 for its height, plus a
    // 10-pixel gap.
    y += 64;
    for (int s = 0; s < 7; ++s) {
        auto tab = std::make_unique<CTextSkinButton>();
        // Odd states use id 3402 with the FAVORITE caption, and even states use 3401 with DVR/CAM.
        tab->Create(QRect(16 + 118 * s, y, 112, 21), this, s % 2 ? 3402 : 3401);
        tab->SetCaption(s % 2 ? QStringLiteral("FAVORITE") : QStringLiteral("DVR/CAM"));
        ForceState(tab.get(), s);
        Keep(std::move(tab));
    }
    const int tabsTop = y + 30;
    // Eight vertical tabs are created: the first seven take a forced state and the eighth shows
    // the blink.
    for (int s = 0; s < 8; ++s) {
        auto tab = std::make_unique<CTextSkinButton>();
        tab->Create(QRect(16 + 26 * s, tabsTop, 18, 140), this, 3090, 3090);
        tab->Vertical = true;
        tab->SetCaption(QStringLiteral("View Screen"));
        if (s < 7) {
            ForceState(tab.get(), s);
        } else {
            // Blinking, held in its "on" phase for the picture.
            tab->StartBlink();
            ::SendMessage(tab->GetSafeHwnd(), WM_TIMER, CTextSkinButton::kBlinkTimer, 0);
            // Stopping the timer right after the single hand-sent tick keeps the tab fixed in that
            // phase.
            tab->KillTimer(CTextSkinButton::kBlinkTimer);
        }
        Keep(std::move(tab));
    }
    Caption(QStringLiteral("panel tab: 7 states, then blinking"), 16, tabsTop + 144, 230);

    // Indicators.
    Caption(QStringLiteral("CSkinToggleButton 3801-3816 (off, on)"), 240, tabsTop, 300);
    for (int c = 0; c < 16; ++c) {
        for (int on = 0; on < 2; ++on) {
            auto indicator = std::make_unique<CSkinToggleButton>();
            // Each of the 16 indicator ids gets an off copy in the top row and an on copy 22
            // pixels below, with columns 21 pixels apart.
            indicator->Create(QRect(240 + 21 * c, tabsTop + 22 + 22 * on, 19, 17), this, 3801 + c, 0, 0, 4);
            indicator->SetCheck(on == 1);
            Keep(std::move(indicator));
        }
    }

    // Labels and progress bars.
    Caption(QStringLiteral("CClockStatic, CColorStatic, CTextStatic, CSkinProgressCtrl"), 260, tabsTop + 74, 500);
    auto clock = std::make_unique<CClockStatic>();
    // A fixed time source makes the clock draw the same time on every run.
    clock->SetTimeSource([] { return QDateTime(QDate(2026, 12, 14), QTime(15, 4, 5)); });
    clock->Create(0xFFFF, QSize(104, 96), QPoint(260, tabsTop + 94), this);
    Keep(std::move(clock));
    auto colour = std::make_unique<CColorStatic>();
    colour->Create(QStringLiteral("2026-12-14  PM 03:04:05"), SS_CENTER, QRect(380, tabsTop + 94, 200, 17), this, 0xFFFF);
    colour->SetColors(RGB(0x8E, 0xC0, 0xC0), RGB(0x00, 0x22, 0x48));
    colour->SetTextFont(QStringLiteral("Microsoft Sans Serif"), 12);
    Keep(std::move(colour));
    auto text = std::make_unique<CTextStatic>();
    text->Create(QString(), QRect(380, tabsTop + 116, 200, 20), this, 0);
    text->SetText(QStringLiteral("CTextStatic, centred"));
    text->SetFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE, RGB(230, 236, 244));
    QPalette dark = text->palette();
    dark.setColor(QPalette::WindowText, Qt::black);
    text->setPalette(dark);
    Keep(std::move(text));
    const int percents[3] = {0, 50, 100};
    for (int k = 0; k < 3; ++k) {
        auto progress = std::make_unique<CSkinProgressCtrl>();
        progress->Create(QRect(380, tabsTop + 140 + 18 * k, 200, 14), this, 0);
        // Only the third bar, at 100 percent, is inactive.
        progress->SetActive(k != 2);
        // The 0-percent bar is first set to 1 and then to 0 below, so it gets a change from 1 to 0
        // rather than a single SetPercent(0). The other two bars are set directly.
        progress->SetPercent(percents[k] == 0 ? 1 : percents[k]);
        if (percents[k] == 0)
            progress->SetPercent(0);
        Keep(std::move(progress));
    }

    // Sliders: disabled, normal, hover, dragging.
    Caption(QStringLiteral("CSkinSliderCtrl 3201 time / 3202 speed / 3082 volume: disabled, normal, hover, dragging"),
            600, tabsTop, 560);
    // Four copies of slider 3201 stand 26 pixels apart: 0 is disabled, 1 normal, 2 hover and 3
    // dragging.
    for (int s = 0; s < 4; ++s) {
        auto slider = std::make_unique<CSkinSliderCtrl>();
        slider->Create(3201, QSize(391, 20), QPoint(600, tabsTop + 22 + 26 * s), this, SW_SHOW);
        slider->SetRange(0, 3599);
        slider->SetSelection(300, 3000);
        // The enter event is built for every copy but sent only to copies 2 and 3, which gives
        // them the hover look.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), slider->mapToGlobal(QPointF(1, 1)));
        if (s >= 2)
            QApplication::sendEvent(slider.get(), &enter);
        // Every copy gets position 1200 with false as the second argument, and only copies 0 and 1
        // repeat it with true.
        slider->SetPos(1200, false);
        if (s < 2) {
            slider->SetPos(1200, true);
        }
        if (s == 3) {
            // The press lands 8 pixels right of the x that GetThumbX returns, at 10, half the
            // 20-pixel height. No release event follows it.
            const QPointF at(slider->GetThumbX() + 8, 10);
            QMouseEvent press(QEvent::MouseButtonPress, at, slider->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(slider.get(), &press);
        }
        // Disabling comes last, after the position is set.
        if (s == 0)
            slider->Enable(false);
        Keep(std::move(slider));
    }
    // The speed slider 3202 spans 0-9 at position 5, and the volume slider 3082 spans 0-100 at 50.
    auto speed = std::make_unique<CSkinSliderCtrl>();
    speed->Create(3202, QSize(131, 20), QPoint(600, tabsTop + 130), this, SW_SHOW);
    speed->SetRange(0, 9);
    speed->SetPos(5, true);
    Keep(std::move(speed));
    auto volume = std::make_unique<CSkinSliderCtrl>();
    volume->Create(3082, QSize(120, 14), QPoint(760, tabsTop + 133), this, SW_SHOW);
    volume->SetRange(0, 100);
    volume->SetPos(50, true);
    Keep(std::move(volume));

    // A bitmap static: the preset pop-up background.
    auto popup = std::make_unique<CBitmapStatic>();
    popup->Create(QRect(1060, 8, 92, 110), this, 3870);
    // Unlike the other controls here, the bitmap static is shown explicitly after Create.
    popup->show();
    Keep(std::move(popup));
    Caption(QStringLiteral("CBitmapStatic 3870"), 1040, 120, 130);

    // The log label covers y 800 to 834 of the 840-pixel window, and OnMessage fills it.
    m_log = new QLabel(this);
    m_log->setGeometry(16, 800, 1150, 34);
    m_log->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

CGalleryWindow::~CGalleryWindow()
{
    // Controls are destroyed newest first, and all of them before the string loader is cleared.
    while (!m_controls.empty())
        m_controls.pop_back();
    // An empty function clears the loader once no control remains that could ask it for a caption.
    SetControlStringLoader({});
}

// Keep moves ownership into m_controls and returns the raw pointer, which stays valid until the
// destructor empties the vector.
template <class T> T* CGalleryWindow::Keep(std::unique_ptr<T> control)
{
    T* raw = control.get();
    m_controls.push_back(std::move(control));
    return raw;
}

void CGalleryWindow::Caption(const QString& text, int x, int y, int width)
{
    // Labels are not kept in m_controls; the window deletes them as their Qt parent.
    auto* label = new QLabel(text, this);
    label->setGeometry(x, y, width, 16);
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
}

void CGalleryWindow::ShowSampleTip()
{
    // This does nothing unless the constructor found the 3104 button.
    if (!m_tipControl)
        return;
    // Beside the state columns, so the balloon covers none of them.
    const QPoint anchor = mapToGlobal(QPoint(960, 300));
    // The image form is called first, with skin bitmap 5644, and then ShowTip places the same text
    // at the anchor, a window point mapped to screen coordinates.
    m_tip.ShowTipWithImage(QStringLiteral("Pan/Tilt\nthe pad steers the camera"), QPixmap(),
                           LoadSkinBitmap(5644));
    m_tip.ShowTip(QStringLiteral("Pan/Tilt\nthe pad steers the camera"), &anchor);
}

LRESULT CGalleryWindow::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Notify messages are dropped without being logged.
    if (msg == WM_NOTIFY)
        return 0;
    // Any other message is appended as its number and both parameters, and the list is then
    // trimmed from the front to the last four: a fifth message pushes out the first.
    m_lines << QStringLiteral("message %1 id %2 event %3").arg(msg).arg(wParam).arg(lParam);
    while (m_lines.size() > 4)
        m_lines.removeFirst();
    // m_log stays null until the end of the constructor, so messages that arrive while controls
    // are built go into m_lines but are not shown until a later message.
    if (m_log)
        m_log->setText(m_lines.join(QStringLiteral("   ")));
    return 0;
}

// This is left empty; the background comes from the auto-filled palette colour.
void CGalleryWindow::paintEvent(QPaintEvent*)
{
}

#include "CViewMock.h"

#include "controls/CBitmapStatic.h"
#include "controls/CColorStatic.h"
#include "controls/CSkinButton.h"
#include "controls/CSkinSliderCtrl.h"
#include "controls/CTextSkinButton.h"
#include "controls/ControlDefs.h"
#include "controls/SkinResources.h"

#include <QPainter>

namespace {
QRect LR(int l, int t, int r, int b)
{
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}
}  // namespace

CViewMock::CViewMock(int panel)
{
    setWindowTitle(QStringLiteral("KUV main window skin"));
    setFixedSize(1024, 768);
    m_frameTopBottom = LoadSkinBitmap(3000);
    m_frameSides = LoadSkinBitmap(3001);
    m_tip.Create(this);

    auto button = [&](QWidget* parent, UINT id, QRect rect, UINT message = 0) {
        auto b = std::make_unique<CSkinButton>();
        b->Create(rect, parent, id, message, GetSafeHwnd(), &m_tip);
        CSkinButton* raw = b.get();
        m_controls.push_back(std::move(b));
        return raw;
    };
    button(this, 3002, LR(787, 6, 810, 29));
    button(this, 3004, LR(867, 6, 890, 29));
    button(this, 3005, LR(908, 6, 931, 29));
    button(this, 3003, LR(959, 6, 994, 41));
    button(this, 3010, LR(787, 572, 827, 633));
    button(this, 3011, LR(806, 536, 866, 588));
    button(this, 3012, LR(856, 531, 922, 560));
    button(this, 3013, LR(912, 536, 972, 588));
    button(this, 3014, LR(951, 572, 991, 633))->SetCheck(true);
    button(this, 3083, LR(787, 531, 836, 580));
    const QRect splits[] = {LR(808, 679, 835, 707), LR(831, 699, 858, 725), LR(861, 712, 886, 732),
                            LR(892, 712, 917, 732), LR(920, 699, 947, 725), LR(943, 679, 970, 707)};
    for (int k = 0; k < 6; ++k)
        button(this, 3015 + k, splits[k])->SetCheck(k == 2);
    for (int k = 0; k < 16; ++k)
        button(this, 3021 + k, QRect(843 + 24 * (k % 4), 586 + 24 * (k / 4), 21, 21))->SetCheck(k < 4);

    auto text = [&](UINT id, QRect rect, UINT message, const QString& caption, bool vertical, bool checked) {
        auto t = std::make_unique<CTextSkinButton>();
        t->Create(rect, this, id, message);
        t->Vertical = vertical;
        t->SetCaption(caption);
        t->SetCheck(checked);
        m_controls.push_back(std::move(t));
    };
    text(3402, LR(860, 34, 972, 55), 3402, QStringLiteral("FAVORITE"), false, false);
    text(3401, LR(771, 34, 883, 55), 3401, QStringLiteral("DVR/CAM"), false, true);
    const char* panels[] = {"View Screen", "E-Map Screen", "Event Information"};
    for (int k = 0; k < 3; ++k)
        text(3090, LR(5, 10 + 140 * k, 23, 150 + 140 * k), 3090 + k, QString::fromLatin1(panels[k]), true, k == 0);
    const char* modes[] = {"Live View", "Playback", "Control", "Event"};
    for (int k = 0; k < 4; ++k)
        text(3070, LR(129 + 153 * k, 730, 282 + 153 * k, 754), 3071 + k, QString::fromLatin1(modes[k]), false,
             k == panel);

    auto mode = std::make_unique<CBitmapStatic>();
    mode->Create(LR(26, 630, 740, 726), this, 3071 + panel);
    mode->show();
    QWidget* p = mode.get();
    m_controls.push_back(std::move(mode));
    if (panel == 0) {
        button(p, 3101, LR(32, 40, 78, 86))->SetCheck(true);
        button(p, 3102, LR(1, 8, 32, 39));
        for (int k = 0; k < 6; ++k)
            button(p, 3103 + k, LR(165 + 68 * k, 11, 217 + 68 * k, 35))->SetCheck(k == 1);
        const QRect pad[] = {LR(624, 11, 652, 48), LR(624, 48, 652, 85), LR(601, 34, 638, 62), LR(638, 34, 675, 62),
                             LR(639, 14, 672, 47), LR(604, 14, 637, 47), LR(639, 49, 672, 82), LR(604, 49, 637, 82)};
        for (int k = 0; k < 8; ++k)
            button(p, 3110 + k, pad[k], 3110);
    } else if (panel == 1) {
        button(p, 3212, LR(32, 40, 78, 86));
        button(p, 3213, LR(1, 8, 32, 39), 3208);
        button(p, 3214, LR(78, 8, 109, 39), 3208);
        const UINT transport[] = {3204, 3205, 3206, 3207, 3208, 3209, 3211, 3210};
        for (int k = 0; k < 8; ++k)
            button(p, transport[k], QRect(147 + 48 * k, 11, 46, 24), 3208)->SetCheck(transport[k] == 3208);
        button(p, 3320, LR(611, 10, 656, 37), 3208);
        auto time = std::make_unique<CSkinSliderCtrl>();
        time->Create(3201, QSize(391, 20), QPoint(142, 52), p, SW_SHOW);
        time->SetRange(0, 3599);
        time->SetSelection(0, 2400);
        time->SetPos(1000, true);
        m_controls.push_back(std::move(time));
        auto speed = std::make_unique<CSkinSliderCtrl>();
        speed->Create(3202, QSize(131, 20), QPoint(570, 52), p, SW_SHOW);
        speed->SetRange(0, 9);
        speed->SetPos(5, true);
        m_controls.push_back(std::move(speed));
    } else if (panel == 2) {
        button(p, 3317, LR(1, 8, 32, 39));
        button(p, 3318, LR(32, 40, 78, 86));
        for (int k = 0; k < 7; ++k)
            button(p, 3310 + k, LR(154 + 58 * k, 11, 200 + 58 * k, 35))->SetCheck(k == 0);
        button(p, 3319, LR(611, 10, 656, 37));
    }

    auto volume = std::make_unique<CSkinSliderCtrl>();
    volume->Create(3082, QSize(120, 14), QPoint(784, 503), this, SW_SHOW);
    volume->SetRange(0, 100);
    volume->SetPos(50, true);
    m_controls.push_back(std::move(volume));

    for (const QRect& r : {LR(790, 65, 990, 82), LR(790, 467, 990, 484)}) {
        auto label = std::make_unique<CColorStatic>();
        label->Create(r.top() < 100 ? QStringLiteral("2026-12-14 PM 03:04:05") : QStringLiteral("1.2 Mbps"),
                      SS_CENTER, r, this, 0xFFFF);
        label->SetColors(RGB(0x8E, 0xC0, 0xC0), RGB(0x00, 0x22, 0x48));
        label->SetTextFont(QStringLiteral("Microsoft Sans Serif"), 12);
        m_controls.push_back(std::move(label));
    }
}

CViewMock::~CViewMock()
{
    // Children before the panels that hold them.
    while (!m_controls.empty())
        m_controls.pop_back();
}

LRESULT CViewMock::OnMessage(UINT, WPARAM, LPARAM)
{
    return 0;
}

void CViewMock::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(QPoint(0, 0), m_frameSides, QRect(0, 0, 32, 768));
    p.drawImage(QPoint(746, 0), m_frameSides, QRect(32, 0, 278, 768));
    p.drawImage(QPoint(32, 0), m_frameTopBottom, QRect(0, 0, 714, 20));
    p.drawImage(QPoint(32, 606), m_frameTopBottom, QRect(0, 20, 714, 162));
    // The pane area with a 2 x 2 grid, as the view paints it.
    p.fillRect(QRect(32, 20, 714, 586), QColor(0x54, 0x71, 0x8E));
    p.setPen(QPen(QColor(0x7A, 0x8A, 0x98), 2));
    const int x = 34, y = 22, w = 352, h = 288;
    for (int k = 0; k <= 2; ++k) {
        p.drawLine(x, y + 1 + k * (h + 2), x + 1 + 2 * (w + 2), y + 1 + k * (h + 2));
        p.drawLine(x + 1 + k * (w + 2), y + 1, x + 1 + k * (w + 2), y + 1 + 2 * (h + 2));
    }
    // Where the tree panel stands.
    p.fillRect(QRect(780, 84, 219, 380), QColor(0x11, 0x38, 0x62));
    const QImage tree = LoadSkinBitmap(3403);
    for (int i = 0; i < 15; ++i) {
        p.drawImage(QPoint(788, 92 + 22 * i), tree, QRect(20 * i, 0, 20, 20));
        p.drawImage(QPoint(812, 92 + 22 * i), tree, QRect(20 * (i + 15), 0, 20, 20));
    }
}

/*
 * Builds a fixed window that assembles the pop-up skins from bitmap panels and skin buttons placed
 * at absolute offsets, and paints labelled strips of further skin bitmaps below them. Two lambdas
 * in the constructor create a panel or a button, move it into m_controls and return a raw pointer,
 * so each panel is stored before the buttons placed on it. The remote and the rotation bar each
 * get a window region built from their bitmap. The destructor pops m_controls from the back,
 * destroying buttons before their panels, and OnMessage returns 0 for every message.
 */
#include "CPopupMock.h"

#include "controls/BitmapToRegion.h"
#include "controls/CBitmapStatic.h"
#include "controls/ControlWindows.h"
#include "controls/CSkinButton.h"
#include "controls/SkinResources.h"

#include <QPainter>

namespace {

// This turns left, top, right and bottom edges, with right and bottom exclusive, into a QRect
// whose bottom-right is inclusive: LR(105, 19, 127, 41) is 22 by 22 at (105, 19).
QRect LR(int l, int t, int r, int b)
{
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

struct Key {
    UINT id;
    QRect rect;
};

}  // namespace

CPopupMock::CPopupMock()
{
    setWindowTitle(QStringLiteral("KUV pop-up skins"));
    setFixedSize(760, 560);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(24, 30, 40));
    setPalette(pal);
    setAutoFillBackground(true);

    // The returned pointer becomes the parent of the keys placed on that panel.
    auto panel = [&](UINT id, QRect rect) {
        auto p = std::make_unique<CBitmapStatic>();
        p->Create(rect, this, id);
        p->show();
        QWidget* raw = p.get();
        m_controls.push_back(std::move(p));
        return raw;
    };
    // The returned CSkinButton pointer lets callers set the check state at once, as the pop-ups
    // below do.
    auto button = [&](QWidget* parent, UINT id, QRect rect) {
        auto b = std::make_unique<CSkinButton>();
        b->Create(rect, parent, id, 0, GetSafeHwnd());
        CSkinButton* raw = b.get();
        m_controls.push_back(std::move(b));
        return raw;
    };

    // The remote controller: its window has the shape of the bitmap.
    QWidget* remote = panel(3500, QRect(10, 10, 143, 523));
    // The region is built from skin bitmap 3500 and the panel's size and applied to the remote's
    // window.
    SetWindowRegion(remote, BitmapToRegion(LoadSkinBitmap(3500), remote->size()));
    // Keys are given as left, top, right and bottom on the remote; ids 3524 and 3525 each appear
    // twice, once on the left side and once on the right.
    const Key keys[] = {
        {3501, LR(105, 19, 127, 41)},  {3516, LR(15, 20, 36, 41)},    {3517, LR(13, 55, 31, 73)},
        {3579, LR(45, 55, 63, 73)},    {3591, LR(77, 55, 95, 73)},    {3578, LR(112, 55, 130, 73)},
        {3524, LR(17, 92, 39, 115)},   {3525, LR(17, 129, 39, 152)},  {3576, LR(50, 94, 68, 112)},
        {3524, LR(104, 92, 126, 115)}, {3525, LR(104, 129, 126, 152)}, {3618, LR(75, 132, 93, 150)},
        {3583, LR(20, 186, 38, 204)},  {3586, LR(47, 170, 65, 188)},  {3587, LR(78, 170, 96, 188)},
        {3585, LR(105, 186, 123, 204)}, {3582, LR(16, 273, 34, 291)}, {3592, LR(44, 283, 62, 301)},
        {3593, LR(81, 283, 99, 301)},  {3584, LR(109, 273, 127, 291)}, {3596, LR(48, 198, 95, 216)},
        {3597, LR(48, 259, 95, 277)},  {3598, LR(32, 214, 50, 261)},  {3599, LR(93, 214, 111, 261)},
        {3604, LR(54, 221, 89, 256)},  {3548, LR(45, 408, 63, 426)},  {3590, LR(105, 320, 126, 338)},
        {3577, LR(105, 350, 126, 368)}, {3573, LR(105, 380, 126, 398)}, {3518, LR(105, 408, 126, 426)},
        {3594, LR(16, 408, 37, 426)},  {3575, LR(73, 408, 94, 426)},  {3588, LR(17, 439, 66, 454)},
        {3589, LR(77, 439, 126, 454)}, {3559, LR(17, 465, 36, 480)},  {3564, LR(47, 465, 66, 480)},
        {3565, LR(77, 465, 96, 480)},  {3566, LR(107, 465, 126, 480)},
    };
    for (const Key& k : keys)
        button(remote, k.id, k.rect);
    // Digit keys 3549-3557 form a 3 by 3 grid. (d - 1) % 3 picks the column, 29 pixels apart, and
    // d picks the row, so d 5 sits at x 45, y 350.
    for (int d = 1; d <= 9; ++d)
        button(remote, 3548 + d, QRect(16 + 29 * ((d - 1) % 3), d <= 3 ? 320 : d <= 6 ? 350 : 379, 18, 18));

    // The preset pop-up (92 x 110) and the keypad pop-up (92 x 92).
    for (int popupIndex = 0; popupIndex < 2; ++popupIndex) {
        // Both pop-ups use bitmap 3870; the first is 110 high and the second 92.
        QWidget* popup = panel(3870, QRect(170 + 110 * popupIndex, 10, 92, popupIndex == 0 ? 110 : 92));
        for (int i = 0; i < 9; ++i)
            button(popup, 3873 + i, QRect(11 + 25 * (i % 3), 61 - 25 * (i / 3), 20, 20))->SetCheck(i == 4);
        // Only the preset pop-up gets the two lower buttons, which split its extra strip from y 86
        // to 110 into halves.
        if (popupIndex == 0) {
            button(popup, 3871, LR(0, 86, 46, 110))->SetCheck(true);
            button(popup, 3872, LR(46, 86, 92, 110));
        }
    }

    // The rotation bar.
    QWidget* bar = panel(3720, QRect(170, 140, 502, 29));
    // The bar's region comes from bitmap 3720 in the same way as the remote's.
    SetWindowRegion(bar, BitmapToRegion(LoadSkinBitmap(3720), bar->size()));
    button(bar, 3721, LR(35, 8, 47, 20))->SetCheck(true);
    button(bar, 3722, LR(373, 8, 384, 20));
    button(bar, 3723, LR(396, 8, 402, 20));
    button(bar, 3724, LR(416, 8, 427, 20));
    button(bar, 3725, LR(454, 7, 468, 21));

    // The E-Map header buttons on the header colour.
    button(this, 5454, QRect(QPoint(420, 30), QSize(31, 30)));
    button(this, 5455, QRect(QPoint(461, 30), QSize(31, 30)));
    button(this, 5453, QRect(QPoint(461, 69), QSize(31, 30)))->SetCheck(true);
}

CPopupMock::~CPopupMock()
{
    // Because each panel is stored before its keys, popping from the back destroys the keys first.
    while (!m_controls.empty())
        m_controls.pop_back();
}

// Every message is answered with 0 and otherwise ignored.
LRESULT CPopupMock::OnMessage(UINT, WPARAM, LPARAM)
{
    return 0;
}

void CPopupMock::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(QRect(410, 20, 300, 90), QColor(0x0B, 0x18, 0x33));
    p.setPen(QColor(200, 210, 225));
    // The strips start at y 190, below the rotation bar, and each one moves y down by its bitmap
    // height plus 8.
    int y = 190;
    auto strip = [&](UINT id, const QString& name, const QColor& back) {
        const QImage bitmap = LoadSkinBitmap(id);
        p.drawText(QRect(170, y, 120, bitmap.height()), Qt::AlignVCenter, name);
        // The back colour is filled before the bitmap is drawn, so it shows through any
        // transparent pixels.
        p.fillRect(QRect(QPoint(290, y), bitmap.size()), back);
        p.drawImage(QPoint(290, y), bitmap);
        y += bitmap.height() + 8;
    };
    strip(3403, QStringLiteral("3403 DVR tree"), Qt::black);
    strip(3404, QStringLiteral("3404 favourites"), Qt::black);
    strip(5612, QStringLiteral("5612 camera"), Qt::black);
    strip(5613, QStringLiteral("5613 selected"), Qt::black);
    strip(5614, QStringLiteral("5614 unavailable"), Qt::black);
    strip(5544, QStringLiteral("5544 sensor"), Qt::black);
    strip(5642, QStringLiteral("5642 link"), Qt::black);
    strip(5439, QStringLiteral("5439 toolbar"), Qt::black);
    strip(5603, QStringLiteral("5603 event kinds"), Qt::black);
    // These bitmaps share one row at the final y, each placed 8 pixels after the previous one,
    // with no back fill.
    const QImage pictures[] = {LoadSkinBitmap(5600), LoadSkinBitmap(5644), LoadSkinBitmap(5645), LoadSkinBitmap(5646),
                               LoadSkinBitmap(5647), LoadSkinBitmap(5648), LoadSkinBitmap(5617)};
    int x = 290;
    p.drawText(QRect(170, y, 120, 40), Qt::AlignVCenter, QStringLiteral("balloon, About"));
    for (const QImage& picture : pictures) {
        p.drawImage(QPoint(x, y), picture);
        x += picture.width() + 8;
    }
}

/*
 * Draws the printed page with positions in hundredths of an inch. e and v turn those units into
 * device dots per axis, and PrintPageRect and the at and box helpers apply them. DrawPrintPage
 * paints the title, the labelled fields, the pictures, the memo box and the foot line in that
 * order, inside a saved and restored painter state.
 */
#include "live/PrintPage.h"

#include "lang/LanguageFile.h"
#include "services/AppGlobals.h"

#include <QPainter>

namespace {
constexpr UINT kStrSubject = 20065;
constexpr UINT kStrPrintedTime = 20066;
constexpr UINT kStrInformation = 20067;
constexpr UINT kStrMemo = 20068;
constexpr UINT kStrPrintedBy = 20078;
const QColor kGrey(192, 192, 192);

QFont PageFont(int height, bool bold, bool italic = false, bool underline = false)
{
    QFont font = MakeDialogFont(bold);
    // With dpi below 100 the height is 0, and the pixel size stays 1.
    font.setPixelSize(std::max(1, height));
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}
}  // namespace

QRect PrintPageRect(int left, int top, int right, int bottom, int dpiX, int dpiY)
{
    // Whole dots per hundredth: 600 dpi gives 6 and 150 dpi gives 1, with the fraction dropped.
    const int e = dpiX / 100;
    const int v = dpiY / 100;
    // -1 because QRect's point constructor includes the bottom-right corner. For example, (40,
    // 260, 765, 856) at 600 dpi covers x 240-4589 and y 1560-5135.
    return QRect(QPoint(left * e, top * v), QPoint(right * e - 1, bottom * v - 1));
}

void DrawPrintPage(QPainter& painter, const QRect& printable, int dpiX, int dpiY, const PrintPageContent& content)
{
    const int e = dpiX / 100;
    const int v = dpiY / 100;
    // Positions are measured from the painter's origin; the title and the foot line use
    // printable's own device coordinates instead.
    const auto at = [&](int x, int y) { return QPoint(x * e, y * v); };
    const auto box = [&](int l, int t, int r, int b) { return PrintPageRect(l, t, r, b, dpiX, dpiY); };
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBackground(Qt::white);

    // The title, centred across the printable width.
    painter.setPen(Qt::black);
    painter.setFont(PageFont(40 * e, true, false, true));
    painter.drawText(QRect(QPoint(printable.left(), 50 * v), QPoint(printable.right(), 100 * v)), Qt::AlignCenter, content.title);

    // Bullets, labels and values.
    painter.setBrush(kGrey);
    // Each bullet sits 3 units below the top of its label row.
    for (int y : {153, 183, 213})
        painter.drawEllipse(box(80, y, 94, y + 14));
    painter.setBrush(Qt::NoBrush);
    painter.setFont(PageFont(20 * e, false));
    const QFontMetrics metrics(painter.font());
    // The ascent is added so that y names the top of the text, not its baseline.
    const auto text = [&](int x, int y, const QString& s) { painter.drawText(at(x, y) + QPoint(0, metrics.ascent()), s); };
    text(104, 150, LoadLangString(kStrSubject));
    text(104, 180, LoadLangString(kStrPrintedTime));
    text(104, 210, LoadLangString(kStrInformation));
    text(230, 150, QStringLiteral(": ") + content.subject);
    text(230, 180, QStringLiteral(": ") + content.printedTime);
    text(230, 210, QStringLiteral(": ") + content.source);

    // The pictures in their frames.
    painter.setPen(QPen(kGrey, 10 * e));
    if (content.allCameras) {
        painter.drawRect(box(40, 260, 765, 856));
        for (const PrintCopy& copy : content.pictures) {
            if (copy.picture.isNull())
                continue;
            const QRect& p = copy.place;
            // Pane places in view pixels are used directly as page units, moved by (15, 247) into
            // the frame. A null picture is skipped and leaves its place blank.
            const int left = p.left() + 15;
            const int top = p.top() + 247;
            painter.drawImage(box(left, top, left + p.width() + 1 - 4, top + p.height() + 1 - 4), copy.picture);
        }
    } else {
        // Enlarge uses the all-cameras frame; otherwise a smaller central box is used. Only the
        // first picture is drawn, scaled into place.
        const QRect frame = content.enlarge ? box(40, 260, 765, 856) : box(220, 370, 592, 678);
        const QRect place = content.enlarge ? box(50, 270, 754, 846) : box(230, 380, 582, 668);
        painter.drawRect(frame);
        if (!content.pictures.empty() && !content.pictures.front().picture.isNull())
            painter.drawImage(place, content.pictures.front().picture);
    }

    // The memo box, its label set into the top line.
    painter.setPen(QPen(kGrey, 2 * e));
    painter.drawRoundedRect(box(40, 880, 765, 1080), 10 * e, 10 * v);
    painter.setPen(Qt::black);
    // The opaque mode paints the white background set above behind the label, so the label breaks
    // the memo box's top line.
    painter.setBackgroundMode(Qt::OpaqueMode);
    text(60, 870, QLatin1Char(' ') + LoadLangString(kStrMemo) + QLatin1Char(' '));
    painter.setBackgroundMode(Qt::TransparentMode);
    // Five memo lines, 30 units apart.
    for (int line = 0; line < 5; ++line)
        text(100, 920 + 30 * line, content.memo[line]);

    // The foot line and the program's mark under it.
    painter.setPen(QPen(kGrey, 2 * e));
    // The foot line sits 20 units above the printable bottom, and the mark fills the band below
    // it.
    const int footY = printable.bottom() - 20 * v;
    painter.drawLine(QPoint(printable.left(), footY), QPoint(printable.right(), footY));
    painter.setPen(Qt::black);
    painter.setFont(PageFont(12 * e, true, true));
    painter.drawText(QRect(QPoint(printable.left(), printable.bottom() - 17 * v), printable.bottomRight()),
                     Qt::AlignRight | Qt::AlignVCenter, LoadLangString(kStrPrintedBy));
    painter.restore();
}

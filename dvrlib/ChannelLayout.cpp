/*
 * Computes where a channel's picture, marks and text start go inside a target, and measures the
 * on-screen texts at the resulting font height. SetChannelLayoutGeometry must run before either
 * measuring function, since both read fontHeight.
 */
#include "dvrlib/ChannelLayout.h"

#include "dvrlib/OsdText.h"
#include "platform/CodePage.h"

#include <algorithm>

const char* const kOsdFace = "Microsoft Sans Serif";

namespace {

int RoundUpTo(int value, int unit)
{
    // Rounds up to a multiple of unit, e.g. RoundUpTo(320, 176) = 352; expects positive values.
    return (value + unit - 1) / unit * unit;
}

}  // namespace

bool ChannelLayout::Matches(int bank_, BYTE format_, BYTE layoutByte_, int sourceWidth_, int sourceHeight_, int width_,
                            int height_) const
{
    return bank == bank_ && format == format_ && layoutByte == layoutByte_ && sourceWidth == sourceWidth_ &&
           sourceHeight == sourceHeight_ && width == width_ && height == height_;
}

void SetChannelLayoutGeometry(ChannelLayout& layout, int sourceWidth, int sourceHeight, int width, int height, BYTE layoutByte)
{
    layout.layoutByte = layoutByte;
    layout.sourceWidth = sourceWidth;
    layout.sourceHeight = sourceHeight;
    layout.width = width;
    layout.height = height;

    int sw = width;
    int sh = height;
    if (!layoutByte && sourceWidth > 0 && sourceHeight > 0) {
        // Width 704 with a 320-wide source gives 704 x 320 / 352 = 640; 64-bit products keep large
        // sizes from overflowing.
        sw = static_cast<int>(static_cast<long long>(width) * sourceWidth / RoundUpTo(sourceWidth, 176));
        sh = static_cast<int>(static_cast<long long>(height) * sourceHeight / RoundUpTo(sourceHeight, 144));
    }
    // Clearing the low bit keeps the picture even-sized; the max stops a negative size.
    layout.scaledWidth = std::max(sw & ~1, 0);
    layout.scaledHeight = std::max(sh & ~1, 0);
    // Centres the picture; the +1 puts an odd leftover pixel on the left or top.
    layout.x = (width - layout.scaledWidth + 1) / 2;
    layout.y = (height - layout.scaledHeight + 1) / 2;
    layout.pictureOffset = (static_cast<std::size_t>(layout.y) * width + layout.x) * 4;
    layout.scalerWidth = (layout.scaledWidth + 7) / 8 * 8;
    layout.scaledStride = (layout.scalerWidth + 31) & ~31;

    // A 704 x 576 target gives min(23, 25) = 23, so margin 4.
    const int f = std::min(width / 44 + 7, height / 32 + 7);
    layout.fontHeight = f;
    layout.margin = f / 5;

    const int s = height >= 288 ? 24 : 16;
    layout.markSize = s;
    const int x0 = width / 176;
    // Scales 52 rows of a 576-high target, e.g. 26 for 288.
    const int y0 = height * 52 / 576;
    layout.markPlaces[0] = QPoint(x0, y0);
    layout.markPlaces[1] = QPoint(width - x0 - s, y0);
    layout.markPlaces[2] = QPoint(width - x0 - s, height - y0 - s);
    layout.textPosition = QPoint(x0 + f, y0 + s);
}

void MeasureChannelLayoutTitles(ChannelLayout& layout, const char (*titles)[17])
{
    const QString face = QString::fromLatin1(kOsdFace);
    for (int n = 0; n < ChannelLayout::kTitles; ++n)
        layout.titleWidths[n] = MeasureText(FromCodePage(titles[n], 16), face, layout.fontHeight).width();
}

void MeasureChannelLayoutTexts(ChannelLayout& layout, const char (*titles)[17])
{
    MeasureChannelLayoutTitles(layout, titles);
    const QString face = QString::fromLatin1(kOsdFace);
    layout.dateWidth = MeasureText(QStringLiteral("00-00-00"), face, layout.fontHeight).width();
    layout.timeWidth = MeasureText(QStringLiteral("00:00:00"), face, layout.fontHeight).width();
}

/*
 * Picks the on-screen text character set from a locale name and measures bold text in that set.
 * The set for the system locale is computed once, and every later call reads the same value.
 */
#include "dvrlib/OsdText.h"

#include "dvrlib/CGlyphPathDC.h"

#include <QLocale>
#include <QRegularExpression>

int OsdCharsetForLocale(const QString& localeName)
{
    // Drop a code set or modifier ("ko_KR.UTF-8", "ja_JP@...").
    QString name = localeName;
    // For example, "zh_TW.Big5" is cut to "zh_TW", and "zh-TW" becomes "zh_TW" on the next line,
    // so QLocale parses both.
    const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        name.truncate(cut);
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    const QLocale locale(name);
    switch (locale.language()) {
    case QLocale::Japanese:
        return SHIFTJIS_CHARSET;
    case QLocale::Korean:
        return HANGUL_CHARSET;
    case QLocale::Chinese:
        if (locale.territory() == QLocale::Taiwan)
            return CHINESEBIG5_CHARSET;
        if (locale.territory() == QLocale::China)
            return GB2312_CHARSET;
        // Chinese of any other territory, such as Hong Kong, falls back to the default set.
        return DEFAULT_CHARSET;
    default:
        return DEFAULT_CHARSET;
    }
}

int GetOsdCharset()
{
    // A function-local static is initialised once, even with several threads calling.
    static const int charset = OsdCharsetForLocale(QLocale::system().name());
    return charset;
}

QSize MeasureText(const QString& text, const QString& face, int height)
{
    // A height of zero or below gives an invalid QSize rather than a measure.
    if (height <= 0)
        return QSize();
    CGlyphPathDC dc;
    dc.SelectFont(face, 64 * height, FW_BOLD, GetOsdCharset());
    const QSize extent = dc.GetTextExtent(text);
    // Dividing rounds down: at height 20 the font is 1280 units, and an extent 3210 wide gives 50
    // pixels.
    return QSize(extent.width() / 64, extent.height() / 64);
}

// Character set of on-screen text from the locale, and text measures.
#include "dvrlib/OsdText.h"

#include "dvrlib/CGlyphPathDC.h"

#include <gtest/gtest.h>

namespace {

// Only language and territory choose the charset. A codeset or @ modifier changes nothing, and
// zh_HK, C and the empty locale fall back to DEFAULT_CHARSET.
TEST(OsdText, CharsetFromLocale)
{
    const struct
    {
        const char* locale;
        int charset;
    } cases[] = {
        {"ko_KR", HANGUL_CHARSET},      {"ko_KR.UTF-8", HANGUL_CHARSET}, {"ja_JP.eucJP", SHIFTJIS_CHARSET},
        {"zh_TW", CHINESEBIG5_CHARSET}, {"zh_CN.GB2312", GB2312_CHARSET}, {"zh_HK", DEFAULT_CHARSET},
        {"en_US.UTF-8", DEFAULT_CHARSET}, {"de_DE@euro", DEFAULT_CHARSET}, {"C", DEFAULT_CHARSET},
        {"", DEFAULT_CHARSET},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OsdCharsetForLocale(QString::fromLatin1(c.locale)), c.charset) << c.locale;
    // Repeated calls are expected to give the same charset.
    EXPECT_EQ(GetOsdCharset(), GetOsdCharset());
}

// Height equals the requested pixel height. Eight characters at 16 measure between 5 and 16 pixels
// each, and doubling the height doubles the width within 2 pixels. Empty text is 0 wide, and
// height 0 gives an empty QSize.
TEST(OsdText, MeasuresBoldTextAtItsHeight)
{
    const QString face = QStringLiteral("Microsoft Sans Serif");
    const QSize time16 = MeasureText(QStringLiteral("00:00:00"), face, 16);
    const QSize time32 = MeasureText(QStringLiteral("00:00:00"), face, 32);
    EXPECT_EQ(time16.height(), 16);
    EXPECT_EQ(time32.height(), 32);
    EXPECT_GT(time16.width(), 8 * 5);
    EXPECT_LT(time16.width(), 8 * 16);
    EXPECT_NEAR(time32.width(), 2 * time16.width(), 2);
    EXPECT_GT(MeasureText(QStringLiteral("00-00-00 WWW"), face, 16).width(), MeasureText(QStringLiteral("00-00-00"), face, 16).width());
    EXPECT_EQ(MeasureText(QString(), face, 16).width(), 0);
    EXPECT_EQ(MeasureText(QStringLiteral("x"), face, 0), QSize());
}

} // namespace

// A window made as wide as its text in a given font.
#include "controls/FitWindowToText.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(FitWindowToText, WidthFollowsTheTextInTheFontPositionAndHeightStay)
{
    QWidget parent;
    QLabel label(QStringLiteral("DVR  2.1.5 (Rev 2.2)"), &parent);
    label.setGeometry(30, 40, 10, 17);
    QFont big;
    big.setPixelSize(30);
    FitWindowToText(&label, big);
    EXPECT_EQ(label.geometry(), QRect(30, 40, QFontMetrics(big).horizontalAdvance(label.text()), 17));
    EXPECT_NE(label.font().pixelSize(), 30);

    QPushButton button(QStringLiteral("Load"), &parent);
    button.setGeometry(5, 6, 300, 24);
    QFont small;
    small.setPixelSize(9);
    FitWindowToText(&button, small);
    EXPECT_EQ(button.geometry(), QRect(5, 6, QFontMetrics(small).horizontalAdvance("Load"), 24));
    FitWindowToText(nullptr, small);
}

}  // namespace

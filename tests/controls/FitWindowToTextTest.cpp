// A window made as wide as its text in a given font, and the pixels a text
// control lacks to show its whole text.
#include "controls/FitWindowToText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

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

// Each kind of text control measured in its own font: too narrow it lacks
// pixels, and made that much wider it lacks none; a wide one lacks none.
TEST(TextShortfall, NarrowControlsLackWhatTheirTextNeedsWideOnesNothing)
{
    QWidget parent;
    QFont font;
    font.setPixelSize(13);
    parent.setFont(font);
    const QString text = QStringLiteral("Check for update");
    QLabel label(text, &parent);
    QPushButton button(QStringLiteral("Check for &update"), &parent);
    QCheckBox check(text, &parent);
    QRadioButton radio(text, &parent);
    QGroupBox group(text, &parent);
    QComboBox combo(&parent);
    combo.addItems({QStringLiteral("No Text"), text});
    QWidget* const controls[] = {&label, &button, &check, &radio, &group, &combo};
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    for (QWidget* control : controls) {
        const char* name = control->metaObject()->className();
        control->ensurePolished();
        control->setGeometry(0, 0, textWidth / 2, 24);
        const int lacking = TextShortfall(control);
        EXPECT_GE(lacking, textWidth / 2) << name;
        // No style draws its frame, box or arrow in more than 60 pixels.
        EXPECT_LT(lacking, textWidth / 2 + 60) << name;
        control->resize(control->width() + lacking, 24);
        EXPECT_EQ(TextShortfall(control), 0) << name;
        control->resize(textWidth + 100, 24);
        EXPECT_EQ(TextShortfall(control), 0) << name;
    }
    // The mnemonic mark takes no room: the button needs what the label does
    // plus its frame, not a character more.
    button.setText(text);
    button.resize(textWidth / 2, 24);
    const int plain = TextShortfall(&button);
    button.setText(QStringLiteral("Check for &update"));
    EXPECT_EQ(TextShortfall(&button), plain);

    // Wrapped, rich-text and empty labels and other windows are not measured.
    label.resize(10, 24);
    label.setWordWrap(true);
    EXPECT_EQ(TextShortfall(&label), 0);
    QLabel rich(QStringLiteral("<b>Check for update</b>"), &parent);
    rich.resize(10, 24);
    EXPECT_EQ(TextShortfall(&rich), 0);
    QWidget plainWindow(&parent);
    plainWindow.setWindowTitle(text);
    plainWindow.resize(10, 24);
    EXPECT_EQ(TextShortfall(&plainWindow), 0);
}

}  // namespace

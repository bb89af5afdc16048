/*
 * Sizes widgets horizontally to their text. FitWindowToText sets the width to the text's advance
 * in a given font. TextShortfall measures in the widget's own font against the room its style
 * leaves for text, and GrowWindowToText widens by that shortfall. Labels, push buttons, check
 * boxes, radio buttons, non-editable combos and group boxes are measured; any other widget reports
 * no shortfall. Height and position are never changed.
 */
#include "controls/FitWindowToText.h"

#include "controls/CCheckComboBox.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QWidget>

#include <algorithm>

void FitWindowToText(QWidget* window, const QFont& font)
{
    if (!window)
        return;
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(window))
        text = button->text();
    else if (const auto* label = qobject_cast<const QLabel*>(window))
        text = label->text();
    else
        text = window->windowTitle();
    // The font is only measured with; the window keeps its own.
    const int width = QFontMetrics(font).horizontalAdvance(text);
    // The width becomes exactly the text advance, with nothing added for frame or padding, so an
    // empty text asks for width 0.
    window->resize(width, window->height());
}

namespace {

// The widest line of text; in a button or group title an '&' marks the
// mnemonic and takes no room ("&&" shows one '&').
int TextWidth(QString text, const QFont& font, bool mnemonic)
{
    if (mnemonic) {
        // A doubled '&' is parked as QChar(1) so removing single ones spares it, then turned back
        // into one '&': "A&&B &Save" is measured as "A&B Save".
        text.replace(QStringLiteral("&&"), QString(QChar(1)));
        text.remove(QLatin1Char('&'));
        text.replace(QChar(1), QLatin1Char('&'));
    }
    const QFontMetrics metrics(font);
    int widest = 0;
    // Each line is measured on its own; lines of 40 and 65 pixels give 65.
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

int ButtonTextRoom(const QAbstractButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(button))
        element = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(button))
        element = QStyle::SE_RadioButtonContents;
    int room = button->style()->subElementRect(element, &option, button).width();
    // An icon takes its width plus a 4-pixel gap out of the contents rectangle, leaving that much
    // less for the text.
    if (!button->icon().isNull())
        room -= button->iconSize().width() + 4;
    return room;
}

}  // namespace

int TextShortfall(const QWidget* window)
{
    int needed = 0;
    int room = 0;
    if (const auto* label = qobject_cast<const QLabel*>(window)) {
        if (label->text().isEmpty() || label->wordWrap() || Qt::mightBeRichText(label->text()))
            return 0;
        // A negative indent is Qt's automatic value and counts here as no indent.
        const int indent = label->indent() > 0 ? label->indent() : 0;
        // Only a label with a buddy shows a mnemonic, so only then are its '&' marks left out of
        // the width.
        needed = TextWidth(label->text(), label->font(), label->buddy() != nullptr);
        room = label->contentsRect().width() - 2 * label->margin() - indent;
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(window)) {
        // Tool buttons and other button classes are not measured and report 0.
        const bool textButton = qobject_cast<const QPushButton*>(button) || qobject_cast<const QCheckBox*>(button) ||
                                qobject_cast<const QRadioButton*>(button);
        if (!textButton || button->text().isEmpty())
            return 0;
        needed = TextWidth(button->text(), button->font(), true);
        room = ButtonTextRoom(button);
    } else if (const auto* combo = qobject_cast<const QComboBox*>(window)) {
        // A check combo's face sums up its choices; its items show in the
        // list only.
        if (combo->isEditable() || combo->count() == 0 || dynamic_cast<const CCheckComboBox*>(combo))
            return 0;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        // The face's text is drawn a pixel inside either side of the edit field.
        room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width() - 2;
        for (int i = 0; i < combo->count(); ++i) {
            const int icon = combo->itemIcon(i).isNull() ? 0 : combo->iconSize().width() + 4;
            // Needed is the widest item plus its icon and gap: items of 80 and 120 pixels, the
            // second with a 16-pixel icon, need 140.
            needed = std::max(needed, TextWidth(combo->itemText(i), combo->font(), false) + icon);
        }
    } else if (const auto* group = qobject_cast<const QGroupBox*>(window)) {
        if (group->title().isEmpty())
            return 0;
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        if (group->isCheckable())
            option.subControls |= QStyle::SC_GroupBoxCheckBox;
        needed = TextWidth(group->title(), group->font(), true);
        const QRect frame = group->rect();
        // The check box sub-control is included when checkable so the style places the label after
        // it, where the title really starts.
        const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        // The title starts where the style puts it and may run to the frame's
        // right edge.
        room = frame.right() + 1 - label.left();
    } else {
        return 0;
    }
    // Clamped at 0, never negative: needed 120 against room 100 gives 20, needed 90 gives 0.
    return std::max(0, needed - room);
}

void GrowWindowToText(QWidget* window)
{
    // A null window or one whose text fits yields 0 and is not resized.
    if (const int lacking = window ? TextShortfall(window) : 0)
        window->resize(window->width() + lacking, window->height());
}

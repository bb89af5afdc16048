/*
 * Holds the process-wide option copy, the live-update flag and the dialog font description. It
 * builds fonts from that description and caches the list colours.
 */
#include "services/AppGlobals.h"

#include <QApplication>
#include <QPalette>

OptionRecord GlobalOptions{};
bool LiveUpdateBuild = true;
DialogFontSpecData DialogFontSpec;

QFont MakeDialogFont(bool bold)
{
    // An empty face falls back to the application font's family.
    QFont font(DialogFontSpec.face.isEmpty() ? QApplication::font().family() : DialogFontSpec.face);
    // A negative or positive height both set the pixel size to its magnitude. A height of 0 keeps
    // the family's default size.
    if (DialogFontSpec.height < 0)
        font.setPixelSize(-DialogFontSpec.height);
    else if (DialogFontSpec.height > 0)
        font.setPixelSize(DialogFontSpec.height);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

const ListColors& GetListColors()
{
    // The colours are read from the palette on the first call only, so later palette changes are
    // not seen.
    static const ListColors colors = [] {
        const QPalette p = QApplication::palette();
        ListColors c;
        c.NormalTextColor = p.color(QPalette::Active, QPalette::Text);
        c.NormalBackColor = p.color(QPalette::Active, QPalette::Base);
        // The selected text takes the normal background colour, so a selection shows inverted
        // against the list.
        c.SelectedTextColor = c.NormalBackColor;
        c.SelectedBackColor = p.color(QPalette::Active, QPalette::Highlight);
        c.InactiveTextColor = p.color(QPalette::Active, QPalette::Dark);
        c.InactiveBackColor = p.color(QPalette::Active, QPalette::Button);
        return c;
    }();
    return colors;
}

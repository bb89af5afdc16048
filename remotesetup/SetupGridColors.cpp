/*
 * Builds the three text/background pairs from the application palette's active group. The palette
 * is read on every call, so a palette change shows at once.
 */
#include "remotesetup/SetupGridColors.h"

#include <QApplication>
#include <QPalette>

namespace {

QColor SystemColour(QPalette::ColorRole role)
{
    return QApplication::palette().color(QPalette::Active, role);
}

}  // namespace

CellInk NormalCellInk()
{
    return {SystemColour(QPalette::Text), SystemColour(QPalette::Base)};
}

CellInk SelectedCellInk()
{
    return {SystemColour(QPalette::Base), SystemColour(QPalette::Highlight)};
}

CellInk GreyedCellInk()
{
    return {SystemColour(QPalette::Dark), SystemColour(QPalette::Button)};
}

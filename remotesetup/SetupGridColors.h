// The colour pairs of the setup grids and their owner-drawn choice lists,
// taken from the system colours of the program's palette: normal text on
// the window colour, the selection as window-coloured text on the highlight,
// greyed text in the shadow colour on the button face.
#pragma once

#include <QColor>

struct CellInk {
    QColor text;
    QColor back;
};

CellInk NormalCellInk();
CellInk SelectedCellInk();
CellInk GreyedCellInk();

// Process-wide values of the program: the option block, the dialog font,
// the list colours and the live-update flag.
#pragma once

#include "db/DbRecords.h"

#include <QColor>
#include <QFont>
#include <QString>

constexpr const char* kAppTitle = "ZELMO";

// AUTOLOGON bits of the option block.
constexpr unsigned char kAutoLogonLoginBit = 0x01;     // log in the chosen user automatically
constexpr unsigned char kAutoLogonExitBit = 0x02;      // close without the password question
constexpr unsigned char kAutoLogonAbnormalBit = 0x04;  // log in again after an abnormal exit

// The in-memory copy of the one OPTION_TABLE row, all zero until loaded.
// Written only on the UI thread.
extern OptionRecord GlobalOptions;

// True when this build may check for live updates (edition stamp not 2710).
extern bool LiveUpdateBuild;

// The description every dialog makes its font from.
struct DialogFontSpecData {
    QString face;
    int height = 0;           // negative: character height in pixels
    unsigned char charSet = 0;
};
extern DialogFontSpecData DialogFontSpec;

// The dialog font from DialogFontSpec: weight 400, or 700 when bold.
QFont MakeDialogFont(bool bold = false);

// The six list colours, read once from the system palette on first use.
struct ListColors {
    QColor NormalTextColor;
    QColor NormalBackColor;
    QColor SelectedTextColor;
    QColor SelectedBackColor;
    QColor InactiveTextColor;
    QColor InactiveBackColor;
};
const ListColors& GetListColors();

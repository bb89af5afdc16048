// The number a cell's text starts with: its leading decimal digits, 0
// without any ("N/A" reads 0). Numbers beyond six digits stop growing.
#pragma once

#include <QString>

inline int LeadingNumber(QStringView text)
{
    int value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || value > 99999)
            break;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

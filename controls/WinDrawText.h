// Text drawing with the program's DrawText flags (DT_... of ControlDefs.h).
#pragma once

#include "platform/WinTypes.h"

#include <QRect>
#include <QString>

class QFontMetrics;
class QPainter;

// Draws text in rect with the painter's font and pen: DT_CENTER / DT_RIGHT
// choose the horizontal alignment, DT_VCENTER / DT_BOTTOM the vertical one of
// a single line (DT_SINGLELINE), DT_WORDBREAK breaks long lines; otherwise
// lines break only at line feeds ("\r\n" counts as one).
void DrawWinText(QPainter& painter, const QString& text, const QRect& rect, UINT flags);

// The size text takes when drawn with flags 0 (lines broken at line feeds).
QSize MeasureWinText(const QFontMetrics& metrics, const QString& text);

// A dialog control at its fixed pixel rectangle, with the dialog's font and
// its control id as its object name (none for 0).
#pragma once

#include <QFont>
#include <QString>

template <class T>
T* PlaceControl(T* control, int id, int x, int y, int width, int height, const QFont& font)
{
    if (id)
        control->setObjectName(QString::number(id));
    control->setGeometry(x, y, width, height);
    control->setFont(font);
    return control;
}

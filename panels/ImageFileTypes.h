// The picture file types the E-Map editor offers, and the file-dialog
// filters made from them.
#pragma once

#include <QString>

struct ImageFileType {
    int type;
    int readable;
    int writable;
    const char* description;
    const char* pattern;
};

// The rows in the order the file dialog lists them; the first row covers
// every type.
extern const ImageFileType ImageFileTypeTable[9];

// The pattern of a type, empty for an unknown one.
QString ImageTypePattern(int type);
// "description" NUL "pattern" NUL for each row that is readable (or, with
// readable 0, writable), in table order.
QString ImageTypeFilter(int readable);
// The same filter in the form Qt's file dialogs take
// ("description (*.a *.b);;...").
QString ImageTypeFilterForDialog(const QString& filter);

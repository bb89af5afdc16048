// Filling a setup page's property list: one row per property, with its name
// from the string table, its value text and its PropertyRowFlags.
#pragma once

#include "platform/WinTypes.h"

#include <QString>

#include <initializer_list>

class CPropertyListCtrl;

struct PropertyRow {
    UINT nameId;  // LoadLangString
    QString value;
    DWORD flags;
};

// Appends the rows after the list's last row.
void AppendPropertyRows(CPropertyListCtrl& list, std::initializer_list<PropertyRow> rows);

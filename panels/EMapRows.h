// Reading one row by its INDEX from a fixed table of the main file or its
// work copy, as the E-Map windows do for favourites, DVRs and users.
#pragma once

#include "db/DbTables.h"

#include <QString>

// Opens the table on "Select * From <table> Where INDEX = <index>"; true
// when that names a row, which the record then holds.
template <class Table>
bool OpenRowByIndex(Table& table, int index, bool workCopy = false)
{
    LONG rows = 0;
    return SUCCEEDED(table.Open(QString::asprintf("Select * From %s Where INDEX = %d", Table::kTable, index), workCopy)) &&
           SUCCEEDED(table.CountSelected(rows)) && rows > 0;
}

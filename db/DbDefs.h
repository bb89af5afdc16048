// Types, column kinds and result values shared by the database layer, the
// schema, the table classes and their users.
#pragma once

#include "platform/WinTypes.h"

#include <QString>
#include <QVariantList>
#include <cstddef>
#include <vector>

// Result values beyond the plain ones of platform/WinTypes.h.
constexpr HRESULT DB_S_ENDOFROWSET = 0x00040EC6;                               // no further row
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DB_E_BADCOLUMNID = static_cast<HRESULT>(0x80040E11u);       // no such column
constexpr HRESULT DB_E_BADROWHANDLE = static_cast<HRESULT>(0x80040E04u);      // no current row
constexpr HRESULT DB_E_ERRORSINCOMMAND = static_cast<HRESULT>(0x80040E14u);   // statement cannot be run
constexpr HRESULT DB_E_DELETEDROW = static_cast<HRESULT>(0x80040E23u);        // the current row was deleted
constexpr HRESULT DB_E_CONCURRENCYVIOLATION = static_cast<HRESULT>(0x80040E38u);  // the row changed since it was read
constexpr HRESULT DB_E_NOTABLE = static_cast<HRESULT>(0x80040E37u);           // table missing, or no valid table name
constexpr HRESULT DB_E_BADORDINAL = static_cast<HRESULT>(0x80040E55u);        // the table lacks a bound column
constexpr HRESULT DB_E_NOTOPEN = static_cast<HRESULT>(0x80040E71u);           // the connection is not open
constexpr HRESULT DB_E_FILEINUSE = static_cast<HRESULT>(0x80030020u);         // another connection holds the file
constexpr HRESULT DB_E_FILEEXISTS = static_cast<HRESULT>(0x80030050u);        // the file to create exists
constexpr HRESULT DB_E_FILECHANGED = static_cast<HRESULT>(0x80030021u);       // the file was written meanwhile
constexpr HRESULT DB_E_CANCELED = static_cast<HRESULT>(0x80040E4Eu);          // the operation was stopped

// Every SQLite failure becomes 0x80DB0000 | its (extended) result code; the
// database engine's failures are negative, its successes S_OK.
constexpr HRESULT DB_E_SQLITE_BASE = static_cast<HRESULT>(0x80DB0000u);
constexpr HRESULT HResultFromSqlite(int rc)
{
    if (rc == 0 || rc == 100 || rc == 101)  // SQLITE_OK, SQLITE_ROW, SQLITE_DONE
        return S_OK;
    if ((rc & 0xFF) == 7)                     // SQLITE_NOMEM
        return E_OUTOFMEMORY;
    return static_cast<HRESULT>(0x80DB0000u | static_cast<unsigned>(rc & 0xFFFF));
}
constexpr HRESULT DB_E_SQLITE_BUSY = HResultFromSqlite(5);
constexpr HRESULT DB_E_SQLITE_READONLY = HResultFromSqlite(8);
constexpr HRESULT DB_E_SQLITE_CORRUPT = HResultFromSqlite(11);
constexpr HRESULT DB_E_SQLITE_FULL = HResultFromSqlite(13);
constexpr HRESULT DB_E_SQLITE_CANTOPEN = HResultFromSqlite(14);
constexpr HRESULT DB_E_SQLITE_CONSTRAINT = HResultFromSqlite(19);
constexpr HRESULT DB_E_SQLITE_NOTADB = HResultFromSqlite(26);
// The primary SQLite result code inside a value made by HResultFromSqlite (0 for others).
constexpr int SqliteCodeOf(HRESULT hr)
{
    return (static_cast<unsigned>(hr) & 0xFFFF0000u) == 0x80DB0000u ? static_cast<int>(hr & 0xFF) : 0;
}

// Column kinds, numbered as the table-definition operations number them.
using DBTYPE = WORD;
constexpr DBTYPE DBTYPE_I2 = 2;       // 16-bit signed
constexpr DBTYPE DBTYPE_I4 = 3;       // 32-bit signed
constexpr DBTYPE DBTYPE_DATE = 7;     // OLE date (days since 1899-12-30), stored as REAL
constexpr DBTYPE DBTYPE_UI1 = 17;     // unsigned byte
constexpr DBTYPE DBTYPE_BYTES = 128;  // binary of the given size
constexpr DBTYPE DBTYPE_WSTR = 130;   // text of at most the given number of characters

// Values bound to the parameter markers (?) of a statement, in order:
// integers, double, QString (text), QByteArray (binary), QDate/QDateTime
// (as OLE date), a null QVariant (NULL).
using DbParams = QVariantList;

// One column of a table as GetTableColumnInfo reports it.
struct DbColumnInfo {
    QString name;
    int ordinal = 0;  // 1 = first column
    DBTYPE type = 0;
    int size = 0;     // characters for DBTYPE_WSTR, bytes otherwise (8 for DBTYPE_DATE)
};
using DbColumnList = std::vector<DbColumnInfo>;

// One column of a record layout: the column's name, kind and width as the
// table is created, and where the record keeps its value. A layout lists the
// columns in the table's order (first = ordinal 1).
struct DbColumnDesc {
    const char* name;
    DBTYPE type;
    int size;               // characters for DBTYPE_WSTR, bytes for DBTYPE_BYTES, else the type's size
    std::size_t offset;     // of the field in the record
    std::size_t fieldBytes; // size of the field (WSTR: (size + 1) * 2)
};
using DbLayout = std::vector<DbColumnDesc>;

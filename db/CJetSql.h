// Everything that knows the SQL dialect of the program's statements (the
// Access/Jet form they are written in) and how SQLite is told the same:
// statement translation, the count and delete rewrites, column type names.
#pragma once

#include "db/DbDefs.h"

#include <QString>

class CJetSql {
public:
    enum class Kind {
        Statement,    // sql holds one SQLite statement
        AlterColumn,  // change the type of table.column to type/size (table rebuild)
        DropColumn,   // drop table.column (table rebuild)
    };
    struct Result {
        HRESULT hr = S_OK;  // DB_E_ERRORSINCOMMAND when the text cannot be translated
        Kind kind = Kind::Statement;
        QString sql;
        QString table;
        QString column;
        DBTYPE type = 0;
        int size = 0;
    };

    // Translates one statement: reserved names used as column names are
    // quoted ("INDEX"), "Delete * From" loses its "*", #date# literals become
    // OLE date numbers, and the Jet type names of CREATE TABLE and ALTER TABLE
    // become this program's column definitions. Parameter markers (?), string
    // literals and quoted names are left as they are.
    static Result Translate(const QString& statement);

    // The statement counting the rows a select names: its select list is put
    // inside COUNT( ), its ORDER BY clause goes. Fails for a non-select.
    static Result CountStatement(const QString& select);

    // A select becomes the delete of the same rows (ORDER BY dropped); a
    // delete is kept. *run is false (and the result empty) for anything else.
    static Result DeleteStatement(const QString& statement, bool* run);

    // For a translated "SELECT * FROM <table> ..." gives the table name and
    // everything from FROM on. False for any other form.
    static bool SplitSelectAll(const QString& sql, QString* table, QString* fromClause);

    // "name" with inner quotes doubled.
    static QString QuoteName(const QString& name);

    // The definition of a column in CREATE TABLE / ADD COLUMN: a declared type
    // SQLite keeps text as text with (TEXT(n), with case-insensitive
    // comparison and a width check), and Jet names for the others (LONG,
    // SHORT, BYTE, DATETIME, BINARY(n)). Empty for an unknown type.
    static QString ColumnDefinition(const QString& name, DBTYPE type, int size);

    // The kind and size a Jet type name ("Long", "Text(32)", "Binary(16)",
    // "DateTime", ...) or a declared column type stands for.
    static bool ParseTypeName(const QString& typeText, DBTYPE* type, int* size);

    // The OLE date value of a Jet date literal's text (without the #s):
    // "yyyy-mm-dd[ hh:mm[:ss]]", "m/d/yyyy[ hh:mm[:ss]][ AM|PM]" or "hh:mm[:ss]".
    static bool ParseDateLiteral(const QString& text, double* oleDate);
};

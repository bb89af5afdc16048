// A table class: the record of one table, a rowset bound to it and the
// opening rules of that table (file, table name, default statement), all
// taken from the record type. The record's fields are members of the table
// object (table.m_DvrName). Construction zeroes the record; nothing is open.
#pragma once

#include "db/CDbRowset.h"
#include "db/DbRecords.h"
#include "db/DatabaseSchema.h"

#include <QString>

template <class Record>
class CDbTable : public Record, public CDbRowset {
public:
    CDbTable() : Record{}, CDbRowset(static_cast<Record*>(this), Record::Layout()) {}

    Record& Rec() { return *this; }
    const Record& Rec() const { return *this; }
    static const DbLayout& Layout() { return Record::Layout(); }

    // A fixed table of the main file (workCopy false) or its work copy. A
    // null statement selects the default one.
    HRESULT Open(const QString& statement = QString(), bool workCopy = false, const DbParams& params = {})
        requires(Record::kOpenKind == DbOpenKind::Main)
    {
        return OpenOn(MainDatabasePath(workCopy), statement.isNull() ? QString::asprintf(Record::kDefaultStatement, Record::kTable) : statement,
                      params);
    }

    // A table of the main file or work copy chosen by an INDEX (FAV_<n>,
    // USERDVR_<n>, ...; USER_MODE_TABLE rows of one user).
    HRESULT Open(int index, const QString& statement = QString(), bool workCopy = false, const DbParams& params = {})
        requires(Record::kOpenKind == DbOpenKind::MainIndexed)
    {
        if (!statement.isNull())
            return OpenOn(MainDatabasePath(workCopy), statement, params);
        if constexpr (Record::kTable != nullptr)
            return OpenOn(MainDatabasePath(workCopy), QString::asprintf(Record::kDefaultStatement, Record::kTable, index), params);
        else
            return OpenOn(MainDatabasePath(workCopy), QString::asprintf(Record::kDefaultStatement, index), params);
    }

    // The camera table of a DVR, named by its MAC text (six hexadecimal
    // digits); any other text names no table: DB_E_NOTABLE, nothing opened.
    HRESULT Open(const QString& macText, const QString& statement = QString(), bool workCopy = false, const DbParams& params = {})
        requires(Record::kOpenKind == DbOpenKind::MainMac)
    {
        const QString table = CameraTableName(macText);
        if (table.isEmpty())
            return DB_E_NOTABLE;
        return OpenOn(MainDatabasePath(workCopy),
                      statement.isNull() ? QString::asprintf(Record::kDefaultStatement, qPrintable(table)) : statement, params);
    }

    // The table of a file of its own (KUVEVENT.MDB, KUVLOG.MDB).
    HRESULT Open(const QString& statement = QString(), const DbParams& params = {})
        requires(Record::kOpenKind == DbOpenKind::OwnFile)
    {
        return OpenOn(DatabasePath(Record::kFile), statement.isNull() ? QString::asprintf(Record::kDefaultStatement, Record::kTable) : statement,
                      params);
    }

    // A table of the file at path, named by the caller (SYSTEM_LOG, EVENT_LOG).
    HRESULT Open(const QString& path, const QString& table, const QString& statement = QString(), const DbParams& params = {})
        requires(Record::kOpenKind == DbOpenKind::AnyFile)
    {
        return OpenOn(path, statement.isNull() ? QString::asprintf(Record::kDefaultStatement, qPrintable(table)) : statement, params);
    }
};

// A prepared SQLite statement on a connection, with parameter binding and
// typed column reads. Finalised by its destructor.
#pragma once

#include "db/DbDefs.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

class CDbSession;
struct sqlite3_stmt;

class CDbStatement {
public:
    CDbStatement() = default;
    ~CDbStatement();
    CDbStatement(const CDbStatement&) = delete;
    CDbStatement& operator=(const CDbStatement&) = delete;

    // Prepares one statement in SQLite's own form; text after it fails.
    HRESULT Prepare(CDbSession& session, const QString& sql);
    // Binds one value per parameter marker; a different number of values fails.
    HRESULT Bind(const DbParams& params);
    HRESULT BindValue(int position, const QVariant& value);  // position 1 = first marker
    // S_OK with a row, DB_S_ENDOFROWSET when done, else the failure.
    HRESULT Step();
    void Reset();
    void Finalize();
    bool IsPrepared() const { return m_stmt != nullptr; }

    int ColumnCount() const;
    bool IsNull(int column) const;  // column 0 = first
    qint64 Int(int column) const;
    double Double(int column) const;
    QString Text(int column) const;
    QByteArray Blob(int column) const;
    // The value as stored: qlonglong, double, QString, QByteArray or an invalid QVariant for NULL.
    QVariant Value(int column) const;

private:
    CDbSession* m_session = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

/*
 * Wraps one SQLite prepared statement. Prepare compiles a single statement on an open session,
 * Bind or BindValue attach parameter values, Step walks the result rows, and the column readers
 * read the current row. Engine failures go through the owning session's FailFromEngine. The object
 * alone owns the handle: Prepare, Finalize and the destructor release any earlier one, and Reset
 * rewinds the statement and clears its bindings so it can run again with new values. Column reads
 * need a row, that is, a Step that returned S_OK.
 */
#include "db/CDbStatement.h"

#include "db/CDbSession.h"
#include "platform/COleDateTime.h"

#include <sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QVariant>

CDbStatement::~CDbStatement()
{
    // Finalizing here means an object that goes out of scope never keeps a compiled statement
    // alive.
    Finalize();
}

HRESULT CDbStatement::Prepare(CDbSession& session, const QString& sql)
{
    // Releases any previous statement first, so a failed Prepare leaves the object with no
    // statement at all.
    Finalize();
    if (!session.IsOpen())
        return session.Fail(DB_E_NOTOPEN, QStringLiteral("the connection is not open"));
    // Bind, BindValue and Step report their errors through this session.
    m_session = &session;
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    // The byte length is passed, so the engine does not need a terminating zero. tail is set to
    // the text after the first complete statement.
    const int rc = sqlite3_prepare_v2(session.Handle(), utf8.constData(), static_cast<int>(utf8.size()), &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        Finalize();
        return session.FailFromEngine(rc);
    }
    // Blank or comment-only text compiles with SQLITE_OK but gives a null handle.
    if (!m_stmt)
        return session.Fail(DB_E_ERRORSINCOMMAND, QStringLiteral("empty statement"));
    // Only blanks or one semicolon may follow. Otherwise the second statement would be silently
    // ignored. "SELECT 1; " passes, while "SELECT 1; SELECT 2" fails.
    if (tail && QByteArray(tail).trimmed() != "" && QByteArray(tail).trimmed() != ";") {
        Finalize();
        return session.Fail(DB_E_ERRORSINCOMMAND, QStringLiteral("more than one statement"));
    }
    return S_OK;
}

HRESULT CDbStatement::Bind(const DbParams& params)
{
    if (!m_stmt)
        return DB_E_ERRORSINCOMMAND;
    // The engine's marker count must equal the number of values. Three plain ? markers need
    // exactly three values.
    if (sqlite3_bind_parameter_count(m_stmt) != params.size())
        return m_session->Fail(DB_E_ERRORSINCOMMAND, QStringLiteral("the statement has %1 parameter markers, %2 values were given")
                                                         .arg(sqlite3_bind_parameter_count(m_stmt))
                                                         .arg(params.size()));
    for (int i = 0; i < params.size(); ++i) {
        // SQLite positions start at 1, so value i goes to position i + 1. Binding stops at the
        // first failure, and values already bound stay in place.
        const HRESULT hr = BindValue(i + 1, params[i]);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT CDbStatement::BindValue(int position, const QVariant& value)
{
    if (!m_stmt)
        return DB_E_ERRORSINCOMMAND;
    int rc = SQLITE_OK;
    // An invalid QVariant and a null one both bind SQL NULL.
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, position);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            // Bool and every integer type go in as 64-bit integers, so true is stored as 1.
            rc = sqlite3_bind_int64(m_stmt, position, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, position, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite take its own copy. That is needed because bytes is
            // destroyed at the end of this case.
            rc = sqlite3_bind_blob(m_stmt, position, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate: {
            const QDate d = value.toDate();
            // A date is stored as the OLE date number of its midnight, the same form as
            // date-times.
            rc = sqlite3_bind_double(m_stmt, position, COleDateTime(d.year(), d.month(), d.day(), 0, 0, 0).m_dt);
            break;
        }
        case QMetaType::QDateTime:
            rc = sqlite3_bind_double(m_stmt, position, COleDateTime::FromQDateTime(value.toDateTime()).m_dt);
            break;
        // Any other type is bound as its UTF-8 text.
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, position, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    return rc == SQLITE_OK ? S_OK : m_session->FailFromEngine(rc);
}

HRESULT CDbStatement::Step()
{
    if (!m_stmt)
        return DB_E_ERRORSINCOMMAND;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return S_OK;
    if (rc == SQLITE_DONE)
        return DB_S_ENDOFROWSET;
    // The statement's own error code carries the detail (prepare_v2).
    return m_session->FailFromEngine(rc);
}

void CDbStatement::Reset()
{
    if (m_stmt) {
        // Resetting keeps the compiled statement. Clearing the bindings sets every parameter back
        // to NULL, so stale values never leak into the next run.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

void CDbStatement::Finalize()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
    // Nulling the pointer makes repeated Finalize calls do nothing.
    m_stmt = nullptr;
}

int CDbStatement::ColumnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

bool CDbStatement::IsNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 CDbStatement::Int(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double CDbStatement::Double(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

QString CDbStatement::Text(int column) const
{
    // The text is fetched before its byte count, the order SQLite requires for text. A NULL cell
    // gives a null QString.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    const int bytes = sqlite3_column_bytes(m_stmt, column);
    return text ? QString::fromUtf8(text, bytes) : QString();
}

QByteArray CDbStatement::Blob(int column) const
{
    const void* data = sqlite3_column_blob(m_stmt, column);
    const int bytes = sqlite3_column_bytes(m_stmt, column);
    // A NULL or zero-length blob gives an empty QByteArray.
    return data ? QByteArray(static_cast<const char*>(data), bytes) : QByteArray();
}

QVariant CDbStatement::Value(int column) const
{
    // Follows the type stored in this cell, not the declared column type. An integer cell in a
    // TEXT column still comes back as qlonglong.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(Int(column)));
    case SQLITE_FLOAT:
        return QVariant(Double(column));
    case SQLITE_TEXT:
        return QVariant(Text(column));
    case SQLITE_BLOB:
        return QVariant(Blob(column));
    default:
        return QVariant();
    }
}

/*
 * Binds a caller's record buffer, described by a layout of typed fields at byte offsets, to a
 * rowset over one SQLite table opened with a SELECT * statement. OpenOn lists the rowids the
 * statement yields, in its order, into m_keys. Each move then re-reads one row by rowid into the
 * record, and drops keys whose rows have gone. SetData and Delete write only while the row still
 * holds m_original, the values last fetched, and Insert appends the new rowid. m_changes counts
 * layout changes, removals at the front and appends for whoever tracks positions, and a
 * process-wide table counts opens per file and table.
 */
#include "db/CDbRowset.h"

#include "db/CJetSql.h"
#include "db/DatabaseLayer.h"
#include "db/DbRecords.h"
#include "platform/COleDateTime.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Views the bytes at c.offset in the record as a T; the layout must match the record the caller
// passed in.
template <class T>
T& FieldAt(void* record, const DbColumnDesc& c)
{
    return *reinterpret_cast<T*>(static_cast<char*>(record) + c.offset);
}

// The rowsets opened, by file and table (OpenKey).
struct OpenCounts {
    QMutex mutex;
    QHash<QString, quint64> counts;
};

// A function-local static is built on first use, and C++ makes that first construction
// thread-safe.
OpenCounts& TheOpenCounts()
{
    static OpenCounts counts;
    return counts;
}

// The file's registry path and the upper-cased table, split by a newline, so "Items" and "ITEMS"
// share one count.
QString OpenKey(const QString& path, const QString& table)
{
    return CDbSession::RegistryPath(path) + QLatin1Char('\n') + table.toUpper();
}

}  // namespace

// 0 for a pair never opened. OpenOn counts an open as soon as its statement names a table, even
// when a later step fails.
quint64 CDbRowset::TimesOpenedOn(const QString& path, const QString& table)
{
    OpenCounts& c = TheOpenCounts();
    QMutexLocker lock(&c.mutex);
    return c.counts.value(OpenKey(path, table));
}

CDbRowset::CDbRowset(void* record, const DbLayout& layout) : m_record(record), m_layout(layout) {}

CDbRowset::~CDbRowset()
{
    Close();
}

// Also called on an already closed rowset. m_highestKey goes to the smallest long long, so the
// first key read always exceeds it, and the layout counter moves so observers drop their
// positions.
void CDbRowset::Close()
{
    m_fetch.Finalize();
    m_update.Finalize();
    m_insert.Finalize();
    m_delete.Finalize();
    CloseDatabase(m_session);
    m_statement.clear();
    m_params.clear();
    m_table.clear();
    m_columnNames.clear();
    m_widths.clear();
    m_keys.clear();
    m_highestKey = std::numeric_limits<long long>::min();
    m_original.clear();
    m_match.clear();
    m_pos = -1;
    m_where = Position::BeforeFirst;
    m_openVersion = -1;
    ++m_changes.layout;
}

// Erasing index 0 shifts every later position by one, which observers can follow as
// removedAtFront; an erase elsewhere counts as a layout change.
void CDbRowset::EraseKey(std::size_t i)
{
    m_keys.erase(m_keys.begin() + static_cast<std::ptrdiff_t>(i));
    if (i == 0)
        ++m_changes.removedAtFront;
    else
        ++m_changes.layout;
}

// Every failure closes the rowset again, so a failed open leaves it closed with an error set on
// the session.
HRESULT CDbRowset::OpenOn(const QString& path, const QString& statement, const DbParams& params)
{
    Close();
    HRESULT hr = OpenDatabase(path, DatabasePassword(), m_session);
    if (FAILED(hr)) {
        Close();
        return hr;
    }
    m_statement = statement;
    m_params = params;

    // Only SELECT * FROM one table is accepted; SplitSelectAll yields the table and the FROM
    // clause with its filter and order, reused below to list rowids.
    const CJetSql::Result t = CJetSql::Translate(statement);
    QString fromClause;
    if (FAILED(t.hr) || t.kind != CJetSql::Kind::Statement || !CJetSql::SplitSelectAll(t.sql, &m_table, &fromClause)) {
        hr = m_session.Fail(DB_E_ERRORSINCOMMAND, QStringLiteral("a rowset needs SELECT * FROM one table"));
        Close();
        return hr;
    }
    {
        OpenCounts& c = TheOpenCounts();
        QMutexLocker lock(&c.mutex);
        ++c.counts[OpenKey(path, m_table)];
    }
    DbColumnList columns;
    hr = GetTableColumnInfo(m_session, m_table, columns);
    // Layout entry i binds table column i by position; a layout may bind fewer columns than the
    // table has, never more.
    if (SUCCEEDED(hr) && columns.size() < m_layout.size())
        hr = m_session.Fail(DB_E_BADORDINAL, QStringLiteral("the table has fewer columns than the record binds"));
    if (FAILED(hr)) {
        Close();
        return hr;
    }
    for (std::size_t i = 0; i < m_layout.size(); ++i) {
        const DbColumnDesc& c = m_layout[i];
        m_columnNames << columns[i].name;
        int width = 0;
        if (c.type == DBTYPE_WSTR || c.type == DBTYPE_BYTES) {
            // A WSTR field of 42 bytes holds 21 char16_t, one kept for the terminator, so width
            // 20. A matching column declared with size 10 narrows it to 10. BYTES width is the
            // field's byte count.
            width = static_cast<int>(c.type == DBTYPE_WSTR ? c.fieldBytes / sizeof(char16_t) - 1 : c.fieldBytes);
            if (columns[i].type == c.type && columns[i].size > 0)
                width = std::min(width, columns[i].size);
        }
        m_widths.push_back(width);
    }
    // IS rather than = makes NULL match NULL, so a row holding NULLs can still be found by SetData
    // and Delete.
    m_match = QStringLiteral("rowid = ?");
    for (const QString& name : m_columnNames)
        m_match += QStringLiteral(" AND %1 IS ?").arg(CJetSql::QuoteName(name));

    // The rows the statement names, in its order, as of this version.
    m_openVersion = FileVersion();
    CDbStatement keys;
    hr = keys.Prepare(m_session, QStringLiteral("SELECT rowid ") + fromClause);
    if (SUCCEEDED(hr))
        hr = keys.Bind(params);
    while (SUCCEEDED(hr) && (hr = keys.Step()) == S_OK) {
        m_keys.push_back(keys.Int(0));
        m_highestKey = std::max(m_highestKey, m_keys.back());
    }
    if (SUCCEEDED(hr))
        hr = m_fetch.Prepare(m_session, QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(CJetSql::QuoteName(m_table)));
    if (FAILED(hr)) {
        Close();
        return hr;
    }
    ++m_changes.layout;
    // Its result is dropped: an empty selection still opens with S_OK and ends AfterLast.
    MoveFirst();
    return S_OK;
}

// Column i of m_fetch is layout entry i, since SELECT * returns the table's columns in order.
// Integers are cast down, so 300 read into a UI1 field becomes 44. Blobs longer than the field are
// cut, and shorter ones are zero-padded.
void CDbRowset::ReadRecord()
{
    for (std::size_t i = 0; i < m_layout.size(); ++i) {
        const DbColumnDesc& c = m_layout[i];
        const int col = static_cast<int>(i);
        switch (c.type) {
        case DBTYPE_I4:
            FieldAt<std::int32_t>(m_record, c) = static_cast<std::int32_t>(m_fetch.Int(col));
            break;
        case DBTYPE_I2:
            FieldAt<std::int16_t>(m_record, c) = static_cast<std::int16_t>(m_fetch.Int(col));
            break;
        case DBTYPE_UI1:
            FieldAt<std::uint8_t>(m_record, c) = static_cast<std::uint8_t>(m_fetch.Int(col));
            break;
        case DBTYPE_DATE: {
            COleDateTime& date = FieldAt<COleDateTime>(m_record, c);
            date.m_dt = m_fetch.Double(col);
            date.SetStatus(COleDateTime::valid);
            break;
        }
        case DBTYPE_WSTR:
            StoreFieldText(&FieldAt<char16_t>(m_record, c), c.fieldBytes / sizeof(char16_t), m_fetch.Text(col));
            break;
        case DBTYPE_BYTES: {
            char* field = &FieldAt<char>(m_record, c);
            const QByteArray bytes = m_fetch.Blob(col);
            std::memset(field, 0, c.fieldBytes);
            std::memcpy(field, bytes.constData(), std::min<std::size_t>(static_cast<std::size_t>(bytes.size()), c.fieldBytes));
            break;
        }
        default:
            break;
        }
    }
}

// DB_S_ENDOFROWSET when the rowid no longer exists. On a hit m_original keeps every bound column's
// value for the next write's match. The reset at the end keeps the statement from holding a read
// open.
HRESULT CDbRowset::FetchKey(long long key, bool intoRecord)
{
    m_fetch.Reset();
    HRESULT hr = m_fetch.BindValue(1, key);
    if (SUCCEEDED(hr))
        hr = m_fetch.Step();
    if (hr == S_OK) {
        m_original.clear();
        for (std::size_t i = 0; i < m_layout.size(); ++i)
            m_original << m_fetch.Value(static_cast<int>(i));
        if (intoRecord)
            ReadRecord();
    }
    m_fetch.Reset();
    return hr;
}

// Binds one value per layout entry from firstPosition on. Text is cut to its column width, bytes
// always bind exactly width bytes, trailing zeros included, and an unknown type binds a null
// value.
HRESULT CDbRowset::BindRecord(CDbStatement& stmt, int firstPosition)
{
    for (std::size_t i = 0; i < m_layout.size(); ++i) {
        const DbColumnDesc& c = m_layout[i];
        QVariant value;
        switch (c.type) {
        case DBTYPE_I4:
            value = static_cast<qint64>(FieldAt<std::int32_t>(m_record, c));
            break;
        case DBTYPE_I2:
            value = static_cast<qint64>(FieldAt<std::int16_t>(m_record, c));
            break;
        case DBTYPE_UI1:
            value = static_cast<qint64>(FieldAt<std::uint8_t>(m_record, c));
            break;
        case DBTYPE_DATE:
            value = FieldAt<COleDateTime>(m_record, c).m_dt;
            break;
        case DBTYPE_WSTR:
            value = LoadFieldText(&FieldAt<char16_t>(m_record, c), c.fieldBytes / sizeof(char16_t), static_cast<std::size_t>(m_widths[i]));
            break;
        case DBTYPE_BYTES:
            value = QByteArray(&FieldAt<char>(m_record, c), m_widths[i]);
            break;
        default:
            break;
        }
        const HRESULT hr = stmt.BindValue(firstPosition + static_cast<int>(i), value);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

// Rows gone since the listing are erased as they are met. Forward, the erase slides the next key
// into index i; backward, i steps down. With keys [5,7,9] and row 7 gone, FetchFrom(1, 1) erases
// it and fetches 9 at index 1. Running out leaves AfterLast at size() or BeforeFirst at -1.
HRESULT CDbRowset::FetchFrom(long long i, int direction)
{
    if (!IsOpen())
        return DB_E_NOTOPEN;
    while (i >= 0 && i < static_cast<long long>(m_keys.size())) {
        const HRESULT hr = FetchKey(m_keys[static_cast<std::size_t>(i)], true);
        if (hr == S_OK) {
            m_pos = i;
            m_where = Position::OnRow;
            return S_OK;
        }
        if (hr != DB_S_ENDOFROWSET)
            return hr;
        // The row was deleted elsewhere: it leaves the rowset.
        EraseKey(static_cast<std::size_t>(i));
        if (direction < 0)
            --i;
    }
    if (direction > 0) {
        m_where = Position::AfterLast;
        m_pos = static_cast<long long>(m_keys.size());
    } else {
        m_where = Position::BeforeFirst;
        m_pos = -1;
    }
    return DB_S_ENDOFROWSET;
}

HRESULT CDbRowset::MoveFirst()
{
    return FetchFrom(0, 1);
}

HRESULT CDbRowset::MoveLast()
{
    return FetchFrom(static_cast<long long>(m_keys.size()) - 1, -1);
}

HRESULT CDbRowset::MoveNext()
{
    switch (m_where) {
    case Position::BeforeFirst:
        return FetchFrom(0, 1);
    case Position::OnRow:
        return FetchFrom(m_pos + 1, 1);
    // Delete erased the current key, so m_pos already indexes the row after it.
    case Position::Deleted:
        return FetchFrom(m_pos, 1);
    case Position::AfterLast:
        break;
    }
    return IsOpen() ? DB_S_ENDOFROWSET : DB_E_NOTOPEN;
}

HRESULT CDbRowset::MovePrev()
{
    switch (m_where) {
    case Position::BeforeFirst:
        break;
    case Position::OnRow:
    case Position::Deleted:
        return FetchFrom(m_pos - 1, -1);
    case Position::AfterLast:
        return FetchFrom(static_cast<long long>(m_keys.size()) - 1, -1);
    }
    return IsOpen() ? DB_S_ENDOFROWSET : DB_E_NOTOPEN;
}

// Out of range returns DB_S_ENDOFROWSET and keeps the current position.
HRESULT CDbRowset::MoveTo(LONG position)
{
    if (!IsOpen())
        return DB_E_NOTOPEN;
    if (position < 0 || position >= static_cast<long long>(m_keys.size()))
        return DB_S_ENDOFROWSET;
    return FetchFrom(position, 1);
}

// SQLite changes data_version only for commits made by other connections, so writes through this
// rowset's own session leave it unchanged; -1 when it cannot be read.
long long CDbRowset::FileVersion()
{
    CDbStatement pragma;
    if (FAILED(pragma.Prepare(m_session, QStringLiteral("PRAGMA data_version"))) || pragma.Step() != S_OK)
        return -1;
    return pragma.Int(0);
}

bool CDbRowset::WrittenElsewhere()
{
    return IsOpen() && FileVersion() != m_openVersion;
}

long long CDbRowset::KeyAt(LONG position) const
{
    return position >= 0 && position < RowCount() ? m_keys[static_cast<std::size_t>(position)] : -1;
}

LONG CDbRowset::PositionOfKey(long long key) const
{
    const auto found = std::find(m_keys.begin(), m_keys.end(), key);
    return found == m_keys.end() ? -1 : static_cast<LONG>(found - m_keys.begin());
}

// Before the first or after the last row there is no row to act on: DB_E_BADROWHANDLE.
HRESULT CDbRowset::CheckCurrentRow() const
{
    if (!IsOpen())
        return DB_E_NOTOPEN;
    if (m_where == Position::Deleted)
        return DB_E_DELETEDROW;
    return m_where == Position::OnRow ? S_OK : DB_E_BADROWHANDLE;
}

// Re-reads the current row into the record, overwriting unsaved edits and refreshing m_original; a
// vanished row reports DB_E_DELETEDROW and the position stays.
HRESULT CDbRowset::GetData()
{
    if (const HRESULT hr = CheckCurrentRow(); FAILED(hr))
        return hr;
    const HRESULT hr = FetchKey(m_keys[static_cast<std::size_t>(m_pos)], true);
    return hr == DB_S_ENDOFROWSET ? DB_E_DELETEDROW : hr;
}

// Binds the rowid, then m_original in layout order, which is the placeholder order of m_match.
HRESULT CDbRowset::BindMatch(CDbStatement& stmt, int firstPosition)
{
    HRESULT hr = stmt.BindValue(firstPosition, m_keys[static_cast<std::size_t>(m_pos)]);
    for (int i = 0; SUCCEEDED(hr) && i < m_original.size(); ++i)
        hr = stmt.BindValue(firstPosition + 1 + i, m_original[i]);
    return hr;
}

// A write yields no row, so its end of rows counts as success; the reset frees the statement for
// its next use.
HRESULT CDbRowset::Run(CDbStatement& stmt)
{
    const HRESULT hr = stmt.Step();
    stmt.Reset();
    return hr == DB_S_ENDOFROWSET ? S_OK : hr;
}

// Run after a write matched no row: the row still existing means another connection changed its
// values; otherwise it was deleted.
HRESULT CDbRowset::Unchanged()
{
    CDbStatement probe;
    HRESULT hr = probe.Prepare(m_session, QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ?").arg(CJetSql::QuoteName(m_table)));
    if (SUCCEEDED(hr))
        hr = probe.BindValue(1, m_keys[static_cast<std::size_t>(m_pos)]);
    if (SUCCEEDED(hr))
        hr = probe.Step();
    if (FAILED(hr))
        return hr;
    return hr == S_OK ? DB_E_CONCURRENCYVIOLATION : DB_E_DELETEDROW;
}

// Placeholders 1 to n take the record, and n+1 on take the rowid and original values. The UPDATE
// is prepared once and reused until Close.
HRESULT CDbRowset::SetData()
{
    if (const HRESULT hr = CheckCurrentRow(); FAILED(hr))
        return hr;
    HRESULT hr = S_OK;
    if (!m_update.IsPrepared()) {
        QStringList sets;
        for (const QString& name : m_columnNames)
            sets << CJetSql::QuoteName(name) + QStringLiteral(" = ?");
        hr = m_update.Prepare(m_session, QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(CJetSql::QuoteName(m_table), sets.join(QStringLiteral(", ")), m_match));
    }
    m_update.Reset();
    if (SUCCEEDED(hr))
        hr = BindRecord(m_update, 1);
    if (SUCCEEDED(hr))
        hr = BindMatch(m_update, static_cast<int>(m_layout.size()) + 1);
    if (SUCCEEDED(hr))
        hr = Run(m_update);
    if (FAILED(hr))
        return hr;
    if (sqlite3_changes(m_session.Handle()) == 0)
        return Unchanged();
    // What the row now holds is what a later write must find.
    FetchKey(m_keys[static_cast<std::size_t>(m_pos)], false);
    return S_OK;
}

// Inserting never moves the current row unless makeCurrent; the new key always goes to the end,
// whatever the statement's order.
HRESULT CDbRowset::Insert(bool makeCurrent)
{
    if (!IsOpen())
        return DB_E_NOTOPEN;
    HRESULT hr = S_OK;
    if (!m_insert.IsPrepared()) {
        QStringList names;
        QStringList markers;
        for (const QString& name : m_columnNames) {
            names << CJetSql::QuoteName(name);
            markers << QStringLiteral("?");
        }
        hr = m_insert.Prepare(m_session, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                             .arg(CJetSql::QuoteName(m_table), names.join(QStringLiteral(", ")), markers.join(QStringLiteral(", "))));
    }
    m_insert.Reset();
    if (SUCCEEDED(hr))
        hr = BindRecord(m_insert, 1);
    if (SUCCEEDED(hr))
        hr = Run(m_insert);
    if (FAILED(hr))
        return hr;
    // With keys [3,5,8] and row 8 deleted elsewhere, the table can give the new row 8 again. The
    // loop erases index 2: if that was the current row it becomes Deleted, and a current row past
    // it moves down one.
    const long long key = sqlite3_last_insert_rowid(m_session.Handle());
    // A row deleted elsewhere may have left its rowid to the new row: that
    // stale entry goes. (A rowid above every one held cannot be stale, and
    // that is what the table gives a new row unless its last row went.)
    for (std::size_t i = 0; key <= m_highestKey && i < m_keys.size(); ++i) {
        if (m_keys[i] != key)
            continue;
        EraseKey(i);
        const long long at = static_cast<long long>(i);
        if (m_where == Position::OnRow && at == m_pos)
            m_where = Position::Deleted;
        else if ((m_where == Position::OnRow || m_where == Position::Deleted) && at < m_pos)
            --m_pos;
        break;
    }
    m_keys.push_back(key);
    m_highestKey = std::max(m_highestKey, key);
    ++m_changes.appended;
    if (makeCurrent) {
        m_pos = static_cast<long long>(m_keys.size()) - 1;
        m_where = Position::OnRow;
        FetchKey(key, false);
    } else if (m_where == Position::AfterLast) {
        m_pos = static_cast<long long>(m_keys.size());
    }
    return S_OK;
}

// A row another connection already deleted still leaves the rowset, with DB_E_DELETEDROW returned;
// a row another connection changed stays, with DB_E_CONCURRENCYVIOLATION.
HRESULT CDbRowset::Delete()
{
    if (const HRESULT hr = CheckCurrentRow(); FAILED(hr))
        return hr;
    HRESULT hr = S_OK;
    if (!m_delete.IsPrepared())
        hr = m_delete.Prepare(m_session, QStringLiteral("DELETE FROM %1 WHERE %2").arg(CJetSql::QuoteName(m_table), m_match));
    m_delete.Reset();
    if (SUCCEEDED(hr))
        hr = BindMatch(m_delete, 1);
    if (SUCCEEDED(hr))
        hr = Run(m_delete);
    if (FAILED(hr))
        return hr;
    if (sqlite3_changes(m_session.Handle()) == 0) {
        hr = Unchanged();
        if (hr != DB_E_DELETEDROW)
            return hr;  // changed by another connection: kept
    }
    EraseKey(static_cast<std::size_t>(m_pos));
    m_where = Position::Deleted;
    return hr;
}

// Acts on the whole statement in the database; m_keys is not updated.
HRESULT CDbRowset::DeleteSelected()
{
    return DeleteRows(m_session, m_statement, m_params);
}

HRESULT CDbRowset::CountSelected(LONG& count)
{
    return CountRows(m_session, m_statement, count, m_params);
}

// The count is clamped to the keys held: 10 on a rowset of 4 deletes 4, and 0 or less does
// nothing. All deletes share one transaction; on failure it is rolled back and m_keys stays as it
// was. Rows already gone are no error.
HRESULT CDbRowset::DeleteFirstRows(LONG count)
{
    if (!IsOpen())
        return DB_E_NOTOPEN;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max<LONG>(count, 0)), m_keys.size());
    if (n == 0)
        return S_OK;
    HRESULT hr = BeginTransaction();
    CDbStatement remove;
    if (SUCCEEDED(hr))
        hr = remove.Prepare(m_session, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(CJetSql::QuoteName(m_table)));
    for (std::size_t i = 0; SUCCEEDED(hr) && i < n; ++i) {
        remove.Reset();
        hr = remove.BindValue(1, m_keys[i]);
        if (SUCCEEDED(hr))
            hr = Run(remove);
    }
    remove.Finalize();
    if (SUCCEEDED(hr))
        hr = CommitTransaction();
    if (FAILED(hr)) {
        RollbackTransaction();
        return hr;
    }
    m_keys.erase(m_keys.begin(), m_keys.begin() + static_cast<std::ptrdiff_t>(n));
    m_changes.removedAtFront += static_cast<long long>(n);
    m_pos = -1;
    m_where = Position::BeforeFirst;
    return S_OK;
}

// IMMEDIATE takes SQLite's write lock at once, so the writes inside cannot fail later while
// upgrading a read lock.
HRESULT CDbRowset::BeginTransaction()
{
    if (!IsOpen())
        return DB_E_NOTOPEN;
    return m_session.ExecuteNative(QStringLiteral("BEGIN IMMEDIATE"));
}

HRESULT CDbRowset::CommitTransaction()
{
    if (!IsOpen())
        return DB_E_NOTOPEN;
    return m_session.ExecuteNative(QStringLiteral("COMMIT"));
}

void CDbRowset::RollbackTransaction()
{
    // ROLLBACK runs only while a transaction is open, since a failed step may already have ended
    // it.
    if (IsOpen() && !sqlite3_get_autocommit(m_session.Handle()))
        m_session.ExecuteNative(QStringLiteral("ROLLBACK"));
}

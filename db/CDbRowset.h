// A scrollable, updatable rowset over one table, bound to a record through
// the record's layout (column n of the table = n-th entry of the layout).
// It owns its connection. The rows a statement names are fixed when it is
// opened (their rowids, in the statement's order); moves read the row into
// the record, writes go back to the same row. Rows inserted through the
// rowset are added at its end; rows that vanished meanwhile are skipped. A
// write or delete reaches the current row only while it still holds what was
// read: a row another connection changed or deleted meanwhile is left alone.
#pragma once

#include "db/CDbSession.h"
#include "db/CDbStatement.h"
#include "db/DbDefs.h"

#include <QString>
#include <QStringList>
#include <limits>
#include <vector>

class CDbRowset {
public:
    virtual ~CDbRowset();
    CDbRowset(const CDbRowset&) = delete;
    CDbRowset& operator=(const CDbRowset&) = delete;

    // Opens its own connection on the file with DatabasePassword() and runs
    // the statement, which selects every column of one table ("SELECT * FROM
    // <table> ..."), with its parameters. Positioned on the first row when
    // there is one (the record keeps its content otherwise). On failure
    // everything is released again.
    HRESULT OpenOn(const QString& path, const QString& statement, const DbParams& params = {});
    // Releases the rowset and the connection; the object can be opened again.
    void Close();
    bool IsOpen() const { return m_session.IsOpen(); }

    // S_OK on a row (read into the record), DB_S_ENDOFROWSET past either end
    // (the record is left as it was), or a failure.
    HRESULT MoveFirst();
    HRESULT MoveNext();
    HRESULT MovePrev();
    HRESULT MoveLast();
    // Row number `position` (0 = first) of the rowset.
    HRESULT MoveTo(LONG position);
    // Reads the current row into the record again.
    HRESULT GetData();
    // Writes the record to the current row. Texts longer than their column
    // are cut to its width. DB_E_CONCURRENCYVIOLATION when another connection
    // changed the row since it was read, DB_E_DELETEDROW when it is gone.
    HRESULT SetData();
    // Adds the record as a new row at the end of the rowset; the current row
    // stays unless makeCurrent.
    HRESULT Insert(bool makeCurrent = false);
    // Deletes the current row; the next MoveNext gives the row after it.
    HRESULT Delete();
    // Deletes every row the rowset's statement names (DeleteRows).
    HRESULT DeleteSelected();
    // Counts the rows the rowset's statement names (CountRows).
    HRESULT CountSelected(LONG& count);

    // The rows the rowset holds: those named when it was opened, less those
    // deleted and plus those inserted through it (no look at the table).
    LONG RowCount() const { return static_cast<LONG>(m_keys.size()); }

    // How the rows have changed, for a list that shows them and follows
    // along without reading them again: the counts of rows added at the end
    // and removed from the front (so far, never reset), and a layout number
    // that any other change moves on (an open or close, a row deleted in the
    // middle or found gone); then the rows are to be counted again.
    struct Changes {
        unsigned long long layout = 0;
        long long appended = 0;
        long long removedAtFront = 0;
        bool operator==(const Changes&) const = default;
    };
    const Changes& RowChanges() const { return m_changes; }
    // Another connection committed to the file since the rowset was opened:
    // its rows may no longer be the table's (this connection's own writes
    // do not count).
    bool WrittenElsewhere();

    // The row at a position (its rowid), -1 past either end; and the
    // position of a row, -1 when the rowset does not hold it (a search
    // through the rows it holds, no look at the table).
    long long KeyAt(LONG position) const;
    LONG PositionOfKey(long long key) const;
    // Deletes the first count rows of the rowset in one transaction, by
    // row only (what they hold is not compared); all or none. The rowset
    // is then before its first row.
    HRESULT DeleteFirstRows(LONG count);
    // A transaction around a batch of writes through the rowset; a rollback
    // leaves the rowset's rows as the table has them only after a reopen.
    HRESULT BeginTransaction();
    HRESULT CommitTransaction();
    void RollbackTransaction();

    CDbSession& Session() { return m_session; }
    const QString& Statement() const { return m_statement; }
    const DbParams& Params() const { return m_params; }
    const QString& TableName() const { return m_table; }

    // How many rowsets this program opened on the table of the file since it
    // started (each a read of the rows its statement names).
    static quint64 TimesOpenedOn(const QString& path, const QString& table);

protected:
    CDbRowset(void* record, const DbLayout& layout);

private:
    enum class Position { BeforeFirst, OnRow, Deleted, AfterLast };
    // Drops the key at index i: counted as removed at the front for i = 0.
    void EraseKey(std::size_t i);
    // Reads the row of key index i, skipping rows that vanished in the given
    // direction (+1 / -1).
    HRESULT FetchFrom(long long i, int direction);
    // Reads the row of a key into m_original (and the record when asked);
    // DB_S_ENDOFROWSET when it no longer exists.
    HRESULT FetchKey(long long key, bool intoRecord);
    void ReadRecord();
    HRESULT BindRecord(CDbStatement& stmt, int firstPosition);
    // Binds rowid and the values last read after the first `firstPosition - 1` markers.
    HRESULT BindMatch(CDbStatement& stmt, int firstPosition);
    HRESULT Run(CDbStatement& stmt);
    // The file's version as this connection sees it (-1 unknown).
    long long FileVersion();
    // S_OK while on a row, else why not.
    HRESULT CheckCurrentRow() const;
    // The result of an update or delete of the current row that changed nothing.
    HRESULT Unchanged();

    void* m_record;
    const DbLayout& m_layout;
    CDbSession m_session;
    QString m_statement;
    DbParams m_params;
    QString m_table;
    QStringList m_columnNames;      // the table's names of the bound columns
    std::vector<int> m_widths;      // width of each bound text or binary column
    std::vector<long long> m_keys;  // rowids in the statement's order
    // No key of m_keys is above this (the highest it ever held).
    long long m_highestKey = std::numeric_limits<long long>::min();
    QVariantList m_original;        // the current row's bound columns as last read
    QString m_match;                // "rowid = ? AND <column> IS ? ..."
    long long m_pos = -1;
    Position m_where = Position::BeforeFirst;
    Changes m_changes;
    long long m_openVersion = -1;
    CDbStatement m_fetch;
    CDbStatement m_update;
    CDbStatement m_insert;
    CDbStatement m_delete;
};

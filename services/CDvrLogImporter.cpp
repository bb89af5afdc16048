/*
 * Moves the fixed-size entries of a downloaded DVR log file into a database table, off the
 * user-interface thread. The constructor makes the database if it is missing, then starts a worker
 * that runs Import and posts the result code and the kind to the notify window. Import hands the
 * work to ImportEntries, which reads the whole file and walks its entries from last to first. It
 * stores them through one prepared insert inside a single transaction. The shared m_running flag
 * lets the destructor stop that loop with a rollback. Done and empty results delete the file; a
 * failed result keeps it for a later import.
 */
#include "services/CDvrLogImporter.h"

#include "services/DvrLogFile.h"

#include "db/DatabaseSchema.h"
#include "db/CDbStatement.h"
#include "db/CJetSql.h"
#include "db/DbTables.h"
#include "platform/AppFolder.h"
#include "platform/CMessageTarget.h"
#include "services/DatabasePreparation.h"
#include "services/ViewMessages.h"

#include <QFile>
#include <QLoggingCategory>
#include <QStringList>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcDvrLogDownload)

CDvrLogImporter::CDvrLogImporter(HWND notify, const QString& macText, int kind)
    : m_notify(notify), m_kind(kind), m_fileName(DvrLogTempFileName(macText, kind)), m_database(DvrLogDatabaseName(macText))
{
    // A database is made only when it is missing and the MAC text is not empty; with empty text
    // ImportEntries then finds no database and reports kImportFailed.
    if (!FileExists(m_database) && !macText.isEmpty())
        EnsureDvrLogDatabase(macText);
    // The body uses this object's members; the destructor stops the worker before any of them go
    // away.
    m_worker.Start([this](CWorkerThread::Control&) {
        const WPARAM result = Import(m_fileName, m_database, m_kind, &m_running);
        // The flag is cleared before the message is posted, so a window that handles
        // UM_LOG_IMPORT_DONE already sees IsRunning false.
        m_running = false;
        ::PostMessage(m_notify, UM_LOG_IMPORT_DONE, result, LPARAM(m_kind));
    });
}

CDvrLogImporter::~CDvrLogImporter()
{
    // Clearing the flag first makes the entry loop roll back at its next check, so Stop waits for
    // at most one entry rather than the whole file.
    m_running = false;
    m_worker.Stop(10000);
}

bool CDvrLogImporter::Wait(unsigned ms)
{
    return m_worker.Join(ms);
}

namespace {

// The counts are added to, not set; Import passes them in at zero.
WPARAM ImportEntries(const QString& fileName, const QString& database, int kind, const std::atomic<bool>* running, int& storedCount,
                     int& skippedCount)
{
    // A download that found nothing made no file to import.
    if (!FileExists(fileName))
        return CDvrLogImporter::kImportDone;
    QFile file(fileName);
    // A file shorter than one entry counts as empty and is deleted, as is one that cannot be
    // opened.
    if (!file.open(QIODevice::ReadOnly) || file.size() < qint64(kDvrLogEntrySize)) {
        file.close();
        QFile::remove(fileName);
        return CDvrLogImporter::kImportEmpty;
    }
    // The whole file at once: 64 bytes an entry, so even a full ring of the
    // event log is a few tens of megabytes.
    const QByteArray bytes = file.readAll();
    file.close();
    // The header is left out and a partial last entry is dropped: a file of header plus 130 bytes,
    // with 64-byte entries, gives 2 entries.
    const qint64 entries = (qint64(bytes.size()) - qint64(kLogFileHeader)) / qint64(kDvrLogEntrySize);
    // A file at least one entry long whose header leaves no whole entry also ends here as empty.
    if (entries <= 0) {
        QFile::remove(fileName);
        return CDvrLogImporter::kImportEmpty;
    }

    // A kind without a table name fails like a missing database, so the file is kept.
    const QString table = DvrLogTableName(kind);
    CDvrLogTable rows;
    // The rowset is used to insert only: it names no row of the table.
    if (table.isEmpty() || !FileExists(database) ||
        FAILED(rows.Open(database, table, QStringLiteral("SELECT * FROM %1 WHERE rowid < 0").arg(table)))) {
        qCWarning(lcDvrLogDownload, "the DVR log database %s cannot be opened; %s is kept for the next import", qPrintable(database),
                  qPrintable(fileName));
        return CDvrLogImporter::kImportFailed;
    }
    // No transaction is open yet, so there is nothing to roll back.
    if (FAILED(rows.BeginTransaction())) {
        qCWarning(lcDvrLogDownload, "no transaction on %s; %s is kept", qPrintable(database), qPrintable(fileName));
        return CDvrLogImporter::kImportFailed;
    }
    // Rows go in through one prepared statement: the rowset's own insert
    // keeps a list of the rows it holds, which a large import does not need.
    QStringList names;
    // The column list comes from the record layout, but the statement has seven placeholders and
    // seven values are bound below; all three must change together.
    for (const DbColumnDesc& column : DvrLogRecord::Layout())
        names << CJetSql::QuoteName(QString::fromLatin1(column.name));
    CDbStatement insert;
    if (FAILED(insert.Prepare(rows.Session(), QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?, ?)")
                                                   .arg(CJetSql::QuoteName(table), names.join(QStringLiteral(", ")))))) {
        rows.RollbackTransaction();
        return CDvrLogImporter::kImportFailed;
    }
    // The file holds the newest entry first: read from its end back, so the
    // table gets the oldest first.
    const BYTE* data = reinterpret_cast<const BYTE*>(bytes.constData());
    // The rowset's record serves as scratch: FillLogRecord overwrites it for each entry.
    DvrLogRecord& row = rows.Rec();
    // With entries = 3 the loop runs i = 2, 1, 0 and reads offsets header+128, header+64,
    // header+0.
    for (qint64 i = entries; i-- > 0;) {
        // A cleared flag undoes every row already inserted, so the table never holds a partial
        // import.
        if (running && !running->load()) {
            rows.RollbackTransaction();
            return CDvrLogImporter::kImportFailed;
        }
        const DvrLogEntry entry = UnpackLogEntry(data + kLogFileHeader + i * qint64(kDvrLogEntrySize));
        // Entries that FillLogRecord rejects are counted and skipped, not treated as errors.
        if (!FillLogRecord(row, entry, kind)) {
            ++skippedCount;
            continue;
        }
        // The statement is reset before each entry so the new values can be bound and stepped
        // again.
        insert.Reset();
        const QVariant values[] = {qint64(row.m_Level), qint64(row.m_Type), qint64(row.m_Value), row.m_LogDate.m_dt,
                                   row.m_LogTime.m_dt, qint64(row.m_Msec), FieldText(row.m_Data)};
        HRESULT hr = S_OK;
        // Parameters are 1-based; binding stops at the first failure and hr carries it to the
        // check below.
        for (int v = 0; v < 7 && SUCCEEDED(hr); ++v)
            hr = insert.BindValue(v + 1, values[v]);
        if (SUCCEEDED(hr))
            hr = insert.Step();
        if (FAILED(hr)) {
            qCWarning(lcDvrLogDownload, "storing a DVR log entry in %s failed; %s is kept", qPrintable(database), qPrintable(fileName));
            insert.Finalize();
            rows.RollbackTransaction();
            return CDvrLogImporter::kImportFailed;
        }
        ++storedCount;
    }
    insert.Finalize();
    if (FAILED(rows.CommitTransaction())) {
        qCWarning(lcDvrLogDownload, "the DVR log entries could not be stored in %s; %s is kept", qPrintable(database), qPrintable(fileName));
        rows.RollbackTransaction();
        // Nothing was committed, so the stored count goes back to 0.
        storedCount = 0;
        return CDvrLogImporter::kImportFailed;
    }
    // The file is deleted only after a successful commit.
    rows.Close();
    if (skippedCount)
        qCInfo(lcDvrLogDownload, "%d DVR log entries dated before 2000 or without a real date were not stored", skippedCount);
    QFile::remove(fileName);
    return CDvrLogImporter::kImportDone;
}

}  // namespace

WPARAM CDvrLogImporter::Import(const QString& fileName, const QString& database, int kind, const std::atomic<bool>* running, int* stored,
                               int* skipped)
{
    // Both counts start at zero, and the outputs are written on every return, failed ones
    // included.
    int storedCount = 0;
    int skippedCount = 0;
    const WPARAM result = ImportEntries(fileName, database, kind, running, storedCount, skippedCount);
    if (stored)
        *stored = storedCount;
    if (skipped)
        *skipped = skippedCount;
    return result;
}

/*
 * Builds operation-log rows and appends them to the log table. WriteClientLog wraps one entry and
 * passes it to WriteClientLogs. WriteClientLogs copies the current user under g_userMutex and
 * opens its own empty rowset. It inserts each entry with its own date, time and tick count, and
 * wraps two or more rows in one transaction. A failure adds the rows to g_lostRows and is told
 * once per kind through ReportLoss. A fully successful write clears those flags, so the next loss
 * is told again.
 */
#include "lang/ClientLog.h"

#include "db/DatabaseSchema.h"
#include "db/DbTables.h"
#include "platform/Tick.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

namespace {

std::mutex g_userMutex;
QString g_userId;    // guarded by g_userMutex
QString g_userName;  // guarded by g_userMutex

enum LossKind { kLossOpen, kLossInsert, kLossKinds };
// One flag per loss kind: set by the first report, cleared after a successful write.
std::atomic<bool> g_lossReported[kLossKinds];
std::atomic<std::uint64_t> g_lostRows{0};

// Rows are only added: the rowset needs no existing row.
constexpr const char* kInsertStatement = "SELECT * FROM %s WHERE 1 = 0";

// Picks letters[value - first], or '_' for any value outside the count. Example: severity 2 with
// first 0 gives 'E'; origin 0 with first 1 gives '_'.
QChar Letter(std::int32_t value, const char* letters, int count, int first = 1)
{
    const int at = value - first;
    return at >= 0 && at < count ? QChar(QLatin1Char(letters[at])) : QChar(u'_');
}

void ReportLoss(LossKind kind, HRESULT hr, const QString& detail, std::size_t rows)
{
    g_lostRows.fetch_add(rows, std::memory_order_relaxed);
    // exchange returns the old flag, so among concurrent losses of one kind only the first prints.
    // Every loss is still counted above.
    if (g_lossReported[kind].exchange(true))
        return;
    const QString what = rows == 1 ? QStringLiteral("row") : QStringLiteral("rows (%1)").arg(rows);
    std::fprintf(stderr, "KUV: operation log %s lost: %s (0x%08X%s%s); further losses of this kind are not told until a row is written\n",
                 qPrintable(what), kind == kLossOpen ? "cannot open the log table" : "cannot add the row", static_cast<unsigned>(hr),
                 detail.isEmpty() ? "" : ", ", qPrintable(detail));
}

}  // namespace

ClientLogTypeCode MakeClientLogType(std::int32_t severity, std::int32_t origin, std::int32_t functionMode, std::int32_t program,
                                    std::int32_t user, std::int32_t file, std::int32_t databaseFile, std::int32_t configuration,
                                    std::int32_t item)
{
    ClientLogTypeCode code;
    // Each Letter call adds exactly one character, so the code is always nine characters long.
    code.reserve(9);
    code += Letter(severity, "NWEC", 4, 0);
    code += Letter(origin, "LRD", 3);
    // The remainder keeps the sign of the value: -1 and -5 give Y, -2 nothing.
    code += Letter(functionMode % 4, "YVPOT", 5, -1);
    code += Letter(program, "SX", 2);
    code += Letter(user, "IUK", 3);
    code += Letter(file, "MBF", 3);
    code += Letter(databaseFile, "GHA", 3);
    code += Letter(configuration, "J", 1);
    code += Letter(item, "QZ", 2);
    return code;
}

void WriteClientLog(ClientLogEntry entry)
{
    WriteClientLogs({std::move(entry)});
}

void WriteClientLogs(const std::vector<ClientLogEntry>& entries)
{
    if (entries.empty())
        return;
    QString userId;
    QString userName;
    {
        std::lock_guard lock(g_userMutex);
        userId = g_userId;
        userName = g_userName;
    }

    CClientLogTable table;
    HRESULT hr = table.Open(QString::asprintf(kInsertStatement, KUV_LOG_TABLE));
    if (FAILED(hr)) {
        ReportLoss(kLossOpen, hr, table.Session().LastError(), entries.size());
        return;
    }
    // Several rows go in together or not at all: one commit, not one each.
    const bool together = entries.size() > 1;
    // A single row skips the transaction, so its insert alone decides success.
    if (together) {
        hr = table.BeginTransaction();
        if (FAILED(hr)) {
            ReportLoss(kLossInsert, hr, table.Session().LastError(), entries.size());
            return;
        }
    }
    for (const ClientLogEntry& entry : entries) {
        // Date, time and tick count are taken per row, so rows of one batch can differ in time.
        table.m_LogDate = GetTodayDate();
        table.m_LogTime = GetTimeOfDay();
        table.m_LogMsec = static_cast<std::int32_t>(GetTickCount());
        SetFieldText(table.m_LogType, entry.m_Type);
        SetFieldText(table.m_LogId, userId);
        SetFieldText(table.m_LogName, userName);
        SetFieldText(table.m_LogDvr, entry.m_DvrName);
        SetFieldText(table.m_LogIp, entry.m_Address);
        SetFieldText(table.m_LogMac, entry.m_Mac);
        SetFieldText(table.m_LogDesc, entry.m_Description);
        SetFieldText(table.m_LogRemark, entry.m_Remark);
        hr = table.Insert();
        // The first failed insert stops the loop; with several rows, the rollback below undoes
        // those already added.
        if (FAILED(hr))
            break;
    }
    if (together && SUCCEEDED(hr))
        hr = table.CommitTransaction();
    if (FAILED(hr)) {
        // The session's error text is read before the rollback, so the report shows the error of
        // the failing step.
        const QString error = table.Session().LastError();
        table.RollbackTransaction();
        ReportLoss(kLossInsert, hr, error, entries.size());
        return;
    }
    table.Close();
    // Flags are cleared only after a full success.
    for (auto& reported : g_lossReported)
        reported.store(false);
}

void SetClientLogUser(const QString& userId, const QString& userName)
{
    std::lock_guard lock(g_userMutex);
    g_userId = userId;
    g_userName = userName;
}

void ClearClientLogUser()
{
    SetClientLogUser(QString(), QString());
}

std::uint64_t ClientLogLostRows()
{
    return g_lostRows.load(std::memory_order_relaxed);
}

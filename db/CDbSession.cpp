#include "db/CDbSession.h"

#include "db/CDbStatement.h"
#include "db/CJetSql.h"
#include "db/DatabaseLayer.h"

#include <sqlite3.h>
#include <openssl/evp.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStringList>
#include <QDeadlineTimer>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// Connections of this process per file, and files being replaced.
struct Registry {
    QMutex mutex;
    QWaitCondition replaced;  // woken when a replacement ends
    QWaitCondition released;  // woken when a file's last connection closes or a replacement ends
    QHash<QString, int> open;
    QHash<QString, QHash<Qt::HANDLE, int>> openBy;  // the connections of each file by the thread that opened them
    QSet<QString> replacing;
    QHash<QString, int> waiting;  // replacements waiting for their file to be let go
    QHash<QString, qint64> waitEnds;  // when the last of them gives up (QDeadlineTimer::deadline)
    QHash<QString, quint64> writes;
    QHash<QString, quint64> replacements;  // replacements ended
    QHash<QString, quint64> opened;
    QHash<QString, quint64> newContents;  // replacements by another file's contents
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// Deriving the cipher key from a password costs tens of milliseconds, and the
// program opens connections very often. The key derived for a file's salt is
// kept in memory for the process's life and given to the engine as a raw key;
// the file itself stays keyed with the password as usual.
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
constexpr int kKdfIterations = 64000;  // the engine's default key derivation

struct KeyCache {
    QMutex mutex;
    QHash<QByteArray, QByteArray> keys;  // password + salt -> raw key text
    bool usable = true;                  // false when raw keys turned out not to match the engine's derivation
};

KeyCache& TheKeyCache()
{
    static KeyCache cache;
    return cache;
}

QByteArray ReadSalt(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray salt = file.read(kSaltBytes);
    return salt.size() == kSaltBytes ? salt : QByteArray();
}

// The raw key text ("x'<key><salt>'") for the password and salt, or empty.
QByteArray RawKey(const QByteArray& password, const QByteArray& salt)
{
    KeyCache& cache = TheKeyCache();
    const QByteArray id = password + '\0' + salt;
    {
        QMutexLocker lock(&cache.mutex);
        if (!cache.usable)
            return QByteArray();
        const auto it = cache.keys.constFind(id);
        if (it != cache.keys.constEnd())
            return it.value();
    }
    unsigned char key[kKeyBytes];
    if (PKCS5_PBKDF2_HMAC_SHA1(password.constData(), static_cast<int>(password.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                               kSaltBytes, kKdfIterations, kKeyBytes, key)
        != 1)
        return QByteArray();
    const QByteArray raw = "x'" + QByteArray(reinterpret_cast<const char*>(key), kKeyBytes).toHex().toUpper() + salt.toHex().toUpper() + "'";
    QMutexLocker lock(&cache.mutex);
    if (cache.keys.size() > 256)
        cache.keys.clear();
    cache.keys.insert(id, raw);
    return raw;
}

void ForgetRawKeys()
{
    KeyCache& cache = TheKeyCache();
    QMutexLocker lock(&cache.mutex);
    cache.usable = false;
    cache.keys.clear();
}

int Probe(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

// Opens and keys one handle; rawKey empty = key with the password itself.
int OpenKeyed(const QString& path, const QByteArray& key, sqlite3** db)
{
    *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(*db, DatabaseBusyTimeout());
        if (!key.isEmpty())
            rc = sqlite3_key(*db, key.constData(), static_cast<int>(key.size()));
    }
    if (rc == SQLITE_OK)
        rc = Probe(*db);
    return rc;
}

}  // namespace

CDbSession::~CDbSession()
{
    Close();
}

HRESULT CDbSession::Fail(HRESULT hr, const QString& message)
{
    m_lastError = message;
    return hr;
}

HRESULT CDbSession::FailFromEngine(int rc)
{
    const HRESULT hr = HResultFromSqlite(rc);
    m_lastError = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    return hr;
}

void CDbSession::PrepareKeys(const QStringList& paths, const QString& password)
{
    const QByteArray pw = password.toUtf8();
    if (pw.isEmpty())
        return;
    std::vector<std::thread> threads;
    for (const QString& path : paths) {
        const QByteArray salt = ReadSalt(path);
        if (!salt.isEmpty())
            threads.emplace_back([pw, salt] { RawKey(pw, salt); });
    }
    for (std::thread& t : threads)
        t.join();
}

QString CDbSession::RegistryPath(const QString& path)
{
    // The folder resolved, the name as given: the same whether the file exists yet or not.
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

bool CDbSession::IsFileOpen(const QString& path)
{
    return OpenCount(path) > 0;
}

int CDbSession::OpenCount(const QString& path)
{
    const QString key = RegistryPath(path);
    Registry& r = TheRegistry();
    QMutexLocker lock(&r.mutex);
    return r.open.value(key);
}

HRESULT CDbSession::BeginReplace(const QString& path, int waitMs)
{
    const QString key = RegistryPath(path);
    Registry& r = TheRegistry();
    QMutexLocker lock(&r.mutex);
    if (waitMs > 0 && (r.open.value(key) > 0 || r.replacing.contains(key))) {
        // Holders that look (IsReplaceWaiting) let go between two steps of
        // their work; new connections wait meanwhile (Open).
        const QDeadlineTimer deadline(waitMs);
        ++r.waiting[key];
        r.waitEnds[key] = std::max(r.waitEnds.value(key), deadline.deadline());
        while ((r.open.value(key) > 0 || r.replacing.contains(key)) && r.released.wait(&r.mutex, deadline)) {
        }
        if (--r.waiting[key] <= 0) {
            r.waiting.remove(key);
            r.waitEnds.remove(key);
        }
        // Opens held back by the wait go on, or wait for the replacement
        // that now runs.
        r.replaced.wakeAll();
    }
    if (r.open.value(key) > 0 || r.replacing.contains(key))
        return DB_E_FILEINUSE;
    r.replacing.insert(key);
    return S_OK;
}

bool CDbSession::IsReplaceWaiting(const QString& path)
{
    const QString key = RegistryPath(path);
    Registry& r = TheRegistry();
    QMutexLocker lock(&r.mutex);
    return r.waiting.value(key) > 0;
}

HRESULT CDbSession::BeginReplaceIfUnchanged(const QString& path, quint64 writes)
{
    const QString key = RegistryPath(path);
    Registry& r = TheRegistry();
    QMutexLocker lock(&r.mutex);
    if (r.open.value(key) > 0 || r.replacing.contains(key))
        return DB_E_FILEINUSE;
    if (r.writes.value(key) != writes)
        return DB_E_FILECHANGED;
    r.replacing.insert(key);
    return S_OK;
}

void CDbSession::EndReplace(const QString& path, bool sameContents)
{
    const QString key = RegistryPath(path);
    Registry& r = TheRegistry();
    QMutexLocker lock(&r.mutex);
    r.replacing.remove(key);
    ++r.writes[key];
    if (!sameContents)
        ++r.newContents[key];
    ++r.replacements[key];
    r.replaced.wakeAll();
    r.released.wakeAll();
}

namespace {

// One of the registry's counts of a file.
quint64 Counted(QHash<QString, quint64> Registry::*counts, const QString& path)
{
    Registry& r = TheRegistry();
    QMutexLocker lock(&r.mutex);
    return (r.*counts).value(CDbSession::RegistryPath(path));
}

}  // namespace

quint64 CDbSession::WriteCount(const QString& path)
{
    return Counted(&Registry::writes, path);
}

quint64 CDbSession::ContentReplacements(const QString& path)
{
    return Counted(&Registry::newContents, path);
}

quint64 CDbSession::ReplaceCount(const QString& path)
{
    return Counted(&Registry::replacements, path);
}

quint64 CDbSession::TimesOpened(const QString& path)
{
    return Counted(&Registry::opened, path);
}

int CDbSession::OnCommit(void* session)
{
    Registry& r = TheRegistry();
    QMutexLocker lock(&r.mutex);
    ++r.writes[static_cast<CDbSession*>(session)->m_registryPath];
    return 0;  // the commit goes ahead
}

HRESULT CDbSession::Open(const QString& path, const QString& password, bool ownReplace)
{
    Close();
    m_lastError.clear();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return Fail(DB_E_SQLITE_CANTOPEN, QStringLiteral("the database file does not exist"));
    if (!info.isFile())
        return Fail(DB_E_SQLITE_CANTOPEN, QStringLiteral("not a file"));
    if (info.size() == 0)
        return Fail(DB_E_SQLITE_NOTADB, QStringLiteral("the file is empty"));

    const QString key = RegistryPath(path);
    Registry& r = TheRegistry();
    {
        QMutexLocker lock(&r.mutex);
        // A replacement puts its file in place in one short step: wait for
        // it as for another connection's lock. One that waits for the file's
        // holders to let go is waited for too, up to the end of its own
        // wait, so that no new connection makes it wait longer; except by a
        // thread that holds the file already: the replacement cannot start
        // before that thread lets go, so waiting would only delay both.
        const Qt::HANDLE thread = QThread::currentThreadId();
        QDeadlineTimer deadline(DatabaseBusyTimeout());
        while (!ownReplace) {
            const bool waiting = r.waiting.value(key) > 0 && r.openBy.value(key).value(thread) == 0;
            if (!waiting && !r.replacing.contains(key))
                break;
            if (waiting)
                deadline.setDeadline(std::max(deadline.deadline(), r.waitEnds.value(key) + DatabaseBusyTimeout()));
            if (!r.replaced.wait(&r.mutex, deadline))
                return Fail(DB_E_FILEINUSE, QStringLiteral("the database file is being replaced"));
        }
        // Counted before the engine opens it, so a replacement cannot start meanwhile.
        ++r.open[key];
        ++r.openBy[key][thread];
        ++r.opened[key];
        m_openThread = thread;
    }
    m_registryPath = key;

    const QByteArray pw = password.toUtf8();
    sqlite3* db = nullptr;
    int rc = SQLITE_NOTADB;
    bool triedRaw = false;
    if (!pw.isEmpty()) {
        const QByteArray salt = ReadSalt(path);
        const QByteArray raw = salt.isEmpty() ? QByteArray() : RawKey(pw, salt);
        if (!raw.isEmpty()) {
            triedRaw = true;
            rc = OpenKeyed(path, raw, &db);
        }
    }
    if (!triedRaw || (rc & 0xFF) == SQLITE_NOTADB) {
        if (db)
            sqlite3_close(db);
        rc = OpenKeyed(path, pw, &db);
        if (triedRaw && rc == SQLITE_OK)
            ForgetRawKeys();  // the password opens what the derived key did not
    }
    m_db = db;
    m_path = path;
    if (db)
        sqlite3_commit_hook(db, &CDbSession::OnCommit, this);
    if (rc != SQLITE_OK) {
        const HRESULT hr = FailFromEngine(rc);
        Close();
        return hr;
    }
    return S_OK;
}

void CDbSession::Close()
{
    if (m_db) {
        sqlite3_commit_hook(m_db, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }  // closes for good once the last statement on it is finalised
    m_db = nullptr;
    if (!m_registryPath.isEmpty()) {
        Registry& r = TheRegistry();
        QMutexLocker lock(&r.mutex);
        auto it = r.open.find(m_registryPath);
        if (it != r.open.end() && --it.value() <= 0) {
            r.open.erase(it);
            r.released.wakeAll();
        }
        auto by = r.openBy.find(m_registryPath);
        if (by != r.openBy.end()) {
            auto count = by->find(m_openThread);
            if (count != by->end() && --count.value() <= 0)
                by->erase(count);
            if (by->isEmpty())
                r.openBy.erase(by);
        }
    }
    m_registryPath.clear();
    m_path.clear();
}

HRESULT CDbSession::ExecuteNative(const QString& sql, const DbParams& params)
{
    CDbStatement stmt;
    HRESULT hr = stmt.Prepare(*this, sql);
    if (SUCCEEDED(hr))
        hr = stmt.Bind(params);
    while (hr == S_OK)
        hr = stmt.Step();
    return hr == DB_S_ENDOFROWSET ? S_OK : hr;
}

HRESULT CDbSession::Execute(const QString& statement, const DbParams& params)
{
    if (!IsOpen())
        return Fail(DB_E_NOTOPEN, QStringLiteral("the connection is not open"));
    const CJetSql::Result t = CJetSql::Translate(statement);
    if (FAILED(t.hr))
        return Fail(t.hr, QStringLiteral("the statement cannot be translated"));
    switch (t.kind) {
    case CJetSql::Kind::AlterColumn:
        return RebuildTable(t.table, t.column, t.type, t.size);
    case CJetSql::Kind::DropColumn:
        return RebuildTable(t.table, t.column, 0, 0);
    case CJetSql::Kind::Statement:
        break;
    }
    return ExecuteNative(t.sql, params);
}

HRESULT CDbSession::RebuildTable(const QString& table, const QString& column, DBTYPE newType, int newSize)
{
    DbColumnList columns;
    HRESULT hr = GetTableColumnInfo(*this, table, columns);
    if (FAILED(hr))
        return hr;
    // Declared types as written, for columns whose type this program does not know.
    QStringList declared;
    {
        CDbStatement info;
        hr = info.Prepare(*this, QStringLiteral("PRAGMA table_info(%1)").arg(CJetSql::QuoteName(table)));
        while (SUCCEEDED(hr) && (hr = info.Step()) == S_OK)
            declared << info.Text(2);
        if (FAILED(hr))
            return hr;
    }
    int target = -1;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            target = static_cast<int>(i);
    }
    if (target < 0)
        return Fail(DB_E_BADCOLUMNID, QStringLiteral("no such column"));
    const bool drop = newType == 0;
    if (drop && columns.size() == 1)
        return Fail(DB_E_ERRORSINCOMMAND, QStringLiteral("a table keeps at least one column"));
    if (!drop && CJetSql::ColumnDefinition(column, newType, newSize).isEmpty())
        return Fail(DB_E_ERRORSINCOMMAND, QStringLiteral("unknown column type"));

    QStringList definitions;
    QStringList kept;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const DbColumnInfo& c = columns[i];
        if (static_cast<int>(i) == target) {
            if (drop)
                continue;
            definitions << CJetSql::ColumnDefinition(c.name, newType, newSize);
        } else {
            const QString def = CJetSql::ColumnDefinition(c.name, c.type, c.size);
            definitions << (def.isEmpty() ? (CJetSql::QuoteName(c.name) + QLatin1Char(' ') + declared.value(static_cast<int>(i))).trimmed() : def);
        }
        kept << CJetSql::QuoteName(c.name);
    }
    QString temp = table + QStringLiteral("_REBUILD");
    for (int n = 2; TableExists(*this, temp); ++n)
        temp = table + QStringLiteral("_REBUILD%1").arg(n);

    hr = ExecuteNative(QStringLiteral("SAVEPOINT kuv_rebuild"));
    if (FAILED(hr))
        return hr;
    const QString list = kept.join(QStringLiteral(", "));
    const QString steps[] = {
        QStringLiteral("CREATE TABLE %1 (%2)").arg(CJetSql::QuoteName(temp), definitions.join(QStringLiteral(", "))),
        QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(CJetSql::QuoteName(temp), list, CJetSql::QuoteName(table)),
        QStringLiteral("DROP TABLE %1").arg(CJetSql::QuoteName(table)),
        QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(CJetSql::QuoteName(temp), CJetSql::QuoteName(table)),
    };
    for (const QString& step : steps) {
        hr = ExecuteNative(step);
        if (FAILED(hr)) {
            const QString message = m_lastError;
            ExecuteNative(QStringLiteral("ROLLBACK TO kuv_rebuild"));
            ExecuteNative(QStringLiteral("RELEASE kuv_rebuild"));
            m_lastError = message;
            return hr;
        }
    }
    return ExecuteNative(QStringLiteral("RELEASE kuv_rebuild"));
}

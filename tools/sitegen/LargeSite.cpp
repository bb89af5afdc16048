/*
 * Fills a new data folder with a large installation. BuildLargeSite points KUV_HOME at the folder
 * and lets the preparation functions create the empty databases and the administrator. FillDvrs,
 * FillEvents and FillLog then write the rows, and LeaveFreeSpace can add filler rows and delete
 * them again. The long tables are not written one row at a time: a single template row goes in
 * through the table class, and Writer::Copies clones it with one INSERT … SELECT over a recursive
 * counter x, giving chosen columns SQL expressions of x. Helpers for the timing tools hold the
 * silent loopback port and reuse or copy a built folder.
 */
#include "LargeSite.h"

#include "app/AdministratorAccount.h"
#include "db/CDbStatement.h"
#include "db/DatabaseLayer.h"
#include "db/DatabaseSchema.h"
#include "db/DbTables.h"
#include "platform/AppFolder.h"
#include "services/AppGlobals.h"
#include "services/DatabasePreparation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

constexpr int kUserLevelAutoLogin = 0x4;
// Bytes a stored row of each long table takes, near enough to size the free space.
constexpr long kLogRowBytes = 220;
// Used only by LeaveFreeSpace, to turn a byte budget into row counts.
constexpr long kEventRowBytes = 160;

// The MAC text of DVR i: six hexadecimal digits, different for every DVR.
QString MacText(int dvr)
{
    // This text keys the DVR row, its camera table and its USERDVR_0 row. MacBlob and LOG_MAC
    // rebuild it in SQL, so event and log rows name DVRs that exist.
    return QString::asprintf("%06X", 0x1A0000 + dvr);
}

// A session plus the caller's error text. Each helper returns false only after Check has written
// the reason, so callers chain them with && and stop at the first failure.
struct Writer {
    CDbSession session;
    QString* error;

    // A failed HRESULT becomes eight zero-padded hex digits, followed by the session's last error
    // text. Success leaves error untouched.
    bool Check(HRESULT hr, const QString& what)
    {
        if (SUCCEEDED(hr))
            return true;
        *error = QStringLiteral("%1: 0x%2 %3").arg(what).arg(unsigned(hr), 8, 16, QLatin1Char('0')).arg(session.LastError());
        return false;
    }
    bool Open(const QString& file)
    {
        return Check(OpenDatabase(DatabasePath(file), DatabasePassword(), session), QStringLiteral("open ") + file);
    }
    // Failures are labelled with the first 80 characters of the statement.
    bool Exec(const QString& sql, const DbParams& params = {}) { return Check(session.ExecuteNative(sql, params), sql.left(80)); }

    // count copies of the table's only row, each column taken from the row
    // unless overrides gives an expression of x (0 .. count - 1); the row
    // itself goes afterwards.
    bool Copies(const QString& table, long count, const std::map<QString, QString>& overrides)
    {
        // The columns come from the table itself, so every column is copied. A column without an
        // override reads from the template row t.
        DbColumnList columns;
        if (!Check(GetTableColumnInfo(session, table, columns), QStringLiteral("columns of ") + table))
            return false;
        QStringList names, values;
        for (const DbColumnInfo& c : columns) {
            const QString quoted = QLatin1Char('"') + c.name + QLatin1Char('"');
            names << quoted;
            const auto it = overrides.find(c.name);
            values << (it != overrides.end() ? it->second : QStringLiteral("t.") + quoted);
        }
        // The row is the table's last one.
        CDbStatement last;
        // The template is taken to be max(rowid), so callers insert it immediately before calling
        // Copies.
        if (!Check(last.Prepare(session, QStringLiteral("SELECT max(rowid) FROM %1").arg(table)), table) || last.Step() != S_OK)
            return Check(E_FAIL, QStringLiteral("the row to copy in ") + table);
        const qint64 row = last.Int(0);
        last.Finalize();
        // The counter yields x = 0 .. count - 1: with count 3 it stops adding after x = 2, giving
        // three copies, each a cross-join with the single template row. Callers pass count ≥ 1;
        // with count 0 the counter would still yield x = 0. The template is deleted afterwards, so
        // only the copies remain.
        return Exec(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                                   "INSERT INTO %2 (%3) SELECT %4 FROM n, (SELECT * FROM %2 WHERE rowid = %5) AS t")
                        .arg(count - 1)
                        .arg(table, names.join(QLatin1Char(',')), values.join(QLatin1Char(',')), QString::number(row))) &&
               Exec(QStringLiteral("DELETE FROM %1 WHERE rowid = %2").arg(table).arg(row));
    }
};

// OLE date of x spread evenly over the days before today: whole days and the time of day.
QString DayOf(long count, int days)
{
    // Returns an SQL expression, not a value. With count 1000 and days 180: x = 0 gives today -
    // 180, x = 500 gives today - 90, and x = 999 gives today - 0.18, which is yesterday at about
    // 19:41. No row falls on today.
    return QStringLiteral("(%1 - %2 + (x * %2.0 / %3))").arg(GetTodayDate().Value(), 0, 'f', 0).arg(days).arg(count);
}

bool FillDvrs(const LargeSiteOptions& o, QString* error)
{
    {
        // Scoped so the table object is gone before the second session opens the main database.
        // This Writer never opens its session; it serves only Check.
        CDvrTable dvrs;
        Writer w{{}, error};
        if (!w.Check(dvrs.Open(), QStringLiteral("DVR_TABLE")) || !w.Check(dvrs.BeginTransaction(), QStringLiteral("DVR_TABLE")))
            return false;
        for (int i = 0; i < o.dvrs; ++i) {
            // Resetting the record each time keeps the previous DVR's fields out of this one.
            dvrs.Rec() = DvrRecord{};
            dvrs.m_Index = i;
            SetFieldText(dvrs.m_DvrName, QString::asprintf("DVR %03d", i));
            // max(1, groups) keeps a groups value of 0 from dividing by zero. With 20 groups, DVR
            // 23 goes to 'Group 03'.
            SetFieldText(dvrs.m_DvrGroup, QString::asprintf("Group %02d", i % std::max(1, o.groups)));
            SetFieldText(dvrs.m_DvrMac, MacText(i));
            SetFieldText(dvrs.m_LoginId, QStringLiteral("admin"));
            SetFieldText(dvrs.m_LoginPwd, QStringLiteral("1234"));
            dvrs.m_Sensor = 16;
            // With the defaults (assigned 100, refusing 50, no simulator), DVRs 0..50 get port 1
            // and are refused, and DVRs 51..499 get the silent port. With a simulator port, DVR 0
            // takes it and DVRs 1..50 refuse. A refusing value at or above assigned stops at
            // assigned - 1.
            if (i == 0 && o.simulatorPort > 0) {
                SetFieldText(dvrs.m_DvrAddr, QStringLiteral("127.0.0.1"));
                dvrs.m_DvrPort = o.simulatorPort;
            } else if (i < o.assigned && i <= o.refusing) {
                SetFieldText(dvrs.m_DvrAddr, QStringLiteral("127.0.0.1"));
                dvrs.m_DvrPort = 1;  // nothing listens there: refused at once
            } else {
                // Nothing answers there (see HoldSilentDvrPort); every
                // connection stays on this computer.
                SetFieldText(dvrs.m_DvrAddr, QStringLiteral("127.0.0.1"));
                dvrs.m_DvrPort = o.silentPort;
            }
            if (!w.Check(dvrs.Insert(), QStringLiteral("DVR row")))
                return false;
        }
        if (!w.Check(dvrs.CommitTransaction(), QStringLiteral("DVR_TABLE")))
            return false;
    }
    Writer w{{}, error};
    if (!w.Open(QString::fromLatin1(MAIN_DB_FILE)) || !w.Exec(QStringLiteral("BEGIN")))
        return false;
    for (int i = 0; i < o.dvrs; ++i) {
        // Each DVR gets its own camera table named from its MAC, with rows CAM-01, CAM-02 …
        // indexed from 0.
        if (!CreateCameraTable(w.session, MacText(i)))
            return w.Check(E_FAIL, QStringLiteral("camera table"));
        for (int c = 0; c < o.cameras; ++c)
            if (!w.Exec(QStringLiteral("INSERT INTO %1 (\"INDEX\", DVR_MAC, CAMERA_NAME, CAMERA_DESC) VALUES (?, ?, ?, '')").arg(CameraTableName(MacText(i))),
                        {c, MacText(i), QString::asprintf("CAM-%02d", c + 1)}))
                return false;
    }
    if (!TableExists(w.session, UserDvrTableName(0)) && !CreateUserDvrTable(w.session, 0))
        return w.Check(E_FAIL, QStringLiteral("USERDVR_0"));
    // min keeps assigned from naming DVRs that were never written. DVR_ORDER follows the index.
    for (int i = 0; i < std::min(o.assigned, o.dvrs); ++i)
        if (!w.Exec(QStringLiteral("INSERT INTO USERDVR_0 (DVR_INDEX, DVR_MAC, DVR_ORDER) VALUES (?, ?, ?)"), {i, MacText(i), i}))
            return false;
    // Both updates run only with autoLogin. If either fails, the function returns false before
    // COMMIT is sent.
    if (o.autoLogin && !(w.Exec(QStringLiteral("UPDATE USER_TABLE SET USER_LEVEL = USER_LEVEL | %1 WHERE \"INDEX\" = 0").arg(kUserLevelAutoLogin)) &&
                         w.Exec(QStringLiteral("UPDATE OPTION_TABLE SET AUTOLOGON = AUTOLOGON | %1").arg(int(kAutoLogonLoginBit)))))
        return false;
    return w.Exec(QStringLiteral("COMMIT"));
}

// A blob literal of every DVR's three MAC bytes, for substr() to pick from.
QString MacBlob(int dvrs)
{
    // Each six-digit MacText becomes three bytes. With two DVRs the blob is six bytes, and DVR k's
    // bytes start at substr offset 3k + 1.
    QByteArray bytes;
    for (int i = 0; i < dvrs; ++i)
        bytes += QByteArray::fromHex(MacText(i).toLatin1());
    return QStringLiteral("x'%1'").arg(QString::fromLatin1(bytes.toHex()));
}

bool FillEvents(const LargeSiteOptions& o, long rows, long firstIndex, QString* error)
{
    // Nothing is written for zero or negative rows; Copies and DayOf need rows ≥ 1.
    if (rows <= 0)
        return true;
    {
        CEventListTable events;
        Writer w{{}, error};
        if (!w.Check(events.Open(), QStringLiteral("EVENT_LIST_TABLE")))
            return false;
        // Every field the overrides below leave alone, such as the disk and temperature fields,
        // goes from this record into all copies.
        events.Rec() = EventListRecord{};
        events.m_HwModel = 0x0410;
        events.m_SwVersion = 3;
        events.m_CameraStatus = -1;
        events.m_DeviceStatus = 1;
        for (int d = 0; d < 4; ++d) {
            events.m_IntHddSize[d] = 2000;
            events.m_IntHddFree[d] = 700;
        }
        events.m_Temperature[0] = 41;
        if (!w.Check(events.Insert(), QStringLiteral("event template")))
            return false;
    }
    Writer w{{}, error};
    if (!w.Open(QString::fromLatin1(EVENT_DB_FILE)) || !w.Exec(QStringLiteral("BEGIN")))
        return false;
    const QString day = DayOf(rows, 180);
    const int dvrs = std::max(1, o.dvrs);
    // Trace for x = 10 with 500 DVRs: EVENT_TYPE 16 + 1 = 17; DVR_MAC is bytes 31..33, which
    // belong to DVR 10; MOTION_CHANNEL 1 << 10 = 1024; SENSOR_CHANNEL (10 % 5 = 0) << 10 = 1024;
    // EVENT_DESC 'CAM-11 Entrance 3'. For x = 11 the sensor test is 0, so only every fifth row
    // carries a sensor bit.
    const std::map<QString, QString> columns = {
        {QStringLiteral("INDEX"), QStringLiteral("%1 + x").arg(firstIndex)},
        {QStringLiteral("LOCAL_DATE"), QStringLiteral("CAST(%1 AS INTEGER)").arg(day)},
        {QStringLiteral("LOCAL_TIME"), QStringLiteral("%1 - CAST(%1 AS INTEGER)").arg(day)},
        {QStringLiteral("REMOTE_DATE"), QStringLiteral("CAST(%1 AS INTEGER)").arg(day)},
        {QStringLiteral("REMOTE_TIME"), QStringLiteral("%1 - CAST(%1 AS INTEGER)").arg(day)},
        {QStringLiteral("EVENT_TYPE"), QStringLiteral("16 + (x % 3)")},
        {QStringLiteral("DVR_MAC"), QStringLiteral("substr(%1, 3 * (x % %2) + 1, 3)").arg(MacBlob(dvrs)).arg(dvrs)},
        {QStringLiteral("MOTION_CHANNEL"), QStringLiteral("1 << (x % 16)")},
        {QStringLiteral("SENSOR_CHANNEL"), QStringLiteral("(x % 5 = 0) << (x % 16)")},
        {QStringLiteral("EVENT_DESC"), QStringLiteral("'CAM-' || substr('0' || (x % 16 + 1), -2) || ' Entrance ' || (x % 7)")},
    };
    return w.Copies(QString::fromLatin1(EVENT_LIST_TABLE), rows, columns) && w.Exec(QStringLiteral("COMMIT"));
}

// Follows the pattern of FillEvents: a template row with the administrator's id and name and the
// given remark, then copies dated over the last 365 days.
bool FillLog(const LargeSiteOptions& o, long rows, const QString& remark, QString* error)
{
    if (rows <= 0)
        return true;
    {
        CClientLogTable log;
        Writer w{{}, error};
        if (!w.Check(log.Open(), QStringLiteral("KUV_LOG_TABLE")))
            return false;
        log.Rec() = ClientLogRecord{};
        SetFieldText(log.m_LogId, QStringLiteral("admin"));
        SetFieldText(log.m_LogName, QStringLiteral("KUV Administrator"));
        SetFieldText(log.m_LogRemark, remark);
        if (!w.Check(log.Insert(), QStringLiteral("log template")))
            return false;
    }
    Writer w{{}, error};
    if (!w.Open(QString::fromLatin1(LOG_DB_FILE)) || !w.Exec(QStringLiteral("BEGIN")))
        return false;
    const QString day = DayOf(rows, 365);
    const int dvrs = std::max(1, o.dvrs);
    // The DVR number of row x, shared by LOG_DVR, LOG_IP and LOG_MAC so the three agree.
    const QString dvr = QStringLiteral("(x % %1)").arg(dvrs);
    // For DVR 7, LOG_DVR is 'DVR 007': '007' is the last three characters of '007'. LOG_IP ends in
    // 1 + (7 % 254) = 8, because % binds before +, so DVR 254 wraps to 1. LOG_TYPE and LOG_DESC
    // both switch on x % 4, so each type keeps its description.
    const std::map<QString, QString> columns = {
        {QStringLiteral("LOG_DATE"), QStringLiteral("CAST(%1 AS INTEGER)").arg(day)},
        {QStringLiteral("LOG_TIME"), QStringLiteral("%1 - CAST(%1 AS INTEGER)").arg(day)},
        {QStringLiteral("LOG_MSEC"), QStringLiteral("x % 1000")},
        {QStringLiteral("LOG_TYPE"), QStringLiteral("CASE x % 4 WHEN 0 THEN 'NDVS_____' WHEN 1 THEN 'NLD_L____' WHEN 2 THEN 'DDVE_____' "
                                                     "ELSE 'CLDVS__T_' END")},
        {QStringLiteral("LOG_DVR"), QStringLiteral("'DVR ' || substr('00' || %1, -3)").arg(dvr)},
        {QStringLiteral("LOG_IP"), QStringLiteral("'192.0.2.' || (1 + %1 % 254)").arg(dvr)},
        {QStringLiteral("LOG_MAC"), QStringLiteral("printf('%06X', ") + QString::number(0x1A0000) + QStringLiteral(" + ") + dvr + QLatin1Char(')')},
        {QStringLiteral("LOG_DESC"), QStringLiteral("CASE x % 4 WHEN 0 THEN 'DVR login' WHEN 1 THEN 'Live view target changed' "
                                                     "WHEN 2 THEN 'Connection failed' ELSE 'ZELMO login' END")},
    };
    return w.Copies(QString::fromLatin1(KUV_LOG_TABLE), rows, columns) && w.Exec(QStringLiteral("COMMIT"));
}

// Rows written and deleted again: their pages stay in the file as free pages.
bool LeaveFreeSpace(const LargeSiteOptions& o, QString* error)
{
    if (o.freeMegabytes <= 0)
        return true;
    // Half the budget goes to each file, computed in long. 10 MB gives 5,242,880 bytes: 32,768
    // event rows and 23,831 log rows.
    const long bytes = long(o.freeMegabytes) * 1024 * 1024 / 2;
    const long eventRows = bytes / kEventRowBytes;
    // Filler events start at INDEX 0x40000000 (1073741824), and filler log rows carry the remark
    // 'filler'. That is how the deletes below find them, while the real log rows have an empty
    // remark.
    if (!FillEvents(o, eventRows, 0x40000000, error) || !FillLog(o, bytes / kLogRowBytes, QStringLiteral("filler"), error))
        return false;
    Writer events{{}, error};
    Writer log{{}, error};
    return events.Open(QString::fromLatin1(EVENT_DB_FILE)) && events.Exec(QStringLiteral("DELETE FROM EVENT_LIST_TABLE WHERE \"INDEX\" >= 1073741824")) &&
           log.Open(QString::fromLatin1(LOG_DB_FILE)) && log.Exec(QStringLiteral("DELETE FROM KUV_LOG_TABLE WHERE LOG_REMARK = 'filler'"));
}

}  // namespace

// Writes nothing if any of the three files exists already. Otherwise it runs the preparation and
// then the fills in order, stopping at the first step that fails; error holds that step's reason.
bool BuildLargeSite(const QString& folder, const LargeSiteOptions& options, QString* error)
{
    // A null error is pointed at a local string, so every step can write through it.
    QString ignored;
    if (!error)
        error = &ignored;
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot make the folder ") + folder;
        return false;
    }
    // DatabasePath and the preparation functions run with KUV_HOME at the folder's absolute path.
    // The saved value is put back after the fills, whether they succeed or not.
    const QByteArray savedHome = qgetenv("KUV_HOME");
    qputenv("KUV_HOME", QFileInfo(folder).absoluteFilePath().toUtf8());
    bool ok = true;
    // Every file is checked; if several exist, error names the last one.
    for (const char* file : {MAIN_DB_FILE, EVENT_DB_FILE, LOG_DB_FILE})
        if (QFileInfo::exists(DatabasePath(QString::fromLatin1(file)))) {
            *error = QStringLiteral("%1 exists already").arg(DatabasePath(QString::fromLatin1(file)));
            ok = false;
        }
    ok = ok && EnsureLogDatabase() && EnsureDvrDatabase() && EnsureEventDatabase() && EnsureAdministrator(0);
    if (!ok && error->isEmpty())
        *error = QStringLiteral("the databases cannot be prepared in ") + folder;
    // DVRs are written before events and the log, and the free-space filler goes last, after the
    // real rows.
    ok = ok && FillDvrs(options, error) && FillEvents(options, options.events, 0, error) && FillLog(options, options.logRows, QString(), error) &&
         LeaveFreeSpace(options, error);
    qputenv("KUV_HOME", savedHome);
    return ok;
}

// Binds only the loopback address. SO_REUSEADDR lets a new run take the port while an earlier
// run's connections are still closing, and SOCK_CLOEXEC keeps the socket out of programs started
// later.
int HoldSilentDvrPort(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // A backlog of one that is never taken: later connections wait unanswered.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 0) != 0) {
        std::fprintf(stderr, "port %d on 127.0.0.1 cannot be held (%s): its DVRs are refused at once\n", port, std::strerror(errno));
        ::close(fd);
        return -1;
    }
    // The caller owns fd; the port stays held while fd is open.
    return fd;
}

// A given folder is returned unchecked. Otherwise scratch gets a site of the default size, and
// BuildLargeSite refuses if scratch already holds the database files.
QString LargeSiteForTiming(const QString& folder, const QString& scratch)
{
    if (!folder.isEmpty())
        return folder;
    std::printf("building the installation in %s\n", qPrintable(scratch));
    QString error;
    if (BuildLargeSite(scratch, LargeSiteOptions(), &error))
        return scratch;
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return QString();
}

bool CopyLargeSite(const QString& from, const QString& to)
{
    // Copies only the top-level *.MDB files and stops at the first failure, leaving earlier copies
    // in place. QFile::copy does not overwrite, so to must lack these files.
    for (const QString& name : QDir(from).entryList({QStringLiteral("*.MDB")}, QDir::Files))
        if (!QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name))
            return false;
    return true;
}

/*
 * Builds the paths of the program's database files and the names of its tables, creates each table
 * from its record's column layout, and gives today's date and the time of day as COleDateTime
 * values. Each creator passes a table name and a layout to CreateLayoutTable, which adds the
 * columns one by one inside a savepoint. The camera and log creators first reject a table name
 * that comes out empty, and the event list creator also builds that table's indexes.
 */
#include "db/DatabaseSchema.h"

#include "db/CJetSql.h"
#include "db/DatabaseLayer.h"
#include "platform/AppFolder.h"

#include <QDateTime>

QString DatabasePath(const QString& fileName)
{
    // No separator is put between the folder and the name, so the folder text is used exactly as
    // GetAppFolder returns it.
    return GetAppFolder() + fileName;
}

QString MainDatabasePath(bool workCopy)
{
    return DatabasePath(QLatin1String(workCopy ? WORK_DB_FILE : MAIN_DB_FILE));
}

bool IsMacText(const QString& macText)
{
    // The length is tested first, so a seven-character text such as "00AABBC" fails before any
    // digit is looked at.
    if (macText.size() != 6)
        return false;
    for (const QChar c : macText) {
        const char16_t u = c.unicode();
        // Only the ASCII ranges count, so non-ASCII digit characters fail the test.
        if (!((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f')))
            return false;
    }
    return true;
}

QString CameraTableName(const QString& macText)
{
    // For example, "a1b2c3" gives "CAMERA_A1B2C3", so texts that differ only in case name the same
    // table.
    return IsMacText(macText) ? QStringLiteral("CAMERA_") + macText.toUpper() : QString();
}

QString FavCameraTableName(int favoriteIndex)
{
    // Any int is printed in decimal, for example 3 gives "FAV_3" and -1 gives "FAV_-1".
    return QStringLiteral("FAV_%1").arg(favoriteIndex);
}

QString UserDvrTableName(int userIndex)
{
    return QStringLiteral("USERDVR_%1").arg(userIndex);
}

QString UserFavTableName(int userIndex)
{
    return QStringLiteral("USERFAV_%1").arg(userIndex);
}

QString UserRotTableName(int userIndex)
{
    return QStringLiteral("USERROT_%1").arg(userIndex);
}

QString RotationPointTableName(int rotationIndex)
{
    return QStringLiteral("POINT_%1").arg(rotationIndex);
}

QString DvrLogTableName(int kind)
{
    // Any other kind, for example 2, gives an empty name, and CreateDvrLogTable then returns false
    // without using the session.
    return kind == 0 ? QLatin1String(SYSTEM_LOG) : kind == 1 ? QLatin1String(EVENT_LOG) : QString();
}

bool CreateLayoutTable(CDbSession& session, const QString& table, const DbLayout& layout)
{
    // The session is closed on this path, so the caller has to reopen it before using it again.
    if (FAILED(CreateDbTable(session, table))) {
        CloseDatabase(session);
        return false;
    }
    // One transaction for all columns: the columns added before a failure stay.
    const bool grouped = SUCCEEDED(session.ExecuteNative(QStringLiteral("SAVEPOINT kuv_create_table")));
    bool ok = true;
    for (const DbColumnDesc& c : layout) {
        if (FAILED(AddDbColumn(session, table, QLatin1String(c.name), c.size, c.type))) {
            ok = false;
            break;
        }
    }
    // RELEASE also runs after a column has failed, which keeps the columns added before it. If the
    // release itself fails, the result is false even when every column was added.
    if (grouped && FAILED(session.ExecuteNative(QStringLiteral("RELEASE kuv_create_table"))))
        ok = false;
    return ok;
}

bool CreateDvrTable(CDbSession& session)
{
    return CreateLayoutTable(session, QLatin1String(DVR_TABLE), DvrRecord::Layout());
}

bool CreateDvrEventTable(CDbSession& session)
{
    return CreateLayoutTable(session, QLatin1String(DVREVENT_TABLE), DvrEventRecord::Layout());
}

bool CreateCameraTable(CDbSession& session, const QString& macText)
{
    const QString table = CameraTableName(macText);
    // An invalid MAC text returns false before the session is touched.
    return !table.isEmpty() && CreateLayoutTable(session, table, CameraRecord::Layout());
}

bool CreateFavoriteTable(CDbSession& session)
{
    return CreateLayoutTable(session, QLatin1String(FAVORITE_TABLE), FavoriteRecord::Layout());
}

bool CreateFavCameraTable(CDbSession& session, int favoriteIndex)
{
    return CreateLayoutTable(session, FavCameraTableName(favoriteIndex), FavCameraRecord::Layout());
}

bool CreateUserTable(CDbSession& session)
{
    return CreateLayoutTable(session, QLatin1String(USER_TABLE), UserRecord::Layout());
}

bool CreateUserDvrTable(CDbSession& session, int userIndex)
{
    return CreateLayoutTable(session, UserDvrTableName(userIndex), UserDvrRecord::Layout());
}

bool CreateUserFavTable(CDbSession& session, int userIndex)
{
    return CreateLayoutTable(session, UserFavTableName(userIndex), UserFavRecord::Layout());
}

bool CreateUserRotTable(CDbSession& session, int userIndex)
{
    return CreateLayoutTable(session, UserRotTableName(userIndex), UserRotRecord::Layout());
}

bool CreateRotationTable(CDbSession& session)
{
    return CreateLayoutTable(session, QLatin1String(ROTATION_TABLE), RotationRecord::Layout());
}

bool CreateRotationPointTable(CDbSession& session, int rotationIndex)
{
    return CreateLayoutTable(session, RotationPointTableName(rotationIndex), RotationPointRecord::Layout());
}

bool CreateDvrLogTable(CDbSession& session, int kind)
{
    const QString table = DvrLogTableName(kind);
    return !table.isEmpty() && CreateLayoutTable(session, table, DvrLogRecord::Layout());
}

bool CreateEventListTable(CDbSession& session)
{
    // The indexes are built only after every column was added, because && stops at the first
    // false.
    return CreateLayoutTable(session, QLatin1String(EVENT_LIST_TABLE), EventListRecord::Layout()) && EnsureEventListIndexes(session);
}

bool EnsureEventListIndexes(CDbSession& session)
{
    // Both names are quoted, since INDEX is an SQL keyword and cannot stand bare as a column name.
    const QString table = CJetSql::QuoteName(QLatin1String(EVENT_LIST_TABLE));
    const QString index = CJetSql::QuoteName(QStringLiteral("INDEX"));
    // IF NOT EXISTS makes a repeat call succeed without building anything. The second index is
    // tried only when the first statement succeeded.
    return SUCCEEDED(session.ExecuteNative(QStringLiteral("CREATE INDEX IF NOT EXISTS EVENT_LIST_BY_INDEX ON %1 (%2)").arg(table, index))) &&
           SUCCEEDED(session.ExecuteNative(
               QStringLiteral("CREATE INDEX IF NOT EXISTS EVENT_LIST_BY_TIME ON %1 (LOCAL_DATE, LOCAL_TIME, %2)").arg(table, index)));
}

bool CreateOptionTable(CDbSession& session)
{
    return CreateLayoutTable(session, QLatin1String(OPTION_TABLE), OptionRecord::Layout());
}

bool CreateClientLogTable(CDbSession& session)
{
    return CreateLayoutTable(session, QLatin1String(KUV_LOG_TABLE), ClientLogRecord::Layout());
}

bool CreateUserModeTable(CDbSession& session)
{
    return CreateLayoutTable(session, QLatin1String(USER_MODE_TABLE), UserModeRecord::Layout());
}

COleDateTime GetTodayDate()
{
    const QDate today = QDate::currentDate();
    // The hour, minute and second are zero, so the value is the start of the local day.
    return COleDateTime(today.year(), today.month(), today.day(), 0, 0, 0);
}

COleDateTime GetTimeOfDay()
{
    const QTime now = QTime::currentTime();
    COleDateTime t;
    // QTime's milliseconds are dropped, so only whole seconds are stored.
    t.SetTime(now.hour(), now.minute(), now.second());
    return t;
}

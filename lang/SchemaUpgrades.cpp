/*
 * Brings older database tables up to the current columns and writes the option defaults. Each
 * upgrade reads a table's columns with GetTableColumnInfo, compares them by name and byte size,
 * and adds or alters only what is missing or too narrow. UpgradeOptionTable hands the columns it
 * added as a mask to FillAddedOptionColumns, which opens the option table itself to give them
 * values. UpgradeOrderColumns walks the user rows, and only an order column added fresh is
 * numbered by FillOrderColumns.
 */
#include "lang/SchemaUpgrades.h"

#include "db/CJetSql.h"
#include "db/DatabaseLayer.h"
#include "db/DatabaseSchema.h"
#include "db/DbTables.h"
#include "lang/ClientLog.h"
#include "lang/LanguageFile.h"
#include "platform/AppFolder.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr UINT kUpdateDatabaseFileText = 61386;  // "Update database file"

const char kLiveUpdateColumn[] = "LIVEUPDATE";
const char kSaveAacColumn[] = "SAVE_AAC";
const char kDeviceStatusColumn[] = "DEVICE_STATUS";
const char kSensorPortColumn[] = "SENSOR_PORT";
const char kOldOrderColumn[] = "ORDER";
const char kDvrOrderColumn[] = "DVR_ORDER";
const char kFavOrderColumn[] = "FAV_ORDER";

// The "Update database file" row naming the changed table.
void WriteUpgradeLog(const QString& table)
{
    ClientLogEntry entry;
    entry.m_Type = MakeClientLogType(0, 3, 4, 0, 0, 0, 3, 0, 0);
    entry.m_Description = LoadLangString(kUpdateDatabaseFileText);
    entry.m_Remark = table;
    WriteClientLog(entry);
}

// Exact, case-sensitive match on the name, and null when no column has it. The size is not looked
// at, so a SAVE_AAC of any width counts as present.
const DbColumnInfo* FindColumn(const DbColumnList& columns, const char* name)
{
    const auto it = std::find_if(columns.begin(), columns.end(), [&](const DbColumnInfo& c) { return c.name == QLatin1String(name); });
    return it == columns.end() ? nullptr : &*it;
}

// Name and byte size must both match, so a LIVEUPDATE column 2 bytes wide counts as absent here.
bool HasColumnOfSize(const DbColumnList& columns, const char* name, int size)
{
    return std::any_of(columns.begin(), columns.end(), [&](const DbColumnInfo& c) { return c.name == QLatin1String(name) && c.size == size; });
}

// Adds the order column to a table that has none; true when it was added.
bool AddOrderColumn(CDbSession& session, const QString& table, const char* column)
{
    // The order of the tests matters: HasOrderColumn may turn an ORDER column into the new one and
    // then return true, so nothing is added and the copied values are not renumbered afterwards.
    return TableExists(session, table) && !HasOrderColumn(session, table) &&
           SUCCEEDED(AddTableColumn(session, table, QLatin1String(column), 4, DBTYPE_I4));
}

}  // namespace

void WriteDefaultOptions()
{
    COptionTable table;
    if (FAILED(table.Open()))
        return;
    // Existing rows go first, so the insert does not add the defaults beside an old row.
    table.DeleteSelected();
    OptionRecord& r = table.Rec();
    r = OptionRecord{};
    static constexpr std::uint8_t kImage[16] = {3, 0, 0, 1, 0, 16, 17, 32, 33, 0, 0, 0, 255, 255, 255, 255};
    std::memcpy(r.m_Image, kImage, sizeof r.m_Image);
    r.m_Capture = 6;
    // A path too long for the field is still stored, cut to fit; only the warning tells of it.
    if (!StorePathField(r.m_CaptureDir, int(sizeof r.m_CaptureDir), GetAppFolder() + QStringLiteral("Snapshot/")))
        qWarning("the snapshot folder's path is too long for the options and was cut");
    r.m_DirectX9 = 1;
    r.m_LiveUpdate = 0;
    r.m_SaveAac = 1;
    table.Insert();
}

int UpgradeOptionTable(CDbSession& session)
{
    DbColumnList columns;
    // Without the table there is nothing to upgrade; adding a column would make a new table of it.
    if (FAILED(GetTableColumnInfo(session, QLatin1String(OPTION_TABLE), columns)))
        return 0;
    int mask = 0;
    if (!HasColumnOfSize(columns, kLiveUpdateColumn, 1)) {
        AddTableColumn(session, QLatin1String(OPTION_TABLE), QLatin1String(kLiveUpdateColumn), 1, DBTYPE_UI1);
        mask |= kAddedLiveUpdateColumn;
    }
    if (!FindColumn(columns, kSaveAacColumn)) {
        AddTableColumn(session, QLatin1String(OPTION_TABLE), QLatin1String(kSaveAacColumn), 1, DBTYPE_UI1);
        mask |= kAddedSaveAacColumn;
    }
    return mask;
}

void FillAddedOptionColumns(int mask)
{
    if (mask == 0)
        return;
    COptionTable table;
    LONG rows = 0;
    // With no row there is nothing to fill, and a failed open or count ends the same way.
    if (FAILED(table.Open()) || FAILED(table.CountSelected(rows)) || rows <= 0)
        return;
    if (mask & kAddedLiveUpdateColumn)
        table.m_LiveUpdate = 0;
    if (mask & kAddedSaveAacColumn)
        table.m_SaveAac = 1;
    // Only the values the mask names are set before SetData writes the row back.
    table.SetData();
}

bool UpgradeEventListTable(CDbSession& session)
{
    const QString tableName = QLatin1String(EVENT_LIST_TABLE);
    DbColumnList columns;
    if (FAILED(GetTableColumnInfo(session, tableName, columns)))
        return false;
    bool changed = false;
    // Only a 2-byte DEVICE_STATUS is widened; one that is already 4 bytes, or absent, is left
    // alone. Each change that succeeds writes its own log row, so one run may log the table twice.
    if (HasColumnOfSize(columns, kDeviceStatusColumn, 2) &&
        SUCCEEDED(AlterColumnType(session, tableName, QLatin1String(kDeviceStatusColumn), QStringLiteral("Long")))) {
        WriteUpgradeLog(tableName);
        changed = true;
    }
    if (!HasColumnOfSize(columns, kSensorPortColumn, 1) &&
        SUCCEEDED(AddTableColumn(session, tableName, QLatin1String(kSensorPortColumn), 1, DBTYPE_UI1))) {
        WriteUpgradeLog(tableName);
        changed = true;
    }
    // Files of earlier versions have the table without its indexes.
    if (!EnsureEventListIndexes(session))
        qWarning("the indexes of %s cannot be built; the event list reads the whole table instead", EVENT_LIST_TABLE);
    // The result tells only of column changes; building the indexes does not count toward it.
    return changed;
}

void UpgradeOrderColumns()
{
    CUserTable users;
    LONG rows = 0;
    if (FAILED(users.Open()) || FAILED(users.CountSelected(rows)))
        return;
    CDbSession& session = users.Session();
    bool changed = false;
    // The rows are counted once before the loop, and the walk also stops as soon as MoveNext
    // reports no further row.
    for (LONG i = 0; i < rows; ++i) {
        const int user = users.m_Index;
        int mask = 0;
        if (AddOrderColumn(session, UserDvrTableName(user), kDvrOrderColumn))
            mask |= 0x1;
        if (AddOrderColumn(session, UserFavTableName(user), kFavOrderColumn))
            mask |= 0x2;
        if (mask != 0) {
            FillOrderColumns(user, mask);
            changed = true;
        }
        if (users.MoveNext() != S_OK)
            break;
    }
    if (changed)
        WriteUpgradeLog(QLatin1String(USER_TABLE));
}

bool HasOrderColumn(CDbSession& session, const QString& table)
{
    DbColumnList columns;
    if (FAILED(GetTableColumnInfo(session, table, columns)))
        return false;
    // The column to create follows the table name, but either order name counts as present.
    const char* orderColumn = table.contains(QLatin1String("FAV")) ? kFavOrderColumn : kDvrOrderColumn;
    const bool hasOrder = HasColumnOfSize(columns, kDvrOrderColumn, 4) || HasColumnOfSize(columns, kFavOrderColumn, 4);
    if (!HasColumnOfSize(columns, kOldOrderColumn, 4))
        return hasOrder;

    // An older version kept the position in ORDER: it becomes the new column
    // with the same values, so the lists keep their order. All or nothing.
    if (FAILED(session.ExecuteNative(QStringLiteral("SAVEPOINT kuv_order_column"))))
        return hasOrder;
    HRESULT hr = S_OK;
    // Example: USERFAV_3 with a 4-byte ORDER and no FAV_ORDER gets FAV_ORDER, the UPDATE copies
    // each row's ORDER into it, ORDER is dropped and the function returns true.
    if (!hasOrder) {
        hr = AddTableColumn(session, table, QLatin1String(orderColumn), 4, DBTYPE_I4);
        if (SUCCEEDED(hr))
            hr = session.ExecuteNative(QStringLiteral("UPDATE %1 SET %2 = %3")
                                           .arg(CJetSql::QuoteName(table), CJetSql::QuoteName(QLatin1String(orderColumn)),
                                                CJetSql::QuoteName(QLatin1String(kOldOrderColumn))));
    }
    if (SUCCEEDED(hr))
        hr = DropDbColumn(session, table, QLatin1String(kOldOrderColumn));
    // On any failure the savepoint is rolled back and released, undoing an added column or a copy,
    // and the answer is what the table had before.
    if (FAILED(hr)) {
        session.ExecuteNative(QStringLiteral("ROLLBACK TO kuv_order_column"));
        session.ExecuteNative(QStringLiteral("RELEASE kuv_order_column"));
        return hasOrder;
    }
    return SUCCEEDED(session.ExecuteNative(QStringLiteral("RELEASE kuv_order_column")));
}

void FillOrderColumns(int userIndex, int mask)
{
    // Serves both tables: rows are numbered 0, 1, 2 in the order Open selects them, and the walk
    // stops at the first failed write or when MoveNext reports no further row, leaving the rest
    // unnumbered.
    const auto number = [](auto& table, int userIndex, auto setOrder) {
        LONG rows = 0;
        if (FAILED(table.Open(userIndex)) || FAILED(table.CountSelected(rows)))
            return;
        for (LONG i = 0; i < rows; ++i) {
            setOrder(table, i);
            if (FAILED(table.SetData()) || table.MoveNext() != S_OK)
                break;
        }
    };
    if (mask & 0x1) {
        CUserDvrTable table;
        number(table, userIndex, [](CUserDvrTable& t, LONG i) { t.m_DvrOrder = i; });
    }
    if (mask & 0x2) {
        CUserFavTable table;
        number(table, userIndex, [](CUserFavTable& t, LONG i) { t.m_FavOrder = i; });
    }
}

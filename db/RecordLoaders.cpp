#include "db/RecordLoaders.h"

#include "db/DatabaseSchema.h"
#include "db/DbTables.h"

namespace {

// The row of one INDEX.
QString ByIndex(const QString& table, int index)
{
    return QString::asprintf("Select * From %s Where INDEX = %d", qPrintable(table), index);
}

// Opens a table object with `open`, and when its statement names a row, reads
// the first one with `read`; notFound otherwise (a failed open included).
template <class Table, class Result, class Open, class Read>
Result LoadFirst(Open open, Read read, Result notFound)
{
    Table table;
    LONG rows = 0;
    if (FAILED(open(table)) || FAILED(table.CountSelected(rows)) || rows <= 0)
        return notFound;
    return read(table);
}

// A text of the row of one INDEX in a fixed table of the main file or work copy.
template <class Table, class Read>
QString LoadByIndex(int index, bool workCopy, Read read)
{
    const QString statement = ByIndex(QLatin1String(Table::kTable), index);
    return LoadFirst<Table>([&](Table& t) { return t.Open(statement, workCopy); }, read, QString());
}

}  // namespace

QString LoadDvrName(int dvrIndex, bool workCopy)
{
    return LoadByIndex<CDvrTable>(dvrIndex, workCopy, [](CDvrTable& t) { return FieldText(t.m_DvrName); });
}

QString LoadDvrMac(int dvrIndex, bool workCopy)
{
    return LoadByIndex<CDvrTable>(dvrIndex, workCopy, [](CDvrTable& t) { return FieldText(t.m_DvrMac).toUpper(); });
}

QString LoadDvrGroup(int dvrIndex, bool workCopy)
{
    return LoadByIndex<CDvrTable>(dvrIndex, workCopy, [](CDvrTable& t) { return FieldText(t.m_DvrGroup); });
}

QString LoadFavoriteName(int favoriteIndex, bool workCopy)
{
    return LoadByIndex<CFavoriteTable>(favoriteIndex, workCopy, [](CFavoriteTable& t) { return FieldText(t.m_FavName); });
}

QString LoadCameraName(int cameraIndex, int dvrIndex)
{
    return LoadCameraNameByMac(cameraIndex, LoadDvrMac(dvrIndex, false), false);
}

QString LoadCameraNameByMac(int cameraIndex, const QString& macText, bool workCopy)
{
    const QString table = CameraTableName(macText);
    if (table.isEmpty())
        return QString();
    const QString statement = ByIndex(table, cameraIndex);
    return LoadFirst<CCameraTable>([&](CCameraTable& t) { return t.Open(macText, statement, workCopy); },
                                   [](CCameraTable& t) { return FieldText(t.m_CameraName); }, QString());
}

QString LoadRotationName(int rotationIndex, bool workCopy)
{
    return LoadByIndex<CRotationTable>(rotationIndex, workCopy, [](CRotationTable& t) { return FieldText(t.m_PointName); });
}

int FindRotationByName(const QString& rotationName, bool workCopy)
{
    // The name is a bound value: any text, apostrophes included, is only compared.
    const QString statement = QStringLiteral("Select * From %1 Where POINT_NAME = ?").arg(QLatin1String(ROTATION_TABLE));
    return LoadFirst<CRotationTable>([&](CRotationTable& t) { return t.Open(statement, workCopy, DbParams{rotationName}); },
                                     [](CRotationTable& t) { return static_cast<int>(t.m_Index); }, -1);
}

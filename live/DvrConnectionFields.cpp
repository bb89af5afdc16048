/*
 * Reads a DVR row by its index and copies out the fields a session connects with.
 */
#include "live/DvrConnectionFields.h"

#include "db/DbTables.h"

std::optional<DvrConnectionFields> DvrConnectionFields::Read(int dvrIndex, bool workCopy)
{
    CDvrTable row;
    const QString statement = QStringLiteral("SELECT * FROM %1 WHERE INDEX = ?").arg(QLatin1String(DVR_TABLE));
    LONG rows = 0;
    // A failed open, a failed count or zero rows all give nothing, so callers cannot tell these
    // cases apart.
    if (FAILED(row.Open(statement, workCopy, DbParams{dvrIndex})) || FAILED(row.CountSelected(rows)) || rows == 0)
        return std::nullopt;
    return Of(row.Rec());
}

DvrConnectionFields DvrConnectionFields::Of(const DvrRecord& row)
{
    DvrConnectionFields fields;
    // The text fields go through FieldText, so they compare as QString values in operator==.
    fields.address = FieldText(row.m_DvrAddr);
    // Six hexadecimal digits, whichever case they were typed in.
    fields.mac = FieldText(row.m_DvrMac).toUpper();
    fields.port = row.m_DvrPort;
    fields.loginId = FieldText(row.m_LoginId);
    fields.password = FieldText(row.m_LoginPwd);
    return fields;
}

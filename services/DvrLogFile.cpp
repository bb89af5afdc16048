/*
 * Converts DVR log entries between their 64-byte file form, the in-memory DvrLogEntry and rows of
 * a DVR's log database, and builds the file names used for each. Pack and Unpack handle the byte
 * layout. FillLogRecord and LogEntryOfRecord map entries to and from table rows, splitting a
 * system code into level and type and joining them back. ReadNewestStoredEntry turns the newest
 * stored row back into an entry, the form SameLogEntry compares.
 */
#include "services/DvrLogFile.h"

#include "db/DatabaseSchema.h"
#include "db/DbTables.h"
#include "platform/AppFolder.h"
#include "platform/CodePage.h"
#include "services/DownloadFolder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kTextOffset = 18;
// The text fills the rest of the entry: 18 + 46 = 64 bytes.
constexpr std::size_t kTextBytes = sizeof(DvrLogEntry::text);

void PutLE16(BYTE* out, WORD value)
{
    out[0] = BYTE(value & 0xFF);
    out[1] = BYTE(value >> 8);
}

WORD GetLE16(const BYTE* in)
{
    return WORD(in[0] | (in[1] << 8));
}

// A part is stored big-endian with its value in the second byte, so only the low byte of a value
// above 255 is kept.
void PutPart(BYTE (&part)[2], int value)
{
    part[0] = 0;
    part[1] = BYTE(value);
}

}  // namespace

void PackLogEntry(const DvrLogEntry& entry, BYTE* out)
{
    PutLE16(out, entry.code);
    PutLE16(out + 2, entry.value);
    PutLE16(out + 4, entry.year);
    std::memcpy(out + 6, entry.month, 2);
    std::memcpy(out + 8, entry.day, 2);
    std::memcpy(out + 10, entry.hour, 2);
    std::memcpy(out + 12, entry.minute, 2);
    std::memcpy(out + 14, entry.second, 2);
    PutLE16(out + 16, entry.milliseconds);
    std::memcpy(out + kTextOffset, entry.text, kTextBytes);
}

DvrLogEntry UnpackLogEntry(const BYTE* in)
{
    DvrLogEntry entry{};
    entry.code = GetLE16(in);
    entry.value = GetLE16(in + 2);
    entry.year = GetLE16(in + 4);
    std::memcpy(entry.month, in + 6, 2);
    std::memcpy(entry.day, in + 8, 2);
    std::memcpy(entry.hour, in + 10, 2);
    std::memcpy(entry.minute, in + 12, 2);
    std::memcpy(entry.second, in + 14, 2);
    entry.milliseconds = GetLE16(in + 16);
    std::memcpy(entry.text, in + kTextOffset, kTextBytes);
    return entry;
}

bool SameLogEntry(const DvrLogEntry& a, const DvrLogEntry& b)
{
    // strncmp stops at the first NUL, so bytes after the terminator do not make two entries
    // differ.
    return a.code == b.code && a.value == b.value && a.year == b.year && a.Month() == b.Month() && a.Day() == b.Day() &&
           a.Hour() == b.Hour() && a.Minute() == b.Minute() && a.Second() == b.Second() && a.milliseconds == b.milliseconds &&
           std::strncmp(a.text, b.text, kTextBytes) == 0;
}

QString LogEntryText(const DvrLogEntry& entry)
{
    return FromCodePage(entry.text, int(kTextBytes));
}

QString DvrLogTextFileName(const QString& dvrName, int kind)
{
    return FileNamePart(dvrName) + (kind == kSystemLog ? QStringLiteral("@System") : QStringLiteral("@Event")) + QStringLiteral("Log.txt");
}

QString DvrLogTempFileName(const QString& macText, int kind)
{
    // The two-argument arg fills %1 and %2 in one pass, so text in the folder or MAC cannot be
    // taken for %3. Kind 1 ends the name in "LOG_1.TMP".
    return QStringLiteral("%1%2LOG_%3.TMP").arg(GetAppFolder(), macText).arg(kind);
}

QString DvrLogDatabaseName(const QString& macText)
{
    return QStringLiteral("%1%2.MDB").arg(GetAppFolder(), macText);
}

bool FillLogRecord(DvrLogRecord& row, const DvrLogEntry& entry, int kind)
{
    COleDateTime date;
    COleDateTime time;
    if (!date.SetDate(entry.year, entry.Month(), entry.Day()) || !time.SetTime(entry.Hour(), entry.Minute(), entry.Second()))
        return false;
    // COleDateTime accepts years before 2000, so those entries are rejected here.
    if (entry.year < 2000)
        return false;
    row = DvrLogRecord{};
    if (kind == kSystemLog) {
        // A system code holds the level in its top four bits and the type in its low twelve:
        // 0x2103 gives level 0x2000 and type 0x103.
        row.m_Level = entry.code & 0xF000;
        row.m_Type = entry.code & 0x0FFF;
    } else {
        // Event entries all get the fixed level 1024.
        row.m_Level = 1024;
        row.m_Type = entry.code;
    }
    row.m_Value = std::int16_t(entry.value);
    row.m_LogDate = date;
    row.m_LogTime = time;
    row.m_Msec = std::int16_t(entry.milliseconds);
    SetFieldText(row.m_Data, LogEntryText(entry));
    return true;
}

DvrLogEntry LogEntryOfRecord(const DvrLogRecord& row, int kind)
{
    DvrLogEntry entry{};
    // An event entry's level is a constant, not part of its code.
    entry.code = WORD((kind == kSystemLog ? row.m_Level | row.m_Type : row.m_Type) & 0xFFFF);
    entry.value = WORD(row.m_Value);
    entry.year = WORD(std::max(0, row.m_LogDate.GetYear()));
    PutPart(entry.month, row.m_LogDate.GetMonth());
    PutPart(entry.day, row.m_LogDate.GetDay());
    PutPart(entry.hour, row.m_LogTime.GetHour());
    PutPart(entry.minute, row.m_LogTime.GetMinute());
    PutPart(entry.second, row.m_LogTime.GetSecond());
    entry.milliseconds = WORD(row.m_Msec);
    const QByteArray text = ToCodePage(FieldText(row.m_Data));
    // Text longer than 46 bytes is cut off. Shorter text leaves the zeros from entry{} behind it,
    // so it stays NUL-terminated.
    std::memcpy(entry.text, text.constData(), std::min<std::size_t>(std::size_t(text.size()), kTextBytes));
    return entry;
}

DvrLogEntry ReadNewestStoredEntry(const QString& path, int kind)
{
    const QString table = DvrLogTableName(kind);
    if (table.isEmpty() || !FileExists(path))
        return DvrLogEntry{};
    // Entries of the same moment keep the order in which they were stored.
    const QString statement = QStringLiteral("SELECT * FROM %1 ORDER BY LOG_DATE DESC, LOG_TIME DESC, MSEC DESC, rowid DESC").arg(table);
    CDvrLogTable rows;
    // An open failure, an empty table or a failed move each yields the all-zero entry.
    if (FAILED(rows.Open(path, table, statement)) || rows.RowCount() == 0 || rows.MoveFirst() != S_OK)
        return DvrLogEntry{};
    return LogEntryOfRecord(rows.Rec(), kind);
}

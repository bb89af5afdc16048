#include "services/DvrRowSnapshot.h"

#include "db/CDbSession.h"
#include "db/DatabaseSchema.h"
#include "db/DbTables.h"

bool DvrRowSnapshot::Lookup(int dvrIndex, DvrRecord* row)
{
    if (!Current() && !Refresh())
        return false;
    const auto it = m_rows.find(dvrIndex);
    if (it == m_rows.end())
        return false;
    *row = it->second;
    return true;
}

void DvrRowSnapshot::Store(const DvrRecord& row)
{
    // Rows not read yet, or read from a file since replaced: the next
    // look-up reads them, this one with them.
    if (Current())
        m_rows.insert_or_assign(row.m_Index, row);
}

void DvrRowSnapshot::Clear()
{
    m_rows.clear();
    m_valid = false;
}

bool DvrRowSnapshot::Current() const
{
    const QString path = MainDatabasePath(false);
    return m_valid && path == m_path && CDbSession::ContentReplacements(path) == m_replacements;
}

bool DvrRowSnapshot::Refresh()
{
    Clear();
    m_path = MainDatabasePath(false);
    // Counted before the read: a replacement meanwhile makes the next look-up read again.
    m_replacements = CDbSession::ContentReplacements(m_path);
    ++m_reads;
    CDvrTable table;
    // The table's own order, as a look-up by INDEX meets its rows.
    const QString statement = QString::asprintf("SELECT * FROM %s", DVR_TABLE);
    if (FAILED(table.Open(statement)))
        return false;
    HRESULT hr = table.MoveFirst();
    for (; hr == S_OK; hr = table.MoveNext())
        m_rows.try_emplace(table.m_Index, table.Rec());
    if (FAILED(hr)) {
        Clear();
        return false;
    }
    m_valid = true;
    return true;
}

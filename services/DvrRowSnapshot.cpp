#include "services/DvrRowSnapshot.h"

#include "db/CDbSession.h"
#include "db/DatabaseSchema.h"
#include "db/DbTables.h"

bool DvrRowSnapshot::Lookup(int dvrIndex, DvrRecord* row)
{
    if (!Current() && !Refresh())
        return false;
    const auto it = m_places.find(dvrIndex);
    if (it == m_places.end())
        return false;
    *row = m_rows[it->second];
    return true;
}

bool DvrRowSnapshot::All(std::vector<DvrRecord>* rows)
{
    if (!Current() && !Refresh())
        return false;
    *rows = m_rows;
    return true;
}

void DvrRowSnapshot::Store(const DvrRecord& row)
{
    // Rows not read yet, or read from a file since replaced: the next
    // look-up reads them, this one with them.
    if (!Current())
        return;
    if (const auto [it, added] = m_places.try_emplace(row.m_Index, m_rows.size()); added)
        m_rows.push_back(row);
    else
        m_rows[it->second] = row;
}

void DvrRowSnapshot::Clear()
{
    m_rows.clear();
    m_places.clear();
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
        if (m_places.try_emplace(table.m_Index, m_rows.size()).second)
            m_rows.push_back(table.Rec());
    if (FAILED(hr)) {
        Clear();
        return false;
    }
    m_valid = true;
    return true;
}

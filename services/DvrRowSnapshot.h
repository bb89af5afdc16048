// The DVR rows of the main database, read in one pass and kept while the
// file holds them: the view and the sessions look a DVR's row up here by
// INDEX instead of opening DVR_TABLE once for every DVR. Only this program
// writes the main file's DVR_TABLE outside a setup, which writes a work copy
// that then replaces the file: a writer of the main file's rows stores the
// row it wrote here too (Store), and a replacement of the file by another
// file's contents (a setup's commit) makes the next look-up read the table
// again. So a row found here is the row the table holds.
//
// User-interface thread only.
#pragma once

#include "db/DbRecords.h"

#include <QString>

#include <unordered_map>
#include <vector>

class DvrRowSnapshot {
public:
    // The row with this INDEX (the first in the table's order when several
    // have it) into row; false when there is none or the table cannot be read.
    bool Lookup(int dvrIndex, DvrRecord* row);
    // Every row Lookup finds, in the table's order, into rows; false when the
    // table cannot be read.
    bool All(std::vector<DvrRecord>* rows);
    // The row as this program just wrote it to the main file, in place of
    // the row with its INDEX (a row of a new INDEX is added).
    void Store(const DvrRecord& row);
    // Forgets the rows (the next look-up reads the table).
    void Clear();
    // Times the table was read since the start (for tests and timing).
    int Reads() const { return m_reads; }

private:
    bool Current() const;
    bool Refresh();

    std::vector<DvrRecord> m_rows;                 // the table's order
    std::unordered_map<int, std::size_t> m_places;  // INDEX -> its row in m_rows
    QString m_path;                  // the file the rows were read from
    unsigned long long m_replacements = 0;  // its replacements by other contents then
    bool m_valid = false;
    int m_reads = 0;
};

// The DVR rows of the main database, read in one pass and kept while the
// file stays as it was: the view and the sessions look a DVR's row up here
// by INDEX instead of opening DVR_TABLE once for every DVR. Any write this
// program commits to the file (or a replacement of the file) makes the next
// look-up read the table again, so a row found here is the row the table
// holds.
//
// User-interface thread only.
#pragma once

#include "db/DbRecords.h"

#include <QString>

#include <unordered_map>

class DvrRowSnapshot {
public:
    // The row with this INDEX (the first in the table's order when several
    // have it) into row; false when there is none or the table cannot be read.
    bool Lookup(int dvrIndex, DvrRecord* row);
    // Forgets the rows (the next look-up reads the table).
    void Clear();
    // Times the table was read since the start (for tests and timing).
    int Reads() const { return m_reads; }

private:
    bool Refresh();

    std::unordered_map<int, DvrRecord> m_rows;
    QString m_path;             // the file the rows were read from
    unsigned long long m_writes = 0;  // its write count then
    bool m_valid = false;
    int m_reads = 0;
};

// Paging through a DVR's log. The DVR keeps its log as a ring of pages of
// 16 records (1,024 pages for command 0x0A01, 32,768 for 0x0B01) and
// transfers it in units of 8 records. These routines compute the requests
// and apply the replies to the paging state held by the control connection.
#pragma once

#include "dvrlib/DvrRecords.h"

// The log code whose texts carry 0x10 escapes (system log only).
constexpr WORD kLogCodeEscapedText = 0x2113;

// Kinds of a page request.
enum LogPageKind : int {
    LPK_SIZE = 0,      // ask for the log's size
    LPK_FIRST = 1,
    LPK_PREVIOUS = 2,
    LPK_NEXT = 3,
    LPK_LAST = 4,
    LPK_CONTINUE = 16, // the downloader: move on by the page's count, 32 units
};

struct LogPageRequest {
    DWORD firstUnit = 0;
    DWORD units = 0;
};

// Records the DVR's ring holds at most (the large ring when extended).
DWORD LogRingRecords(bool extended);

// The request for a page of this kind; extended selects the large ring.
// LPK_CONTINUE moves the position first; no other kind changes the state.
LogPageRequest MakeLogPageRequest(DvrLogPaging& paging, int kind, bool extended);

struct LogPageReply {
    enum Kind {
        SizeAnswer,  // the log's size arrived: request next (no event)
        Ignored,     // a reply without records
        Page,        // a page: raise it with pageNumber and pageCount
        Malformed,   // too short for what it announces: dropped
    };
    Kind kind = Ignored;
    LogPageRequest next;
    DWORD pageNumber = 0;
    DWORD pageCount = 0;
    bool truncated = false;  // fewer records arrived than announced
};

// Applies a log page reply (u32 first unit, u32 unit count, u32 total, then
// the records) to the paging state. The records are turned in place inside
// payload and paging.records points at them. fixTexts applies the 0x10 fix
// to records with code kLogCodeEscapedText (system log).
LogPageReply ApplyLogPageReply(DvrLogPaging& paging, BYTE* payload, DWORD size, bool extended, bool fixTexts);

// The 0x10 fix of a record's text: every 0x10 followed by at least one more
// text byte is replaced by the byte two further on (the end of the text when
// only one byte follows) and the two bytes behind it become spaces. Never
// reads or writes outside the 46-byte field.
void FixEscapedLogText(DvrLogEntry& entry);

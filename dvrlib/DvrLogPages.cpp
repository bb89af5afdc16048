/*
 * Turns log-browsing actions into page requests and applies each reply to a shared DvrLogPaging
 * state. The log is a ring of 1,024 pages (32,768 extended) of 16 records; requests count in units
 * of 8 records, two per page. MakeLogPageRequest reads paging and advances it only for
 * LPK_CONTINUE. ApplyLogPageReply sets first, last, position and count, and points records into
 * the caller's payload, which it byte-swaps in place and which must stay alive while the records
 * are used.
 */
#include "dvrlib/DvrLogPages.h"

#include <cstring>

namespace {

constexpr DWORD kRecordsPerPage = 16;
constexpr DWORD kRecordsPerUnit = 8;
constexpr DWORD kUnitsPerPage = 2;
constexpr DWORD kContinueUnits = 32;
// Three big-endian u32s: first unit, unit count, total records.
constexpr std::size_t kReplyHead = 12;

struct LogRing {
    DWORD pageMask;    // page numbers wrap at this mask
    DWORD recordMask;  // record numbers wrap at this mask
    DWORD pages;
};

LogRing RingFor(bool extended)
{
    return extended ? LogRing{0x7FFF, 0x7FFFF, 32768} : LogRing{0x3FF, 0x3FFF, 1024};
}

LogPageRequest PageAt(DWORD page, DWORD units = kUnitsPerPage)
{
    // Example: page 5 becomes unit 10, two units long.
    return LogPageRequest{page * kUnitsPerPage, units};
}

}  // namespace

DWORD LogRingRecords(bool extended)
{
    // 1,024 * 16 = 16,384 records, or 524,288 extended.
    return RingFor(extended).pages * kRecordsPerPage;
}

LogPageRequest MakeLogPageRequest(DvrLogPaging& paging, int kind, bool extended)
{
    const LogRing ring = RingFor(extended);
    const DWORD p = paging.position;
    switch (kind) {
    case LPK_SIZE:
        return LogPageRequest{0, 0};
    case LPK_FIRST:
        return PageAt(paging.first >> 4);
    case LPK_PREVIOUS:
        // At position 0 the unsigned subtraction wraps and the mask brings it to the ring's last
        // page (1023).
        return PageAt(((p - kRecordsPerPage) >> 4) & ring.pageMask);
    case LPK_NEXT:
        return PageAt(((p + kRecordsPerPage) >> 4) & ring.pageMask);
    case LPK_LAST:
        // An empty log has no last record: its only page is page 0.
        return PageAt(paging.last ? (paging.last - 1) >> 4 : 0);
    case LPK_CONTINUE:
        // Moves past the records last shown and asks for 32 units (256 records) from the page now
        // holding position.
        paging.position = (p + paging.count) & ring.recordMask;
        return PageAt((paging.position >> 4) & ring.pageMask, kContinueUnits);
    default:
        // Any other kind asks again for the page holding the current position.
        return PageAt((p >> 4) & ring.pageMask);
    }
}

LogPageReply ApplyLogPageReply(DvrLogPaging& paging, BYTE* payload, DWORD size, bool extended, bool fixTexts)
{
    LogPageReply reply;
    // paging is left unchanged on a malformed reply.
    if (!payload || size < kReplyHead) {
        reply.kind = LogPageReply::Malformed;
        return reply;
    }
    const LogRing ring = RingFor(extended);
    const DWORD first = ReadBE32(payload) * kRecordsPerUnit;
    const DWORD received = ReadBE32(payload + 4) * kRecordsPerUnit;
    const DWORD total = ReadBE32(payload + 8);

    // Zero first and zero units mark the size answer; it clears the wrapped flag, which otherwise
    // only a reply can set. Example: total = 100 makes next the page of record 99, page 6.
    if (first == 0 && received == 0) {
        // The size answer.
        paging.wrapped = 0;
        paging.first = 0;
        paging.last = total;
        if (total == 0) {
            // Nothing to ask for: an empty log is one empty page.
            paging.position = 0;
            paging.count = 0;
            paging.records = nullptr;
            reply.kind = LogPageReply::Page;
            reply.pageNumber = 1;
            reply.pageCount = 1;
            return reply;
        }
        reply.kind = LogPageReply::SizeAnswer;
        reply.next = PageAt(((total - 1) >> 4) & ring.pageMask);
        return reply;
    }
    // A reply with a first unit but no records leaves paging unchanged.
    if (received == 0) {
        reply.kind = LogPageReply::Ignored;
        return reply;
    }
    // A partial trailing entry is not counted.
    const DWORD present = static_cast<DWORD>((size - kReplyHead) / sizeof(DvrLogEntry));
    if (present == 0) {
        reply.kind = LogPageReply::Malformed;
        return reply;
    }
    BYTE* records = payload + kReplyHead;
    // Bit 7 of byte 16 of the first record, or a total smaller than the last one seen, marks the
    // ring as wrapped.
    if ((records[16] & 0x80) || paging.last > total)
        paging.wrapped = 1;
    const DWORD last = total;
    const DWORD position = first;
    paging.last = last;
    paging.position = position;

    if (paging.wrapped) {
        reply.pageCount = ring.pages;
        // Wrapped, the oldest record starts the page after the one holding last. Example last =
        // 100: first = 7 << 4 = 112; position 112 is page 1, position 96 is page 1024 - 0 = 1024.
        paging.first = last ? ((((last - 1) >> 4) + 1) & ring.pageMask) << 4 : 0;
        if (paging.first <= position)
            reply.pageNumber = ((position - paging.first) >> 4) + 1;
        else
            reply.pageNumber = ring.pages - ((last - position - 1) >> 4);
    } else {
        paging.first = 0;
        // Not wrapped: pages are last / 16 rounded up, at least 1; last = 100 gives 7, and
        // position 96 is page 7.
        reply.pageCount = last ? ((last - 1) >> 4) + 1 : 1;
        reply.pageNumber = (position >> 4) + 1;
    }

    // Records from position up to last, limited by what arrived. Example: last 100, position 96,
    // received 16 gives 4. If position passes last, the unsigned result is huge and received is
    // used.
    DWORD count = last - position;
    if (received < count || count == 0)
        count = received;
    if (count > present) {
        reply.truncated = true;
        count = present;
    }
    paging.count = count;
    paging.records = reinterpret_cast<DvrLogEntry*>(records);
    for (DWORD n = 0; n < count; ++n) {
        DvrLogEntry& entry = paging.records[n];
        BYTE* raw = reinterpret_cast<BYTE*>(&entry);
        // The first u16 is turned before entry.code is compared, and the text is rewritten before
        // the remaining fields are turned.
        TurnBE16(raw);
        if (fixTexts && entry.code == kLogCodeEscapedText)
            FixEscapedLogText(entry);
        TurnBE16(raw + offsetof(DvrLogEntry, value));
        TurnBE16(raw + offsetof(DvrLogEntry, year));
        TurnBE16(raw + offsetof(DvrLogEntry, milliseconds));
    }
    reply.kind = LogPageReply::Page;
    return reply;
}

void FixEscapedLogText(DvrLogEntry& entry)
{
    // Each 0x10 followed by at least one byte takes the byte two further on (or 0 at the end), and
    // the two bytes after it become spaces. Example "A\x10xB" becomes "AB  ".
    constexpr std::size_t kField = sizeof(entry.text);
    char* text = entry.text;
    for (std::size_t j = 0;; ++j) {
        // The length is taken again after each position.
        const std::size_t length = strnlen(text, kField);
        if (j >= length)
            break;
        // A 0x10 as the last character is left as it is.
        if (static_cast<BYTE>(text[j]) != 0x10 || j + 1 >= length)
            continue;
        // With one byte behind it, the byte two further on is the end of
        // the text (or the end of the field).
        text[j] = j + 2 < length ? text[j + 2] : 0;
        text[j + 1] = ' ';
        if (j + 2 < kField)
            text[j + 2] = ' ';
    }
}

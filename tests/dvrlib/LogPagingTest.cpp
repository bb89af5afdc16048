// DVR log paging: the request and reply arithmetic, the 0x10 text fix, and
// whole paging runs against the simulator's logs.
#include "DvrTestSupport.h"
#include "SimDvrLog.h"

#include "dvrlib/DvrLogPages.h"
#include "dvrlib/DvrProtocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds paging state at a record position with first and last record numbers. Count defaults to a
// full page of 16 and wrapped to 0, so a case spells out only the fields it cares about.
DvrLogPaging Paging(DWORD position, DWORD first, DWORD last, DWORD count = 16, DWORD wrapped = 0)
{
    DvrLogPaging paging;
    paging.wrapped = wrapped;
    paging.count = count;
    paging.position = position;
    paging.first = first;
    paging.last = last;
    return paging;
}

// A reply {first unit, units, total} with records (numbered by value) behind it.
std::vector<BYTE> Reply(DWORD firstUnit, DWORD units, DWORD total, DWORD records, bool wrappedMark = false)
{
    // The reply is a 12-byte head of three big-endian words followed by the records end to end.
    // For example, Reply(4, 2, 40, 16) is 12 + 16 * sizeof(DvrLogEntry) bytes and announces 2
    // units from unit 4 of a 40-record log.
    std::vector<BYTE> payload(12 + records * sizeof(DvrLogEntry), 0);
    WriteBE32(&payload[0], firstUnit);
    WriteBE32(&payload[4], units);
    WriteBE32(&payload[8], total);
    for (DWORD n = 0; n < records; ++n) {
        BYTE* record = &payload[12 + n * sizeof(DvrLogEntry)];
        WriteBE16(record, 0x1001);
        // One unit is eight records, so each record's value is its own record number. In Reply(4,
        // ...), record n carries 32 + n, which the reply test checks against the head's first
        // unit.
        WriteBE16(record + 2, static_cast<WORD>(firstUnit * 8 + n));
        WriteBE16(record + 4, 2024);
        WriteBE16(record + 6, 7);
        // Milliseconds sit at offset 16, and 999 leaves the field's top bit clear for the wrapped
        // mark.
        WriteBE16(record + 16, 999);
    }
    // The wrapped mark is the top bit of the first record's big-endian milliseconds field. That is
    // why the reply test compares milliseconds masked with 0x7FFF.
    if (wrappedMark && records)
        payload[12 + 16] |= 0x80;
    return payload;
}

}  // namespace

// Requests count units of eight records over a ring of 2048 units (16384 records), or 65536 units
// when extended. Page 0's previous page is units 2046-2047, and the page after 16368 is unit 0.
// The last page of 40 records starts at record 32, unit 4. Only LPK_CONTINUE moves position, by
// count: 32 + 16 = 48, unit 6.
TEST(LogPagingTest, RequestsFollowTheKindAndWrapAroundTheRing)
{
    struct Case {
        const char* what;
        bool extended;
        DvrLogPaging paging;
        int kind;
        DWORD firstUnit;
        DWORD units;
        DWORD positionAfter;
    };
    const Case cases[] = {
        {"size", false, Paging(32, 0, 40), LPK_SIZE, 0, 0, 32},
        {"first", false, Paging(32, 48, 40), LPK_FIRST, 6, 2, 32},
        {"previous", false, Paging(32, 0, 40), LPK_PREVIOUS, 2, 2, 32},
        {"previous of page 0 wraps", false, Paging(0, 0, 40), LPK_PREVIOUS, 2046, 2, 0},
        {"previous of page 0 wraps, large ring", true, Paging(0, 0, 40), LPK_PREVIOUS, 65534, 2, 0},
        {"next", false, Paging(32, 0, 40), LPK_NEXT, 6, 2, 32},
        {"next of the ring's last page", false, Paging(16368, 0, 40), LPK_NEXT, 0, 2, 16368},
        {"last", false, Paging(0, 0, 40), LPK_LAST, 4, 2, 0},
        {"last of an empty log", false, Paging(0, 0, 0), LPK_LAST, 0, 2, 0},
        {"continue", false, Paging(32, 0, 200, 16), LPK_CONTINUE, 6, 32, 48},
        {"continue around the ring", false, Paging(16368, 0, 200, 16), LPK_CONTINUE, 0, 32, 0},
        {"continue around the large ring", true, Paging(524272, 0, 200, 16), LPK_CONTINUE, 0, 32, 0},
        {"continue, large ring keeps going", true, Paging(16368, 0, 200, 16), LPK_CONTINUE, 2048, 32, 16384},
        {"current page again", false, Paging(40, 0, 100), 9, 4, 2, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case works on its own copy, since MakeLogPageRequest can move position.
        DvrLogPaging paging = c.paging;
        const LogPageRequest request = MakeLogPageRequest(paging, c.kind, c.extended);
        EXPECT_EQ(request.firstUnit, c.firstUnit);
        EXPECT_EQ(request.units, c.units);
        EXPECT_EQ(paging.position, c.positionAfter);
    }
}

// Pages hold 16 records. With 40 records there are 3 pages, and position 32 is page 3 with 40 - 32
// = 8 records, although 16 arrived. A wrapped log counts the whole ring (1024 pages, 32768
// extended) from first. So position 112 = first is page 1, and position 96, one page before it, is
// page 1024 with 100 - 96 = 4 records.
TEST(LogPagingTest, RepliesGivePageNumbersCountsAndTurnedRecords)
{
    struct Case {
        const char* what;
        bool extended;
        DvrLogPaging before;
        std::vector<BYTE> payload;
        LogPageReply::Kind kind;
        DWORD pageNumber;
        DWORD pageCount;
        DWORD count;
        DWORD position;
        DWORD first;
        DWORD wrapped;
    };
    const Case cases[] = {
        // A log of 40 records that has not wrapped.
        {"size answer", false, Paging(0, 0, 0), Reply(0, 0, 40, 0), LogPageReply::SizeAnswer, 0, 0, 16, 0, 0, 0},
        {"last of 40", false, Paging(0, 0, 40), Reply(4, 2, 40, 16), LogPageReply::Page, 3, 3, 8, 32, 0, 0},
        {"middle of 40", false, Paging(32, 0, 40), Reply(2, 2, 40, 16), LogPageReply::Page, 2, 3, 16, 16, 0, 0},
        {"first of 40", false, Paging(16, 0, 40), Reply(0, 2, 40, 16), LogPageReply::Page, 1, 3, 16, 0, 0, 0},
        {"page without records", false, Paging(16, 0, 40), Reply(4, 0, 40, 0), LogPageReply::Ignored, 0, 0, 16, 16, 0, 0},
        {"empty log", false, Paging(16, 0, 40), Reply(0, 0, 0, 0), LogPageReply::Page, 1, 1, 0, 0, 0, 0},
        // Wrapped: marked by the first record, or by a total below the last one.
        {"wrapped, newest page", false, Paging(0, 0, 100), Reply(14, 2, 100, 16, true), LogPageReply::Page, 1, 1024, 16, 112, 112, 1},
        {"wrapped, before the oldest", false, Paging(0, 0, 100), Reply(12, 2, 100, 16, true), LogPageReply::Page, 1024, 1024, 4, 96, 112, 1},
        {"wrapped by the total", false, Paging(0, 0, 300), Reply(12, 2, 100, 16), LogPageReply::Page, 1024, 1024, 4, 96, 112, 1},
        {"wrapped, large ring", true, Paging(0, 0, 100), Reply(14, 2, 100, 16, true), LogPageReply::Page, 1, 32768, 16, 112, 112, 1},
        {"wrapped stays wrapped", false, Paging(0, 0, 100, 16, 1), Reply(14, 2, 100, 16), LogPageReply::Page, 1, 1024, 16, 112, 112, 1},
        // What arrives decides, never what is announced.
        {"fewer records than announced", false, Paging(0, 0, 40), Reply(2, 2, 40, 5), LogPageReply::Page, 2, 3, 5, 16, 0, 0},
        {"records announced, none present", false, Paging(0, 0, 40), Reply(2, 2, 40, 0), LogPageReply::Malformed, 0, 0, 16, 0, 0, 0},
        {"no head", false, Paging(0, 0, 40), std::vector<BYTE>(11), LogPageReply::Malformed, 0, 0, 16, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DvrLogPaging paging = c.before;
        std::vector<BYTE> payload = c.payload;
        // The final true asks for the login-text fix.
        const LogPageReply reply = ApplyLogPageReply(paging, payload.data(), static_cast<DWORD>(payload.size()), c.extended, true);
        ASSERT_EQ(reply.kind, c.kind);
        // A size answer stores the total as last and prepares the last-page request: 40 records
        // give unit 4 (record 32) for two units.
        if (reply.kind == LogPageReply::SizeAnswer) {
            EXPECT_EQ(reply.next.firstUnit, 4u);
            EXPECT_EQ(reply.next.units, 2u);
            EXPECT_EQ(paging.last, 40u);
        }
        // Ignored and malformed replies are checked by kind alone.
        if (reply.kind != LogPageReply::Page)
            continue;
        EXPECT_EQ(reply.pageNumber, c.pageNumber);
        EXPECT_EQ(reply.pageCount, c.pageCount);
        EXPECT_EQ(paging.count, c.count);
        EXPECT_EQ(paging.position, c.position);
        EXPECT_EQ(paging.first, c.first);
        EXPECT_EQ(paging.wrapped, c.wrapped);
        // Only the reply carrying 5 of 16 announced records is flagged truncated.
        EXPECT_EQ(reply.truncated, std::string(c.what) == "fewer records than announced");
        // Records are read up to count, so a clipped last page (8 of 16) checks only the records
        // that count.
        for (DWORD n = 0; n < paging.count; ++n) {
            const DvrLogEntry& entry = paging.records[n];
            EXPECT_EQ(entry.code, 0x1001);
            EXPECT_EQ(entry.value, ReadBE32(payload.data()) * 8 + n);
            EXPECT_EQ(entry.year, 2024);
            EXPECT_EQ(entry.Month(), 7);
            EXPECT_EQ(entry.milliseconds & 0x7FFF, 999);
        }
    }
}

// Each text goes into a zeroed record of code kLogCodeEscapedText followed by guard bytes, so a
// write past the text field would change the guard. An escape with one byte behind it cuts the
// text at the escape. An escape as the last byte is left in place.
TEST(LogPagingTest, EscapedTextsAreFixedInsideTheirField)
{
    struct Case {
        const char* what;
        std::string text;   // up to 46 bytes; shorter texts are zero-terminated
        std::string fixed;  // up to the first zero
    };
    const Case cases[] = {
        {"escape with two behind", "AB\x10" "CD", "ABD  "},
        {"escape with one behind", "AB\x10" "C", "AB"},
        {"escape as the last byte", "AB\x10", "AB\x10"},
        {"two escapes", "\x10\x10XY", "X  Y"},
        {"no escape", "Login admin", "Login admin"},
        {"field full, escape with one behind", std::string(44, 'a') + "\x10" "b", std::string(44, 'a')},
        {"field full, escape last", std::string(45, 'a') + "\x10", std::string(45, 'a') + "\x10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        struct {
            DvrLogEntry entry;
            BYTE guard[8];
        } held;
        std::memset(&held, 0, sizeof(held));
        std::memset(held.guard, 0xEE, sizeof(held.guard));
        held.entry.code = kLogCodeEscapedText;
        std::memcpy(held.entry.text, c.text.data(), c.text.size());
        FixEscapedLogText(held.entry);
        // strnlen is bounded by the field because a 46-byte text fills it with no terminating
        // zero.
        EXPECT_EQ(std::string(held.entry.text, strnlen(held.entry.text, sizeof(held.entry.text))), c.fixed);
        for (BYTE b : held.guard)
            EXPECT_EQ(b, 0xEE);
    }
}

// Only the record with code kLogCodeEscapedText is fixed, and only when ApplyLogPageReply's last
// argument is true. Record 2 keeps its escape either way.
TEST(LogPagingTest, OnlySystemLogRecordsWithTheLoginCodeAreFixed)
{
    std::vector<BYTE> payload = Reply(0, 1, 8, 8);
    for (DWORD n = 0; n < 8; ++n) {
        BYTE* record = &payload[12 + n * sizeof(DvrLogEntry)];
        WriteBE16(record, n == 3 ? kLogCodeEscapedText : 0x1001);
        // Text starts 18 bytes into a record; the six bytes copied include the terminating zero.
        std::memcpy(record + 18, "AB\x10" "CD", 6);
    }
    for (const bool fix : {true, false}) {
        // Each pass parses a fresh copy, so the first pass's fix cannot show up in the second.
        std::vector<BYTE> copy = payload;
        DvrLogPaging paging;
        ASSERT_EQ(ApplyLogPageReply(paging, copy.data(), static_cast<DWORD>(copy.size()), false, fix).kind, LogPageReply::Page);
        ASSERT_EQ(paging.count, 8u);
        EXPECT_STREQ(paging.records[3].text, fix ? "ABD  " : "AB\x10" "CD");
        EXPECT_STREQ(paging.records[2].text, "AB\x10" "CD");
    }
}

// ------------------------------------------------------ against the simulator

namespace {

class LogPagingLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests change config before calling Start, which builds the simulator from it.
        config.systemLogCount = 40;
        config.eventLogCount = 100;
        config.users = {DvrSimUser{"admin", "1234", 0x00E5, 0xFFFF}, DvrSimUser{"viewer", "pw", DVR_RIGHT_LIVE, 0xFFFF}};
    }

    void Start()
    {
        simulator = std::make_unique<CDvrSimulator>(config);
        ASSERT_TRUE(simulator->Start());
        ASSERT_TRUE(ConnectAndLogin(session, *simulator));
        // Events from the login are dropped so that counts in the tests start from zero.
        session.events.clear();
    }

    // Page events (group 2, sub 27) raised so far, with the records copied
    // while the pointer was valid.
    struct Page {
        int number;
        int count;
        DvrLogPaging paging;
        std::vector<DvrLogEntry> records;
    };

    // Returns (first unit, units) of each received packet with this command whose payload is
    // exactly 8 bytes, in the order Received() lists them.
    std::vector<std::pair<DWORD, DWORD>> Requests(WORD command) const
    {
        std::vector<std::pair<DWORD, DWORD>> requests;
        for (const CDvrSimulator::Packet& packet : simulator->Received()) {
            if (packet.command == command && packet.payload.size() == 8)
                requests.emplace_back(ReadBE32(&packet.payload[0]), ReadBE32(&packet.payload[4]));
        }
        return requests;
    }

    DvrSimConfig config;
    std::unique_ptr<CDvrSimulator> simulator;
    class PageSession : public RecordingSession {
    public:
        int UserDefine(int id, int group, int sub, int p1, int p2, LPARAM p3) override
        {
            if (group == SEV_SETUP && sub == SES_LOG_PAGE) {
                const DvrLogPaging* paging = reinterpret_cast<const DvrLogPaging*>(p3);
                Page page{p1, p2, *paging, {}};
                // The copy's records pointer is cleared so it is never followed after the
                // callback; the records themselves are copied just below.
                page.paging.records = nullptr;
                if (paging->count)
                    page.records.assign(paging->records, paging->records + paging->count);
                pages.push_back(page);
            }
            return RecordingSession::UserDefine(id, group, sub, p1, p2, p3);
        }
        std::vector<Page> pages;
    } session;
};

}  // namespace

// The size answer triggers the last-page request {4, 2} with no further call, so the first page
// event is page 3 of 3 with records 32-39. Previous then gives page 2, records 16-31. The event
// log's 100 records end on page 7 at record 96, unit 12, with 4 records.
TEST_F(LogPagingLoopTest, FortyRecordsGiveThreePagesAndTheLastHoldsEight)
{
    Start();
    ASSERT_TRUE(session.RequestDvrLogPage(LPK_SIZE));
    ASSERT_TRUE(WaitUntil([&] { return session.pages.size() == 1; }));
    EXPECT_EQ(Requests(CMD_LOG_PAGE), (std::vector<std::pair<DWORD, DWORD>>{{0, 0}, {4, 2}}));
    const Page& last = session.pages[0];
    EXPECT_EQ(last.number, 3);
    EXPECT_EQ(last.count, 3);
    EXPECT_EQ(last.paging.count, 8u);
    EXPECT_EQ(last.paging.position, 32u);
    EXPECT_EQ(last.paging.last, 40u);
    ASSERT_EQ(last.records.size(), 8u);
    EXPECT_EQ(last.records[0].value, 32);
    EXPECT_EQ(last.records[0].year, 2024);
    EXPECT_EQ(last.records[0].Month(), 1);
    EXPECT_STREQ(last.records[0].text, "Setup changed: camera 7");
    // Record 34 is a login record whose escape is fixed.
    EXPECT_EQ(last.records[2].code, kLogCodeEscapedText);
    EXPECT_STREQ(last.records[2].text, "Remote login: admin  ");

    ASSERT_TRUE(session.RequestDvrLogPage(LPK_PREVIOUS));
    ASSERT_TRUE(WaitUntil([&] { return session.pages.size() == 2; }));
    EXPECT_EQ(session.pages[1].number, 2);
    EXPECT_EQ(session.pages[1].paging.count, 16u);
    EXPECT_EQ(session.pages[1].records[15].value, 31);

    // The event log rides on the large ring and keeps its texts.
    ASSERT_TRUE(session.RequestDvrLogPageExt(LPK_SIZE));
    ASSERT_TRUE(WaitUntil([&] { return session.pages.size() == 3; }));
    EXPECT_EQ(Requests(CMD_LOG_PAGE_EXT), (std::vector<std::pair<DWORD, DWORD>>{{0, 0}, {12, 2}}));
    EXPECT_EQ(session.pages[2].number, 7);
    EXPECT_EQ(session.pages[2].count, 7);
    ASSERT_EQ(session.pages[2].records.size(), 4u);
    EXPECT_STREQ(session.pages[2].records[3].text, "Video restored on CH 02");
}

// On a wrapped log the page count is the whole ring, 1024. The newest page, just before first =
// 48, is numbered 1024.
TEST_F(LogPagingLoopTest, WrappedLogCountsTheWholeRing)
{
    config.logWrapped = true;
    Start();
    ASSERT_TRUE(session.RequestDvrLogPage(LPK_SIZE));
    ASSERT_TRUE(WaitUntil([&] { return session.pages.size() == 1; }));
    EXPECT_EQ(session.pages[0].paging.wrapped, 1u);
    EXPECT_EQ(session.pages[0].count, 1024);
    EXPECT_EQ(session.pages[0].paging.first, 48u);
    EXPECT_EQ(session.pages[0].number, 1024);
}

// An empty log yields one page of zero records. PumpFor leaves time for any further request, yet
// only the size request arrives.
TEST_F(LogPagingLoopTest, EmptyLogIsOneEmptyPageWithoutAFurtherRequest)
{
    config.systemLogCount = 0;
    Start();
    ASSERT_TRUE(session.RequestDvrLogPage(LPK_SIZE));
    ASSERT_TRUE(WaitUntil([&] { return session.pages.size() == 1; }));
    EXPECT_EQ(session.pages[0].number, 1);
    EXPECT_EQ(session.pages[0].count, 1);
    EXPECT_EQ(session.pages[0].paging.count, 0u);
    PumpFor(30);
    EXPECT_EQ(Requests(CMD_LOG_PAGE).size(), 1u);
}

// A session without the log right is refused before sending: both requests return false. When the
// DVR drops the admin's right, the request is sent, SR_LOG_REFUSED is raised and no page follows.
// The one log packet received is that request.
TEST_F(LogPagingLoopTest, LogsNeedTheRightAndARefusalIsReported)
{
    Start();
    RecordingSession viewer(9);
    ASSERT_TRUE(ConnectAndLogin(viewer, *simulator, "viewer", "pw"));
    EXPECT_FALSE(viewer.RequestDvrLogPage(LPK_SIZE));
    EXPECT_FALSE(viewer.RequestDvrLogPageExt(LPK_SIZE));

    // The DVR takes the right away after the login.
    DvrSimConfig changed = config;
    changed.users[0].rights = DVR_RIGHT_LIVE;
    simulator->SetConfig(changed);
    ASSERT_TRUE(session.RequestDvrLogPage(LPK_SIZE));
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_SETUP, 0, SR_LOG_REFUSED) == 1; }));
    EXPECT_TRUE(session.pages.empty());
    EXPECT_EQ(simulator->CountReceived(CMD_LOG_PAGE) + simulator->CountReceived(CMD_LOG_PAGE_EXT), 1);
}

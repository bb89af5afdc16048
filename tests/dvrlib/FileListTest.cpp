// The DVR's recorded-file list: paging, the ready event, bad pages, and the
// file-at-a-time query.
#include "DvrTestSupport.h"
#include "SimRecordings.h"

#include "dvrlib/DvrProtocol.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Keeps a copy of every text the events point at.
class TextSession : public RecordingSession {
public:
    int UserDefine(int id, int group, int sub, int p1, int p2, LPARAM p3) override
    {
        if (group == SEV_PLAYBACK && sub == SES_FOUND_FILE)
            texts.push_back(p3 ? std::string(reinterpret_cast<const char*>(p3)) : std::string("(none)"));
        if (group == SEV_SETUP && sub == SES_CONFIG_DATA && p2 == 0)
            statuses.push_back(*reinterpret_cast<const DvrStatusRecord*>(p3));
        return RecordingSession::UserDefine(id, group, sub, p1, p2, p3);
    }
    std::vector<std::string> texts;
    std::vector<DvrStatusRecord> statuses;
};

class FileListTest : public ::testing::Test {
protected:
    void Start(DWORD files, bool present = false)
    {
        DvrSimConfig config;
        config.fileCount = files;
        config.recordPresent = present;
        simulator = std::make_unique<CDvrSimulator>(config);
        ASSERT_TRUE(simulator->Start());
        ASSERT_TRUE(ConnectAndLogin(session, *simulator));
        session.events.clear();
    }

    std::vector<std::pair<DWORD, DWORD>> PageRequests() const
    {
        std::vector<std::pair<DWORD, DWORD>> requests;
        for (const CDvrSimulator::Packet& packet : simulator->Received()) {
            if (packet.command == CMD_FILE_LIST_PAGE)
                requests.emplace_back(ReadBE32(&packet.payload[0]), ReadBE32(&packet.payload[4]));
        }
        return requests;
    }

    std::unique_ptr<CDvrSimulator> simulator;
    TextSession session;
};

std::vector<BYTE> Count(DWORD count)
{
    std::vector<BYTE> payload(4);
    WriteBE32(payload.data(), count);
    return payload;
}

// A page {first, n} carrying `present` entries.
std::vector<BYTE> Page(DWORD first, DWORD n, DWORD present)
{
    std::vector<BYTE> payload(8 + present * sizeof(RemoteFileEntry));
    WriteBE32(&payload[0], first);
    WriteBE32(&payload[4], n);
    for (DWORD i = 0; i < present; ++i) {
        const RemoteFileEntry entry = SimRecordings::Entry(first + i);
        std::memcpy(&payload[8 + i * sizeof(entry)], &entry, sizeof(entry));
    }
    return payload;
}

}  // namespace

TEST_F(FileListTest, ListOf2500ArrivesInThreePagesAndIsReadyOnce)
{
    Start(2500);
    EXPECT_EQ(session.GetRemoteFileList(), nullptr);
    ASSERT_TRUE(session.RequestRemoteFileList());
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_PLAYBACK, SES_FILE_LIST_READY, 0) > 0; }));
    PumpFor(30);
    EXPECT_EQ(session.events.size(), 1u);
    EXPECT_EQ(PageRequests(), (std::vector<std::pair<DWORD, DWORD>>{{0, 1024}, {1024, 1024}, {2048, 1024}}));
    EXPECT_TRUE(session.GetStateFlags() & DSF_FILE_LIST_READY);

    const RemoteFileList* list = session.GetRemoteFileList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 2500u);
    for (const DWORD i : {0u, 1023u, 1024u, 2047u, 2048u, 2499u}) {
        SCOPED_TRACE(i);
        const RemoteFileEntry& entry = list->entries[i];
        EXPECT_EQ(std::string(entry.name), SimRecordings::FileName(i));
        EXPECT_EQ(entry.value18, static_cast<WORD>(i * 7));
        // The cameras recorded: 1-4, and 9-16 in working hours; camera 2's
        // pictures carry a motion mark.
        const bool working = i % 24 >= 7 && i % 24 < 20;
        EXPECT_EQ(entry.value20, 0x00020000u | (working ? 0xFF0Fu : 0x000Fu));
        EXPECT_EQ(entry.fileSize, SimRecordings::RecordingSize(i, DvrSimConfig()));
        EXPECT_EQ(entry.diskNumber, i % 4);
        // The hour of file i, start and end interleaved.
        EXPECT_EQ(entry.hour[0], i % 24);
        EXPECT_EQ(entry.hour[1], i % 24);
        EXPECT_EQ(entry.minute[0], 0);
        EXPECT_EQ(entry.minute[1], 59);
        EXPECT_EQ(entry.year1970[0], 2024 - 1970);
    }

    // Asking again hides the old list until the new one is complete.
    ASSERT_TRUE(session.RequestRemoteFileList());
    EXPECT_EQ(session.GetRemoteFileList(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_PLAYBACK, SES_FILE_LIST_READY, 0) == 2; }));
    EXPECT_NE(session.GetRemoteFileList(), nullptr);
}

TEST_F(FileListTest, EmptyAndRefusedListsAreReported)
{
    Start(0);
    ASSERT_TRUE(session.RequestRemoteFileList());
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_PLAYBACK, 0, SR_EMPTY_LIST) == 1; }));
    simulator->SetReply(CMD_FILE_LIST, DVR_STATUS_NOT_AUTHORIZED, {});
    ASSERT_TRUE(session.RequestRemoteFileList());
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_PLAYBACK, 0, SR_NOT_AUTHORIZED) == 1; }));
    EXPECT_EQ(simulator->CountReceived(CMD_FILE_LIST_PAGE), 0);
    EXPECT_EQ(session.GetRemoteFileList(), nullptr);
}

TEST_F(FileListTest, PagesThatDoNotFitTheListAreDroppedAndReported)
{
    struct Case {
        const char* what;
        std::vector<BYTE> count;
        std::vector<BYTE> page;
    };
    const Case cases[] = {
        {"page beyond the count", Count(10), Page(8, 5, 5)},
        {"page starting past the end", Count(10), Page(0xFFFFFFF0u, 32, 0)},
        {"fewer entries than announced", Count(10), Page(0, 3, 2)},
        {"no entries short of the end", Count(10), Page(0, 0, 0)},
        {"the same page again and again", Count(10), Page(0, 3, 3)},
        {"no head", Count(10), std::vector<BYTE>(5)},
        {"count without its u32", std::vector<BYTE>(3), Page(0, 3, 3)},
        {"count beyond any list", Count(0xFFFFFFFFu), Page(0, 3, 3)},
    };
    Start(10);
    int reported = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        simulator->SetReply(CMD_FILE_LIST, 0, c.count);
        simulator->SetReply(CMD_FILE_LIST_PAGE, 0, c.page);
        ASSERT_TRUE(session.RequestRemoteFileList());
        ++reported;
        ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_PLAYBACK, 0, SR_EMPTY_LIST) == reported; }));
        PumpFor(20);
        EXPECT_EQ(session.Count(SEV_PLAYBACK, SES_FILE_LIST_READY, 0), 0);
        EXPECT_EQ(session.GetRemoteFileList(), nullptr);
        EXPECT_TRUE(session.LoggedIn());
    }
    // A page that arrives with no fetch under way changes nothing.
    simulator->SendPacket(CMD_FILE_LIST_PAGE, 0, Page(0, 3, 3));
    PumpFor(30);
    EXPECT_EQ(session.Count(SEV_PLAYBACK, 0, SR_EMPTY_LIST), reported);
    // And a good list still comes through afterwards.
    simulator->ClearReply(CMD_FILE_LIST);
    simulator->ClearReply(CMD_FILE_LIST_PAGE);
    ASSERT_TRUE(session.RequestRemoteFileList());
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_PLAYBACK, SES_FILE_LIST_READY, 0) == 1; }));
    EXPECT_EQ(session.GetRemoteFileList()->count, 10u);
}

TEST_F(FileListTest, FileAtATimeAnswersWithTheFileNameOrNothing)
{
    Start(100);
    ASSERT_TRUE(session.FindRemoteFileAt(QDateTime(QDate(2024, 1, 2), QTime(3, 30, 15)), 0x01020304));
    ASSERT_TRUE(WaitUntil([&] { return session.texts.size() == 1; }));
    EXPECT_EQ(session.texts[0], "REC00027");
    std::vector<BYTE> sent;
    for (const CDvrSimulator::Packet& packet : simulator->Received()) {
        if (packet.command == CMD_FIND_FILE_AT)
            sent = packet.payload;
    }
    std::vector<BYTE> expected = {0x07, 0xE8, 0, 1, 0, 2, 0, 3, 0, 30, 0, 15, 1, 2, 3, 4};
    expected.resize(32, 0);
    EXPECT_EQ(sent, expected);

    ASSERT_TRUE(session.FindRemoteFileAt(QDateTime(QDate(2023, 12, 31), QTime(23, 0)), 0));
    ASSERT_TRUE(WaitUntil([&] { return session.texts.size() == 2; }));
    EXPECT_EQ(session.texts[1], "(none)");

    // A name without its terminator ends at the payload.
    std::vector<BYTE> reply(20, 0);
    std::memcpy(&reply[16], "REC9", 4);
    simulator->SendPacket(CMD_FIND_FILE_AT, 0, reply);
    ASSERT_TRUE(WaitUntil([&] { return session.texts.size() == 3; }));
    EXPECT_EQ(session.texts[2], "REC9");
}

// A DVR that records the present lists, after its fixed files, the hour
// before its start (whole) and the hour now (up to now), with the cameras
// its recording setup records in each hour; a time search of now finds the
// file of this hour, one of an hour before the first finds nothing. Its
// status (System Information) tells the cameras recording now, those of
// the file of this hour, and a span of recordings up to now.
TEST_F(FileListTest, TheHoursOfThePresentAreListedAndFoundAtTheirTimes)
{
    const QDateTime before = QDateTime::currentDateTime();
    Start(10, true);
    ASSERT_TRUE(session.RequestRemoteFileList());
    ASSERT_TRUE(WaitUntil([&] { return session.Count(SEV_PLAYBACK, SES_FILE_LIST_READY, 0) > 0; }));
    const QDateTime now = QDateTime::currentDateTime();
    ASSERT_TRUE(session.FindRemoteFileAt(now, 0));
    ASSERT_TRUE(session.FindRemoteFileAt(now.addSecs(-3600), 0));
    ASSERT_TRUE(session.FindRemoteFileAt(now.addSecs(-7200), 0));
    ASSERT_TRUE(WaitUntil([&] { return session.texts.size() == 3; }));
    if (QDateTime::currentDateTime().time().hour() != before.time().hour())
        GTEST_SKIP() << "the hour turned while the list was asked";
    EXPECT_EQ(session.texts, (std::vector<std::string>{"REC00011", "REC00010", "(none)"}));

    const RemoteFileList* list = session.GetRemoteFileList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 12u);
    const QDateTime hour(now.date(), QTime(now.time().hour(), 0));
    for (const DWORD i : {10u, 11u}) {
        SCOPED_TRACE(i);
        const RemoteFileEntry& entry = list->entries[i];
        const QDateTime start = hour.addSecs(i == 10 ? -3600 : 0);
        EXPECT_EQ(std::string(entry.name), SimRecordings::FileName(i));
        EXPECT_EQ(entry.value20, SimRecordings::RecordedCameras(static_cast<DWORD>(start.time().hour())));
        EXPECT_EQ(entry.year1970[0] + 1970, start.date().year());
        EXPECT_EQ(entry.month[0], start.date().month());
        EXPECT_EQ(entry.day[0], start.date().day());
        EXPECT_EQ(entry.hour[0], start.time().hour());
        EXPECT_EQ(entry.minute[0], 0);
        EXPECT_EQ(entry.second[0], 0);
        const QDateTime end(QDate(entry.year1970[1] + 1970, entry.month[1], entry.day[1]), QTime(entry.hour[1], entry.minute[1], entry.second[1]));
        if (i == 10) {
            EXPECT_EQ(start.secsTo(end), 3599);
        } else {
            // Up to now, in whole index blocks of 8 seconds: the one
            // running counts.
            EXPECT_LE(end, now.addSecs(8));
            EXPECT_GE(end, std::max(start.addSecs(7), before.addSecs(-1)));
        }
    }

    ASSERT_TRUE(session.RequestStatusRecord());
    ASSERT_TRUE(WaitUntil([&] { return !session.statuses.empty(); }));
    const DvrStatusRecord& status = session.statuses.back();
    EXPECT_EQ(status.recordVideo, list->entries[11].value20 & 0xFFFF);
    EXPECT_EQ(status.recordVideo & 0x00F0, 0) << "cameras 5-8 are in no file";
    EXPECT_EQ(status.spanYear1970[0] + 1970, SimRecordings::kFirstYear);
    EXPECT_EQ(status.spanYear1970[1] + 1970, now.date().year());
    EXPECT_EQ(status.spanDay[1], now.date().day());
    EXPECT_EQ(status.spanHour[1], now.time().hour());
}

// Each file is listed with the bytes it holds, as a transfer of it tells
// them: fixed hours of 4 and of 12 cameras, with names of one and of two
// digits, the whole hour before the start and the hour now as far as it
// has grown. Open File shows sizes that differ with what an hour holds.
TEST_F(FileListTest, EachFileIsListedWithTheBytesATransferOfItTells)
{
    Start(14, true);
    auto listedSizes = [&] {
        session.events.clear();
        EXPECT_TRUE(session.RequestRemoteFileList());
        EXPECT_TRUE(WaitUntil([&] { return session.Count(SEV_PLAYBACK, SES_FILE_LIST_READY, 0) > 0; }));
        std::vector<DWORD> sizes;
        if (const RemoteFileList* list = session.GetRemoteFileList())
            for (DWORD i = 0; i < list->count; ++i)
                sizes.push_back(list->entries[i].fileSize);
        return sizes;
    };
    auto transferSize = [&](DWORD index) -> DWORD {
        const std::string name = SimRecordings::FileName(index);
        BYTE name16[16] = {};
        std::memcpy(name16, name.data(), name.size());
        session.events.clear();
        EXPECT_TRUE(session.OpenTransferFile(name16));
        EXPECT_TRUE(WaitUntil([&] {
            return std::any_of(session.events.begin(), session.events.end(), [](const SessionEvent& e) { return e.group == SEV_FILE_TRANSFER; });
        }));
        for (const SessionEvent& e : session.events)
            if (e.group == SEV_FILE_TRANSFER && e.sub == SES_TRANSFER_OPENED)
                return static_cast<DWORD>(e.p3);
        ADD_FAILURE() << name << " was not opened";
        return 0;
    };

    // The hour now grows a block every 8 seconds: the sizes count when the
    // lists before and after the transfers agree.
    std::vector<DWORD> listed;
    std::vector<DWORD> told;
    for (int round = 0; round < 5; ++round) {
        listed = listedSizes();
        ASSERT_GE(listed.size(), 16u);
        told.clear();
        for (const DWORD index : {0u, 9u, 10u, 13u, 14u, static_cast<DWORD>(listed.size() - 1)})
            told.push_back(transferSize(index));
        if (listedSizes() == listed)
            break;
    }
    const DWORD indexes[] = {0, 9, 10, 13, 14, static_cast<DWORD>(listed.size() - 1)};
    for (std::size_t n = 0; n < std::size(indexes); ++n)
        EXPECT_EQ(listed[indexes[n]], told[n]) << SimRecordings::FileName(indexes[n]);
    // 00:00 records cameras 1-4, 09:00 also 9-16; the hour before the
    // start is a whole hour of them.
    EXPECT_GT(listed[9], listed[0]);
    EXPECT_GT(listed[14], 100 * listed[0]);
}

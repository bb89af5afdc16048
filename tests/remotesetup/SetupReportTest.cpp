// The HTML configuration report: whole pages of DVRs of several models
// against pages written out from the layout on their own
// (data/setupreport/make_golden.py), read back with libxml2's HTML parser;
// the escaping of the DVR's texts, the charset, write failures, the value
// texts, and a page of the configuration the DVR simulator sends.
#include "DvrTestSupport.h"
#include "HtmlCheck.h"

#include "dvrlib/DvrCameraConfig.h"
#include "dvrlib/DvrProtocol.h"
#include "dvrlib/DvrSystemConfig.h"
#include "platform/CodePage.h"
#include "remotesetup/DiskStatusText.h"
#include "remotesetup/SetupReport.h"
#include "remotesetup/SetupReportFormatters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <memory>

namespace {

// A missing or unreadable file gives an empty array, which callers treat as failure.
QByteArray ReadData(const QString& name)
{
    QFile file(QStringLiteral(KUV_TEST_DATA "/setupreport/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns null unless the file is exactly the size of DvrConfigBlock, so a short or long file
// fails the test instead of half filling a block. The bytes are copied as they are.
std::unique_ptr<DvrConfigBlock> LoadBlock(const QString& name)
{
    const QByteArray bytes = ReadData(name + QStringLiteral(".blk"));
    if (bytes.size() != static_cast<qsizetype>(sizeof(DvrConfigBlock)))
        return nullptr;
    auto block = std::make_unique<DvrConfigBlock>();
    std::memcpy(block.get(), bytes.constData(), sizeof(DvrConfigBlock));
    return block;
}

// Where two pages part, with the lines around it.
QString FirstDifference(const QByteArray& expected, const QByteArray& actual)
{
    // Advances to the first unequal byte, or to the end of the shorter page.
    qsizetype at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    // Equal lengths with no unequal byte mean the pages match. The empty string is what the test
    // compares against.
    if (at == expected.size() && at == actual.size())
        return QString();
    // The excerpt runs 160 bytes, starting 80 before the split or at 0. For example, a split at
    // byte 30 shows bytes 0 to 159, and a split at byte 500 shows bytes 420 to 579.
    const qsizetype from = std::max<qsizetype>(0, at - 80);
    return QStringLiteral("first difference at byte %1\nexpected: %2\nactual:   %3")
        .arg(at)
        .arg(QString::fromLatin1(expected.mid(from, 160)))
        .arg(QString::fromLatin1(actual.mid(from, 160)));
}

class SetupReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The report's bytes and declared charset follow the process code page. Each test
        // therefore starts from CP1252, and TearDown restores the name saved here so one test's
        // choice never reaches the next.
        saved = CodePageName();
        SetCodePage("CP1252");
    }
    void TearDown() override { SetCodePage(saved); }

    QByteArray saved;
};

TEST_F(SetupReportTest, PagesMatchTheLayoutByteForByteAndParseCleanly)
{
    // Model and variant pick the layout. Variant 1 is the RAID form, matching the _raid data
    // files.
    const struct {
        const char* name;
        int model;
        int variant;
    } cases[] = {
        {"model7", 7, 0},      {"model7_raid", 7, 1}, {"model8_raid", 8, 1},
        {"model9", 9, 0},      {"model3", 3, 0},      {"model3_raid", 3, 1},
    };
    for (const auto& c : cases) {
        // Every failure in this iteration is tagged with the case's name.
        SCOPED_TRACE(c.name);
        const std::unique_ptr<DvrConfigBlock> block = LoadBlock(QString::fromLatin1(c.name));
        ASSERT_NE(block, nullptr);
        const QByteArray expected = ReadData(QString::fromLatin1(c.name) + QStringLiteral(".htm"));
        ASSERT_FALSE(expected.isEmpty());
        const QByteArray page = BuildSetupReport(*block, c.model, c.variant);
        // Comparing text makes a failure print where the bytes part instead of two whole pages.
        EXPECT_EQ(FirstDifference(expected, page).toStdString(), "");

        // The same page must also parse with no problems and no script element. That shows the
        // DVR's markup-like texts stayed cell text.
        const ParsedHtml parsed = ParseHtml(page);
        ASSERT_TRUE(parsed.parsed);
        EXPECT_EQ(parsed.problems, QStringList());
        EXPECT_EQ(parsed.scriptElements, 0);
        // The page's bytes read in its declared charset give the DVR's texts back.
        EXPECT_TRUE(parsed.HasCell(QStringLiteral("<script>alert(1)")));
        EXPECT_TRUE(parsed.HasCell(QStringLiteral("Caf\u00e9 & Bar")));
        EXPECT_TRUE(parsed.HasCell(QStringLiteral("caf\u00e9")));
        EXPECT_TRUE(parsed.HasCell(QStringLiteral("a<b>&\"c")));
        EXPECT_TRUE(parsed.HasCell(QStringLiteral("********")));
        EXPECT_FALSE(page.contains("97531864"));  // no password is written
    }
}

TEST_F(SetupReportTest, DvrTextIsEscapedAndKeptToWhatTheCharsetHolds)
{
    auto block = std::make_unique<DvrConfigBlock>();
    // The block is zeroed so that only the texts set below are non-empty.
    std::memset(block.get(), 0, sizeof(DvrConfigBlock));
    DvrCameraConfig& camera = CameraConfig(*block);
    DvrSystemConfig& system = SystemConfig(*block);
    // This label would close its cell and open a script if copied raw.
    std::memcpy(camera.label[0], "</td><script>x", 14);
    std::memcpy(camera.label[1], "a\x01\x81\x7f" "b", 5);  // controls and a byte CP1252 lacks
    // A quote could end an attribute and & starts an entity, so both must come out escaped.
    std::memcpy(camera.emailAddress[0], "\"onload=\"x&y", 12);
    // Already escaped text must be escaped again, so it reads back literally as &amp; and not as
    // &.
    std::memcpy(system.systemName, "<b>&amp;</b>", 12);
    std::memcpy(system.users[0].name, "<i>", 3);
    // All rights bits are set. The test expects this user's name in a cell spanning three rows.
    system.users[0].rights = 0xFFFFFFFF;

    const QByteArray page = BuildSetupReport(*block, 3, 0);
    EXPECT_FALSE(page.contains("<script>"));
    EXPECT_TRUE(page.contains("<td>&lt;/td&gt;&lt;script&gt;x</td>"));
    // Each of the three bytes between a and b becomes ?, whether it is a control byte or a byte
    // outside the code page.
    EXPECT_TRUE(page.contains("<td>a???b</td>"));
    EXPECT_TRUE(page.contains("<td width=539>&quot;onload=&quot;x&amp;y</td>"));
    EXPECT_TRUE(page.contains("<td>&lt;b&gt;&amp;amp;&lt;/b&gt;</td>"));
    EXPECT_TRUE(page.contains("<td rowspan=3>&lt;i&gt;</td>"));
    // The meta line names the code page as browsers spell it, windows-1252 for CP1252, and ends
    // with a newline.
    EXPECT_TRUE(page.contains("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\n"));

    const ParsedHtml parsed = ParseHtml(page);
    EXPECT_EQ(parsed.problems, QStringList());
    EXPECT_EQ(parsed.scriptElements, 0);
    // Parsing undoes the escaping, so the original DVR text comes back.
    EXPECT_TRUE(parsed.HasCell(QStringLiteral("</td><script>x")));
    EXPECT_TRUE(parsed.HasCell(QStringLiteral("<b>&amp;</b>")));

    // Another code page: the page says which, and its bytes read back.
    SetCodePage("CP1251");
    // These high bytes in label 2 read back as the expected characters only if the page declares
    // windows-1251.
    std::memcpy(camera.label[2], "\xc4\xe2\xe5\xf0\xfc", 5);
    const QByteArray cyrillic = BuildSetupReport(*block, 3, 0);
    EXPECT_TRUE(cyrillic.contains("charset=windows-1251\""));
    const ParsedHtml read = ParseHtml(cyrillic);
    EXPECT_EQ(read.problems, QStringList());
    EXPECT_TRUE(read.HasCell(QStringLiteral("\u0414\u0432\u0435\u0440\u044c")));
}

TEST_F(SetupReportTest, CharsetNamesAreThoseBrowsersKnow)
{
    // CP names are matched regardless of case, and CP949 and CP932 take the names euc-kr and
    // shift_jis. Names browsers already know pass through unchanged.
    EXPECT_EQ(ReportCharsetName("CP1252"), "windows-1252");
    EXPECT_EQ(ReportCharsetName("cp1250"), "windows-1250");
    EXPECT_EQ(ReportCharsetName("CP949"), "euc-kr");
    EXPECT_EQ(ReportCharsetName("CP932"), "shift_jis");
    EXPECT_EQ(ReportCharsetName("ISO-8859-1"), "ISO-8859-1");
    EXPECT_EQ(ReportCharsetName("UTF-8"), "UTF-8");
}

TEST_F(SetupReportTest, FailedWritesAreReportedAndLeaveTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto block = std::make_unique<DvrConfigBlock>();
    std::memset(block.get(), 0, sizeof(DvrConfigBlock));
    // The error is seeded with text so the test can see whether each call clears or fills it.
    QString error = QStringLiteral("stale");

    // An empty path fails without a reason, and the old error text is cleared rather than kept.
    EXPECT_FALSE(WriteSetupReport(QString(), *block, 3, 0, &error));
    EXPECT_TRUE(error.isEmpty());
    // A folder that does not exist makes the write fail with a message.
    EXPECT_FALSE(WriteSetupReport(dir.filePath(QStringLiteral("missing/report.htm")), *block, 3, 0, &error));
    EXPECT_FALSE(error.isEmpty());

    const QString path = dir.filePath(QStringLiteral("report.htm"));
    ASSERT_TRUE(WriteSetupReport(path, *block, 3, 0, &error)) << error.toStdString();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file holds exactly the page BuildSetupReport gives.
    EXPECT_EQ(written.readAll(), BuildSetupReport(*block, 3, 0));
    written.close();

    // A file size limit cuts the write short: in a child process, so that
    // the limit binds nothing else.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small {};
        getrlimit(RLIMIT_FSIZE, &small);
        // The test relies on the page being longer than 4096 bytes, so the write stops partway.
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
        // The name changes so that a partly written file would differ from the first one.
        std::memcpy(SystemConfig(*block).systemName, "CHANGED", 7);
        QString reason;
        const bool ok = WriteSetupReport(path, *block, 3, 0, &reason);
        // The child exits with 0 only when the write failed and gave a reason. _exit skips the
        // test framework's exit handling copied into the child.
        _exit(!ok && !reason.isEmpty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut write was not reported";
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file still holds the page of the unchanged block. The child's "CHANGED" name never
    // reached the parent's block, and the failed write did not replace the old file.
    EXPECT_EQ(written.readAll(), BuildSetupReport(*block, 3, 0));
    EXPECT_EQ(dir.path().isEmpty(), false);
}

TEST_F(SetupReportTest, ValueTexts)
{
    // Hex is padded to the given width but never cut, so 0x1FF keeps three digits at width 2. Zero
    // prints Off.
    EXPECT_EQ(FormatHexOrOff(0, 4), "Off");
    EXPECT_EQ(FormatHexOrOff(0x0A0B, 4), "0x0A0B");
    EXPECT_EQ(FormatHexOrOff(3, 2), "0x03");
    EXPECT_EQ(FormatHexOrOff(0x1FF, 2), "0x1FF");
    // 0x80 and 0xFF read Off. Otherwise all three values print one-based, so 2, 0 and 8 give "3 :
    // 1 / 9".
    EXPECT_EQ(FormatPresetText(0x80, 1, 2), "Off");
    EXPECT_EQ(FormatPresetText(0xFF, 1, 2), "Off");
    EXPECT_EQ(FormatPresetText(2, 0, 8), "3 : 1 / 9");
    // Only listed rates have a text: 150 reads T1/LAN and 77 reads Off.
    EXPECT_EQ(FormatBroadcastText(150), "T1/LAN (1.5Mbps)");
    EXPECT_EQ(FormatBroadcastText(77), "Off");
    // From the entries, 0 reads Off, while 7 and 32767 read plain Automatic. Then 8, 15 and 22
    // read one, two and three weeks, 31 and 35 one month, and 36 and 65535 six months.
    const struct {
        WORD days;
        const char* text;
    } deletes[] = {{0, "Off"},          {32767, "Automatic"},           {7, "Automatic"},
                   {8, "Automatic (1 Week)"}, {15, "Automatic (2 Week)"}, {22, "Automatic (3 Week)"},
                   {31, "Automatic (1 Month)"}, {35, "Automatic (1 Month)"}, {36, "Automatic (6 Month)"},
                   {65535, "Automatic (6 Month)"}};
    for (const auto& d : deletes)
        EXPECT_EQ(FormatFileDeleteText(d.days), d.text) << d.days;
    EXPECT_EQ(FormatKeylockText(0), "Off");
    EXPECT_EQ(FormatKeylockText(10), "10m");
    // Each right bit adds a letter, joined by dashes, and no bits give an empty text. 0x000000A1
    // sets three bits and gives S-D-T.
    EXPECT_EQ(FormatLocalRights(0x00000000), "");
    EXPECT_EQ(FormatLocalRights(0x000000A1), "S-D-T");
    EXPECT_EQ(FormatNetworkRights(0x00F70000), "S-F-L-P-V-I-C");
    EXPECT_EQ(FormatNetworkRights(0x00080000), "");  // bit 19 means nothing
    EXPECT_EQ(FormatSplitCamera(0), "1");
    EXPECT_EQ(FormatSplitCamera(15), "16");
    // Values 0 and 15 read as cameras 1 and 16, and 0xF3 reads N/A.
    EXPECT_EQ(FormatSplitCamera(0xF3), "N/A");
    EXPECT_EQ(FormatScheduleValue(0), "");
    EXPECT_EQ(FormatScheduleValue(9), "#9");
    // The offsets are signed minutes: 345 gives +05:45 and -210 gives -03:30. Zero prints with a
    // minus sign.
    EXPECT_EQ(FormatTimeZoneText(0), "GMT-00:00");
    EXPECT_EQ(FormatTimeZoneText(345), "GMT+05:45");
    EXPECT_EQ(FormatTimeZoneText(-210), "GMT-03:30");
    EXPECT_EQ(FormatDstZoneText(3), "Australia");
    EXPECT_EQ(FormatDstZoneText(4), "Unknown");
    EXPECT_EQ(FormatSerialDeviceText(5), "Ethernet:RS-232");
    EXPECT_EQ(FormatSerialDeviceText(6), "Unknown");
    EXPECT_EQ(FormatSensorPortText(1), "External");
}

TEST_F(SetupReportTest, DiskTexts)
{
    DvrStatusRecord status{};
    // 0x0B sets bits 0, 1 and 3, so disks 0, 1 and 3 are present and disk 2 is not. The SMART bit
    // 1 marks disk 1 and the error bit 3 marks disk 3.
    status.diskStatus = 0x0B;
    status.diskSmart = 0x02;
    status.diskError = 0x08;
    for (int d = 0; d < 8; ++d) {
        // Sizes divide by 1000000 and truncate, so 320000000 gives 320GB and a free count of
        // 1999999 gives 1GB.
        status.diskSize[d] = 320000000u + 1000000u * d;
        status.diskFree[d] = 1999999u;
    }
    EXPECT_EQ(FormatDiskText(0, status, false), "320GB (1GB free)");
    EXPECT_EQ(FormatDiskText(1, status, false), "321GB (SMART Alert)");
    EXPECT_EQ(FormatDiskText(2, status, false), "N/A");
    EXPECT_EQ(FormatDiskText(3, status, false), "323GB (Error)");
    // Index 8 is past the eight disks, so it reads N/A.
    EXPECT_EQ(FormatDiskText(8, status, false), "N/A");

    // Mirrored pairs 0/2 and 1/3: both of 0/2 healthy, 1 alone, 3 absent.
    status.diskStatusAlt = 0x07;
    status.diskSmart = 0;
    status.diskError = 0;
    // Disk 2, the mirror of disk 0, shows its size with RAID-1 in place of free space. Disk 3 is
    // absent, but its partner disk 1 is present, so it reads "N/A (RAID-1)".
    EXPECT_EQ(FormatMirroredDiskText(0, status, false), "320GB (1GB free)");
    EXPECT_EQ(FormatMirroredDiskText(2, status, false), "320GB (RAID-1)");
    EXPECT_EQ(FormatMirroredDiskText(3, status, false), "N/A (RAID-1)");
    // 0x05 clears bit 1, so disk 3's partner is gone too and disk 3 reads plain N/A.
    status.diskStatusAlt = 0x05;
    EXPECT_EQ(FormatMirroredDiskText(3, status, false), "N/A");
    // An error bit on disk 2 replaces its size, while disk 0 keeps its own text.
    status.diskError = 0x04;
    EXPECT_EQ(FormatMirroredDiskText(2, status, false), "Error (RAID-1)");
    EXPECT_EQ(FormatMirroredDiskText(0, status, false), "320GB (1GB free)");
    // With a SMART bit on disk 2 as well, the suffix becomes SMART Alert.
    status.diskSmart = 0x04;
    EXPECT_EQ(FormatMirroredDiskText(2, status, false), "Error (SMART Alert)");
}

// Keeps the configuration block the simulator sends.
class BlockSession : public RecordingSession {
public:
    int UserDefine(int id, int group, int sub, int p1, int p2, LPARAM p3) override
    {
        // Only setup config data with p2 equal to 1 is kept, copied by value. The call then passes
        // on so the base session still records it.
        if (group == SEV_SETUP && sub == SES_CONFIG_DATA && p2 == 1)
            blocks.push_back(*reinterpret_cast<const DvrConfigBlock*>(p3));
        return RecordingSession::UserDefine(id, group, sub, p1, p2, p3);
    }
    std::vector<DvrConfigBlock> blocks;
};

TEST_F(SetupReportTest, ReportOfTheSimulatorsConfigurationOpens)
{
    DvrSimConfig config;
    // Markup characters in the name and titles check that a live configuration's texts come out
    // escaped and read back whole.
    config.name = "Lobby <East>";
    config.titles = {"Door & Gate", "<script>"};
    config.modelCode = 8;
    config.modelVariant = 1;
    CDvrSimulator simulator(config);
    ASSERT_TRUE(simulator.Start());
    BlockSession session;
    ASSERT_TRUE(ConnectAndLogin(session, simulator));
    ASSERT_TRUE(session.RequestConfig(0));
    // RequestConfig only asks. The block arrives later through UserDefine, so the test waits until
    // one is stored.
    ASSERT_TRUE(WaitUntil([&] { return !session.blocks.empty(); }));
    const DvrInfoRecord* info = session.GetDvrInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(DvrModelNumber(*info), 8);
    EXPECT_EQ(DvrModelVariant(*info), 1);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Lobby.htm"));
    QString error;
    // Model and variant come from the information record, which the checks above tie to the
    // simulator's 8 and 1.
    ASSERT_TRUE(WriteSetupReport(path, session.blocks.front(), DvrModelNumber(*info), DvrModelVariant(*info), &error))
        << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray page = file.readAll();
    EXPECT_TRUE(page.startsWith("<html>\n"));
    EXPECT_TRUE(page.endsWith("</body>\n</html>"));
    const ParsedHtml parsed = ParseHtml(page);
    ASSERT_TRUE(parsed.parsed);
    EXPECT_EQ(parsed.problems, QStringList());
    EXPECT_EQ(parsed.scriptElements, 0);
    EXPECT_TRUE(parsed.HasCell(QStringLiteral("Lobby <East>")));
    EXPECT_TRUE(parsed.HasCell(QStringLiteral("Door & Gate")));
    EXPECT_TRUE(parsed.HasCell(QStringLiteral("<script>")));
    // Model 8, second variant: eight camera rows of the camera table, one HDD row.
    EXPECT_TRUE(parsed.HasCell(QStringLiteral("Camera Information")));
    EXPECT_EQ(page.count("<td class=s1>HDD</td>"), 1);
    EXPECT_FALSE(page.contains("<!=2V-Split->"));
    session.Disconnect();
}

}  // namespace

// The simulator's own configuration reads as a DVR an installer set up:
// every value the report prints is a word or number of the DVR's lists,
// none "Unknown" or garbage, and the disks and recordings are there.
TEST_F(SetupReportTest, ReportOfTheSimulatorsDefaultsReadsAsAnInstalledDvr)
{
    CDvrSimulator simulator;
    ASSERT_TRUE(simulator.Start());
    BlockSession session;
    ASSERT_TRUE(ConnectAndLogin(session, simulator));
    ASSERT_TRUE(session.RequestConfig(0));
    ASSERT_TRUE(WaitUntil([&] { return !session.blocks.empty(); }));
    // The page is built as model 3, variant 0, whatever the simulator reports.
    const QByteArray page = BuildSetupReport(session.blocks.front(), 3, 0);
    const ParsedHtml parsed = ParseHtml(page);
    ASSERT_TRUE(parsed.parsed);
    // The port cell shows the listening port followed by the next one in brackets, for example
    // 9000(9001) for port 9000.
    const QString port = QStringLiteral("%1(%2)").arg(simulator.Port()).arg(simulator.Port() + 1);
    for (const QString& cell : {QStringLiteral("DVR  2.0.5 (Rev 2.2)"), QStringLiteral("02-7A-C1-00-1A-2B  (100Mbps)"),
                                QStringLiteral("NTSC"), QStringLiteral("2024/01/01   00:00  ~  2024/01/02   15:59"),
                                QStringLiteral("160GB (61GB free)"), QStringLiteral("Half D1"), QStringLiteral("PELCO D-Type Control"),
                                QStringLiteral("3 : 1 / 2"), QStringLiteral("security@example.com"), QStringLiteral("0,5550123456"),
                                QStringLiteral("Static IP"), QStringLiteral("192.168.1.100"), QStringLiteral("255.255.255.0"),
                                QStringLiteral("100Mbps LAN"), port, QStringLiteral("GMT+01:00"), QStringLiteral("European Union"),
                                QStringLiteral("Automatic (1 Month)"), QStringLiteral("admin"), QStringLiteral("S-L-V-I-C"),
                                QStringLiteral("Week Schedule : On")})
        EXPECT_TRUE(parsed.HasCell(cell)) << cell.toStdString();
    // Beyond the listed cells, no cell may read Unknown or hold characters that are neither
    // printable nor spaces.
    for (const QString& cell : parsed.cells) {
        EXPECT_NE(cell, QStringLiteral("Unknown"));
        for (const QChar c : cell)
            EXPECT_TRUE(c.isPrint() || c.isSpace()) << cell.toStdString();
    }
    session.Disconnect();
}

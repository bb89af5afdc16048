// The operation-log search page: the statement a filter choice builds, run
// on a real log file; the filters' "All" rule; the list and tips; and the
// HTML export, parsed back with libxml2's HTML parser.
#include "setup/CLogSearchPage.h"
#include "setup/LogHtmlExport.h"

#include "controls/CCheckComboBox.h"
#include "remotesetup/CLogListCtrl.h"
#include "remotesetup/CLogSaveDialog.h"
#include "remotesetup/RemoteSetupMessages.h"

#include "SetupTestSupport.h"

#include <QDateEdit>
#include <QLabel>

#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

#include <sys/resource.h>

#include <set>

namespace {

// One row to insert into the log: its date, time of day, type letters and a description that names
// it.
struct LogRow {
    QDate date;
    QTime time;
    const char* type;
    const char* desc;
};

// Nine rows over four days; their LOG_DESC names them.
const LogRow kRows[] = {
    {QDate(2026, 3, 1), QTime(8, 0, 0), "NLV____Q_", "n-local-live-select"},
    {QDate(2026, 3, 1), QTime(23, 59, 59), "WRP______", "w-dvr-playback"},
    {QDate(2026, 3, 2), QTime(0, 0, 0), "ED_S_____", "e-start"},
    {QDate(2026, 3, 2), QTime(12, 0, 0), "CLT_____Z", "c-event-deselect"},
    {QDate(2026, 3, 3), QTime(9, 0, 0), "NL__I____", "n-login"},
    {QDate(2026, 3, 3), QTime(9, 1, 0), "NLO___G__", "n-control-create"},
    {QDate(2026, 3, 3), QTime(9, 2, 0), "WLO____J_", "w-control-config"},
    {QDate(2026, 3, 4), QTime(10, 0, 0), "NR___M___", "n-saved"},
    {QDate(2026, 3, 4), QTime(11, 0, 0), "QVN______", "q-before-v"},
};

class LogSearchPageTest : public SetupTest {
public:
    void SetUp() override
    {
        SetupTest::SetUp();
        // The databases are prepared before the log table is opened and emptied.
        PrepareDatabases();
        CClientLogTable log;
        ASSERT_EQ(log.Open(), S_OK);
        ASSERT_EQ(log.DeleteSelected(), S_OK);  // the row of the file's creation
        int msec = 0;
        for (const LogRow& row : kRows) {
            // The date is stored at midnight and the time on the OLE zero day, so the two fields
            // hold date and time apart.
            log.m_LogDate = COleDateTime(row.date.year(), row.date.month(), row.date.day(), 0, 0, 0);
            log.m_LogTime = COleDateTime(1899, 12, 30, row.time.hour(), row.time.minute(), row.time.second());
            // m_LogMsec counts from 1 to 9, one value per row.
            log.m_LogMsec = ++msec;
            SetFieldText(log.m_LogType, QString::fromLatin1(row.type));
            SetFieldText(log.m_LogDesc, QString::fromLatin1(row.desc));
            SetFieldText(log.m_LogId, QStringLiteral("admin"));
            // Every row shares the same user, DVR, IP and MAC texts. The DVR name holds markup
            // characters, which the HTML export must write as entities.
            SetFieldText(log.m_LogName, QStringLiteral("Jörg"));
            SetFieldText(log.m_LogDvr, QStringLiteral("Gate <script>alert(1)</script>"));
            SetFieldText(log.m_LogIp, QStringLiteral("10.0.0.7"));
            SetFieldText(log.m_LogMac, QStringLiteral("a1b2c3"));
            SetFieldText(log.m_LogRemark, QString());
            ASSERT_EQ(log.Insert(), S_OK);
        }
    }

    // The descriptions of the rows a statement selects, in its order.
    static QStringList Select(const LogSearchStatement& statement)
    {
        CClientLogTable log;
        QStringList found;
        // A failed Open gives the single entry "<failed>", which no expected list contains, so a
        // broken statement fails the comparison instead of reading a closed table.
        if (FAILED(log.Open(statement.text, statement.params)))
            return {QStringLiteral("<failed>")};
        // With no rows, hr starts at DB_S_ENDOFROWSET and nothing is read. Otherwise each row's
        // description is taken until MoveNext returns anything other than S_OK.
        for (HRESULT hr = log.RowCount() ? S_OK : DB_S_ENDOFROWSET; hr == S_OK; hr = log.MoveNext())
            found << QString::fromUtf16(log.m_LogDesc);
        return found;
    }

    // Checks with "All" unchecked and only the given items checked.
    static QList<bool> Only(int items, std::initializer_list<int> checked)
    {
        // items + 1 entries, with index 0 standing for "All". For example, Only(4, {2}) gives
        // false, false, true, false, false.
        QList<bool> checks(items + 1, false);
        for (int i : checked)
            checks[i] = true;
        return checks;
    }
    // Every entry is checked, "All" included.
    static QList<bool> All(int items) { return QList<bool>(items + 1, true); }
};

TEST_F(LogSearchPageTest, FilterChoicesSelectTheRightRows)
{
    const QDate first(2026, 3, 1), last(2026, 3, 4);
    const int S = CLogSearchPage::kSeverityItems, C = CLogSearchPage::kCategoryItems;
    struct Case {
        const char* name;
        QList<bool> severity, category;
        QDate from, to;
        QStringList expected;
    } cases[] = {
        {"everything", All(S), All(C), first, last,
         {"n-local-live-select", "w-dvr-playback", "e-start", "c-event-deselect", "n-login", "n-control-create", "w-control-config",
          "n-saved", "q-before-v"}},
        {"warnings only", Only(S, {2}), All(C), first, last, {"w-dvr-playback", "w-control-config"}},
        {"no severity checked means all", Only(S, {}), Only(C, {14}), first, last, {"n-saved"}},
        {"select item is Q or Z", All(S), Only(C, {8}), first, last, {"n-local-live-select", "c-event-deselect", "q-before-v"}},
        {"live view is V with Q after it", All(S), Only(C, {4}), first, last, {"n-local-live-select"}},
        {"a range of letters", All(S), Only(C, {9, 11, 17, 19}), first, last, {"e-start", "n-login", "n-control-create", "w-control-config"}},
        {"both groups", Only(S, {1, 4}), Only(C, {1}), first, last, {"n-local-live-select", "c-event-deselect", "n-login", "n-control-create"}},
        {"one whole day", All(S), All(C), QDate(2026, 3, 1), QDate(2026, 3, 1), {"n-local-live-select", "w-dvr-playback"}},
        {"a day without rows", All(S), All(C), QDate(2026, 2, 1), QDate(2026, 2, 28), {}},
    };
    // Each case's statement is run against the nine real rows, and the descriptions are compared
    // in the order the statement returns them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList expected;
        for (const QString& e : c.expected)
            expected << e;
        EXPECT_EQ(Select(CLogSearchPage::BuildSearchStatement(c.severity, c.category, c.from, c.to)), expected);
    }
}

TEST_F(LogSearchPageTest, TheDatesAreParametersNotText)
{
    // The dates reach the statement only as parameters. From starts at 00:00:00 and to ends at
    // 23:59:59, so the whole last day is included.
    const LogSearchStatement s = CLogSearchPage::BuildSearchStatement(All(4), All(19), QDate(2026, 3, 1), QDate(2026, 3, 2));
    EXPECT_FALSE(s.text.contains(QStringLiteral("2026")));
    ASSERT_EQ(s.params.size(), 2);
    EXPECT_EQ(s.params[0].toDateTime(), QDateTime(QDate(2026, 3, 1), QTime(0, 0, 0)));
    EXPECT_EQ(s.params[1].toDateTime(), QDateTime(QDate(2026, 3, 2), QTime(23, 59, 59)));
}

TEST_F(LogSearchPageTest, PageSearchesSwapsDatesAndKeepsTheAllRule)
{
    QWidget dialog;
    // Constructing the page runs a first search over the whole log.
    CLogSearchPage page(&dialog);
    // Opening reads the whole log and takes its dates.
    EXPECT_EQ(page.RowCount(), 9);
    EXPECT_EQ(page.FromDate()->date(), QDate(2026, 3, 1));
    EXPECT_EQ(page.ToDate()->date(), QDate(2026, 3, 4));
    EXPECT_EQ(page.CountText()->text(), QStringLiteral("Log Count: 9"));

    // Unchecking one item unchecks "All"; checking it again re-checks it.
    CCheckComboBox* severity = page.SeverityFilter();
    // The current index is set to the item whose check changes, as a click would do, before the
    // handler runs.
    severity->setCurrentIndex(2);
    severity->SetCheck(2, false);
    page.OnFilterChecked(CLogSearchPage::kSeverityId);
    EXPECT_EQ(severity->GetCheck(0), 0);
    severity->SetCheck(2, true);
    page.OnFilterChecked(CLogSearchPage::kSeverityId);
    EXPECT_EQ(severity->GetCheck(0), 1);
    // "All" takes every item with it.
    severity->setCurrentIndex(0);
    severity->SetCheck(0, false);
    page.OnFilterChecked(CLogSearchPage::kSeverityId);
    for (int i = 0; i < severity->count(); ++i)
        EXPECT_EQ(severity->GetCheck(i), 0) << i;

    // Nothing checked searches as all and shows all checked; from after to
    // is swapped.
    page.FromDate()->setDate(QDate(2026, 3, 3));
    page.ToDate()->setDate(QDate(2026, 3, 2));
    page.OnSearch();
    // After the swap, the range covers the second and third days, whose rows are e-start,
    // c-event-deselect, n-login, n-control-create and w-control-config: five in all.
    EXPECT_EQ(page.RowCount(), 5);
    EXPECT_EQ(page.FromDate()->date(), QDate(2026, 3, 2));
    EXPECT_EQ(page.ToDate()->date(), QDate(2026, 3, 3));
    // A search with nothing checked leaves "All" checked afterwards.
    EXPECT_EQ(severity->GetCheck(0), 1);

    // The virtual list shows the rows of the result with their severity.
    CLogListCtrl* list = page.List();
    EXPECT_EQ(list->ItemCount(), 5);
    EXPECT_EQ(list->Cell(0, 4).text, QStringLiteral("e-start"));
    EXPECT_EQ(list->Cell(0, 0).text, QStringLiteral("2026/03/02"));
    EXPECT_EQ(list->Cell(1, 1).text, QStringLiteral("12:00:00"));
    // The image index is the row's severity: the E row gives 2 and the C row 3, as SeverityOf
    // gives for those types.
    EXPECT_EQ(list->Cell(0, 4).image, 2);
    EXPECT_EQ(list->Cell(1, 4).image, 3);

    page.OnSearch();  // the same search again gives the same rows
    EXPECT_EQ(page.RowCount(), 5);
    // LoadAll goes back to the whole log, whatever the filters hold.
    page.LoadAll();
    EXPECT_EQ(page.RowCount(), 9);
}

TEST_F(LogSearchPageTest, RowTipAndMacText)
{
    CClientLogTable log;
    ASSERT_EQ(log.Open(), S_OK);
    // The table opened without a statement is on its first row, n-local-live-select. FormatLogMac
    // turns the stored six-character MAC into six dash-separated uppercase pairs.
    EXPECT_EQ(CLogSearchPage::BuildRowTip(log),
              QStringLiteral("Date: 2026/03/01\r\nTime: 08:00:00\r\nUser : admin(Jörg)\r\n"
                             "DVR : Gate <script>alert(1)</script>(10.0.0.7, 02-7A-C1-A1-B2-C3)\r\nLog : n-local-live-select"));
    EXPECT_EQ(CLogSearchPage::FormatLogMac(QString()), QString());
    struct {
        const char* type;
        int severity;
    } severities[] = {{"N________", 0}, {"_W_______", 1}, {"QE", 2}, {"C", 3}, {"LVQ", 0}, {"WC", 1}};
    for (const auto& s : severities)
        EXPECT_EQ(CLogSearchPage::SeverityOf(QString::fromLatin1(s.type)), s.severity) << s.type;
}

class LogHtmlExportTest : public LogSearchPageTest {
public:
    LogHtmlJob Job(const LogSearchStatement& statement)
    {
        LogHtmlJob job;
        // Every job field is fixed, the clock included, so the written file can be compared byte
        // for byte.
        job.path = Path(QStringLiteral("log.htm"));
        job.logPath = DatabasePath(QString::fromLatin1(LOG_DB_FILE));
        job.statement = statement.text;
        job.params = statement.params;
        job.from = QDate(2026, 3, 1);
        job.to = QDate(2026, 3, 4);
        job.userId = QStringLiteral("admin");
        job.userName = QStringLiteral("Jörg");
        job.now = QDateTime(QDate(2026, 12, 14), QTime(21, 5, 9));
        job.countText = QStringLiteral("Log Count: 2");
        return job;
    }

    // The texts of every TD of the table, row by row, as an HTML parser
    // reads the file.
    static std::vector<QStringList> ParsedRows(const QString& path)
    {
        std::vector<QStringList> rows;
        // The flags silence libxml2's messages; its HTML parser accepts the unclosed tags of the
        // page.
        htmlDocPtr doc = htmlReadFile(path.toLocal8Bit().constData(), "UTF-8", HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
        if (!doc)
            return rows;
        xmlXPathContextPtr context = xmlXPathNewContext(doc);
        // The header row matches //table/tr as well, so it counts as the first row.
        xmlXPathObjectPtr trs = xmlXPathEvalExpression(BAD_CAST "//table/tr", context);
        for (int i = 0; trs && trs->nodesetval && i < trs->nodesetval->nodeNr; ++i) {
            QStringList cells;
            // Only element children, the TDs, are read; text nodes such as the CRLF between cells
            // are skipped.
            for (xmlNodePtr td = trs->nodesetval->nodeTab[i]->children; td; td = td->next) {
                if (td->type != XML_ELEMENT_NODE)
                    continue;
                // xmlNodeGetContent returns a new string, which must be released with xmlFree.
                xmlChar* text = xmlNodeGetContent(td);
                cells << QString::fromUtf8(reinterpret_cast<const char*>(text)).trimmed();
                xmlFree(text);
            }
            rows.push_back(cells);
        }
        // Resources are released in the reverse order of their creation.
        xmlXPathFreeObject(trs);
        xmlXPathFreeContext(context);
        xmlFreeDoc(doc);
        return rows;
    }
};

TEST_F(LogHtmlExportTest, WritesTheGoldenPageThatParsesBack)
{
    // Severity item 2 selects the warnings, so only the two W rows are exported.
    const LogSearchStatement statement =
        CLogSearchPage::BuildSearchStatement(Only(4, {2}), All(19), QDate(2026, 3, 1), QDate(2026, 3, 4));
    std::atomic<bool> running{true};
    ASSERT_EQ(ExportLogHtml(Job(statement), running), LogHtmlResult::Written);

    const QString row =
        QStringLiteral("<TR>\r\n"
                       "<TD ALIGN=CENTER><P><FONT size=\"2\" color=\"#000080\">Warning</FONT></P></TD>\r\n"
                       "<TD ALIGN=CENTER><P><FONT size=\"2\" color=\"#000080\">%1</FONT></P></TD>\r\n"
                       "<TD ALIGN=CENTER><P><FONT size=\"2\" color=\"#000080\">%2</FONT></P></TD>\r\n"
                       "<TD ALIGN=LEFT><P><FONT size=\"2\" color=\"#000080\">admin</FONT></P></TD>\r\n"
                       "<TD ALIGN=LEFT><P><FONT size=\"2\" color=\"#000080\">Gate &lt;script&gt;alert(1)&lt;/script&gt;</FONT></P></TD>\r\n"
                       "<TD ALIGN=LEFT><P><FONT size=\"2\" color=\"#000080\">%3</FONT></P></TD>\r\n"
                       "<TD ALIGN=LEFT><P><FONT size=\"2\" color=\"#000080\">&nbsp;</FONT></P></TD>\r\n"
                       "<TD ALIGN=LEFT><P><FONT size=\"2\" color=\"#000080\">Jörg</FONT></P></TD>\r\n"
                       "<TD ALIGN=LEFT><P><FONT size=\"2\" color=\"#000080\">10.0.0.7</FONT></P></TD>\r\n"
                       "<TD ALIGN=LEFT><P><FONT size=\"2\" color=\"#000080\">02-7A-C1-A1-B2-C3</FONT></P></TD>\r\n"
                       "</TR>\r\n");
    const QString golden =
        QStringLiteral("<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
                       "<title>ZELMO Log</title>\r\n</head>\r\n<body>\r\n"
                       "<P><CENTER><FONT size=\"4\"><B><U>ZELMO Log (2026-03-01 - 2026-03-04)<BR></B></U></FONT></CENTER></P>\r\n"
                       "<P><LEFT><FONT size=\"2\">admin(Jörg), 2026-12-14 21:05:09, Log Count: 2</FONT></LEFT></P>\r\n"
                       "<table cellpadding=0 cellspacing=0 border=\"1\">\r\n<TR>\r\n"
                       "<TD width=\"80\" ALIGN=CENTER VALIGN=MIDDLE BGCOLOR=\"#808080\">Status</TD>\r\n"
                       "<TD width=\"100\" ALIGN=CENTER VALIGN=MIDDLE BGCOLOR=\"#808080\">Date</TD>\r\n"
                       "<TD width=\"100\" ALIGN=CENTER VALIGN=MIDDLE BGCOLOR=\"#808080\">Time</TD>\r\n"
                       "<TD width=\"100\" ALIGN=CENTER VALIGN=MIDDLE BGCOLOR=\"#808080\">ID</TD>\r\n"
                       "<TD width=\"100\" ALIGN=CENTER VALIGN=MIDDLE BGCOLOR=\"#808080\">DVR</TD>\r\n"
                       "<TD width=\"180\" ALIGN=CENTER VALIGN=MIDDLE BGCOLOR=\"#808080\">Log</TD>\r\n"
                       "<TD width=\"250\" ALIGN=CENTER VALIGN=MIDDLE BGCOLOR=\"#808080\">Remark</TD>\r\n"
                       "<TD width=\"120\" ALIGN=CENTER VALIGN=MIDDLE BGCOLOR=\"#808080\">Name</TD>\r\n"
                       "<TD width=\"150\" ALIGN=CENTER VALIGN=MIDDLE BGCOLOR=\"#808080\"><FONT size=\"2\">IP Address/Host Name</FONT></TD>\r\n"
                       "<TD width=\"150\" ALIGN=CENTER VALIGN=MIDDLE BGCOLOR=\"#808080\">MAC Address</TD>\r\n"
                       "</TR>\r\n") +
        row.arg(QStringLiteral("2026-03-01"), QStringLiteral("23:59:59"), QStringLiteral("w-dvr-playback")) +
        row.arg(QStringLiteral("2026-03-03"), QStringLiteral("09:02:00"), QStringLiteral("w-control-config")) +
        QStringLiteral("</table>\r\n</body>\r\n</html>\r\n");
    // The file is compared as UTF-8 text with the full expected page, including every CRLF.
    EXPECT_EQ(QString::fromUtf8(FileBytes(Path(QStringLiteral("log.htm")))), golden);

    const std::vector<QStringList> rows = ParsedRows(Path(QStringLiteral("log.htm")));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].size(), 10);
    // The parser turns the entities back into the raw DVR name, and the non-ASCII user name
    // survives the UTF-8 round trip.
    EXPECT_EQ(rows[1].value(4), QStringLiteral("Gate <script>alert(1)</script>"));
    EXPECT_EQ(rows[2].value(5), QStringLiteral("w-control-config"));
    EXPECT_EQ(rows[1].value(7), QStringLiteral("Jörg"));
}

TEST_F(LogHtmlExportTest, EmptyResultStoppedExportAndFailedWrite)
{
    // No rows: the header row alone, and the progress window hears 200.
    RecordingPage progress;
    LogHtmlJob job = Job(CLogSearchPage::BuildSearchStatement(All(4), All(19), QDate(2020, 1, 1), QDate(2020, 1, 2)));
    // The progress window's handle receives UM_LOG_PROGRESS. The message arrives asynchronously,
    // hence WaitUntil.
    job.progress = progress.GetSafeHwnd();
    std::atomic<bool> running{true};
    ASSERT_EQ(ExportLogHtml(job, running), LogHtmlResult::Written);
    EXPECT_EQ(ParsedRows(job.path).size(), 1u);
    ASSERT_TRUE(WaitUntil([&] { return progress.Count(UM_LOG_PROGRESS) > 0; }));
    EXPECT_EQ(progress.messages.back().wParam, static_cast<WPARAM>(kLogProgressFinished));

    // Stopped before the first row: a whole page without rows, -1.
    progress.messages.clear();
    job = Job(CLogSearchPage::BuildSearchStatement(All(4), All(19), QDate(2026, 3, 1), QDate(2026, 3, 4)));
    job.progress = progress.GetSafeHwnd();
    // running is false before the call, so the export stops before its first row but still closes
    // the page.
    running = false;
    ASSERT_EQ(ExportLogHtml(job, running), LogHtmlResult::Stopped);
    EXPECT_EQ(ParsedRows(job.path).size(), 1u);
    EXPECT_TRUE(QString::fromUtf8(FileBytes(job.path)).endsWith(QStringLiteral("</html>\r\n")));
    ASSERT_TRUE(WaitUntil([&] { return progress.Count(UM_LOG_PROGRESS) > 0; }));
    EXPECT_EQ(static_cast<int>(progress.messages.back().wParam), -1);

    // A file that cannot be created, and a file that hits the size limit.
    job.path = Path(QStringLiteral("no-such-folder/log.htm"));
    running = true;
    EXPECT_EQ(ExportLogHtml(job, running), LogHtmlResult::Failed);
    // A failed export also sets running to false.
    EXPECT_FALSE(running.load());

    job.path = Path(QStringLiteral("limited.htm"));
    running = true;
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored so that a write past the 3000-byte cap fails with an error instead of
    // ending the process. The old limit is restored before the result is checked.
    signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 3000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const LogHtmlResult limited = ExportLogHtml(job, running);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(limited, LogHtmlResult::Failed);
}

TEST_F(LogHtmlExportTest, PageExportsOnItsThreadAndComesBack)
{
    QWidget dialog;
    CLogSearchPage page(&dialog);
    const QString path = Path(QStringLiteral("page.htm"));
    // m_prompt answers the save-file chooser with this path.
    m_prompt->AnswerSaveFile(path);
    ASSERT_TRUE(page.OnSaveHtml());
    // The dialog stays disabled while the export thread runs. WaitUntil allows up to 10000 ms for
    // the thread and the progress dialog to finish.
    EXPECT_FALSE(dialog.isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return !page.IsExporting() && page.ProgressDialog() == nullptr; }, 10000));
    EXPECT_TRUE(dialog.isEnabled());
    // Ten rows: the header and all nine log rows.
    EXPECT_EQ(ParsedRows(path).size(), 10u);
    EXPECT_EQ(m_prompt->UnexpectedCount(), 0);

    // A file that cannot be written: the operator is told which.
    const QString blocked = Path(QStringLiteral("page.htm")) + QStringLiteral("/cannot.htm");
    m_prompt->AnswerSaveFile(blocked);
    // The error box that follows is answered with OK.
    m_prompt->AnswerMessageBox(IDOK);
    ASSERT_TRUE(page.OnSaveHtml());
    ASSERT_TRUE(WaitUntil([&] { return !page.IsExporting() && page.ProgressDialog() == nullptr; }, 10000));
    const PromptQuestion told = m_prompt->Questions().last();
    EXPECT_EQ(told.text, QStringLiteral("The log could not be written to %1.").arg(blocked));
    EXPECT_EQ(told.caption, QStringLiteral("Error"));
    EXPECT_EQ(told.flags, UINT(MB_OK | MB_ICONERROR));
}

}  // namespace

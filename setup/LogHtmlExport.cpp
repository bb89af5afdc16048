/*
 * Writes an operation-log search result to an HTML file. The file gets a title and a header line,
 * then a table header whose cells come from the string table, then one table row per log row, then
 * the closing tags. The log rows are read through a fresh CClientLogTable rowset. LineWriter
 * latches the first write failure, so later writes are skipped and the row loop only checks Ok()
 * once per row. The running flag is read before each row and cleared here on any failure, and
 * every outcome ends with a progress post of kLogProgressFinished or -1.
 */
#include "setup/LogHtmlExport.h"

#include "setup/CLogSearchPage.h"

#include "db/DbTables.h"
#include "lang/LanguageFile.h"
#include "platform/CMessageTarget.h"
#include "remotesetup/RemoteSetupMessages.h"

#include <QFile>

namespace {

constexpr UINT IDS_TITLE = 57344;
constexpr UINT IDS_LOG = 61233;

// Indexed by the severity that CLogSearchPage::SeverityOf returns for a row's type; the same index
// plus 20000 picks that severity's label text.
const char* const kSeverityColour[4] = {"color=\"#000000\"", "color=\"#000080\"", "color=\"#FF0000\"", "color=\"#800000\""};

struct HeaderCell {
    UINT stringId;
    const char* format;
};

// Ten header cells, one for each of the ten cells the row loop writes per log row; each format
// takes the translated label as %1.
const HeaderCell kHeader[] = {
    {3573, "<TD width=\"80\" ALIGN=CENTER VALIGN=MIDDLE BGCOLOR=\"#808080\">%1</TD>"},
    {61231, "<TD width=\"100\" ALIGN=CENTER VALIGN=MIDDLE BGCOLOR=\"#808080\">%1</TD>"},
    {61232, "<TD width=\"100\" ALIGN=CENTER VALIGN=MIDDLE BGCOLOR=\"#808080\">%1</TD>"},
    {61338, "<TD width=\"100\" ALIGN=CENTER VALIGN=MIDDLE BGCOLOR=\"#808080\">%1</TD>"},
    {61336, "<TD width=\"100\" ALIGN=CENTER VALIGN=MIDDLE BGCOLOR=\"#808080\">%1</TD>"},
    {61233, "<TD width=\"180\" ALIGN=CENTER VALIGN=MIDDLE BGCOLOR=\"#808080\">%1</TD>"},
    {61406, "<TD width=\"250\" ALIGN=CENTER VALIGN=MIDDLE BGCOLOR=\"#808080\">%1</TD>"},
    {61339, "<TD width=\"120\" ALIGN=CENTER VALIGN=MIDDLE BGCOLOR=\"#808080\">%1</TD>"},
    {61273, "<TD width=\"150\" ALIGN=CENTER VALIGN=MIDDLE BGCOLOR=\"#808080\"><FONT size=\"2\">%1</FONT></TD>"},
    {61274, "<TD width=\"150\" ALIGN=CENTER VALIGN=MIDDLE BGCOLOR=\"#808080\">%1</TD>"},
};

QString Escaped(const QString& text)
{
    // An empty cell gets a non-breaking space so no cell is left empty; other text is escaped so
    // log contents cannot open tags.
    return text.isEmpty() ? QStringLiteral("&nbsp;") : text.toHtmlEscaped();
}

QString Date(QDate d)
{
    // Zero-padded year-month-day independent of locale; for example year 7, month 3, day 5 gives
    // 0007-03-05.
    return QString::asprintf("%04d-%02d-%02d", d.year(), d.month(), d.day());
}

// Writes pieces followed by "\r\n"; an empty piece is not written. After
// the first failure nothing more is written.
class LineWriter {
public:
    explicit LineWriter(QFile& file) : m_file(file) {}
    bool Write(const QString& piece)
    {
        if (!m_ok)
            return false;
        if (piece.isEmpty())
            return true;
        // Each piece is written as UTF-8 followed by CRLF, matching the charset in the meta tag; a
        // short write counts as a failure.
        const QByteArray bytes = piece.toUtf8() + "\r\n";
        m_ok = m_file.write(bytes) == bytes.size();
        return m_ok;
    }
    bool Ok() const { return m_ok; }

private:
    QFile& m_file;
    bool m_ok = true;
};

void Progress(HWND target, int value)
{
    // A null handle means there is no progress window; PostMessage does not wait for the receiver,
    // so the worker is never held up by it.
    if (target)
        PostMessage(target, UM_LOG_PROGRESS, static_cast<WPARAM>(value), 0);
}

}  // namespace

LogHtmlResult ExportLogHtml(const LogHtmlJob& job, std::atomic<bool>& running)
{
    QFile file(job.path);
    // On an open failure the caller gets the same signals as a mid-export failure: running cleared
    // and -1 posted.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        running = false;
        Progress(job.progress, -1);
        return LogHtmlResult::Failed;
    }
    LineWriter out(file);
    bool failed = false;
    const QString title = LoadLangString(IDS_TITLE);
    const QString log = LoadLangString(IDS_LOG);
    out.Write(QStringLiteral("<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
                             "<title>%1 %2</title>\r\n</head>\r\n<body>")
                  .arg(title.toHtmlEscaped(), log.toHtmlEscaped()));
    out.Write(QStringLiteral("<P><CENTER><FONT size=\"4\"><B><U>%1 %2 (%3 - %4)<BR></B></U></FONT></CENTER></P>")
                  .arg(title.toHtmlEscaped(), log.toHtmlEscaped(), Date(job.from), Date(job.to)));
    out.Write(QStringLiteral("<P><LEFT><FONT size=\"2\">%1(%2), %3 %4, %5</FONT></LEFT></P>")
                  .arg(job.userId.toHtmlEscaped(), job.userName.toHtmlEscaped(), Date(job.now.date()),
                       job.now.time().toString(QStringLiteral("HH:mm:ss")), job.countText.toHtmlEscaped()));
    out.Write(QStringLiteral("<table cellpadding=0 cellspacing=0 border=\"1\">"));
    out.Write(QStringLiteral("<TR>"));
    for (const HeaderCell& cell : kHeader)
        out.Write(QString::fromLatin1(cell.format).arg(LoadLangString(cell.stringId).toHtmlEscaped()));
    out.Write(QStringLiteral("</TR>"));

    CClientLogTable rows;
    LONG count = 0;
    // The statement runs on a rowset opened here on job.logPath, so the worker thread reads
    // through its own rowset.
    HRESULT hr = rows.OpenOn(job.logPath, job.statement, job.params);
    if (SUCCEEDED(hr))
        hr = rows.CountSelected(count);
    // Because running is now false, the loop below writes no rows; the closing tags are still
    // written and the result is Failed.
    if (FAILED(hr)) {
        failed = true;
        running = false;
    }
    // One pass over the rows, in the statement's order.
    hr = count > 0 ? rows.MoveFirst() : S_OK;
    LONG written = 0;
    // running is re-read before each row, so a clear from another thread stops the export after
    // the current row.
    for (LONG i = 0; i < count && running.load(); ++i) {
        // hr holds the result of MoveFirst or of the previous MoveNext; anything but S_OK, S_FALSE
        // included, counts as a failed read.
        if (hr != S_OK) {
            failed = true;
            running = false;
            break;
        }
        const QString type = QString::fromUtf16(rows.m_LogType);
        const int severity = CLogSearchPage::SeverityOf(type);
        const QString colour = QString::fromLatin1(kSeverityColour[severity]);
        out.Write(QStringLiteral("<TR>"));
        const QString centred = QStringLiteral("<TD ALIGN=CENTER><P><FONT size=\"2\" %1>%2</FONT></P></TD>");
        const QString left = QStringLiteral("<TD ALIGN=LEFT><P><FONT size=\"2\" %1>%2</FONT></P></TD>");
        out.Write(centred.arg(colour, Escaped(LoadLangString(20000 + severity))));
        out.Write(centred.arg(colour, Date(rows.m_LogDate.ToQDate())));
        out.Write(centred.arg(colour, QString::asprintf("%02d:%02d:%02d", rows.m_LogTime.GetHour(), rows.m_LogTime.GetMinute(),
                                                        rows.m_LogTime.GetSecond())));
        for (const char16_t* text : {rows.m_LogId, rows.m_LogDvr, rows.m_LogDesc, rows.m_LogRemark, rows.m_LogName, rows.m_LogIp})
            out.Write(left.arg(colour, Escaped(QString::fromUtf16(text))));
        out.Write(left.arg(colour, Escaped(CLogSearchPage::FormatLogMac(QString::fromUtf16(rows.m_LogMac)))));
        out.Write(QStringLiteral("</TR>"));
        // Checked once per row, after all of its cells: a failure partway leaves a partial row,
        // and the loop stops without counting that row.
        if (!out.Ok()) {
            failed = true;
            running = false;
            break;
        }
        ++written;
        // Posts i*100/count after row i, so 4 rows give 0, 25, 50, 75; completion is posted
        // separately below.
        Progress(job.progress, static_cast<int>((static_cast<long long>(i) * 100) / count));
        // MoveNext is skipped after the last row, so a past-the-end result is never taken as a
        // read failure.
        if (i + 1 < count)
            hr = rows.MoveNext();
    }
    rows.Close();
    out.Write(QStringLiteral("</table>\r\n</body>\r\n</html>"));
    // Flush and close results are checked as well, since buffered data can still fail to reach the
    // file at that point.
    if (!out.Ok() || !file.flush())
        failed = true;
    file.close();
    if (file.error() != QFileDevice::NoError)
        failed = true;
    // The export is complete only with no failure and every counted row written; a stop by the
    // caller leaves written below count and gives Stopped.
    const bool complete = !failed && written == count;
    Progress(job.progress, complete ? kLogProgressFinished : -1);
    if (failed)
        return LogHtmlResult::Failed;
    return complete ? LogHtmlResult::Written : LogHtmlResult::Stopped;
}

// Timing tool of the operation-log search page: a log of N rows (default
// 1,000,000) over a year, then the page opening (the whole log), a search
// by a date range and two categories up to its first page of cells, and the
// HTML export of 1/4, 1/2 and all of the rows found (time per row should
// stay flat). Built, never run by ctest.
//
//     kuv_bench_log_search [rows]
#include "setup/CLogSearchPage.h"
#include "setup/LogHtmlExport.h"

#include "controls/CCheckComboBox.h"
#include "db/CDbStatement.h"
#include "db/DatabaseLayer.h"
#include "db/DatabaseSchema.h"
#include "remotesetup/CLogListCtrl.h"
#include "services/DatabasePreparation.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const char* const kTypes[] = {"NLV____Q_", "WRP______", "ED_S_____", "CLT_____Z", "NL__I____", "NLO___G__", "WLO____J_", "NR___M___"};

bool FillLog(int rows)
{
    CDbSession session;
    if (FAILED(OpenDatabase(DatabasePath(QString::fromLatin1(LOG_DB_FILE)), DatabasePassword(), session)))
        return false;
    session.Execute(QStringLiteral("DELETE FROM KUV_LOG_TABLE"));
    session.ExecuteNative(QStringLiteral("BEGIN"));
    CDbStatement insert;
    if (FAILED(insert.Prepare(session, QStringLiteral("INSERT INTO KUV_LOG_TABLE (LOG_DATE, LOG_TIME, LOG_MSEC, LOG_TYPE, LOG_ID, "
                                                      "LOG_NAME, LOG_DVR, LOG_IP, LOG_MAC, LOG_DESC, LOG_REMARK) "
                                                      "VALUES (?, ?, ?, ?, 'admin', 'Administrator', 'Gate', '10.0.0.7', 'A1B2C3', ?, '')"))))
        return false;
    const QDate first(2026, 1, 1);
    for (int i = 0; i < rows; ++i) {
        const QDate day = first.addDays(static_cast<qint64>(i) * 365 / rows);
        const int second = (i * 37) % 86400;
        insert.Reset();
        insert.Bind({QDateTime(day, QTime(0, 0)), QDateTime(QDate(1899, 12, 30), QTime(second / 3600, second / 60 % 60, second % 60)), i,
                     QString::fromLatin1(kTypes[i % 8]), QStringLiteral("Row %1 of the timing log").arg(i)});
        if (FAILED(insert.Step()))
            return false;
    }
    insert.Finalize();
    return SUCCEEDED(session.ExecuteNative(QStringLiteral("COMMIT")));
}

double Ms(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 1000000;
    QTemporaryDir home;
    qputenv("KUV_HOME", home.path().toUtf8());
    if (!EnsureLogDatabase() || !FillLog(rows)) {
        std::fprintf(stderr, "could not make the log\n");
        return 1;
    }
    std::printf("log of %d rows\n", rows);

    QWidget dialog;
    QElapsedTimer t;
    t.start();
    CLogSearchPage page(&dialog);
    std::printf("page opened on the whole log: %.1f ms (%d rows)\n", Ms(t), page.RowCount());

    // March to May, "Live View" and "Login".
    page.FromDate()->setDate(QDate(2026, 3, 1));
    page.ToDate()->setDate(QDate(2026, 5, 31));
    for (int i = 1; i <= CLogSearchPage::kCategoryItems; ++i)
        page.CategoryFilter()->SetCheck(i, i == 4 || i == 11);
    page.CategoryFilter()->SetCheck(0, false);
    t.restart();
    page.OnSearch();
    for (int row = 0; row < 30 && row < page.RowCount(); ++row)
        for (int column = 0; column < 6; ++column)
            (void)page.List()->Cell(row, column);
    std::printf("search to its first page: %.1f ms (%d rows found)\n", Ms(t), page.RowCount());

    // The export of the whole log, then of parts of it by date range.
    for (int months : {3, 6, 12}) {
        const QDate to = QDate(2026, 1, 1).addMonths(months).addDays(-1);
        LogHtmlJob job;
        job.path = home.path() + QStringLiteral("/export.htm");
        job.logPath = DatabasePath(QString::fromLatin1(LOG_DB_FILE));
        const LogSearchStatement s = CLogSearchPage::BuildSearchStatement(QList<bool>(5, true), QList<bool>(20, true), QDate(2026, 1, 1), to);
        job.statement = s.text;
        job.params = s.params;
        job.from = QDate(2026, 1, 1);
        job.to = to;
        job.now = QDateTime::currentDateTime();
        std::atomic<bool> running{true};
        t.restart();
        const LogHtmlResult result = ExportLogHtml(job, running);
        CClientLogTable count;
        LONG n = 0;
        count.OpenOn(job.logPath, s.text, s.params);
        count.CountSelected(n);
        std::printf("export of %ld rows: %.0f ms, %.2f us per row%s\n", static_cast<long>(n), Ms(t), Ms(t) * 1000.0 / std::max<LONG>(1, n),
                    result == LogHtmlResult::Written ? "" : " (FAILED)");
    }
    return 0;
}

// The "ZELMO Log" setup page (Managers only): searches the operation log
// (KUV_LOG_TABLE of KUVLOG.MDB) by a date range and by severity and category
// letters of LOG_TYPE, shows the rows in a virtual list with a balloon tip
// per row, and exports them as an HTML page on a worker thread with a
// progress dialog. The page only reads the log.
#pragma once

#include "setup/CSetupPage.h"

#include "db/DbDefs.h"
#include "db/DbTables.h"
#include "remotesetup/CLogListCtrl.h"
#include "remotesetup/CLogSaveDialog.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>

class CBalloonTip;
class CCheckComboBox;
class CWorkerThread;
class QDateEdit;
class QLabel;
class QPushButton;

// A search statement and its parameters (the two dates).
struct LogSearchStatement {
    QString text;
    DbParams params;
};

class CLogSearchPage : public CSetupPage {
public:
    static constexpr UINT kTemplateId = 5633;
    static constexpr UINT kListId = 4000;
    static constexpr UINT kSearchId = 4004;
    static constexpr UINT kResetId = 4005;
    static constexpr UINT kSaveId = 4007;
    static constexpr UINT kCountId = 4009;
    static constexpr UINT kSeverityId = 4010;
    static constexpr UINT kCategoryId = 4011;
    static constexpr UINT kFromId = 4012;
    static constexpr UINT kToId = 4013;
    // Items of the filters after "All" (item 0).
    static constexpr int kSeverityItems = 4;
    static constexpr int kCategoryItems = 19;

    explicit CLogSearchPage(QWidget* setupDialog);
    ~CLogSearchPage() override;

    // The statement of a search. The checks are the filters' items, "All"
    // first; a filter with none of its other items checked counts as all.
    static LogSearchStatement BuildSearchStatement(const QList<bool>& severity, const QList<bool>& category, QDate from, QDate to);
    // The severity of a LOG_TYPE: the first of N, W, E, C found anywhere in
    // it, as 0-3 (0 without any).
    static int SeverityOf(const QString& logType);
    // The MAC text of a row as the tip and the export show it.
    static QString FormatLogMac(const QString& mac);
    // The balloon text of the record's row.
    static QString BuildRowTip(const ClientLogRecord& row);
    // The text of a list cell of the record's row.
    static QString CellText(const ClientLogRecord& row, int column);

    // Reads the whole log (opening, Reset).
    void LoadAll();
    // Searches with the controls' dates and filters.
    void OnSearch();
    // Asks for the file and starts the export; false when nothing started.
    bool OnSaveHtml();
    // A check box of a filter changed.
    void OnFilterChecked(UINT filterId);

    bool IsResultOpen() const { return m_resultOpen; }
    bool IsExporting() const { return m_exporting.load(); }
    int RowCount() const { return m_rowCount; }
    const LogSearchStatement& CurrentStatement() const { return m_statement; }
    CCheckComboBox* SeverityFilter() const { return m_severity; }
    CCheckComboBox* CategoryFilter() const { return m_category; }
    QDateEdit* FromDate() const { return m_from; }
    QDateEdit* ToDate() const { return m_to; }
    CLogListCtrl* List() const { return m_list; }
    QLabel* CountText() const { return m_count; }
    CLogSaveDialog* ProgressDialog() const { return m_progress; }
    // Stops a running export and waits for its thread.
    void StopExport();

protected:
    void OnTreeRefresh() override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillFilters();
    // Opens the statement as the result and shows it; false on failure.
    bool OpenResult(const LogSearchStatement& statement);
    void CloseResult();
    void SetCount(int count);
    LogListCell ListCell(int row, int column);
    void OnExportDone();
    void EnableForExport(bool enable);
    // The export thread's body: writes the page to the path; false when a
    // write or row read failed.
    bool ExportHtml(const QString& path, const LogSearchStatement& statement, HWND progress, const QString& countText,
                    QDate from, QDate to);

    CClientLogTable m_result;
    bool m_resultOpen = false;
    int m_rowCount = 0;
    LogSearchStatement m_statement;

    CCheckComboBox* m_severity = nullptr;
    CCheckComboBox* m_category = nullptr;
    CLogListCtrl* m_list = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QLabel* m_count = nullptr;
    std::unique_ptr<CBalloonTip> m_tip;
    int m_tipIcon = 0;

    QPointer<CLogSaveDialog> m_progress;
    std::atomic<bool> m_exporting{false};
    std::atomic<bool> m_exportFailed{false};
    std::unique_ptr<CWorkerThread> m_exportThread;
};

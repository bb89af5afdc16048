/*
 * Backs a log search page that reads log rows through one open rowset, m_result, which the virtual
 * list, the row tips and the export setup all read from. LoadAll and OnSearch close the old rowset
 * and build a statement. OpenResult then opens it, keeps it in m_statement and sets the count and
 * the list size; the list pulls cells through ListCell, which moves the rowset to each row.
 * OnSaveHtml hands a copy of m_statement to a worker thread, which posts UM_LOG_PROGRESS back to
 * the page when it ends, and OnExportDone joins the thread and re-enables the page. While
 * m_exporting is set, searching and reloading are refused.
 */
#include "setup/CLogSearchPage.h"

#include "setup/CSetupDialog.h"
#include "setup/LogHtmlExport.h"

#include "controls/CBalloonTip.h"
#include "controls/CCheckComboBox.h"
#include "controls/CellEditorMessages.h"
#include "controls/ControlWindows.h"
#include "db/DatabaseSchema.h"
#include "lang/LanguageFile.h"
#include "lang/OwnStrings.h"
#include "platform/AppFolder.h"
#include "platform/CPrompt.h"
#include "platform/CWorkerThread.h"
#include "remotesetup/CLogListCtrl.h"
#include "remotesetup/CLogSaveDialog.h"
#include "remotesetup/RemoteSetupMessages.h"
#include "services/AppGlobals.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

constexpr UINT IDS_ALL = 61234;
constexpr UINT IDS_CAPTION_ERROR = 30894;
constexpr UINT IDS_LOG_COUNT = 61413;
constexpr UINT IDS_TITLE = 57344;
constexpr UINT IDS_LOG = 61233;
constexpr UINT IDS_REMARK = 61406;
constexpr UINT IDS_DATE = 61231;
constexpr UINT IDS_TIME = 61232;
constexpr UINT IDS_USER = 61214;
constexpr UINT IDS_DVR = 61212;
// Severity item k of the filter (1-based after "All") takes its text from IDS_SEVERITY_FIRST + k -
// 1, since FillFilters adds them in that order.
constexpr UINT IDS_SEVERITY_FIRST = 20000;

// Indexed by severity 0-3: SeverityOf returns the index of the first letter it finds, and severity
// filter item i matches letter i - 1.
const char16_t kSeverityLetters[4] = {u'N', u'W', u'E', u'C'};

// The category items after "All": the string and the letters LOG_TYPE holds
// ("VQ": V with Q somewhere after it; item 8 is Q or Z).
struct CategoryItem {
    UINT stringId;
    const char* letters;
};
// Entry i - 1 here is category filter item i, so the table must keep kCategoryItems entries in the
// order FillFilters adds them.
const CategoryItem kCategories[CLogSearchPage::kCategoryItems] = {
    {61407, "L"},  {61408, "R"},  {57344, "D"},  {61264, "VQ"}, {61265, "PQ"}, {61266, "OQ"}, {61267, "TQ"},
    {61395, "QZ"}, {61388, "S"},  {61387, "X"},  {61409, "I"},  {61410, "U"},  {61366, "K"},  {61400, "M"},
    {61401, "B"},  {61402, "F"},  {61385, "G"},  {61386, "A"},  {3010, "J"},
};
// Matches kCategories[7] ("QZ"), which BuildSearchStatement turns into two alternatives, Q or Z,
// instead of Q somewhere before Z.
constexpr int kSelectItem = 8;  // the Q-or-Z item

// Shared by LoadAll and every search, so rows come in time order down to the millisecond; LoadAll
// relies on that for its first and last dates.
const QString kLogOrder = QStringLiteral(" ORDER BY LOG_DATE ASC, LOG_TIME ASC, LOG_MSEC ASC");

// A filter's checks with an empty choice (none of the items after "All")
// turned into all.
QList<bool> EffectiveChecks(QList<bool> checks)
{
    // Example: {false, false, false} has no item after "All" checked, so it becomes {true, true,
    // true}; {false, true, false} is returned unchanged. A list shorter than two items is also
    // filled, which leaves an empty list empty.
    bool any = false;
    for (int i = 1; i < checks.size(); ++i)
        any = any || checks[i];
    if (checks.size() < 2 || !any)
        checks.fill(true);
    return checks;
}

QString Joined(const QStringList& conditions)
{
    // The parentheses keep the OR group as one term when it is appended after an AND.
    return conditions.isEmpty() ? QString() : QStringLiteral(" ( ") + conditions.join(QStringLiteral(" OR ")) + QStringLiteral(" ) ");
}

// One entry per item in combo order, with "All" at index 0, which is the shape EffectiveChecks and
// BuildSearchStatement expect.
QList<bool> ChecksOf(const CCheckComboBox* combo)
{
    QList<bool> checks;
    for (int i = 0; i < combo->count(); ++i)
        checks.append(combo->GetCheck(i) != 0);
    return checks;
}

// Reads a record's UTF-16 text field; fromUtf16 without a size stops at the first null.
QString Text(const char16_t* field)
{
    return QString::fromUtf16(field);
}

}  // namespace

LogSearchStatement CLogSearchPage::BuildSearchStatement(const QList<bool>& severityChecks, const QList<bool>& categoryChecks,
                                                        QDate from, QDate to)
{
    // After this step an all-empty filter looks like a fully checked one, so its "All" entry is
    // true and it adds no condition.
    const QList<bool> severity = EffectiveChecks(severityChecks);
    const QList<bool> category = EffectiveChecks(categoryChecks);
    QStringList severityGroup;
    // A checked "All" means no restriction; otherwise each checked item adds one LIKE on its
    // letter. Example: {false, false, true, false, false} gives only " LOG_TYPE like '%W%' ". The
    // i <= kSeverityItems bound keeps extra combo items from indexing past kSeverityLetters.
    if (!severity.value(0))
        for (int i = 1; i < severity.size() && i <= kSeverityItems; ++i)
            if (severity[i])
                severityGroup << QStringLiteral(" LOG_TYPE like '%1%' ").arg(QChar(kSeverityLetters[i - 1]));
    QStringList categoryGroup;
    if (!category.value(0))
        for (int i = 1; i < category.size() && i <= kCategoryItems; ++i) {
            if (!category[i])
                continue;
            const QString letters = QString::fromLatin1(kCategories[i - 1].letters);
            if (i == kSelectItem)
                categoryGroup << QStringLiteral(" LOG_TYPE like '%Q%' ") << QStringLiteral(" LOG_TYPE like '%Z%' ");
            else if (letters.size() == 2)
                categoryGroup << QStringLiteral(" LOG_TYPE like '%%1%%2%' ").arg(letters[0], letters[1]);
            else
                categoryGroup << QStringLiteral(" LOG_TYPE like '%%1%' ").arg(letters);
        }
    LogSearchStatement statement;
    // The two dates are bound values rather than text in the statement; the letters come only from
    // the fixed tables above.
    statement.text = QStringLiteral("Select * From %1  Where  LOG_DATE BETWEEN ? AND ? ").arg(QLatin1String(KUV_LOG_TABLE));
    if (!severityGroup.isEmpty())
        statement.text += QStringLiteral(" AND ") + Joined(severityGroup);
    if (!categoryGroup.isEmpty())
        statement.text += QStringLiteral(" AND ") + Joined(categoryGroup);
    statement.text += kLogOrder;
    // The range covers both whole days, from 00:00:00 on from to 23:59:59 on to.
    statement.params = {QDateTime(from, QTime(0, 0, 0)), QDateTime(to, QTime(23, 59, 59))};
    return statement;
}

int CLogSearchPage::SeverityOf(const QString& logType)
{
    // The letters are tried in the order N, W, E, C, not by their place in the string, so "EW"
    // gives 1 (W), and "X" gives 0, the same as N.
    for (int i = 0; i < 4; ++i)
        if (logType.contains(QChar(kSeverityLetters[i])))
            return i;
    return 0;
}

QString CLogSearchPage::FormatLogMac(const QString& mac)
{
    if (mac.isEmpty())
        return QString();
    // Upper-cased, then padded with '0' or cut to six characters: "a1b" becomes "A1B000" and the
    // result "02-7A-C1-A1-B0-00"; only the last three groups come from the field.
    const QString upper = mac.toUpper().leftJustified(6, QLatin1Char('0'), true);
    return QStringLiteral("02-7A-C1-%1-%2-%3").arg(upper.mid(0, 2), upper.mid(2, 2), upper.mid(4, 2));
}

QString CLogSearchPage::CellText(const ClientLogRecord& row, int column)
{
    // Columns follow the order the constructor inserts them: date, time, user, DVR, log, remark;
    // any other column gives an empty string.
    switch (column) {
    case 0: return QString::asprintf("%04d/%02d/%02d", row.m_LogDate.GetYear(), row.m_LogDate.GetMonth(), row.m_LogDate.GetDay());
    case 1: return QString::asprintf("%02d:%02d:%02d", row.m_LogTime.GetHour(), row.m_LogTime.GetMinute(), row.m_LogTime.GetSecond());
    case 2: return Text(row.m_LogId);
    case 3: return Text(row.m_LogDvr);
    case 4: return Text(row.m_LogDesc);
    case 5: return Text(row.m_LogRemark);
    default: return QString();
    }
}

QString CLogSearchPage::BuildRowTip(const ClientLogRecord& row)
{
    // The date, time and log lines always appear, the log line even when empty; the user line
    // needs an ID, the DVR line a DVR name, and the remark line a remark. Lines are joined with
    // CRLF.
    QStringList lines;
    lines << QStringLiteral("%1: %2").arg(LoadLangString(IDS_DATE), CellText(row, 0));
    lines << QStringLiteral("%1: %2").arg(LoadLangString(IDS_TIME), CellText(row, 1));
    if (!Text(row.m_LogId).isEmpty()) {
        QString user = LoadLangString(IDS_USER) + QStringLiteral(" : ") + Text(row.m_LogId);
        if (!Text(row.m_LogName).isEmpty())
            user += QStringLiteral("(") + Text(row.m_LogName) + QStringLiteral(")");
        lines << user;
    }
    if (!Text(row.m_LogDvr).isEmpty()) {
        // The IP always goes inside the parentheses, with the formatted MAC after a comma when the
        // record has one.
        QString dvr = LoadLangString(IDS_DVR) + QStringLiteral(" : ") + Text(row.m_LogDvr) + QStringLiteral("(") + Text(row.m_LogIp);
        if (!Text(row.m_LogMac).isEmpty())
            dvr += QStringLiteral(", ") + FormatLogMac(Text(row.m_LogMac));
        lines << dvr + QStringLiteral(")");
    }
    lines << LoadLangString(IDS_LOG) + QStringLiteral(" : ") + Text(row.m_LogDesc);
    if (!Text(row.m_LogRemark).isEmpty())
        lines << LoadLangString(IDS_REMARK) + QStringLiteral(" : ") + Text(row.m_LogRemark);
    return lines.join(QStringLiteral("\r\n"));
}

CLogSearchPage::CLogSearchPage(QWidget* setupDialog) : CSetupPage(setupDialog, kTemplateId)
{
    const QFont font = MakeDialogFont();
    const QDate today = QDate::currentDate();
    // Each helper gives its control a dialog ID, its geometry and the dialog font; no button made
    // here becomes a default button.
    auto label = [&](UINT id, const QString& text, const QRect& rect) {
        auto* control = new QLabel(text, this);
        SetDlgCtrlID(control, id);
        control->setGeometry(rect);
        control->setFont(font);
        return control;
    };
    auto button = [&](UINT id, const QString& text, const QRect& rect) {
        auto* control = new QPushButton(text, this);
        SetDlgCtrlID(control, id);
        control->setGeometry(rect);
        control->setFont(font);
        control->setAutoDefault(false);
        control->setDefault(false);
        return control;
    };
    auto date = [&](UINT id, const QRect& rect) {
        // Every date edit starts at today; LoadAll replaces the dates when the log has rows.
        auto* control = new QDateEdit(today, this);
        SetDlgCtrlID(control, id);
        control->setGeometry(rect);
        control->setFont(font);
        control->setCalendarPopup(true);
        control->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return control;
    };
    label(4001, QStringLiteral("Date:"), QRect(14, 14, 42, 26));
    m_from = date(kFromId, QRect(64, 14, 118, 26));
    label(4002, QStringLiteral("-"), QRect(200, 14, 16, 26));
    m_to = date(kToId, QRect(234, 14, 118, 26));
    connect(button(kSearchId, QStringLiteral("&Search"), QRect(368, 14, 100, 24)), &QPushButton::clicked, this, [this] { OnSearch(); });
    connect(button(kResetId, QStringLiteral("&Reset"), QRect(506, 14, 100, 24)), &QPushButton::clicked, this, [this] { LoadAll(); });
    label(4003, QStringLiteral("Type:"), QRect(14, 52, 42, 22));
    m_severity = new CCheckComboBox(this);
    m_severity->Create(QRect(64, 54, 118, 22), this, kSeverityId);
    m_severity->setFont(font);
    label(4006, QStringLiteral("Log: "), QRect(186, 52, 42, 22));
    m_category = new CCheckComboBox(this);
    m_category->Create(QRect(234, 54, 118, 22), this, kCategoryId);
    m_category->setFont(font);
    m_count = label(kCountId, QString(), QRect(368, 52, 124, 22));
    connect(button(kSaveId, QStringLiteral("Save"), QRect(506, 52, 100, 24)), &QPushButton::clicked, this, [this] { OnSaveHtml(); });
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(0, 90, 620, 2);
    SetDlgCtrlID(line, 4008);

    m_list = new CLogListCtrl(this);
    m_list->Create(QRect(14, 104, 592, 446), this, kListId);
    m_list->setFont(font);
    // The last two widths follow the list's width; for 592 they come to (1184 - 480) / 3 = 234 and
    // 352 / 3 - 10 = 107.
    const int w = m_list->width();
    m_list->InsertColumn(0, LoadLangString(IDS_DATE), 100);
    m_list->InsertColumn(1, LoadLangString(IDS_TIME), 80);
    m_list->InsertColumn(2, LoadLangString(IDS_USER), 80);
    m_list->InsertColumn(3, LoadLangString(IDS_DVR), 80);
    m_list->InsertColumn(4, LoadLangString(IDS_LOG), (2 * w - 480) / 3);
    m_list->InsertColumn(5, LoadLangString(IDS_REMARK), (w - 240) / 3 - 10);
    // The list stores no text: each cell is fetched through ListCell when it is needed.
    m_list->SetCellSource([this](int row, int column) { return ListCell(row, column); });
    // The page filters the viewport's mouse events so that eventFilter can relay them to the
    // balloon tip.
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QAbstractItemView::clicked, this, [this] {
        const int row = m_list->SelectedRow();
        // MoveTo positions m_result on the clicked row, so SeverityOf and BuildRowTip read that
        // row's fields.
        if (row >= 0 && m_resultOpen && m_result.MoveTo(row) == S_OK) {
            m_tipIcon = SeverityOf(Text(m_result.m_LogType));
            m_tip->ShowTip(BuildRowTip(m_result));
        }
    });

    // The tip sends its text requests to the page's window, and OnMessage answers them as
    // WM_NOTIFY with UMN_BALLOON_TEXT.
    m_tip = std::make_unique<CBalloonTip>();
    m_tip->Create(this);
    m_tip->SetNotifyWindow(GetSafeHwnd());
    m_tip->SetTipFont(font);
    m_tip->AddTool(m_list->viewport(), QString());

    // LoadAll reads no filter, so the filters can be filled after it; TranslateDialog runs last so
    // it reaches every control made above.
    LoadAll();
    FillFilters();
    TranslateDialog(static_cast<int>(kTemplateId), this);
}

CLogSearchPage::~CLogSearchPage()
{
    // The export thread's body uses this page's members, so it is stopped and joined before the
    // rowset closes and the page goes. m_progress is a QPointer, so a dialog already deleted
    // leaves it null.
    StopExport();
    CloseResult();
    delete m_progress;
}

void CLogSearchPage::FillFilters()
{
    // Items are rebuilt from the language strings with "All" at index 0, then all are checked and
    // "All" is shown, so the first search is not restricted.
    m_severity->clear();
    m_severity->addItem(LoadLangString(IDS_ALL));
    for (int i = 0; i < kSeverityItems; ++i)
        m_severity->addItem(LoadLangString(IDS_SEVERITY_FIRST + i));
    m_category->clear();
    m_category->addItem(LoadLangString(IDS_ALL));
    for (const CategoryItem& item : kCategories)
        m_category->addItem(LoadLangString(item.stringId));
    m_severity->SetCheckAll(true);
    m_category->SetCheckAll(true);
    m_severity->setCurrentIndex(0);
    m_category->setCurrentIndex(0);
}

void CLogSearchPage::OnFilterChecked(UINT filterId)
{
    CCheckComboBox* combo = filterId == kSeverityId ? m_severity : filterId == kCategoryId ? m_category : nullptr;
    if (!combo || combo->count() == 0)
        return;
    // Index 0 current means the "All" item was toggled, and its new state goes to every item.
    // Otherwise "All" is set to show whether every other item is checked; unchecking one category
    // clears it.
    if (combo->currentIndex() == 0) {
        combo->SetCheckAll(combo->GetCheck(0) != 0);
        return;
    }
    bool all = true;
    for (int i = 1; i < combo->count(); ++i)
        all = all && combo->GetCheck(i) != 0;
    combo->SetCheck(0, all);
}

// m_resultOpen guards every later MoveTo, so it is cleared together with the rowset.
void CLogSearchPage::CloseResult()
{
    m_result.Close();
    m_resultOpen = false;
}

void CLogSearchPage::SetCount(int count)
{
    // LoadAll checks m_rowCount before moving to the first row.
    m_rowCount = count;
    m_count->setText(QStringLiteral("%1 %2").arg(LoadLangString(IDS_LOG_COUNT)).arg(count));
}

bool CLogSearchPage::OpenResult(const LogSearchStatement& statement)
{
    // Kept even when the open fails; OnSaveHtml exports the statement last kept, but only while a
    // result is open.
    m_statement = statement;
    // The rowset holds the rows the statement names: their count is its size.
    if (FAILED(m_result.OpenOn(DatabasePath(QString::fromLatin1(LOG_DB_FILE)), statement.text, statement.params))) {
        CloseResult();
        return false;
    }
    const LONG count = m_result.RowCount();
    m_resultOpen = true;
    SetCount(count);
    // The list size equals the rowset count, so every row the list asks for exists in m_result.
    m_list->SetItemCount(count);
    return true;
}

void CLogSearchPage::LoadAll()
{
    if (IsExporting())
        return;
    // The list is emptied first so that it asks for no cells while the rowset is closed and
    // reopened.
    m_list->SetItemCount(0);
    CloseResult();
    SetCount(0);
    const LogSearchStatement all{QStringLiteral("SELECT * FROM %1").arg(QLatin1String(KUV_LOG_TABLE)) + kLogOrder, {}};
    if (!OpenResult(all)) {
        m_list->RedrawItems();
        return;
    }
    // Because of kLogOrder the first row has the oldest date and the last row the newest, so the
    // date edits show the log's full range for a later search. With no rows, or a failed move,
    // they keep their dates.
    if (m_rowCount > 0 && m_result.MoveFirst() == S_OK) {
        m_from->setDate(m_result.m_LogDate.ToQDate());
        if (m_result.MoveLast() == S_OK)
            m_to->setDate(m_result.m_LogDate.ToQDate());
    }
    m_list->RedrawItems();
}

void CLogSearchPage::OnSearch()
{
    if (IsExporting())
        return;
    QDate from = m_from->date();
    QDate to = m_to->date();
    // Reversed dates are swapped here and written back at the end, so the edits show the searched
    // range even when the open fails.
    if (from > to)
        std::swap(from, to);
    m_list->SetItemCount(0);
    CloseResult();
    // An empty choice of a filter means all of it, and shows so.
    for (CCheckComboBox* combo : {m_severity, m_category}) {
        const QList<bool> checks = ChecksOf(combo);
        // A filter changed by EffectiveChecks had nothing checked after "All". It is shown fully
        // checked, and the statement below reads the same all-true checks.
        if (EffectiveChecks(checks) != checks)
            combo->SetCheckAll(true);
    }
    // On failure OpenResult has already closed the rowset; the count is reset to 0 and the list
    // stays empty.
    if (!OpenResult(BuildSearchStatement(ChecksOf(m_severity), ChecksOf(m_category), from, to)))
        SetCount(0);
    m_from->setDate(from);
    m_to->setDate(to);
    m_list->RedrawItems();
}

LogListCell CLogSearchPage::ListCell(int row, int column)
{
    // While the export runs it reads its own rowset; the list keeps using
    // this one, on this thread only.
    if (!m_resultOpen || m_result.MoveTo(row) != S_OK)
        return {};
    // The second value is the row's severity, 0-3, from SeverityOf.
    return {CellText(m_result, column), SeverityOf(Text(m_result.m_LogType))};
}

bool CLogSearchPage::eventFilter(QObject* watched, QEvent* event)
{
    // Only moves and presses are relayed; every event then goes to the base filter, whose answer
    // is returned.
    if (m_tip && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress))
        m_tip->RelayEvent(event->type());
    return CSetupPage::eventFilter(watched, event);
}

LRESULT CLogSearchPage::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_COMMAND:
        // Only notification code 0 from the two filters is handled, and every WM_COMMAND returns 0
        // without reaching the base handler.
        if (HIWORD(wParam) == 0 && (LOWORD(wParam) == kSeverityId || LOWORD(wParam) == kCategoryId))
            OnFilterChecked(LOWORD(wParam));
        return 0;
    case WM_NOTIFY: {
        // The same lParam is read first as a NotifyHeader and then, once the code is
        // UMN_BALLOON_TEXT, as a BalloonTextRequest.
        const auto* header = reinterpret_cast<const NotifyHeader*>(lParam);
        if (!header || header->code != UMN_BALLOON_TEXT || !m_resultOpen)
            return 0;
        auto* request = reinterpret_cast<const BalloonTextRequest*>(lParam);
        if (!request->tool || !request->pointer)
            return 0;
        // The pointer is in global coordinates and is mapped into the viewport before the row
        // lookup. With no row under it, or a failed move, the request's text is left as it was.
        const int row = m_list->RowAtPoint(m_list->viewport()->mapFromGlobal(*request->pointer));
        if (row < 0 || m_result.MoveTo(row) != S_OK)
            return 0;
        m_tipIcon = SeverityOf(Text(m_result.m_LogType));
        request->tool->text = BuildRowTip(m_result);
        return 0;
    }
    case UM_LOG_PROGRESS:
        // Other progress values are ignored here.
        if (static_cast<int>(wParam) == kLogProgressFinished)
            OnExportDone();
        return 0;
    default: break;
    }
    return CSetupPage::OnMessage(msg, wParam, lParam);
}

void CLogSearchPage::OnTreeRefresh()
{
    TranslateDialog(static_cast<int>(kTemplateId), this);
}

void CLogSearchPage::EnableForExport(bool enable)
{
    // The setup dialog is disabled too, so neither this page nor the dialog around it takes input
    // until OnExportDone enables them again.
    setEnabled(enable);
    if (QWidget* dialog = parentWidget())
        dialog->setEnabled(enable);
}

bool CLogSearchPage::OnSaveHtml()
{
    // Refused without an open result, since the job reuses m_statement, and while an earlier
    // export still runs. Deleting an earlier progress dialog leaves m_progress null until the next
    // one is made.
    if (!m_resultOpen || IsExporting())
        return false;
    delete m_progress;
    // The default name joins the app folder, the title string, "_", the log string and ".htm".
    const QString defaultPath = GetAppFolder() + LoadLangString(IDS_TITLE) + QStringLiteral("_") + LoadLangString(IDS_LOG) + QStringLiteral(".htm");
    QString path = CPrompt::ChooseSaveFile(this, QString(), defaultPath, QStringLiteral("*.htm (*.htm);;*.* (*)"));
    if (path.isEmpty())
        return false;
    // A name without a suffix gets ".htm"; a name with any suffix is kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".htm");
    m_progress = new CLogSaveDialog(this, path);
    m_progress->show();
    // Closing the progress dialog clears m_exporting, the same flag that the running export is
    // handed below.
    connect(m_progress.data(), &QDialog::finished, this, [this] { m_exporting = false; });

    // The job copies every value the thread needs, so the thread reads no page control. The
    // statement and its parameters are those of the last opened search, while the dates come from
    // the edits as they stand.
    LogHtmlJob job;
    job.path = path;
    job.logPath = DatabasePath(QString::fromLatin1(LOG_DB_FILE));
    job.statement = m_statement.text;
    job.params = m_statement.params;
    job.from = m_from->date();
    job.to = m_to->date();
    // The user fields keep their defaults when the parent is not a CSetupDialog.
    if (auto* dialog = dynamic_cast<CSetupDialog*>(parentWidget())) {
        job.userId = dialog->User().id;
        job.userName = dialog->User().name;
    }
    job.now = QDateTime::currentDateTime();
    job.countText = m_count->text();
    job.progress = m_progress->GetSafeHwnd();

    EnableForExport(false);
    // Set just before the thread starts; StopExport, OnExportDone or the dialog's finished signal
    // clear it.
    m_exporting = true;
    m_exportFailed = false;
    m_exportThread = std::make_unique<CWorkerThread>("log export");
    const HWND page = GetSafeHwnd();
    // The body owns copies of what it needs; the flags outlive it through
    // the page, which joins the thread before it goes.
    m_exportThread->Start([job, page, this](CWorkerThread::Control&) {
        // A failure is stored in the atomic flag before the finish message is posted, and
        // OnExportDone handles that message on the page's thread.
        const LogHtmlResult result = ExportLogHtml(job, m_exporting);
        if (result == LogHtmlResult::Failed)
            m_exportFailed = true;
        ::PostMessage(page, UM_LOG_PROGRESS, kLogProgressFinished, 0);
    });
    return true;
}

void CLogSearchPage::StopExport()
{
    // The flag is cleared before the join, which waits at most 60000 ms.
    m_exporting = false;
    if (m_exportThread) {
        m_exportThread->Join(60000);
        m_exportThread.reset();
    }
}

void CLogSearchPage::OnExportDone()
{
    // The thread posts the finish message as its last step. The path is read before the progress
    // dialog is deleted.
    if (m_exportThread) {
        m_exportThread->Join(60000);
        m_exportThread.reset();
    }
    m_exporting = false;
    const QString path = m_progress ? m_progress->Path() : QString();
    delete m_progress;
    EnableForExport(true);
    // exchange clears the failure flag as it reads it, so one failure gives one message box; the
    // path is empty when the progress dialog was already gone.
    if (m_exportFailed.exchange(false))
        CPrompt::MessageBox(this, LoadLangString(OwnStrings::kLogNotExported).arg(path), LoadLangString(IDS_CAPTION_ERROR), MB_OK | MB_ICONERROR);
}

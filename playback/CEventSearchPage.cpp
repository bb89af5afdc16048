/*
 * Lists event-log rows from the session's database and shows the file linked to the selected
 * event. Each query runs on a new worker thread that shares only a Job with the page. The worker
 * posts a done message tagged with a generation number; OnMessage passes it to OnQueryDone, which
 * takes the result, re-enables the controls and fills the list. The first query uses the
 * first-load statement and sets the date range from its rows. Later queries use the pickers and
 * the type mask that OnTypeToggled keeps. Reset restores the range and the types and returns to
 * first-load mode.
 */
#include "playback/CEventSearchPage.h"

#include "playback/CHeaderPaintListCtrl.h"
#include "playback/COpenFileDialog.h"
#include "playback/OpenFileMessages.h"
#include "playback/PageControls.h"

#include "controls/CCheckComboBox.h"
#include "controls/CellEditorMessages.h"
#include "controls/SkinResources.h"
#include "db/DatabaseSchema.h"
#include "lang/LanguageFile.h"
#include "platform/CPrompt.h"
#include "platform/CWorkerThread.h"
#include "services/CAppDvrSession.h"

#include <QDateEdit>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <mutex>

namespace {

constexpr UINT kStrOpenFailed = 61229;
constexpr UINT kStrOpenFailedCaption = 61230;
constexpr UINT kStrDate = 61231;
constexpr UINT kStrTime = 61232;
constexpr UINT kStrLog = 61233;
constexpr UINT kStrFirstType = 61234;  // "All", then the eight types
// The top-left 16 x 16 pixels of this skin bitmap become the list's icon.
constexpr UINT kLinkedIcon = 5610;

QPushButton* MakeButton(const QString& text, int id, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    NameControl(button, id);
    // With autoDefault off, a focused button does not become the dialog's default button.
    button->setAutoDefault(false);
    return button;
}

QDateEdit* MakePicker(int id, QWidget* parent)
{
    auto* picker = new QDateEdit(parent);
    NameControl(picker, id);
    picker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    picker->setCalendarPopup(true);
    return picker;
}

}  // namespace

// What one query works on and gives back; shared between the page and its
// worker, so a worker that outlives the page touches nothing of it.
struct CEventSearchPage::Job {
    // An empty path makes the worker report E_FAIL without reading anything.
    QString path;
    event_search::Statement statement;
    // Guards result between the worker's write and the page's read.
    std::mutex lock;
    event_search::Result result;
};

CEventSearchPage::CEventSearchPage(COpenFileDialog* owner, QWidget* parent) : QWidget(parent), m_owner(owner)
{
    setFont(owner->DialogFont());
    m_list = new CHeaderPaintListCtrl(this);
    NameControl(m_list, kListId);
    m_list->InsertColumn(0, LoadLangString(kStrDate), 110);
    m_list->InsertColumn(1, LoadLangString(kStrTime), 80);
    m_list->InsertColumn(2, LoadLangString(kStrLog), 300);
    m_list->SetIcon(LoadSkinBitmap(kLinkedIcon).copy(0, 0, 16, 16));
    // The list holds no items of its own and asks these callbacks for cell text and for whether a
    // row has a linked file. Both return empty or false for a row outside m_rows.
    m_list->SetSources(
        [this](int row, int column) {
            return row >= 0 && row < int(m_rows.size()) ? event_search::CellText(m_rows[std::size_t(row)], column) : QString();
        },
        [this](int row) { return row >= 0 && row < int(m_rows.size()) && !FindLinkedFile(m_rows[std::size_t(row)]).name.isEmpty(); });
    m_reset = MakeButton(QStringLiteral("&Reset"), kResetId, this);
    m_linkedEdit = new QLineEdit(this);
    NameControl(m_linkedEdit, kLinkedFileId);
    m_linkedEdit->setReadOnly(true);
    m_search = MakeButton(QStringLiteral("&Search"), kSearchId, this);
    m_to = MakePicker(kToId, this);
    m_from = MakePicker(kFromId, this);
    m_types = new CCheckComboBox(this);
    m_types->Create(QRect(235, 5, 200, 24), this, kTypeComboId);
    NameControl(m_types, kTypeComboId);
    for (int item = 0; item < event_search::kTypeItems; ++item)
        m_types->addItem(LoadLangString(kStrFirstType + UINT(item)));
    m_types->SetCheckAll(true);
    // m_checks mirrors the combo's boxes, and a mask with all bits set goes with every box
    // checked.
    m_checks.fill(true);
    m_mask = 0xFFFFFFFFu;

    const QDate today = QDate::currentDate();
    m_firstDate = m_lastDate = today;
    m_from->setDate(today);
    m_to->setDate(today);

    QObject::connect(m_search, &QPushButton::clicked, this, [this] { OnSearch(); });
    QObject::connect(m_reset, &QPushButton::clicked, this, [this] { OnReset(); });
    QObject::connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                     [this](const QModelIndex& current) { OnSelectRow(current.isValid() ? current.row() : -1); });
    QObject::connect(m_list, &QAbstractItemView::doubleClicked, this,
                     [this] { ::PostMessage(m_owner->GetSafeHwnd(), UM_OPENFILE_ACCEPT, 0, 0); });
    // Every control gets the page's filter, so keys pass through PassKeyToDialog first.
    for (QWidget* control : {static_cast<QWidget*>(m_list), static_cast<QWidget*>(m_reset), static_cast<QWidget*>(m_linkedEdit),
                             static_cast<QWidget*>(m_search), static_cast<QWidget*>(m_to), static_cast<QWidget*>(m_from),
                             static_cast<QWidget*>(m_types)})
        control->installEventFilter(this);

    TranslateDialog(int(kTemplateId), this);
    m_mode = kFirstLoad;
    StartQuery();
}

CEventSearchPage::~CEventSearchPage()
{
    // The worker is stopped before the page goes; a worker still running keeps its Job alive
    // through the shared pointer and touches only that Job.
    StopQuery();
}

QString CEventSearchPage::DatabaseFile() const
{
    CAppDvrSession* session = m_owner->Session();
    const QString mac = session ? session->GetMacText() : QString();
    // Empty when there is no session or no MAC text; otherwise the database named after the MAC
    // text with ".MDB".
    return mac.isEmpty() ? QString() : DatabasePath(mac + QStringLiteral(".MDB"));
}

void CEventSearchPage::EnableQueryControls(bool enable)
{
    for (QWidget* control : {static_cast<QWidget*>(m_from), static_cast<QWidget*>(m_to), static_cast<QWidget*>(m_types),
                             static_cast<QWidget*>(m_search), static_cast<QWidget*>(m_reset)})
        control->setEnabled(enable);
}

void CEventSearchPage::StartQuery()
{
    // Any earlier query is stopped first, so at most one worker exists at a time.
    StopQuery();
    auto job = std::make_shared<Job>();
    job->path = DatabaseFile();
    // While the event log is being imported the database is not read: the
    // first load finds it unavailable.
    CAppDvrSession* session = m_owner->Session();
    if (m_mode == kFirstLoad && session && session->IsLogImportActive(1))
        job->path.clear();
    if (m_mode == kFirstLoad)
        job->statement = event_search::FirstLoadStatement();
    else
        job->statement = event_search::SearchStatement(m_mask, m_from->date(), m_to->date());
    m_job = job;
    // Each start gets a new number, and OnQueryDone ignores a done message carrying any other
    // number; for example, if query 6 starts, the message from 5 is dropped.
    const WPARAM generation = ++m_generation;
    EnableQueryControls(false);
    m_rows.clear();
    m_list->SetItemCount(0);
    m_linkedFile.clear();
    m_linkedEdit->clear();
    // The list, rows and linked file are emptied and the controls disabled until the result
    // arrives.
    m_queryRunning = true;
    m_worker = std::make_unique<CWorkerThread>("event search");
    const HWND page = GetSafeHwnd();
    // The worker captures only the shared job, the page's handle and the number, so it never
    // touches the page object itself.
    m_worker->Start([job, page, generation](CWorkerThread::Control&) {
        event_search::Result result = job->path.isEmpty() ? event_search::Result{E_FAIL, {}}
                                                          : event_search::Run(job->path, job->statement);
        {
            std::lock_guard<std::mutex> hold(job->lock);
            job->result = std::move(result);
        }
        ::PostMessage(page, UM_EVENT_SEARCH_DONE, generation, 0);
    });
}

void CEventSearchPage::StopQuery()
{
    if (m_worker) {
        // The worker is stopped with a limit of 10000 and destroyed. Dropping m_job afterwards
        // means a late done message finds no job and is ignored.
        m_worker->Stop(10000);
        m_worker.reset();
    }
    m_job.reset();
    m_queryRunning = false;
}

void CEventSearchPage::OnQueryDone(WPARAM generation)
{
    if (generation != m_generation || !m_job)
        return;
    event_search::Result result;
    {
        std::lock_guard<std::mutex> hold(m_job->lock);
        // The result is moved out under the same lock the worker wrote it under.
        result = std::move(m_job->result);
    }
    // The mode is read before it is changed below. Any finished query, failed or not, leaves the
    // page in search mode.
    const bool firstLoad = m_mode == kFirstLoad;
    StopQuery();
    EnableQueryControls(true);
    m_mode = kSearch;
    // On failure an error box names "<mac>.MDB", and the list stays empty.
    if (FAILED(result.hr)) {
        CAppDvrSession* session = m_owner->Session();
        const QString text = QStringLiteral("%1- %2.MDB").arg(LoadLangString(kStrOpenFailed), session ? session->GetMacText() : QString());
        CPrompt::MessageBox(this, text, LoadLangString(kStrOpenFailedCaption), MB_OK | MB_ICONERROR);
        return;
    }
    m_rows = std::move(result.rows);
    // Only a first load with rows sets the range, taking the dates of its first and last rows;
    // OnReset restores these dates later.
    if (firstLoad && !m_rows.empty()) {
        m_firstDate = m_rows.front().date;
        m_lastDate = m_rows.back().date;
        m_from->setDate(m_firstDate);
        m_to->setDate(m_lastDate);
    }
    // The count is set after m_rows, so the list's callbacks already see the new rows.
    m_list->SetItemCount(int(m_rows.size()));
}

event_search::LinkedFile CEventSearchPage::FindLinkedFile(const event_search::Row& event) const
{
    // The linked file is matched against the owner dialog's m_entries.
    return event_search::FindLinkedFile(m_owner->m_entries, event);
}

void CEventSearchPage::OnSearch()
{
    StartQuery();
}

void CEventSearchPage::OnReset()
{
    // No query runs here. The next Search starts in first-load mode, so it ignores the pickers and
    // mask and takes the range from its rows again.
    m_mode = kFirstLoad;
    m_from->setDate(m_firstDate);
    m_to->setDate(m_lastDate);
    m_mask = 0xFFFFFFFFu;
    m_types->SetCheckAll(true);
    m_checks.fill(true);
}

void CEventSearchPage::OnSelectRow(int row)
{
    // Everything is cleared first, so row -1 or a stale row leaves an empty field.
    m_linkedFile.clear();
    m_eventSeek = 0;
    m_eventCamera = 0;
    if (row >= 0 && row < int(m_rows.size())) {
        const event_search::LinkedFile linked = FindLinkedFile(m_rows[std::size_t(row)]);
        m_linkedFile = linked.name;
        m_eventSeek = linked.seek;
        m_eventCamera = linked.cameraMask;
    }
    m_linkedEdit->setText(m_linkedFile);
}

void CEventSearchPage::OnTypeToggled(int item)
{
    if (item < 0 || item >= event_search::kTypeItems)
        return;
    // The page's state takes the box's new value, and ApplyTypeToggle derives the mask from it.
    // The loop then sets any box that differs from m_checks, so the combo shows exactly what the
    // page holds.
    m_checks[std::size_t(item)] = m_types->GetCheck(item) != 0;
    m_mask = event_search::ApplyTypeToggle(m_mask, m_checks, item);
    for (int i = 0; i < event_search::kTypeItems; ++i)
        if ((m_types->GetCheck(i) != 0) != m_checks[std::size_t(i)])
            m_types->SetCheck(i, m_checks[std::size_t(i)]);
}

LRESULT CEventSearchPage::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    if (msg == UM_EVENT_SEARCH_DONE) {
        OnQueryDone(wParam);
        return 0;
    }
    // A command from the type combo carries its id in the low word and a notification code of 0 in
    // the high word.
    if (msg == WM_COMMAND && LOWORD(wParam) == kTypeComboId && HIWORD(wParam) == 0) {
        // The item whose box no longer shows what the page holds is the one toggled.
        for (int i = 0; i < event_search::kTypeItems; ++i)
            if ((m_types->GetCheck(i) != 0) != m_checks[std::size_t(i)]) {
                OnTypeToggled(i);
                break;
            }
    }
    return 0;
}

bool CEventSearchPage::eventFilter(QObject* watched, QEvent* event)
{
    // A key that PassKeyToDialog takes is consumed and reaches no control.
    if (PassKeyToDialog(event, m_owner))
        return true;
    return QWidget::eventFilter(watched, event);
}

void CEventSearchPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    // The pickers keep fixed places, the buttons are anchored to the right edge, and the list and
    // the linked-file field fill the rest. At 800 x 600 the combo is 375 wide, Search sits at x
    // 615 and Reset at x 707, the list is 530 tall, and the field sits at y 570.
    m_from->setGeometry(5, 5, 110, 24);
    m_to->setGeometry(120, 5, 110, 24);
    m_types->setGeometry(235, 5, std::max(w - 235 - 190, 120), m_types->height());
    m_search->setGeometry(w - 185, 4, 88, 26);
    m_reset->setGeometry(w - 93, 4, 88, 26);
    m_list->setGeometry(5, 35, w - 10, std::max(h - 70, 1));
    m_linkedEdit->setGeometry(5, h - 30, w - 10, 24);
}

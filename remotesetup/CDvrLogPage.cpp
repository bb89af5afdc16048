/*
 * Drives the Log Viewer page through messages: OnMessage routes log pages, page-button and
 * save-button events, save-dialog closes and timers to private handlers. m_kind picks which log
 * the session is asked for, m_operation is the paging move in progress, and m_pending makes timers
 * skip their requests until OnLogRecords clears it. While the page lives, the view's configuration
 * Load/Save and Apply buttons are disabled; OnPageGone undoes this once, from closeEvent or the
 * destructor. Save opens a CLogSaveDialog, and TakeLogRecords passes log pages to that dialog's
 * running text saver.
 */
#include "remotesetup/CDvrLogPage.h"

#include "remotesetup/CDvrLogList.h"
#include "remotesetup/CDvrLogTextSaver.h"
#include "remotesetup/CLogSaveDialog.h"
#include "remotesetup/RemoteSetupMessages.h"
#include "remotesetup/RemoteSetupPagePaint.h"
#include "services/DvrLogFile.h"

#include "services/AppGlobals.h"
#include "services/DownloadFolder.h"
#include "services/WindowHelpers.h"
#include "controls/CBalloonTip.h"
#include "controls/ControlDefs.h"
#include "controls/ControlWindows.h"
#include "controls/SkinResources.h"
#include "controls/TreeItemData.h"
#include "dvrlib/DvrLogPages.h"
#include "lang/LanguageFile.h"
#include "services/CAppDvrSession.h"
#include "services/MainViewState.h"
#include "services/ViewGlobals.h"
#include "services/ViewMessages.h"
#include "platform/CPrompt.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTabBar>

namespace {

constexpr UINT kStrWarning = 30893;
constexpr UINT kSystemInfoTab = 3310;
// The most entries one page shows; any further entries in a page are not shown.
constexpr int kMostShown = 16;
// Refresh every 30 s. Repeat ticks come every 32 ms, and the first repeat waits 16 ticks.
constexpr UINT kRefreshMs = 30000;
constexpr UINT kRepeatMs = 32;
constexpr int kRepeatStart = 16;

// The texts of the page's statics (the language file may replace them).
struct StaticText {
    UINT id;
    const char* text;
};
constexpr StaticText kTitle{4001, "Log Information"};
constexpr StaticText kLegend[4] = {{4004, "Normal"}, {4006, "Warning"}, {4008, "Critical"}, {4010, "Error"}};
constexpr StaticText kSystemTab{4013, "System Log"};
constexpr StaticText kEventTab{4014, "Event Log"};
constexpr StaticText kDateColumn{4015, "Date / Time"};
constexpr StaticText kLogColumn{4016, "Log"};

// A hidden static of the page whose (translated) text another control shows.
QLabel* MakeTextStatic(const StaticText& text, QWidget* page)
{
    // The label stays hidden; OnPageFill copies its translated text onto the tab bar or list
    // headings.
    auto* label = new QLabel(QString::fromLatin1(text.text), page);
    SetDlgCtrlID(label, text.id);
    label->hide();
    return label;
}

COLORREF RefOf(const QColor& colour)
{
    // The alpha channel is dropped.
    return RGB(BYTE(colour.red()), BYTE(colour.green()), BYTE(colour.blue()));
}

MainViewState* View()
{
    // Null when there is no view; every caller checks for that.
    return GlobalViewState;
}

}  // namespace

CDvrLogPage::CDvrLogPage() : CRemoteSetupPage(kPageIndex, kTemplateId)
{
    MainViewState* view = View();
    // The configuration window and Apply wait while the log is shown.
    if (view) {
        if (view->m_configLoadSaveWindow)
            view->m_configLoadSaveWindow->hide();
        // Unchecks and disables Load/Save and disables Apply. OnPageGone re-enables Load/Save, and
        // re-enables Apply only when the DVR grants the config-write right.
        view->PageHost().ControlButton(MainViewState::kConfigLoadSave).SetCheck(false);
        view->PageHost().ControlButton(MainViewState::kConfigLoadSave).Enable(false);
        view->PageHost().ControlButton(MainViewState::kConfigApply).Enable(false);
    }

    const QFont normal = MakeDialogFont();
    setFont(normal);
    m_titleFont = normal;
    // The title font is the dialog font's pixel height (its absolute value, or 12 when the height
    // is 0) plus 5, in bold. For example, a height of -12 gives 17 px.
    m_titleFont.setPixelSize(std::max(1, std::abs(DialogFontSpec.height ? DialogFontSpec.height : -12) + 5));
    m_titleFont.setWeight(QFont::Bold);
    // The list font is asked for by name, with a typewriter-style fallback; it is sized only when
    // the dialog font spec has a height.
    m_listFont = QFont(QStringLiteral("Fixedsys"));
    m_listFont.setStyleHint(QFont::TypeWriter);
    if (DialogFontSpec.height)
        m_listFont.setPixelSize(std::abs(DialogFontSpec.height));

    // The order matters: OnPageFill reads m_textStatics[0] to [3] as system tab, event tab, date
    // column and log column.
    for (const StaticText& text : {kSystemTab, kEventTab, kDateColumn, kLogColumn})
        m_textStatics.push_back(MakeTextStatic(text, this));
    auto* title = new QLabel(QString::fromLatin1(kTitle.text), this);
    SetDlgCtrlID(title, kTitle.id);
    title->setGeometry(40, 14, 630, 26);
    title->setFont(m_titleFont);
    title->setStyleSheet(QStringLiteral("color: rgb(200, 210, 225);"));
    m_title = title;

    m_tabs = new QTabBar(this);
    SetDlgCtrlID(m_tabs, kTabId);
    m_tabs->setGeometry(22, 70, 670, 26);
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 120px; }"));
    m_tabs->addTab(QString::fromLatin1(kSystemTab.text));
    m_tabs->addTab(QString::fromLatin1(kEventTab.text));
    m_tabs->installEventFilter(this);

    m_pageCounter.Create(QString(), SS_RIGHT, QRect(568, 104, 100, 16), this, kPageCounterId);
    m_pageCounter.SetColors(RGB(0, 0, 0), RefOf(palette().color(QPalette::Window)));
    // Each legend pair sits 130 px to the right of the one before. For k = 2: icon id 4007 with
    // skin bitmap 3852 at x 302, and label id 4008 at x 318.
    for (int k = 0; k < 4; ++k) {
        auto* icon = new QLabel(this);
        SetDlgCtrlID(icon, 4003 + UINT(2 * k));
        icon->setPixmap(QPixmap::fromImage(LoadSkinBitmap(3850 + UINT(k))));
        icon->setGeometry(42 + 130 * k, 106, 12, 12);
        m_legendIcons[k] = icon;
        m_legendLabels[k].Create(QString::fromLatin1(kLegend[k].text), SS_LEFT, QRect(58 + 130 * k, 104, 110, 16), this, kLegend[k].id);
        m_legendLabels[k].SetColors(RGB(0, 0, 0), RefOf(palette().color(QPalette::Window)));
    }

    m_list = new CDvrLogList;
    m_list->Create(QRect(42, 124, 630, 358), this, kListId);
    m_list->setFont(m_listFont);
    m_list->SetHeadings(QString::fromLatin1(kDateColumn.text), QString::fromLatin1(kLogColumn.text));
    m_list->installEventFilter(this);

    // Without a view the buttons get no balloon tip.
    CBalloonTip* tip = view ? &view->Navigation().Tip() : nullptr;
    const int xs[5] = {42, 112, 182, 252, 626};
    // Creates buttons with ids 3830 to 3834. Save sends UM_LOG_SAVE_BUTTON and the others send
    // UM_LOG_PAGE_BUTTON, all to this page's window.
    for (int k = 0; k < 5; ++k) {
        const UINT id = kFirstId + UINT(k);
        m_buttons[k].Create(QRect(xs[k], 532, 46, 26), this, id, id == kSaveId ? UM_LOG_SAVE_BUTTON : UM_LOG_PAGE_BUTTON, GetSafeHwnd(), tip);
        m_buttons[k].show();
    }

    QObject::connect(m_tabs, &QTabBar::currentChanged, this, [this] { OnTabChange(); });
    // The first addTab already made tab 0 current, before the connect, so setCurrentIndex(0) emits
    // nothing. OnTabChange is therefore called directly, and m_kind of -1 makes it treat tab 0 as
    // new.
    m_kind = -1;
    m_tabs->setCurrentIndex(0);
    OnTabChange();
    SetTimer(kRefreshTimer, kRefreshMs);
    // Remembered so RestoreEventMonitor can put the view's value back.
    m_savedEventMonitor = view ? view->m_eventMonitor : -1;
}

CDvrLogPage::~CDvrLogPage()
{
    // Runs the view cleanup only if closeEvent has not already done so.
    OnPageGone();
}

void CDvrLogPage::closeEvent(QCloseEvent* event)
{
    OnPageGone();
    CRemoteSetupPage::closeEvent(event);
}

void CDvrLogPage::OnPageGone()
{
    if (m_gone)
        return;
    // Set before any cleanup, so a later call from the destructor returns at once.
    m_gone = true;
    KillTimer(kRefreshTimer);
    KillTimer(kRepeatTimer);
    // A null pointer here is harmless; the QPointer is null once the dialog has deleted itself.
    delete m_saveDialog.data();
    MainViewState* view = View();
    if (!view)
        return;
    // Re-enables the view in case it was disabled by OnSaveButton.
    view->ViewWidget()->setEnabled(true);
    RestoreEventMonitor();
    view->PageHost().ControlButton(MainViewState::kConfigLoadSave).Enable(true);
    const DvrInfoRecord* info = view->m_setupSession ? view->m_setupSession->GetDvrInfo() : nullptr;
    if (info && (info->rights & DVR_RIGHT_CONFIG_WRITE))
        view->PageHost().ControlButton(MainViewState::kConfigApply).Enable(true);
}

QColor CDvrLogPage::LevelColour(WORD code)
{
    // Indexes 0 and 1 are black, 2 navy, 3 dark red, 4 red. For example, code 8200 gives 8200 /
    // 4096 = 2, navy; code 20480 gives 5, which wraps to black.
    static const QColor colours[5] = {QColor(0, 0, 0), QColor(0, 0, 0), QColor(0, 0, 128), QColor(128, 0, 0), QColor(255, 0, 0)};
    return colours[(code / 4096) % 5];
}

CSkinButton& CDvrLogPage::Button(UINT id)
{
    // Out-of-range ids are clamped to the ends: below 3830 gives First, above 3834 gives Save.
    return m_buttons[std::clamp(int(id) - int(kFirstId), 0, 4)];
}

QString CDvrLogPage::PageCounterText() const
{
    return m_pageCounter.GetText();
}

void CDvrLogPage::OnPageFill()
{
    TranslateDialog(kTemplateId, this);
    // Tab and heading texts are not statics in the template, so they are copied from the
    // translated hidden statics.
    m_tabs->setTabText(0, m_textStatics[0]->text());
    m_tabs->setTabText(1, m_textStatics[1]->text());
    m_list->SetHeadings(m_textStatics[2]->text(), m_textStatics[3]->text());
}

void CDvrLogPage::SelectTab(int tab)
{
    m_tabs->setCurrentIndex(tab);
}

void CDvrLogPage::EnableNavigation(bool first, bool last)
{
    // First and Previous share one flag; Next and Last share the other.
    Button(kFirstId).Enable(first);
    Button(kPreviousId).Enable(first);
    Button(kNextId).Enable(last);
    Button(kLastId).Enable(last);
}

bool CDvrLogPage::Request(int type)
{
    MainViewState* view = View();
    CAppDvrSession* session = view ? view->m_setupSession : nullptr;
    if (!session)
        return false;
    // Tab 0 (system log) uses the plain request; the event log uses the extended one.
    return (m_kind == 0 ? session->RequestDvrLogPage(type) : session->RequestDvrLogPageExt(type)) != FALSE;
}

void CDvrLogPage::OnTabChange()
{
    // m_operation is set to kLast even when the tab has not changed.
    m_operation = kLast;
    const int tab = m_tabs->currentIndex();
    // Reselecting the current tab does nothing more.
    if (tab == m_kind)
        return;
    m_list->DeleteAllItems();
    m_kind = tab;
    // Stays pending until OnLogRecords; navigation is off until that answer decides which buttons
    // apply.
    m_pending = true;
    EnableNavigation(false, false);
    Button(kSaveId).Enable(true);
    // The level legend is shown only for the system log, the kind whose rows LevelColour tints.
    const bool legend = m_kind == 0;
    for (int k = 0; k < 4; ++k) {
        m_legendIcons[k]->setVisible(legend);
        m_legendLabels[k].setVisible(legend);
    }
    // The first request for a newly shown log asks with LPK_SIZE.
    if (!Request(LPK_SIZE))
        OnRefused();
}

void CDvrLogPage::OnRefused()
{
    // Clears the operation and pending state, stops both timers, and disables every button, the
    // tabs and the view's Log Viewer button.
    m_operation = kNone;
    m_pending = false;
    KillTimer(kRefreshTimer);
    KillTimer(kRepeatTimer);
    for (CSkinButton& button : m_buttons)
        button.Enable(false);
    m_list->DeleteAllItems();
    m_tabs->setEnabled(false);
    if (MainViewState* view = View())
        view->PageHost().ControlButton(MainViewState::kLogViewer).Enable(false);
}

void CDvrLogPage::OnNotAuthorized()
{
    // After the warning, the Log Viewer button is disabled and a click on the System Information
    // tab is posted to the view. close() then reaches closeEvent, which runs OnPageGone.
    CPrompt::MessageBox(this, QStringLiteral("This ID is not authorized!"), LoadLangString(kStrWarning), MB_OK | MB_ICONWARNING);
    if (MainViewState* view = View()) {
        view->PageHost().ControlButton(MainViewState::kLogViewer).Enable(false);
        ::PostMessage(view->ViewTarget(), kSystemInfoTab, 0, kSkinButtonClicked);
    }
    close();
}

CDvrLogTextSaver* CDvrLogPage::RunningTextSaver(const CAppDvrSession* session)
{
    MainViewState* view = View();
    if (!view || !session)
        return nullptr;
    // The view's open page must be a Log Viewer page.
    auto* page = dynamic_cast<CDvrLogPage*>(view->m_openPage.data());
    // The view's current node is the DVR selected in the tree.
    const TreeItemData* node = view->m_currentNode;
    // Returns null unless the tree's current node is a DVR whose object is this session and the
    // page has a save dialog.
    if (!page || !node || !node->IsDvr() || node->object != session || !page->m_saveDialog)
        return nullptr;
    CDvrLogTextSaver* saver = page->m_saveDialog->Saver();
    // The saver must also still be running and belong to the same session.
    return saver && saver->IsRunning() && saver->Session() == session ? saver : nullptr;
}

bool CDvrLogPage::TakeLogRecords(const CAppDvrSession* session, int pageNumber, int pageCount, const DvrLogPaging& page)
{
    // Returns false when no saver takes the page.
    CDvrLogTextSaver* saver = RunningTextSaver(session);
    if (!saver)
        return false;
    saver->OnLogRecords(pageNumber, pageCount, page);
    return true;
}

void CDvrLogPage::OnLogRecords(WPARAM pages, const DvrLogPaging* page)
{
    // The answer has arrived, so the timers may request again.
    m_pending = false;
    // wParam packs the page number in its high 16 bits and the page count in its low 16 bits. For
    // example, 0x00030007 shows "3 / 7" and enables all four buttons; page 1 of 7 enables only
    // Next and Last.
    const int number = int((pages >> 16) & 0xFFFF);
    const int count = int(pages & 0xFFFF);
    m_pageCounter.SetText(QStringLiteral("%1 / %2").arg(number).arg(count));
    m_list->DeleteAllItems();
    // A null records pointer shows an empty list; otherwise at most 16 rows are shown.
    const int shown = page && page->records ? int(std::min<DWORD>(page->count, kMostShown)) : 0;
    for (int i = 0; i < shown; ++i) {
        const DvrLogEntry& e = page->records[i];
        const QString when = QString::asprintf("%04d/%02d/%02d %02d:%02d:%02d", int(e.year), e.Month(), e.Day(), e.Hour(), e.Minute(), e.Second());
        m_list->AddRow(when, LogEntryText(e), LevelColour(e.code));
    }
    const bool before = number > 1;
    const bool after = number < count;
    Button(kFirstId).Enable(before);
    Button(kPreviousId).Enable(before);
    Button(kNextId).Enable(after);
    Button(kLastId).Enable(after);
    // At the first or last page, the repeat of a held Previous or Next stops.
    if (!before || !after) {
        KillTimer(kRepeatTimer);
        m_operation = kNone;
    }
}

void CDvrLogPage::OnPageButton(UINT id, LPARAM event)
{
    // Only First to Last are handled here; Save has its own message.
    if (id < kFirstId || id > kLastId)
        return;
    if (event == kSkinButtonPressed) {
        // Subtracting 3829 turns ids 3830 to 3833 into kFirst to kLast (for example, 3832 gives
        // kNext). The result is also the type passed to Request.
        m_operation = int(id) - 3829;
        m_pending = true;
        if (!Request(m_operation)) {
            OnRefused();
            return;
        }
        // Only Previous and Next repeat while held.
        if (m_operation == kPrevious || m_operation == kNext) {
            m_repeatInterval = m_repeatCountdown = kRepeatStart;
            SetTimer(kRepeatTimer, kRepeatMs);
        }
        return;
    }
    // Any other button event, such as a release, stops the repeat.
    KillTimer(kRepeatTimer);
    m_operation = kNone;
}

void CDvrLogPage::OnTimer(UINT id)
{
    // Keeps one request in flight: ticks that arrive while a request is pending are dropped and do
    // not count down.
    if (m_pending)
        return;
    if (id == kRepeatTimer) {
        // The repeat fires once the countdown is used up, then waits half as many ticks. Counting
        // only ticks with no request pending, that is 16, 8, 4, 2 and 1 ticks of 32 ms, then a
        // request on every tick once the interval has reached 0.
        if (--m_repeatCountdown > 0)
            return;
        m_pending = true;
        if (!Request(m_operation)) {
            OnRefused();
            return;
        }
        m_repeatInterval = std::max(m_repeatInterval / 2, 0);
        m_repeatCountdown = m_repeatInterval;
    } else if (id == kRefreshTimer) {
        m_pending = true;
        // The periodic refresh uses request type 8.
        if (!Request(8))
            OnRefused();
    }
}

void CDvrLogPage::RestoreEventMonitor()
{
    // Puts back the event monitor value saved when the page opened or when Save was last pressed.
    if (MainViewState* view = View())
        view->m_eventMonitor = m_savedEventMonitor;
}

void CDvrLogPage::OnSaveButton(LPARAM event)
{
    // Only a completed click starts a save.
    if (event != kSkinButtonClicked)
        return;
    MainViewState* view = View();
    KillTimer(kRefreshTimer);
    KillTimer(kRepeatTimer);
    m_operation = kNone;
    // Saved again on each Save, since the value may have changed since the page opened.
    m_savedEventMonitor = view ? view->m_eventMonitor : -1;
    // No event window opens over the file dialog on the primary display.
    if (view && view->m_eventMonitor == GetPrimaryDisplayIndex())
        view->m_eventMonitor = -1;

    CAppDvrSession* session = view ? view->m_setupSession : nullptr;
    // The file name is built from the session's name and the log kind.
    const QString name = DvrLogTextFileName(session ? session->m_name : QString(), m_kind);
    const QString path = CPrompt::ChooseSaveFileAs(this, QString(), LoadDownloadFolder(), name, QStringLiteral("*.txt (*.txt);;*.* (*)"));
    // On cancel, the event monitor is restored and the refresh restarts.
    if (path.isEmpty()) {
        RestoreEventMonitor();
        SetTimer(kRefreshTimer, kRefreshMs);
        return;
    }
    // Any earlier dialog is removed before a new one is made.
    delete m_saveDialog.data();
    auto* dialog = new CLogSaveDialog(this, session, m_kind, path);
    m_saveDialog = dialog;
    // The dialog deletes itself when finished, and m_saveDialog then becomes null.
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->show();
    if (view)
        view->ViewWidget()->setEnabled(false);
    // Re-enabled explicitly after the view is disabled, so the dialog stays usable.
    dialog->setEnabled(true);
}

void CDvrLogPage::OnSaveClosed()
{
    // After the save dialog closes, the view is re-enabled and the last page is requested. The
    // refresh timer restarts only if that request is accepted.
    MainViewState* view = View();
    if (view)
        view->ViewWidget()->setEnabled(true);
    m_operation = kNone;
    Button(kSaveId).update();
    m_pending = true;
    if (!Request(LPK_LAST))
        OnRefused();
    else
        SetTimer(kRefreshTimer, kRefreshMs);
    RestoreEventMonitor();
}

LRESULT CDvrLogPage::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case UM_LOG_RECORDS:
        // wParam carries the packed page number and count; lParam carries the paging record.
        OnLogRecords(wParam, reinterpret_cast<const DvrLogPaging*>(lParam));
        return 0;
    case UM_LOG_PAGE_BUTTON:
        OnPageButton(UINT(wParam), lParam);
        return 0;
    case UM_LOG_SAVE_BUTTON:
        OnSaveButton(lParam);
        return 0;
    case UM_LOG_SAVE_CLOSED:
        OnSaveClosed();
        return 0;
    case WM_TIMER:
        OnTimer(UINT(wParam));
        return 0;
    default:
        // Any other message goes to the base page.
        return CRemoteSetupPage::OnMessage(msg, wParam, lParam);
    }
}

void CDvrLogPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The page colour fills everything; a window-coloured panel then backs the tabs' content area.
    painter.fillRect(rect(), RemotePageColor());
    painter.fillRect(QRect(22, 96, 670, 406), palette().color(QPalette::Window));
}

bool CDvrLogPage::eventFilter(QObject* watched, QEvent* event)
{
    // Every event on the tab bar and list is relayed to the balloon tip.
    if (MainViewState* view = View())
        view->Navigation().Tip().RelayEvent(event->type());
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return, Enter and Escape key presses are swallowed and never reach the tab bar or list.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
            return true;
    }
    return CRemoteSetupPage::eventFilter(watched, event);
}

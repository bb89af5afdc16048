// The remote-setup page Log Viewer: the setup session's DVR log, system log
// (tab 0) or event log (tab 1), 16 entries a page, paged with First,
// Previous, Next and Last (Previous and Next repeat, faster and faster,
// while held) and refreshed every 30 seconds; Save writes the whole log to
// a text file through the Log Save dialog. One request is in flight at a
// time. A DVR that refuses the log closes the page and shows System
// Information instead.
#pragma once

#include "remotesetup/CLogSaveDialog.h"
#include "remotesetup/CRemoteSetupPage.h"

#include "services/IDvrLogPageHook.h"

#include "controls/CColorStatic.h"
#include "controls/CSkinButton.h"
#include "dvrlib/DvrRecords.h"

#include <QColor>
#include <QPointer>

#include <vector>

class CAppDvrSession;
class CDvrLogList;
class CDvrLogTextSaver;
class QLabel;
class QTabBar;

class CDvrLogPage : public CRemoteSetupPage, public IDvrLogPageHook {
public:
    static constexpr int kPageIndex = 7;
    static constexpr int kTemplateId = 8200;
    static constexpr UINT kFirstId = 3830;
    static constexpr UINT kPreviousId = 3831;
    static constexpr UINT kNextId = 3832;
    static constexpr UINT kLastId = 3833;
    static constexpr UINT kSaveId = 3834;
    static constexpr UINT kPageCounterId = 4002;
    static constexpr UINT kListId = 4011;
    static constexpr UINT kTabId = 4012;
    static constexpr UINT kRefreshTimer = 4;
    static constexpr UINT kRepeatTimer = 6;
    enum Operation { kNone = 0, kFirst = 1, kPrevious = 2, kNext = 3, kLast = 4 };

    CDvrLogPage();
    ~CDvrLogPage() override;

    // The DVR refused the log: a warning, the Log Viewer tab disabled,
    // System Information shown, this page closed.
    void OnNotAuthorized() override;
    // A page of session's log goes to the running text saver of that DVR
    // (RunningTextSaver); false when none takes it.
    bool TakeLogRecords(const CAppDvrSession* session, int pageNumber, int pageCount, const DvrLogPaging& page) override;
    // The text saver of the shown Log Viewer's Log Save dialog while it
    // saves the log of session's DVR (the DVR selected in the tree), else null.
    static CDvrLogTextSaver* RunningTextSaver(const CAppDvrSession* session);

    // The list's text colour of a system entry's level, (code / 4096) mod 5.
    static QColor LevelColour(WORD code);

    // Shows tab 0 (system log) or 1 (event log) as a click on it does.
    void SelectTab(int tab);
    int Kind() const { return m_kind; }
    int CurrentOperation() const { return m_operation; }
    bool IsRequestPending() const { return m_pending; }
    CDvrLogList* List() const { return m_list; }
    QString PageCounterText() const;
    CSkinButton& Button(UINT id);
    CLogSaveDialog* SaveDialog() const { return m_saveDialog; }

protected:
    void OnPageFill() override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnTabChange();
    void OnLogRecords(WPARAM pages, const DvrLogPaging* page);
    void OnPageButton(UINT id, LPARAM event);
    void OnSaveButton(LPARAM event);
    void OnSaveClosed();
    void OnTimer(UINT id);
    // Asks the setup session for a page of the current kind; false when
    // refused at once (then the page shows the refusal).
    bool Request(int type);
    void OnRefused();
    void EnableNavigation(bool first, bool last);
    void RestoreEventMonitor();
    // The view's side of a page that goes; once.
    void OnPageGone();


    QFont m_titleFont;
    QFont m_listFont;
    QPointer<CLogSaveDialog> m_saveDialog;
    int m_kind = -1;
    int m_operation = kNone;
    CSkinButton m_buttons[5];
    int m_repeatInterval = 0;
    int m_repeatCountdown = 0;
    bool m_pending = false;
    int m_savedEventMonitor = -1;
    CColorStatic m_pageCounter;
    CColorStatic m_legendLabels[4];
    QWidget* m_legendIcons[4] = {};
    CDvrLogList* m_list = nullptr;
    QTabBar* m_tabs = nullptr;
    QWidget* m_title = nullptr;
    std::vector<QLabel*> m_textStatics;  // 4013-4016: the tabs' and columns' texts
    bool m_gone = false;
};

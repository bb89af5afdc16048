// The modal "Open File" dialog: what the main view plays back, a recorded
// file of the selected DVR (tabs Remote File, Time/Date Search, Event
// Search) or a clip file on disk (tab Local File, the only tab without a
// DVR). It keeps its own copy of the DVR's recorded-file list (FileEntry),
// rebuilt whenever the session reports a new list, and hands the view the
// chosen path, whether it is a DVR's file, the tab, and for a file found
// through an event its seek position and camera.
//
// Pages are created on first choice and destroyed with the dialog. Files
// dropped on the dialog go to the Local File tab's path. UI thread only.
#pragma once

#include "playback/FileEntry.h"

#include "platform/CMessageTarget.h"

#include <QDateTime>
#include <QDialog>
#include <QFont>
#include <QString>

#include <functional>
#include <vector>

class CAppDvrSession;
class CEventSearchPage;
class CLocalFilePage;
class CRemoteFilePage;
class CTimeSearchPage;
class QPushButton;
class QTabBar;
struct ConnectionRecord;

class COpenFileDialog : public QDialog, public CMessageTarget {
public:
    static constexpr UINT kTemplateId = 4210;
    static constexpr UINT kTabControlId = 1037;
    enum Tab { kRemoteFileTab = 0, kTimeSearchTab = 1, kEventSearchTab = 2, kLocalFileTab = 3 };

    // tab: the tab to show first (the last one the view used).
    COpenFileDialog(int tab, QWidget* parent);
    ~COpenFileDialog() override;

    // Set by the view before DoModal: where the view keeps its playback
    // session (the DVR tabs work on the session found there; null there
    // means no DVR) and the DVR's connection record (null without a DVR).
    CAppDvrSession** m_sessionPointer = nullptr;
    const ConnectionRecord* m_connection = nullptr;

    // IDOK with a non-empty path, else IDCANCEL. On the offscreen platform
    // (tests) without a script it ends at once with IDCANCEL.
    int DoModal();
    // Tests run the dialog through a script: DoModal sets the dialog up,
    // shows it, calls the script (which chooses and clicks OK or Cancel)
    // and returns as the dialog ended. Null removes it.
    using Script = std::function<void(COpenFileDialog&)>;
    static void SetScript(Script script);
    // The clock the tabs read (the file being recorded now, an empty
    // period); tests set their own. Null: the system clock.
    using Clock = std::function<QDateTime()>;
    static void SetClock(Clock clock);
    static QDateTime Now();

    // ---- The result, read by the view after IDOK.
    QString m_path;
    int m_remote = 0;          // 0 local file, 1 a DVR's file
    int m_tab = 0;             // remembered for the next opening
    int m_eventSeek = 0;       // seconds into the file (event search), else 0
    DWORD m_eventCameraMask = 0;

    // ---- What the tabs read.
    std::vector<FileEntry> m_entries;
    CAppDvrSession* Session() const { return m_session; }
    // The disk text of a disk number for the DVR of the view's session.
    QString DiskName(int disk) const;
    int DiskImage(int disk) const;
    const QFont& DialogFont() const { return m_font; }

    // UM_RECORD_LIST_READY: rebuilds the entries from the session's list,
    // refills the Remote File tab and puts Time/Date Search back to Time
    // Search.
    void ParseRemoteFileList();
    // Asks the session for its list again (the Refresh buttons).
    void RequestFileList();
    // Shows the page of the tab bar's current tab.
    void OnOpenFileTabChange();
    // OK and UM_OPENFILE_ACCEPT: the shown tab's path; a non-empty path
    // ends the dialog with IDOK, an empty one leaves it open.
    void OnOK();
    void OnCancel();
    // The first of the files dropped on the dialog goes to the Local File
    // tab's path.
    void OnDropFiles(const QStringList& paths);
    // Selects a tab as the user does (index in the tab bar).
    void SelectTab(int index);

    CRemoteFilePage* RemoteFilePage() const { return m_remotePage; }
    CTimeSearchPage* TimeSearchPage() const { return m_timePage; }
    CLocalFilePage* LocalFilePage() const { return m_localPage; }
    CEventSearchPage* EventSearchPage() const { return m_eventPage; }
    QTabBar* TabBar() const { return m_tabBar; }

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    static Script& ModalScript();
    static Clock& TestClock();
    void InitDialog();
    void PlacePages();
    QWidget* ShownPage() const;
    int ModelByte(bool* known) const;

    CRemoteFilePage* m_remotePage = nullptr;
    CTimeSearchPage* m_timePage = nullptr;
    CLocalFilePage* m_localPage = nullptr;
    CEventSearchPage* m_eventPage = nullptr;
    CAppDvrSession* m_session = nullptr;
    QFont m_font;
    QTabBar* m_tabBar = nullptr;
    QWidget* m_pageArea = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_initialised = false;
};

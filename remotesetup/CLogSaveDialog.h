// The "Log Save" progress dialog (modeless): a progress bar with "Saving the
// log..." and Abort while a log is written to a file, then "Saved the
// log..." and OK. Whoever writes the file reports through UM_LOG_PROGRESS;
// with a session the dialog saves that DVR's log itself (a
// CDvrLogTextSaver). A save that fails shows so, with Abort to close.
// While the view shows a remote setup page the dialog holds the view's
// open-dialog guard (Open File does nothing meanwhile); going, it lets the
// guard go and posts UM_LOG_SAVE_CLOSED to its owner. Enter and Escape do
// not close it.
#pragma once

#include "platform/CMessageTarget.h"

#include <QDialog>
#include <QString>

#include <memory>

class CAppDvrSession;
class CDvrLogTextSaver;
class CSkinProgressCtrl;
class QLabel;
class QPushButton;

class CLogSaveDialog : public QDialog, public CMessageTarget {
public:
    static constexpr UINT kTemplateId = 5558;
    static constexpr UINT kProgressId = 4001;
    static constexpr UINT kOkId = 4002;
    static constexpr UINT kAbortId = 4003;
    static constexpr UINT kSavingId = 4004;
    static constexpr UINT kSavedId = 4005;

    // owner: the window the dialog belongs to; path: the file being written.
    CLogSaveDialog(QWidget* owner, const QString& path);
    // session: the DVR whose log (kind 0 system, 1 event) is saved to path.
    CLogSaveDialog(QWidget* owner, CAppDvrSession* session, int kind, const QString& path);
    ~CLogSaveDialog() override;

    const QString& Path() const { return m_path; }
    bool IsFinished() const { return m_finished; }
    // The save ended without the whole log in the file.
    bool IsFailed() const { return m_failed; }
    bool IsSaving() const { return m_saver != nullptr; }
    bool HoldsOpenDialogGuard() const { return m_holdsGuard; }
    CDvrLogTextSaver* Saver() const { return m_saver.get(); }
    QString StateText() const;
    int Percent() const;
    // OK (at 100 %) or Abort: ends the dialog, IDOK when finished, else
    // IDCANCEL, and closes its window.
    void OnOk();

    QPushButton* OkButton() const { return m_ok; }
    QPushButton* AbortButton() const { return m_abort; }

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowSaving();
    void ShowFinished();
    void ShowFailed();

    QWidget* m_owner;
    QString m_path;
    std::unique_ptr<CDvrLogTextSaver> m_saver;
    bool m_holdsGuard = false;
    bool m_failed = false;
    CSkinProgressCtrl* m_progress = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_abort = nullptr;
    QLabel* m_saving = nullptr;
    QLabel* m_saved = nullptr;
    bool m_finished = false;
};

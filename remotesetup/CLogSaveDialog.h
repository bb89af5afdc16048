// The "Log Save" progress dialog (modeless): a progress bar with "Saving the
// log..." and Abort while a log is written to a file, then "Saved the
// log..." and OK. Whoever writes the file reports through UM_LOG_PROGRESS.
// Enter and Escape do not close it.
#pragma once

#include "platform/CMessageTarget.h"

#include <QDialog>
#include <QString>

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
    ~CLogSaveDialog() override;

    const QString& Path() const { return m_path; }
    bool IsFinished() const { return m_finished; }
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

    QString m_path;
    CSkinProgressCtrl* m_progress = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_abort = nullptr;
    QLabel* m_saving = nullptr;
    QLabel* m_saved = nullptr;
    bool m_finished = false;
};

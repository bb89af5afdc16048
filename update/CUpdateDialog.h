// The update dialog: offers the newer version the check found, downloads
// it with its signature into the Update folder, checks the signature,
// starts the update helper and closes the program. Nothing is started from
// a download that is incomplete, cancelled or not signed by the publisher.
//
// The download and the check of the signature run on a worker thread; the
// dialog shows the progress it posts and keeps answering meanwhile. Cancel
// stops the worker within one wait slice. Each answer is refused when it is
// longer than its kind can be: the signature more than kSignatureBytes, the
// program more than kMaxProgramBytes.
//
// Tests run the dialog through SetScript: DoModal then calls the script
// instead of showing the window (the script presses the buttons).
#pragma once

#include "platform/WinTypes.h"

#include <QDialog>
#include <QFont>

#include <atomic>
#include <functional>

class CSkinProgressCtrl;
class QGroupBox;
class QLabel;
class QPushButton;

class CUpdateDialog : public QDialog {
public:
    static constexpr int kDialogId = 5618;
    static constexpr int kDownloadChunk = 0x20000;
    static constexpr qint64 kSignatureBytes = 64;
    static constexpr qint64 kMaxProgramBytes = qint64(256) << 20;

    // How OnUpdate ended.
    enum class Outcome { None, Started, Cancelled, Failed };

    explicit CUpdateDialog(QWidget* parent = nullptr);
    ~CUpdateDialog() override;

    int DoModal();
    // The Update button.
    void OnUpdate();
    // Cancel: also stops a download under way.
    void OnCancel();

    Outcome LastOutcome() const { return m_outcome; }
    CSkinProgressCtrl* Progress() const { return m_progress; }
    QLabel* NewVersionLabel() const { return m_newVersion; }
    QLabel* CurrentVersionLabel() const { return m_currentVersion; }

    using Script = std::function<int(CUpdateDialog&)>;
    static void SetScript(Script script);
    // The update helper program (default: kuv-update next to this program).
    static void SetHelperPath(const QString& path);
    static QString HelperPath();
    // What closes the program once the helper runs (default: WM_CLOSE to the
    // main window).
    static void SetCloseProgram(std::function<void()> close);

    // total x 100 / length, in 64 bits.
    static int PercentOf(qint64 total, qint64 length);

protected:
    void reject() override;

private:
    // What the worker ended with; the message is shown on failure.
    struct Fetched {
        Outcome outcome = Outcome::None;
        QString message;
    };

    void OnInitDialog();
    void Fail(const QString& text);
    // On the worker: the signature, the program and the check of both.
    Fetched Fetch(const QUrl& server, const QString& program, const QString& signature, const QString& publicKey);
    // On the worker: url into path, at most maxLength bytes, the progress
    // shown when showProgress. Outcome::None when the whole file arrived.
    Fetched Download(const QUrl& url, const QString& path, qint64 maxLength, bool showProgress);

    QFont m_font;
    QGroupBox* m_group = nullptr;
    CSkinProgressCtrl* m_progress = nullptr;
    QLabel* m_downloading = nullptr;
    QLabel* m_question = nullptr;
    QLabel* m_newCaption = nullptr;
    QLabel* m_currentCaption = nullptr;
    QLabel* m_newVersion = nullptr;
    QLabel* m_currentVersion = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_updateButton = nullptr;
    std::atomic<bool> m_cancel{false};
    Outcome m_outcome = Outcome::None;
};

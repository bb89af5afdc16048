// The update dialog: offers the newer version the check found, downloads
// it with its signature into the Update folder, checks the signature,
// starts the update helper and closes the program. Nothing is started from
// a download that is incomplete, cancelled or not signed by the publisher.
//
// Tests run the dialog through SetScript: DoModal then calls the script
// instead of showing the window (the script presses the buttons).
#pragma once

#include "platform/WinTypes.h"

#include <QDialog>
#include <QFont>

#include <functional>

class CHttpGet;
class CSkinProgressCtrl;
class QGroupBox;
class QLabel;
class QPushButton;

class CUpdateDialog : public QDialog {
public:
    static constexpr int kDialogId = 5618;
    static constexpr int kDownloadChunk = 0x20000;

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
    void OnInitDialog();
    void Fail(const QString& text);
    // Downloads url into path; false (with the message shown) otherwise.
    bool Download(const QUrl& url, const QString& path);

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
    bool m_cancel = false;
    Outcome m_outcome = Outcome::None;
};

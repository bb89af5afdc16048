// "Digital-Signature": checks the signatures of the clip file being played
// back on the session's check thread and shows its progress and result,
// which the view forwards from the session's events.
//
// Tests run the dialog through SetScript: DoModal then calls the script in
// place of showing the window.
#pragma once

#include "playback/ISignatureDialog.h"

#include <QDialog>

#include <functional>

class CAppDvrSession;
class MainViewState;
class CSkinProgressCtrl;
class QLabel;
class QPushButton;

class CSignatureDialog : public QDialog, public ISignatureDialog {
public:
    static constexpr int kTemplate = 5290;
    static constexpr int kClientWidth = 398;
    static constexpr int kClientHeight = 122;

    explicit CSignatureDialog(MainViewState* view);
    ~CSignatureDialog() override;

    // IDOK once OK ended it.
    int DoModal();

    void SetPercent(int percent) override;
    void SetCheckState(bool running, int state) override;

    void OnAbort();
    void OnOK();

    // The state whose text shows.
    int State() const { return m_state; }
    bool IsRunning() const { return m_running; }

    using Script = std::function<int(CSignatureDialog&)>;
    static void SetScript(Script script);

    CSkinProgressCtrl* m_progress = nullptr;  // 4001
    QPushButton* m_ok = nullptr;              // 4002
    QPushButton* m_abort = nullptr;           // 4003
    QLabel* m_stateTexts[4] = {};             // 4004-4007
    // Shown when the playback is not a clip file, which has nothing to check.
    QLabel* m_noClipText = nullptr;

protected:
    void reject() override;

private:
    MainViewState* m_view;
    CAppDvrSession* m_session;
    int m_state = kChecking;
    bool m_running = false;
};

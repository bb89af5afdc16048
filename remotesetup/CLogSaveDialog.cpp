/*
 * Runs a small modeless progress window for writing a log file, with three states: saving (bar,
 * saving label, Abort), failed (the saving label replaced by a not-saved text, Abort kept) and
 * finished (bar at 100, saved label, OK). Progress arrives as UM_LOG_PROGRESS in OnMessage, from
 * an outside writer or from the CDvrLogTextSaver made when a session is given. That saver is
 * released when the save ends, fails or either button is pressed. The open-dialog guard is taken
 * only when no other dialog holds it; the destructor gives it back and tells the owner.
 */
#include "remotesetup/CLogSaveDialog.h"

#include "remotesetup/RemoteSetupMessages.h"

#include "remotesetup/CDvrLogTextSaver.h"

#include "services/AppGlobals.h"
#include "controls/CSkinProgressCtrl.h"
#include "controls/ControlWindows.h"
#include "lang/LanguageFile.h"
#include "lang/OwnStrings.h"
#include "services/MainViewState.h"
#include "services/MonitorTable.h"
#include "services/OpenDialogGuard.h"
#include "services/ViewGlobals.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

// Without a session no saver is made, so progress must come from whoever writes the file.
CLogSaveDialog::CLogSaveDialog(QWidget* owner, const QString& path) : CLogSaveDialog(owner, nullptr, 0, path) {}

CLogSaveDialog::CLogSaveDialog(QWidget* owner, CAppDvrSession* session, int kind, const QString& path)
    : QDialog(owner), m_owner(owner), m_path(path)
{
    // Closing only hides the dialog; the destructor, not the close, releases the saver and the
    // guard.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("Log Save"));
    setFixedSize(398, 122);
    const QFont font = MakeDialogFont();
    setFont(font);

    m_progress = new CSkinProgressCtrl();
    m_progress->Create(QRect(20, 40, 360, 24), this, kProgressId);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_abort = new QPushButton(QStringLiteral("Abort"), this);
    m_saving = new QLabel(QStringLiteral("Saving the log..."), this);
    m_saved = new QLabel(QStringLiteral("Saved the log..."), this);
    // OK and Abort share one place, and so do the two labels; the Show methods keep one of each
    // pair visible.
    const struct {
        QWidget* control;
        UINT id;
        QRect rect;
    } places[] = {{m_ok, kOkId, QRect(292, 80, 88, 24)},
                  {m_abort, kAbortId, QRect(292, 80, 88, 24)},
                  {m_saving, kSavingId, QRect(20, 14, 360, 16)},
                  {m_saved, kSavedId, QRect(20, 14, 360, 16)}};
    for (const auto& p : places) {
        SetDlgCtrlID(p.control, p.id);
        p.control->setGeometry(p.rect);
        p.control->setFont(font);
    }
    for (QPushButton* button : {m_ok, m_abort}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        // Both buttons run OnOk, and the result depends on the bar, not on which button was
        // pressed.
        connect(button, &QPushButton::clicked, this, [this] { OnOk(); });
    }
    TranslateDialog(static_cast<int>(kTemplateId), this);

    // Centred over the owner's window, then kept on its monitor.
    QRect rect(QPoint(0, 0), size());
    if (QWidget* top = owner ? owner->window() : nullptr)
        rect.moveCenter(top->frameGeometry().center());
    CenterRectOnMonitor(rect, kMonitorUseWorkArea);
    move(rect.topLeft());
    ShowSaving();

    // Only the first such dialog takes the guard. A second one opened while the guard is held
    // leaves it alone, and when it goes it neither clears the guard nor posts UM_LOG_SAVE_CLOSED.
    if (GlobalViewState && GlobalViewState->m_openPage && !OpenDialogGuard()) {
        OpenDialogGuard() = this;
        m_holdsGuard = true;
    }
    if (session)
        m_saver = std::make_unique<CDvrLogTextSaver>(session, kind, path, GetSafeHwnd());
}

CLogSaveDialog::~CLogSaveDialog()
{
    // The saver goes first, before the guard is released and the owner is told.
    m_saver.reset();
    if (m_holdsGuard) {
        // The guard is cleared only if it still points here, so a guard taken over meanwhile is
        // not wiped.
        if (OpenDialogGuard() == this)
            OpenDialogGuard() = nullptr;
        // Owners that are not a CMessageTarget get no notice.
        if (auto* target = dynamic_cast<CMessageTarget*>(m_owner))
            target->PostMessage(UM_LOG_SAVE_CLOSED, 0, 0);
    }
}

QString CLogSaveDialog::StateText() const
{
    // The saved label is visible only when finished; otherwise this is the saving label's text,
    // which after a failure is the not-saved string.
    return m_saved->isVisible() ? m_saved->text() : m_saving->text();
}

int CLogSaveDialog::Percent() const
{
    return m_progress->GetPercent();
}

void CLogSaveDialog::ShowSaving()
{
    m_finished = false;
    m_progress->SetPercent(0);
    m_progress->SetActive(true);
    m_abort->show();
    m_saving->show();
    m_ok->hide();
    m_saved->hide();
}

void CLogSaveDialog::ShowFailed()
{
    // m_failed is never cleared, so later percentages no longer move the bar, but a finished
    // message still switches to the finished state.
    m_failed = true;
    m_progress->SetActive(false);
    m_saving->setText(LoadLangString(OwnStrings::kLogNotSaved));
    m_abort->show();
    m_saving->show();
    m_ok->hide();
    m_saved->hide();
}

void CLogSaveDialog::ShowFinished()
{
    m_finished = true;
    m_progress->SetPercent(100);
    m_progress->SetActive(false);
    m_ok->show();
    m_saved->show();
    m_abort->hide();
    m_saving->hide();
}

void CLogSaveDialog::OnOk()
{
    // Destroys any running saver before the dialog ends.
    m_saver.reset();
    // Hides the window and tells whoever waits on it (finished()).
    done(Percent() == 100 ? IDOK : IDCANCEL);
}

LRESULT CLogSaveDialog::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    if (msg == UM_LOG_PROGRESS) {
        // Negative values mean failure, kLogProgressFinished means the end, and values up to 100
        // are percentages; larger values, and any percentage after a failure, are dropped.
        const int value = static_cast<int>(wParam);
        if (value < 0) {
            m_saver.reset();
            ShowFailed();
        } else if (value == kLogProgressFinished) {
            m_saver.reset();
            ShowFinished();
        } else if (value <= 100 && !m_failed) {
            m_progress->SetPercent(value);
        }
        return 0;
    }
    // Every message returns 0, handled or not, and none is passed on.
    return 0;
}

void CLogSaveDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape belong to the owner's windows, not to this dialog.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Ignored keys go to the parent widget; QDialog would reject on Escape and press a default
        // button on Enter.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

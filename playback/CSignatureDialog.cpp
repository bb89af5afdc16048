/*
 * Runs the signature check dialog. The constructor lays out the controls and at once asks the
 * session to start its check through SetCheckState. The view then drives SetPercent and
 * SetCheckState from the session's events. SetCheckState keeps the running flag, the visible
 * button and the shown state label in step, and each stop path (Abort, OK, Escape, destruction
 * while running) releases the session's check. DoModal runs a test script, ends at once on the
 * offscreen platform, or shows the window modally.
 */
#include "playback/CSignatureDialog.h"

#include "services/CAppDvrSession.h"
#include "services/MainViewState.h"
#include "playback/PlaceControl.h"

#include "controls/CSkinProgressCtrl.h"
#include "lang/LanguageFile.h"
#include "lang/OwnStrings.h"
#include "services/AppGlobals.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include <cstdio>

namespace {
// Set through SetScript; while it holds a callable, DoModal runs it instead of showing the window.
CSignatureDialog::Script g_script;

const char* const kStateTexts[4] = {
    "Checking the digital signature...",
    "Abort the digital signature...",
    "Complete the digital signature...",
    "Failure the digital signature...",
};
}  // namespace

void CSignatureDialog::SetScript(Script script)
{
    g_script = std::move(script);
}

CSignatureDialog::CSignatureDialog(MainViewState* view)
    : QDialog(view ? view->ViewWidget()->window() : nullptr), m_view(view), m_session(view ? view->m_playbackSession : nullptr)
{
    setWindowTitle(QStringLiteral("Digital-Signature"));
    const QFont font = MakeDialogFont(false);
    m_progress = new CSkinProgressCtrl;
    m_progress->Create(QRect(20, 40, 360, 24), this, 4001);
    m_progress->setFont(view ? view->ViewWidget()->font() : font);
    // OK and Abort share one rectangle; SetCheckState shows exactly one of them: Abort while the
    // check runs, OK otherwise.
    m_ok = PlaceControl(new QPushButton(QStringLiteral("OK"), this), 4002, 292, 80, 88, 24, font);
    m_abort = PlaceControl(new QPushButton(QStringLiteral("Abort"), this), 4003, 292, 80, 88, 24, font);
    // The four state labels overlap at the same place, and only the one whose index equals m_state
    // is visible.
    for (int n = 0; n < 4; ++n)
        m_stateTexts[n] = PlaceControl(new QLabel(QString::fromLatin1(kStateTexts[n]), this), 4004 + n, 20, 14, 360, 16, font);
    // Two lines beside the OK button: one is too narrow for the sentence.
    m_noClipText = PlaceControl(new QLabel(LoadLangString(OwnStrings::kNotAClip), this), 0, 20, 72, 264, 40, font);
    m_noClipText->setWordWrap(true);
    m_noClipText->hide();
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_abort, &QPushButton::clicked, this, [this] { OnAbort(); });

    setFixedSize(kClientWidth, kClientHeight);
    TranslateDialog(kTemplate, this);
    if (QWidget* owner = parentWidget())
        move(owner->geometry().center() - rect().center());
    // The check begins as soon as the dialog is built, before DoModal. With no session, or when
    // the session refuses to start, the dialog opens in the abort state with the no-clip text
    // showing.
    SetCheckState(true, kChecking);
}

CSignatureDialog::~CSignatureDialog()
{
    // Only a check still running is released here, because OnOK and SetCheckState(false, ...)
    // clear m_running after releasing it themselves.
    if (m_running && m_session)
        m_session->ReleaseSignatureCheck();
}

int CSignatureDialog::DoModal()
{
    if (g_script)
        return g_script(*this) == IDOK && result() == QDialog::Accepted ? IDOK : IDCANCEL;
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "KUV: signature dialog not shown on the offscreen platform\n");
        // With no screen to show on, the dialog ends as if OK were pressed, which releases the
        // check.
        OnOK();
        return IDOK;
    }
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CSignatureDialog::SetPercent(int percent)
{
    m_progress->SetPercent(percent);
}

void CSignatureDialog::SetCheckState(bool running, int state)
{
    m_running = running;
    if (running) {
        m_progress->SetPercent(0);
        // Only an open clip file has signatures to check; anything else
        // would leave the dialog checking for ever.
        if (!m_session || !m_session->StartSignatureCheck()) {
            m_running = false;
            m_noClipText->show();
            state = kAbort;
        }
    } else if (m_session) {
        m_session->ReleaseSignatureCheck();
    }
    // A state outside kChecking..kFailure shows the checking text rather than leaving every label
    // hidden.
    m_state = state >= kChecking && state <= kFailure ? state : kChecking;
    m_progress->SetActive(m_running);
    m_abort->setVisible(m_running);
    m_abort->setEnabled(m_running);
    m_ok->setVisible(!m_running);
    m_ok->setEnabled(!m_running);
    (m_running ? m_abort : m_ok)->setDefault(true);
    for (int n = 0; n < 4; ++n)
        m_stateTexts[n]->setVisible(n == m_state);
}

void CSignatureDialog::OnAbort()
{
    SetCheckState(false, kAbort);
}

void CSignatureDialog::OnOK()
{
    if (m_session)
        m_session->ReleaseSignatureCheck();
    m_running = false;
    accept();
}

void CSignatureDialog::reject()
{
    // Escape ends the dialog as OK does: the check stops with it.
    OnOK();
}

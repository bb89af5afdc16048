// The Control mode's Config Apply and Config Load/Save tabs.
#include "live/CKUVView.h"

#include "lang/LanguageFile.h"
#include "platform/CPrompt.h"
#include "remotesetup/CConfigLoadSaveDialog.h"
#include "remotesetup/DvrUserEdits.h"
#include "remotesetup/SetupSessionLog.h"
#include "services/CAppDvrSession.h"

namespace {

constexpr UINT kStrApplyQuestion = 30814;
constexpr UINT kStrQuestionCaption = 30892;
constexpr UINT kStrConfigApplied = 61397;
constexpr UINT kStrCurrentConfig = 61398;

}  // namespace

// Every path ends with the Config Apply button shown up again. The DVR is written only when the
// operator answers Yes, a setup session exists and the user check passes, and the log row is
// written only when WriteConfig reports success.
void CKUVView::OnConfigApply(LPARAM event)
{
    (void)event;
    if (CPrompt::MessageBox(this, LoadLangString(kStrApplyQuestion), LoadLangString(kStrQuestionCaption), MB_YESNO | MB_ICONQUESTION) == IDYES
        && m_setupSession) {
        if (!CheckUsersBeforeWrite(this, m_configBlock, m_setupSession->GetDvrInfo())) {
            m_controlButtons[kConfigApply].SetCheck(false);
            return;
        }
        // The DVR's current configuration; the session reads it back afterwards.
        m_configBlock.setupId = 0;
        if (m_setupSession->WriteConfig(&m_configBlock))
            WriteSetupSessionLog(3, 2, 0, kStrConfigApplied, LoadLangString(kStrCurrentConfig));
    }
    m_controlButtons[kConfigApply].SetCheck(false);
}

void CKUVView::OnConfigLoadSave(LPARAM event)
{
    (void)event;
    // After the first click the window is kept and only shown or hidden, following the Config
    // Load/Save button's check state.
    if (m_configLoadSaveWindow) {
        m_configLoadSaveWindow->setVisible(m_controlButtons[kConfigLoadSave].GetCheck() != 0);
        return;
    }
    // The first click makes and shows the window and sets the button down itself.
    auto* dialog = new CConfigLoadSaveDialog(this);
    m_configLoadSaveWindow = dialog;
    dialog->show();
    m_controlButtons[kConfigLoadSave].SetCheck(true);
}

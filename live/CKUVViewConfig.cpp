// The Control mode's Config Apply and Config Load/Save tabs.
#include "live/CKUVView.h"

#include "lang/LanguageFile.h"
#include "live/CAppDvrSession.h"
#include "platform/CPrompt.h"
#include "dvrlib/DvrSystemConfig.h"
#include "remotesetup/CConfigLoadSaveDialog.h"
#include "remotesetup/DvrUserEdits.h"
#include "remotesetup/SetupSessionLog.h"

namespace {

constexpr UINT kStrApplyQuestion = 30814;
constexpr UINT kStrQuestionCaption = 30892;
constexpr UINT kStrConfigApplied = 61397;
constexpr UINT kStrCurrentConfig = 61398;
constexpr UINT kStrUserWithoutPassword = 30870;
constexpr UINT kStrWarningCaption = 30893;

}  // namespace

void CKUVView::OnConfigApply(LPARAM event)
{
    (void)event;
    if (CPrompt::MessageBox(this, LoadLangString(kStrApplyQuestion), LoadLangString(kStrQuestionCaption), MB_YESNO | MB_ICONQUESTION) == IDYES
        && m_setupSession) {
        // A DVR user without a password is never sent (the system part goes
        // only when the DVR takes it).
        const DvrSystemConfig& system = SystemConfig(m_configBlock);
        const int user = SystemPartLock(m_setupSession->GetDvrInfo()) ? -1 : FirstUserWithoutPassword(system);
        if (user >= 0) {
            CPrompt::MessageBox(this, LoadLangString(kStrUserWithoutPassword) + QLatin1Char('\n') + UserName(system.users[user]),
                                LoadLangString(kStrWarningCaption), MB_OK | MB_ICONWARNING);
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
    if (m_configLoadSaveWindow) {
        m_configLoadSaveWindow->setVisible(m_controlButtons[kConfigLoadSave].GetCheck() != 0);
        return;
    }
    auto* dialog = new CConfigLoadSaveDialog(this);
    m_configLoadSaveWindow = dialog;
    dialog->show();
    m_controlButtons[kConfigLoadSave].SetCheck(true);
}

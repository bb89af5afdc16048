/*
 * Writes one client-log row for the remote setup. It fills the type from the severity, the origin,
 * the file and the view's function mode. It also fills the DVR identity from the view's setup
 * session when there is one.
 */
#include "remotesetup/SetupSessionLog.h"

#include "lang/ClientLog.h"
#include "lang/LanguageFile.h"
#include "services/CAppDvrSession.h"
#include "services/MainViewState.h"
#include "services/ViewGlobals.h"

void WriteSetupSessionLog(int severity, int origin, int file, UINT description, const QString& remark)
{
    // With no view the function mode is -1, and the name, address and MAC fields are left empty.
    MainViewState* view = GlobalViewState;
    ClientLogEntry entry;
    entry.m_Type = MakeClientLogType(severity, origin, view ? view->m_functionMode : -1, 0, 0, file, 0, 0, 0);
    if (CAppDvrSession* session = view ? view->m_setupSession : nullptr) {
        entry.m_DvrName = session->m_name;
        entry.m_Address = session->m_address;
        entry.m_Mac = session->GetMacText();
    }
    // The description comes from the language file. The report formatters use built-in words
    // instead.
    entry.m_Description = LoadLangString(description);
    entry.m_Remark = remark;
    WriteClientLog(entry);
}

// The view's snapshots: the file name.
#include "live/CKUVView.h"
#include "live/CAppDvrSession.h"
#include "live/SessionEntry.h"
#include "live/SnapshotName.h"

#include "app/AppGlobals.h"
#include "controls/TreeItemData.h"
#include "db/RecordLoaders.h"
#include "platform/CodePage.h"

QString CKUVView::MakeSnapshotName(int dvrIndex)
{
    const SessionEntry* entry = dvrIndex >= 0 ? FindSession(dvrIndex) : nullptr;
    const CAppDvrSession* session = entry ? entry->session.get() : nullptr;
    QString dvrName;
    QString macText;
    if (session) {
        dvrName = session->m_name;
        macText = session->GetMacText();
    } else if (m_currentNode && m_currentNode->IsFavorite()) {
        dvrName = LoadFavoriteName(int(m_currentNode->favIndex));
    }
    const QString folder = ReadPathField(GlobalOptions.m_CaptureDir, int(sizeof GlobalOptions.m_CaptureDir));
    return ComposeSnapshotName(GlobalOptions.m_Capture, folder, dvrName, macText, QDateTime::currentDateTime());
}

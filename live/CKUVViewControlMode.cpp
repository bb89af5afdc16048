// The Control function mode: the remote setup of the current DVR. The
// Control tab checks the DVR (connected, its version, the remote-setup
// right of this login), makes its session the setup session and reads its
// configuration; the configuration block that arrives opens the System
// Information page, or refreshes the page that is open. The tab buttons
// then switch pages; the DVR's rights enable the Log Viewer, Configuration
// Apply and the Remote Controller.
#include "live/CKUVView.h"

#include "live/CRemoteControllerDialog.h"
#include "live/DvrVersionCheck.h"
#include "services/CAppDvrSession.h"
#include "services/ViewMessages.h"

#include "controls/ControlWindows.h"
#include "controls/TreeItemData.h"
#include "lang/LanguageFile.h"
#include "platform/CPrompt.h"
#include "remotesetup/CRemoteSetupPage.h"
#include "remotesetup/RemoteSetupMessages.h"
#include "remotesetup/RemoteSetupPages.h"
#include "services/WindowHelpers.h"

#include <cstring>

namespace {

constexpr UINT kLiveViewTab = 3071;
constexpr UINT kStrVersionMismatch = 30817;
constexpr UINT kStrNotAuthorized = 30829;
constexpr UINT kStrWarning = 30893;
constexpr int kSystemInfoPage = 0;
constexpr int kLogViewerPage = 7;
// The remote rights are the low byte of the rights word of DvrInfoRecord
// (offset 282).
constexpr int kRightConfigApply = DVR_RIGHT_CONFIG_WRITE;  // bit 0
constexpr int kRightLogViewer = DVR_RIGHT_LOGS;            // bit 2
constexpr int kRightRemoteSetup = DVR_RIGHT_REMOTE_SETUP;  // bit 6
constexpr int kRightRemoteKeys = DVR_RIGHT_REMOTE_KEYS;    // bit 7

int RemoteRights(const DvrInfoRecord* info)
{
    return info ? info->rights & 0xFF : 0;
}

// Makes a new page of the index the open page of the view, over the panes.
void OpenPage(CKUVView& view, int pageIndex)
{
    CRemoteSetupPage* page = NewRemoteSetupPage(pageIndex);
    if (!page)
        return;
    view.m_openPage = page;
    const QRect r = RemoteSetupPageRect();
    CreateChildDialog(page, &view, r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    view.HoldOpenPage(*page);
}

}  // namespace

// Closes and deletes the open page, if any. A page may be gone once its
// close has run (it deletes itself on close), so it is held by a guarded
// pointer and deleted only while it is still there.
void CKUVView::CloseOpenPage()
{
    QPointer<QWidget> page = m_openPage;
    m_openPage = nullptr;
    if (page) {
        ForgetPageControls(*page);
        page->close();
    }
    if (page)
        page->deleteLater();
}

void CKUVView::OnControlTab()
{
    TreeItemData* node = m_currentNode;
    CAppDvrSession* session =
        node && node->IsDvr() && (node->State() & DVR_STATE_LOGGED_IN) ? node->object : nullptr;
    const DvrInfoRecord* info = session ? session->GetDvrInfo() : nullptr;
    if (!info) {
        m_functionTabs[2].SetCheck(false);
        m_btnPrint.Enable(false);
        return;
    }

    if (!DvrVersionMatches(info->version)) {
        const QString text = LoadLangString(kStrVersionMismatch) + VersionMismatchDetail(info->version);
        if (CPrompt::MessageBox(this, text, LoadLangString(kStrWarning), MB_OKCANCEL | MB_ICONWARNING) == IDCANCEL) {
            m_functionTabs[2].SetCheck(false);
            return;
        }
        // The box ran its own loop: the DVR may have gone meanwhile.
        if (m_currentNode != node || !(info = session->GetDvrInfo())) {
            m_functionTabs[2].SetCheck(false);
            return;
        }
    }

    if (!(RemoteRights(info) & kRightRemoteSetup)) {
        m_functionTabs[2].SetCheck(false);
        CPrompt::MessageBox(this, LoadLangString(kStrNotAuthorized), LoadLangString(kStrWarning), MB_OK | MB_ICONWARNING);
        return;
    }

    for (int k = kFirstSetupTab; k <= kLogViewer; ++k)
        m_controlButtons[k].SetCheck(false);
    SwitchFunctionMode(2);
    // The previous DVR's live video ends with its Control, unless another
    // screen still shows its cameras.
    if (m_setupSession && m_setupSession != session && !m_setupSession->ShownLiveChannels())
        m_setupSession->StopLive();
    CloseOpenPage();
    m_setupSession = session;
    session->RequestConfig(0);
    m_btnPrint.Enable(false);
    m_btnMaximize.Enable(false);
}

void CKUVView::OnConfigBlock(const DvrConfigBlock* block)
{
    if (!block)
        return;
    std::memcpy(&m_configBlock, block, sizeof m_configBlock);
    m_uniformSettingsFlags = 0;
    for (int k = kFirstSetupTab; k < kLogViewer; ++k)
        m_controlButtons[k].Enable(true);
    m_controlButtons[kConfigLoadSave].Enable(true);
    if (m_setupSession) {
        const int rights = RemoteRights(m_setupSession->GetDvrInfo());
        m_controlButtons[kConfigApply].Enable(rights & kRightConfigApply);
        m_controlButtons[kLogViewer].Enable(rights & kRightLogViewer);
    }
    if (m_openPage) {
        if (CSkinButton* tab = SkinButton(CRemoteSetupPage::TabButtonId(m_openPageIndex)))
            tab->SetCheck(true);
        ::PostMessage(HwndOf(m_openPage), UM_CONFIG_BLOCK_CHANGED, 0, 0);
        return;
    }
    m_openPageIndex = kSystemInfoPage;
    m_controlButtons[kFirstSetupTab].SetCheck(true);
    OpenPage(*this, kSystemInfoPage);
}

void CKUVView::OnStatusPart(const DvrStatusRecord* status)
{
    if (m_functionMode != 2 || !status)
        return;
    std::memcpy(&m_configBlock.status, status, sizeof m_configBlock.status);
    if (m_openPageIndex == kSystemInfoPage && m_openPage)
        ::PostMessage(HwndOf(m_openPage), UM_CONFIG_BLOCK_CHANGED, 0, 0);
}

void CKUVView::OnSetupTab(UINT id)
{
    const int index = id == CRemoteSetupPage::TabButtonId(kLogViewerPage) ? kLogViewerPage : int(id) - 3310;
    if (index < 0 || index >= kRemoteSetupPageCount)
        return;
    CSkinButton* tab = SkinButton(id);
    if (m_openPageIndex == index) {
        tab->SetCheck(true);
        return;
    }
    CloseOpenPage();
    m_openPageIndex = index;
    tab->SetCheck(true);
    if (index == kLogViewerPage) {
        // The page reads the log itself: the background download stops.
        CAppDvrSession* session = m_currentNode && m_currentNode->IsDvr() ? m_currentNode->object : nullptr;
        if (session && session->IsLogDownloadActive())
            session->StopLogDownload(false, true);
    }
    OpenPage(*this, index);
}

void CKUVView::UpdateRemoteRights()
{
    CDvrSession* session = CurrentNodeSession();
    const DvrInfoRecord* info = session ? session->GetDvrInfo() : nullptr;
    if (!info) {
        if (auto* dialog = dynamic_cast<QDialog*>(m_remoteController))
            dialog->done(1);
        m_btnRemoteController.Enable(false);
        return;
    }
    const int rights = RemoteRights(info);
    m_btnRemoteController.Enable(rights & kRightRemoteKeys);
    if (m_functionMode != 2)
        return;
    if (rights & kRightRemoteSetup) {
        m_controlButtons[kLogViewer].Enable(rights & kRightLogViewer);
        m_controlButtons[kConfigApply].Enable(rights & kRightConfigApply);
        if (!(rights & kRightConfigApply))
            CloseQuestionBox();
        return;
    }
    CloseQuestionBox();
    m_functionTabs[2].SetCheck(false);
    CPrompt::MessageBox(this, LoadLangString(kStrNotAuthorized), LoadLangString(kStrWarning), MB_OK | MB_ICONWARNING);
    RunButtonHandler(kLiveViewTab);
}

// The view's panel modes: the View Screen (the panes), the E-Map Screen and
// the Event Information page over the pane area, their three buttons, the
// Minimize button and what the view's window takes with it when it goes.
#include "live/CKUVView.h"

#include "services/CAppDvrSession.h"
#include "services/ChannelConsumer.h"
#include "services/MonitorTable.h"
#include "services/ViewMessages.h"

#include "controls/ControlDefs.h"
#include "controls/TreeItemData.h"
#include "panels/CEventInfoPanel.h"
#include "panels/CTreePanel.h"
#include "services/WindowHelpers.h"

#include <QDialog>

namespace {

constexpr int kSelectDvr = 16;
// The Split X handler and the 1-pane handler.
constexpr UINT kSplitButton = 3015;
constexpr int kOneCameraEvent = 33;  // '!': a motion text names one camera

// The page rectangle over the pane area.
constexpr int kPageLeft = 32, kPageTop = 20, kPageRight = 746, kPageBottom = 606;

}  // namespace

void CKUVView::SetPanelMode(int mode)
{
    // -1 keeps the panel mode: pages closed and buttons refreshed only; the
    // sound and the channels just lent to the panes stay.
    const bool keep = mode < 0;
    if (!keep)
        SetAudioSource(nullptr, -1);
    m_btnMaximize.Enable(false);
    if (mode >= 1)
        m_btnPrint.Enable(false);

    if (mode != 1 && m_emapPage)
        DestroyEMapPage();
    if (mode != 2 && m_openPage) {
        CloseOpenPage();
        m_openPageIndex = -1;
    }

    if (mode >= 0)
        m_panelMode = mode;
    if (mode == 1 && m_currentNode && !m_emapPage)
        CreateEMapPage();
    else if (mode == 2)
        ShowEventInfoPage();

    if (m_panelMode > 0) {
        for (CSkinButton& button : m_ptzFunctionButtons)
            button.Enable(false);
        for (CSkinButton& button : m_ptzPad)
            button.Enable(false);
    }
    if (mode == 2)
        m_panelTabs[2].StopBlink();
    RefreshPanelTabs();

    if (m_functionMode != 3 && !m_eventViewActive)
        UpdateCameraButtons();

    if (keep)
        return;
    switch (m_functionMode) {
    case 0: ReleaseConsumer(kConsumerView); break;
    case 1: ReleaseConsumer(kConsumerPlayback); break;
    case 2: ReleaseConsumer(kConsumerSetup); break;
    case 3:
        if (!m_eventViewActive)
            ReleaseConsumer(kConsumerView);
        break;
    default: break;
    }
}

void CKUVView::RefreshPanelTabs()
{
    // The View Screen in Event mode only while the view lies on the event monitor.
    const bool viewScreen =
        m_functionMode == 0 || m_functionMode == 1 || (m_functionMode == 3 && MonitorIndexFromWindow(this) == m_eventMonitor);
    const bool emapScreen = m_functionMode == 0 && m_currentNode && m_currentNode->IsFavorite();
    const bool eventInformation = m_functionMode == 3;
    const bool enabled[3] = {viewScreen, emapScreen, eventInformation};
    for (int k = 0; k < 3; ++k) {
        m_panelTabs[k].Enable(enabled[k]);
        m_panelTabs[k].SetCheck(enabled[k] && k == m_panelMode);
    }
}

void CKUVView::ShowEventInfoPage()
{
    CloseOpenPage();
    m_openPageIndex = -1;
    auto* page = new CEventInfoPanel(this);
    m_openPage = page;
    CreateChildDialog(page, this, kPageLeft, kPageTop, kPageRight, kPageBottom);
    page->Initialize();
    HoldOpenPage(*page);
}

void CKUVView::OnViewScreen()
{
    SetPanelMode(0);
    if (m_functionMode != 3) {
        AssignLiveChannels(kConsumerView);
        SetTargetSessions();
        // The buttons follow the target's cameras as counted now: its DVRs
        // may have gone while a page lay over the panes (SetPanelMode drew
        // them from the count before).
        UpdateCameraButtons();
        PostMessage(UM_RESTORE_SPLIT, 3, 0);
        return;
    }
    if (!m_eventViewActive) {
        HideAllPanes();
        return;
    }
    m_availableMask = 0xFFFF;
    TreeItemData* node = m_currentNode;
    OpenLiveTarget(node, kSelectDvr, false);
    CAppDvrSession* session = node && node->IsDvr() ? node->object : nullptr;
    const QByteArray event = m_eventObject ? *m_eventObject : QByteArray();
    if (event.size() >= 2 && BYTE(event[0]) == kOneCameraEvent && BYTE(event[1]) < kCameraCount) {
        ShowSingleCamera(BYTE(event[1]));
    } else {
        const int channels = session ? session->GetCameraCount() : 0;
        const int level = channels < 8 ? 2 : channels < 16 ? 3 : 4;
        if (m_splitLevelIndex >= 0 && m_splitLevelIndex <= 5)
            m_splitButtons[m_splitLevelIndex].SetCheck(false);
        m_shownMask = 0xFFFF;
        m_selectedMask = 0xFFFF;
        // From another level the handler starts at the first cameras.
        m_splitLevelIndex = 0;
        RunButtonHandler(kSplitButton + UINT(level));
    }
    for (int k = 0; k < 6; ++k)
        m_splitButtons[k].Enable(false);
    for (CSkinButton& button : m_cameraButtons)
        button.Enable(false);
    if (session)
        session->SetConsumerMask(kConsumerView, m_shownMask);
}

void CKUVView::OnEMapScreen()
{
    ReleaseConsumer(kConsumerView);
    HideAllPanes();
    SetPanelMode(1);
}

void CKUVView::OnEventInformation()
{
    HideAllPanes();
    ReleaseConsumer(kConsumerView);
    SetPanelMode(2);
}

void CKUVView::OnMinimize(LPARAM event)
{
    if (event != kSkinButtonClicked)
        return;
    m_btnMinimize.SetCheck(false);
    if (QWidget* frame = window(); frame != this)
        frame->showMinimized();
}

void CKUVView::DestroyViewWindows()
{
    StopFavoriteLoader();
    if (m_emapPage)
        DestroyEMapPage();
    // At once: the page tells the view it is gone while the view still is.
    if (m_openPage)
        ForgetPageControls(*m_openPage);
    delete m_openPage;
    m_openPage = nullptr;
    m_openPageIndex = -1;
    // Its destruction clears the pointer.
    delete m_fileInfoPanel;
    if (m_treePanel) {
        SetCurrentNode(nullptr, nullptr);
        if (m_treePanelTarget == m_treePanel->GetSafeHwnd())
            m_treePanelTarget = 0;
        delete m_treePanel;
        m_treePanel = nullptr;
        m_treePanelWindow = nullptr;
    }
    DestroyMonitorWindows();
    delete m_presetPopup.data();
    delete m_ptzKeypad.data();
    if (auto* dialog = dynamic_cast<QDialog*>(m_remoteController))
        dialog->done(1);
    m_eventObject.reset();
}

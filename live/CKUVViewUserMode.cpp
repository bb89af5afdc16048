// The user's last view: one row of USER_MODE_TABLE per user with the
// function mode, the split level, the shown and selected panes, the DVR or
// favourite shown and the open rotation screens. The row is opened at login
// (made with the defaults at the first one), taken as the remembered mode
// values the trees and the live target restore from, written at every change
// of the view and closed at logout. Also the view's small helpers that name
// what plays and close a question or dialog before the target changes.
#include "live/CKUVView.h"

#include "services/CAppDvrSession.h"
#include "services/KUVViewLayout.h"
#include "services/LiveLog.h"
#include "services/ViewMessages.h"

#include "controls/TreeItemData.h"
#include "db/RecordLoaders.h"
#include "lang/LanguageFile.h"
#include "panels/CDvrTreePane.h"
#include "panels/CTreePanel.h"
#include "platform/CPrompt.h"

#include <QDialog>

#include <algorithm>

namespace {

constexpr UINT kStrQuestion = 30892;
// Masks above the 25 panes are not a stored view.
constexpr DWORD kAllPanes = 0x1FFFFFF;

// The table opened on the user's row; rows is how many the user has. A
// failure leaves the table closed.
HRESULT OpenUserRow(CUserModeTable& table, int user, bool workCopy, LONG& rows)
{
    rows = 0;
    HRESULT hr = table.Open(user, QStringLiteral("SELECT * FROM %1 WHERE USER_IDX = ?").arg(QLatin1String(USER_MODE_TABLE)), workCopy,
                            DbParams{user});
    if (SUCCEEDED(hr))
        hr = table.CountSelected(rows);
    if (FAILED(hr))
        table.Close();
    return hr;
}

// The record of a user's row with nothing remembered.
UserModeRecord DefaultUserMode(int user)
{
    UserModeRecord record{};
    record.m_UserIdx = user;
    record.m_FuncMode = -1;
    record.m_SplitMode = -1;
    record.m_DvrFavIdx = -1;
    record.m_SelectScreen = 0;
    record.m_SplitScreen = 0;
    record.m_DvrFavType = 2;
    record.m_Rot0 = record.m_Rot1 = record.m_Rot2 = 0;
    return record;
}

}  // namespace

void CKUVView::OnSaveUserMode(LPARAM action)
{
    switch (action) {
    case 0:
        CloseUserModeTable();
        return;
    case 1:
        CloseUserModeTable();
        OpenUserModeTable(m_userIndex);
        return;
    case 2:
        SaveUserMode();
        return;
    default:
        return;
    }
}

bool CKUVView::CorrectRememberedMode(RememberedMode& mode)
{
    bool corrected = false;
    auto fix = [&corrected](int& value, bool bad, int to) {
        if (bad) {
            value = to;
            corrected = true;
        }
    };
    fix(mode.splitMode, mode.splitMode < -1 || mode.splitMode > 5, -1);
    fix(mode.functionMode, mode.functionMode < -1 || mode.functionMode > 3, -1);
    fix(mode.selectScreen, DWORD(mode.selectScreen) > kAllPanes, 0);
    fix(mode.splitScreen, DWORD(mode.splitScreen) > kAllPanes, 0);
    fix(mode.nodeIndex, mode.nodeIndex < -1, -1);
    fix(mode.nodeKind, mode.nodeKind < 0 || mode.nodeKind > 2, 2);
    return corrected;
}

void CKUVView::OpenUserModeTable(int user)
{
    m_remembered = RememberedMode{};
    if (user < 0)
        return;
    LONG rows = 0;
    if (FAILED(OpenUserRow(m_userModeTable, user, false, rows))) {
        qCWarning(lcLive, "the view of user %d cannot be read: nothing is remembered", user);
        return;
    }
    if (rows == 0) {
        // The first login: a row with nothing remembered.
        m_userModeTable.Rec() = DefaultUserMode(user);
        const HRESULT inserted = m_userModeTable.Insert();
        m_userModeTable.Close();
        if (FAILED(inserted) || FAILED(OpenUserRow(m_userModeTable, user, false, rows)) || rows == 0) {
            qCWarning(lcLive, "the view of user %d cannot be stored: it is not remembered", user);
            m_userModeTable.Close();
            return;
        }
    }
    RememberedMode mode;
    mode.selectScreen = m_userModeTable.m_SelectScreen;
    mode.splitMode = m_userModeTable.m_SplitMode;
    mode.splitScreen = m_userModeTable.m_SplitScreen;
    mode.nodeIndex = m_userModeTable.m_DvrFavIdx;
    mode.nodeKind = m_userModeTable.m_DvrFavType;
    mode.functionMode = m_userModeTable.m_FuncMode;
    if (CorrectRememberedMode(mode))
        qCInfo(lcLive, "the stored view of user %d held values out of range; they were reset", user);
    m_remembered = mode;
}

void CKUVView::ReopenUserModeRow()
{
    LONG rows = 0;
    if (FAILED(OpenUserRow(m_userModeTable, m_userIndex, false, rows)) || rows == 0) {
        qCWarning(lcLive, "the view of user %d cannot be opened again: it is no longer stored", m_userIndex);
        m_userModeTable.Close();
    }
}

void CKUVView::CloseUserModeTable()
{
    m_userModeTable.Close();
    m_remembered = RememberedMode{};
}

void CKUVView::SaveUserMode()
{
    if (!m_userModeTable.IsOpen())
        return;
    const bool live = m_functionMode == 0;
    UserModeRecord& record = m_userModeTable.Rec();
    record.m_UserIdx = m_userIndex;
    record.m_FuncMode = m_functionMode;
    record.m_SplitMode = live ? m_splitLevelIndex : -1;
    record.m_SelectScreen = live ? int(m_shownMask) : 0;
    record.m_SplitScreen = live ? int(m_selectedMask) : 0;
    const TreeItemData* node = m_currentNode;
    if (node && node->IsDvr()) {
        record.m_DvrFavType = 0;
        record.m_DvrFavIdx = node->index;
    } else if (node && node->IsFavorite()) {
        record.m_DvrFavType = 1;
        record.m_DvrFavIdx = node->favIndex;
    } else {
        record.m_DvrFavType = 2;
        record.m_DvrFavIdx = -1;
    }
    // The stored mode and layout, for a view that has not opened them yet.
    auto keepRememberedMode = [&] {
        record.m_FuncMode = m_remembered.functionMode;
        record.m_SplitMode = m_remembered.splitMode;
        record.m_SelectScreen = m_remembered.selectScreen;
        record.m_SplitScreen = m_remembered.splitScreen;
    };
    // Locked before the stored page could open (it waits for the unlock):
    // it stays stored, for the unlock and for a start after an end that
    // kept the lock.
    if (m_loginState == 2 && m_functionMode == -1 && m_remembered.functionMode > 0)
        keepRememberedMode();
    const int awaited = AwaitedDvr();
    if (awaited >= 0) {
        // A lost DVR is awaited: nothing the operator chose is shown, and
        // the view stored keeps naming that DVR in the layout left, so that
        // it comes back after a Setup or a new start too.
        record.m_DvrFavType = 0;
        record.m_DvrFavIdx = awaited;
        if (m_functionMode == -1 || (live && m_remembered.functionMode == 0))
            keepRememberedMode();
    }
    record.m_Rot0 = m_monitorWindows[0] ? 1 : 0;
    record.m_Rot1 = m_monitorWindows[1] ? 1 : 0;
    record.m_Rot2 = m_monitorWindows[2] ? 1 : 0;
    if (FAILED(m_userModeTable.SetData()))
        qCWarning(lcLive, "the view of user %d cannot be stored", m_userIndex);
    // While the setup dialog runs, its work copy replaces the main file when
    // it is accepted: the view goes there too.
    if (m_btnConfig.GetCheck())
        SaveUserModeToWorkCopy(m_userIndex);
}

CKUVView::LiveLayout CKUVView::StoredLiveLayout(int dvrCameras) const
{
    LiveLayout layout;
    std::fill(std::begin(layout.order), std::end(layout.order), BYTE(255));
    int level = m_remembered.splitMode;
    if (level < -1 || level > 5)
        return layout;
    if (dvrCameras >= 0 && level > 2 && dvrCameras < level * level)
        level = 2;
    // Split X lays out the shown panes; a level its selected cameras.
    layout.splitLevel = std::max(level, 0);
    layout.selectedMask = DWORD(level <= 0 ? m_remembered.selectScreen : m_remembered.splitScreen) & kAllPanes;
    const int room = level <= 0 ? kPaneCount : level * level;
    for (int p = 0; p < kPaneCount && layout.count < room; ++p)
        if (layout.selectedMask & (1u << p))
            layout.order[layout.count++] = BYTE(p);
    return layout;
}

void CKUVView::WaitInLiveViewFor(int dvrIndex)
{
    // Only for the DVR of a stored Live View (a stored Playback, Control or
    // Event page comes with the DVR).
    if (m_loginState != 1 || m_remembered.functionMode != 0 || AwaitedDvr() != dvrIndex)
        return;
    if (m_functionMode == -1) {
        // The view still waits for the target of the stored view: the
        // layout stored, kept for the DVR as at its loss; its return lays
        // it out again with its live video.
        LiveLayout layout = StoredLiveLayout(-1);
        layout.index = dvrIndex;
        layout.kept = layout.count > 0;

        m_functionTabs[0].Enable(true);
        m_functionTabs[1].Enable(true);
        m_functionTabs[3].Enable(true);
        SwitchFunctionMode(0);
        m_liveLayout = layout;
        m_splitLevelIndex = layout.splitLevel;
        m_selectedMask = layout.selectedMask;
        m_shownMask = 0;
        for (int k = 0; k < layout.count; ++k)
            m_shownMask |= 1u << layout.order[k];
        std::copy(std::begin(layout.order), std::end(layout.order), std::begin(m_paneOrder));
        m_paneOrderCount = layout.count;
        // The panes stand where the DVR's cameras will show, without video
        // (nor the last picture a kept session still holds), in the fill of
        // a pane waiting for its picture, as after a loss in the session; no
        // camera is offered until it is back.
        for (int k = 0; k < layout.count; ++k)
            m_panes[layout.order[k]].SetSource(nullptr, layout.order[k], CVideoPane::kLiveBank, false, view_layout::kPaneAreaColor);
        m_availableMask = m_shownMask;
        LayoutPanes(true);
        m_availableMask = 0;
        m_resumePlayOnReturn = true;
        m_btnPlayPause.SetCheck(false);
        UpdateCameraButtons();
    }
    if (m_functionMode != 0 || !m_treePanel || m_treePanel->SelectedNode())
        return;
    // The DVR's node in view, as a start that shows it leaves the tree,
    // unless the operator has put the caret elsewhere (a tree filled only
    // after this failure gets it at the next one).
    CDvrTreePane* pane = m_treePanel->DvrPane();
    HTREEITEM item = pane->FindDvrNode(dvrIndex);
    if (item && !pane->Tree().GetSelectedItem())
        pane->Tree().SelectItem(item);
}

void CKUVView::SaveUserModeToWorkCopy(int user)
{
    CUserModeTable copy;
    LONG rows = 0;
    if (FAILED(OpenUserRow(copy, user, true, rows)) || rows == 0)
        return;
    // Every value of the view; the row stays the user's.
    const int owner = copy.m_UserIdx;
    copy.Rec() = m_userModeTable.Rec();
    copy.m_UserIdx = owner;
    if (FAILED(copy.SetData()))
        qCWarning(lcLive, "the view of user %d cannot be stored in the setup's copy", user);
}

QString CKUVView::GetSessionLabel()
{
    CAppDvrSession* player = LocalPlayer();
    if (player && m_playbackSession == player)
        return QStringLiteral("Local");
    const TreeItemData* node = m_currentNode;
    if (!node)
        return QStringLiteral("Unknown");
    if (node->IsDvr())
        return node->object && !node->object->m_name.isEmpty() ? node->object->m_name : LoadDvrName(node->index);
    if (node->IsFavorite())
        return LoadFavoriteName(node->favIndex);
    return QStringLiteral("Unknown");
}

void CKUVView::CloseQuestionBox()
{
    CPrompt::CloseMessageBox(this, LoadLangString(kStrQuestion), IDNO);
}

void CKUVView::CloseParentDialog(QWidget* window)
{
    QWidget* parent = window ? window->parentWidget() : nullptr;
    auto* dialog = qobject_cast<QDialog*>(parent ? parent->window() : nullptr);
    if (dialog && dialog->isVisible())
        dialog->reject();
}

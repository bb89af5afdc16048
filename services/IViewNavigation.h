// What the trees, the E-Map, the event list and the panes ask of the main
// view: the live target, the current node, one camera alone, the audio
// source, and the view's own controls they work with. Implemented by the
// view; user-interface thread.
#pragma once

#include "controls/CBalloonTip.h"
#include "controls/CColorStatic.h"
#include "controls/CSkinButton.h"
#include "controls/CTextSkinButton.h"
#include "db/DbTables.h"

class CAppDvrSession;
class CDvrSession;
class CTreePanel;
class QWidget;
struct FavoriteLayout;
struct TreeItemData;

class IViewNavigation {
public:
    virtual ~IViewNavigation() = default;
    // code 16 select DVR, 17 deselect DVR, 48 select favourite, 49
    // deselect favourite, 80 a target DVR lost its connection; fresh asks
    // for a fresh live layout.
    virtual void OpenLiveTarget(TreeItemData* node, int code, bool fresh) = 0;
    virtual void SetCurrentNode(TreeItemData* node, FavoriteLayout* layout) = 0;
    // The DVR on screen was lost: its Live View layout is kept and it stays
    // the view to come back to (the stored view keeps naming it) until it is
    // shown again or the operator chooses a target. A DVR already awaited
    // stays the one awaited.
    virtual void AwaitReturnOf(const TreeItemData* lost) = 0;
    // The awaited DVR may be shown now that it logged in: the operator is
    // on Live View's own page, nothing was shown since the login, or its
    // loss ended the playback the operator watched. Elsewhere it waits for
    // the operator's way back to Live View. Never while a modal dialog is
    // open: then it is looked at again once the dialog has closed.
    virtual bool MayShowReturningDvr(int dvrIndex) = 0;
    virtual void UpdateRemoteRights() = 0;
    virtual void ShowSingleCamera(int camera) = 0;
    virtual void SetAudioSource(CDvrSession* session, int channel) = 0;
    // The open E-Map Screen page, or null.
    virtual QWidget* EMapPage() const = 0;
    // The event receiver as the local clip player, null while there is none.
    virtual CAppDvrSession* LocalPlayer() = 0;
    // The tree panel, null until it exists.
    virtual CTreePanel* TreePanel() = 0;
    // The DVR (0) and favourite (1) tree tabs.
    virtual CTextSkinButton& TreeTab(int tab) = 0;
    // The Control function tab, enabled while a DVR is the chosen node.
    virtual CTextSkinButton& ControlTab() = 0;
    virtual CSkinButton& MessageButton() = 0;
    virtual CBalloonTip& Tip() = 0;
    // The clock label (the tree tips take its font).
    virtual CColorStatic& ClockLabel() = 0;
    // The event list the program keeps open for its life.
    virtual CEventListTable& EventListTable() = 0;
};

// What the setup, remote-setup, playback and update pages ask of the main
// view that holds them: its skin buttons, its texts, the joystick, and
// whether a segment save runs. Implemented by the view; user-interface
// thread.
#pragma once

#include "controls/CSkinButton.h"
#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

struct TreeItemData;

class IViewPageHost {
public:
    virtual ~IViewPageHost() = default;
    // The skin button of an id (view and panel buttons), null for none.
    virtual CSkinButton* SkinButton(UINT id) = 0;
    // A button of the Control panel (MainViewState::ControlButton).
    virtual CSkinButton& ControlButton(int button) = 0;
    // Re-reads the captions of the panel, function and tree tabs.
    virtual void RefreshTexts() = 0;
    // The names of the attached joysticks, in the system's order.
    virtual QStringList AttachedJoystickNames() = 0;
    // The name of the joystick the poll reads, empty without one.
    virtual QString JoystickName() const = 0;
    virtual void SelectJoystick(const QString& name) = 0;
    // The Segment Save dialog runs.
    virtual bool SegmentSaveRunning() const = 0;
    // The tree panel's selected node, null for none.
    virtual TreeItemData* SelectedTreeNode() = 0;
};

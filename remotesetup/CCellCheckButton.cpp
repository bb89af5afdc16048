/*
 * Implements the grid's ALL button as a checkable push button that never takes focus; each click
 * posts its new check state to the notify window, or to the parent's handle when none was given.
 */
#include "remotesetup/CCellCheckButton.h"

#include "remotesetup/RemoteSetupMessages.h"

#include "controls/ControlWindows.h"

#include "platform/CMessageTarget.h"

CCellCheckButton::CCellCheckButton(QWidget* parent) : QPushButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    // For a checkable button, clicked fires after the state toggles, so OnClicked reads the new
    // state.
    connect(this, &QPushButton::clicked, this, [this] { OnClicked(); });
}

void CCellCheckButton::Create(const QString& caption, QWidget* parent, UINT id, HWND notify)
{
    hide();
    setParent(parent);
    setText(caption);
    SetDlgCtrlID(this, id);
    m_notify = notify;
}

void CCellCheckButton::OnClicked()
{
    const HWND target = m_notify ? m_notify : HwndOf(parentWidget());
    ::PostMessage(target, UM_GRID_ALL_CHECK, isChecked() ? 1 : 0, 0);
}

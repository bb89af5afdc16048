/*
 * Implements the cell choice editor, whose items carry a DWORD in Qt::UserRole. A user choice
 * comes from the list's activated signal or from ChooseItem, and is filtered against m_lastIndex.
 * OnSelChange then closes the list and sends the chosen value to the parent grid. Closing an open
 * list queues a hide, so the combo disappears only after the commit has been handled.
 */
#include "remotesetup/CCellCombo.h"

#include "controls/CellEditorMessages.h"
#include "controls/ControlWindows.h"

#include "platform/CMessageTarget.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>

namespace {
constexpr int kDataRole = Qt::UserRole;
}  // namespace

CCellCombo::CCellCombo(QWidget* parent) : QComboBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // activated also fires when the current item is clicked again; comparing with m_lastIndex
    // keeps that from committing twice.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index == m_lastIndex)
            return;
        m_lastIndex = index;
        OnSelChange();
    });
}

void CCellCombo::Create(QWidget* parent, UINT id)
{
    hide();
    setParent(parent);
    SetDlgCtrlID(this, id);
}

int CCellCombo::AddString(const QString& text, DWORD data)
{
    addItem(text, QVariant::fromValue<DWORD>(data));
    return count() - 1;
}

DWORD CCellCombo::GetItemData(int index) const
{
    return index >= 0 && index < count() ? itemData(index, kDataRole).value<DWORD>() : 0;
}

void CCellCombo::ResetContent()
{
    clear();
    m_lastIndex = -1;
}

int CCellCombo::SelectString(const QString& text)
{
    int found = -1;
    // The loop stops at the first prefix match, so with items "10" and "100", selecting "10" picks
    // index 0.
    for (int i = 0; i < count() && found < 0; ++i) {
        if (itemText(i).startsWith(text, Qt::CaseInsensitive))
            found = i;
    }
    setCurrentIndex(found);
    // Recording the index here means a later click on the same item commits nothing.
    m_lastIndex = found;
    return found;
}

void CCellCombo::ChooseItem(int index)
{
    if (index < 0 || index >= count() || index == m_lastIndex)
        return;
    setCurrentIndex(index);
    m_lastIndex = index;
    OnSelChange();
}

void CCellCombo::OnSelChange()
{
    // The list is closed before the synchronous send, so the grid handles the value with the list
    // already closing.
    hidePopup();
    ::SendMessage(HwndOf(parentWidget()), UM_CELL_COMMIT, GetItemData(currentIndex()), 0);
}

void CCellCombo::hidePopup()
{
    const bool wasOpen = view()->isVisible();
    QComboBox::hidePopup();
    if (!wasOpen)
        return;
    // The choice that closed the list is handled first.
    QMetaObject::invokeMethod(this, [this] { hide(); }, Qt::QueuedConnection);
}

void CCellCombo::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // The combo's own list takes the focus while it is open; any other
    // window closes it.
    if (event->reason() == Qt::PopupFocusReason || !view()->isVisible() ||
        QApplication::activePopupWidget() == view()->window())
        return;
    hidePopup();
}

void CCellCombo::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QComboBox::mouseDoubleClickEvent(event);
}

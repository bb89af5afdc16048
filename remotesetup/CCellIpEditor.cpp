/*
 * Implements the IP cell editor. A validator limits typing to up to four dot-separated groups of
 * at most three digits. SetAddress and GetAddress convert between that text and a DWORD whose top
 * byte is the first field. focusOutEvent commits the parsed address to the parent grid.
 */
#include "remotesetup/CCellIpEditor.h"

#include "remotesetup/CellEditorKeys.h"

#include "controls/CellEditorMessages.h"
#include "controls/ControlWindows.h"

#include "platform/CMessageTarget.h"

#include <QFocusEvent>
#include <QRegularExpressionValidator>

#include <algorithm>

CCellIpEditor::CCellIpEditor(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^\\d{0,3}(\\.\\d{0,3}){0,3}$")), this));
}

void CCellIpEditor::Create(QWidget* parent, UINT id)
{
    hide();
    setParent(parent);
    SetDlgCtrlID(this, id);
}

QString CCellIpEditor::FormatAddress(DWORD address)
{
    // Each byte is shifted out from the top, so 0xC0A80001 is shown as 192.168.0.1.
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

void CCellIpEditor::SetAddress(DWORD address)
{
    m_address = address;
    setText(FormatAddress(address));
}

DWORD CCellIpEditor::GetAddress() const
{
    const QStringList fields = text().split(QLatin1Char('.'));
    DWORD address = 0;
    for (int i = 0; i < 4; ++i) {
        // Missing fields count 0 and values are capped at 255, so "10.1.300" gives 10, 1, 255, 0,
        // which is 0x0A01FF00.
        const int value = i < fields.size() ? std::min(fields.at(i).toInt(), 255) : 0;
        address = (address << 8) | static_cast<DWORD>(value);
    }
    return address;
}

bool CCellIpEditor::event(QEvent* event)
{
    const int key = CellEditorEndKey(event);
    if (key == 0)
        return QLineEdit::event(event);
    if (event->type() == QEvent::KeyPress) {
        m_lastKey = key;
        MoveFocusToOwner(this);
    }
    return true;
}

void CCellIpEditor::focusInEvent(QFocusEvent* event)
{
    m_lastKey = Qt::Key_Return;
    QLineEdit::focusInEvent(event);
}

void CCellIpEditor::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (!CellEditEndsWithValue(this, event, m_lastKey))
        return;
    // The address is parsed again at commit time, so m_address matches the value the grid
    // receives.
    m_address = GetAddress();
    ::SendMessage(HwndOf(parentWidget()), UM_CELL_COMMIT, m_address, 0);
}

/*
 * Implements the text cell editor. A textChanged hook strips disallowed characters while
 * digits-only is set. event() records an end key, hides the editor and hands the focus back.
 * focusOutEvent sends the commit unless the recorded key rules it out.
 */
#include "remotesetup/CCellEdit.h"

#include "remotesetup/CellEditorKeys.h"

#include "controls/CellEditorMessages.h"
#include "controls/ControlWindows.h"

#include "platform/CMessageTarget.h"

#include <QFocusEvent>

namespace {

bool IsDigitOrComma(QChar c)
{
    return c == QLatin1Char(',') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

}  // namespace

CCellEdit::CCellEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { FilterText(); });
}

void CCellEdit::Create(QWidget* parent, UINT id)
{
    hide();
    setParent(parent);
    SetDlgCtrlID(this, id);
}

void CCellEdit::FilterText()
{
    if (!m_digitsOnly)
        return;
    const QString current = text();
    // Only the first bad character is removed per pass; setText emits textChanged again, so "1a2b"
    // is filtered three times and ends as "12".
    for (qsizetype i = 0; i < current.size(); ++i) {
        if (IsDigitOrComma(current.at(i)))
            continue;
        QString kept = current;
        kept.remove(i, 1);
        // Setting the text runs this check again for the next one.
        setText(kept);
        // The cursor stays where the removed character was, clamped to the shorter text.
        setCursorPosition(static_cast<int>(std::min(i, kept.size())));
        return;
    }
}

bool CCellEdit::event(QEvent* event)
{
    const int key = CellEditorEndKey(event);
    if (key == 0)
        return QLineEdit::event(event);
    if (event->type() == QEvent::KeyPress) {
        m_lastKey = key;
        // Hiding takes the focus away, which commits unless Escape.
        hide();
        MoveFocusToOwner(this);
    }
    return true;
}

void CCellEdit::focusInEvent(QFocusEvent* event)
{
    // Each new edit starts as if it ended with Enter, so an Escape from an earlier edit cannot
    // suppress this one's commit.
    m_lastKey = Qt::Key_Return;
    QLineEdit::focusInEvent(event);
}

void CCellEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (CellEditEndsWithValue(this, event, m_lastKey))
        ::SendMessage(HwndOf(parentWidget()), UM_CELL_COMMIT, 0, 0);
}

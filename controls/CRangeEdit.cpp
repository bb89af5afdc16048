/*
 * Edits a channel set as range text over at most 32 numbers, held as a bitmask. Every text change
 * is filtered down to the allowed characters; Enter or Escape hides the edit, and losing the focus
 * (unless the last key was Escape) turns the text into the mask and sends it to the parent as
 * UM_CELL_COMMIT. Call SetRange before SetMask: the all-bits mask is 0 until then, so any mask is
 * cleared.
 */
#include "controls/CRangeEdit.h"

#include "controls/CellEditorMessages.h"
#include "controls/ChannelMaskText.h"
#include "controls/ControlWindows.h"

#include "platform/CMessageTarget.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <algorithm>

namespace {

bool IsRangeChar(QChar c)
{
    return c == QLatin1Char(',') || c == QLatin1Char('-') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

}  // namespace

CRangeEdit::CRangeEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { FilterText(); });
}

void CRangeEdit::Create(const QRect& rect, QWidget* parent, UINT id)
{
    hide();
    setParent(parent);
    setGeometry(rect);
    SetDlgCtrlID(this, id);
}

void CRangeEdit::SetRange(int first, int last)
{
    m_first = std::min(first, last);
    m_last = std::max(first, last);
    // SetRange(5, 40) keeps 5 to 36, which is 32 numbers.
    if (qint64{m_last} - m_first > 31)
        m_last = m_first + 31;
    // Counted in 64 bits: a range of 32 numbers has all 32 bits.
    m_all = AllBitsMask(m_last - m_first + 1);
    m_mask &= m_all;
}

void CRangeEdit::SetMask(DWORD mask)
{
    m_mask = mask & m_all;
    setText(FormatMask(m_mask));
}

QString CRangeEdit::FormatMask(DWORD mask) const
{
    return MaskToRangeText(m_first, m_all, mask);
}

void CRangeEdit::FilterText()
{
    const QString current = text();
    if (current.isEmpty())
        return;
    qsizetype valid = 0;
    // A leading '*' stands alone, so any character after it is removed.
    if (current.front() == QLatin1Char('*')) {
        valid = 1;
    } else {
        while (valid < current.size() && IsRangeChar(current.at(valid)))
            ++valid;
    }
    if (valid >= current.size())
        return;
    QString kept = current;
    // Only the first invalid character goes per pass; "1a2" becomes "12" with the cursor at 1.
    kept.remove(valid, 1);
    // Setting the text runs this check again, so every invalid character goes.
    setText(kept);
    setCursorPosition(static_cast<int>(std::min(valid, kept.size())));
}

bool CRangeEdit::event(QEvent* event)
{
    // Accepting ShortcutOverride keeps window shortcuts from taking Enter or Escape before the
    // KeyPress arrives.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ends = key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (ends) {
            event->accept();
            if (event->type() == QEvent::KeyPress) {
                m_lastKey = key->key() == Qt::Key_Escape ? Qt::Key_Escape : Qt::Key_Return;
                // Hiding takes the focus away, which commits unless Escape.
                hide();
                // The focus is moved away only if hiding has not already done so.
                if (hasFocus()) {
                    QWidget* owner = parentWidget();
                    if (owner && owner->focusPolicy() != Qt::NoFocus)
                        owner->setFocus(Qt::OtherFocusReason);
                    else
                        clearFocus();
                }
            }
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CRangeEdit::focusInEvent(QFocusEvent* event)
{
    // Each new focus starts as a committing session until Escape is pressed.
    m_lastKey = Qt::Key_Return;
    QLineEdit::focusInEvent(event);
}

void CRangeEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A popup, such as the context menu, takes the focus without ending the edit.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    if (isVisible())
        hide();
    if (m_lastKey == Qt::Key_Escape)
        return;
    m_mask = RangeTextToMask(m_first, m_last, m_all, text());
    ::SendMessage(HwndOf(parentWidget()), UM_CELL_COMMIT, m_mask, 0);
}

/*
 * Runs a one-shot line editor for a property list cell that stores its text by handing it to the
 * list and then deleting itself. Moving keys go to MoveKey first, which asks the list through
 * EditCell to open an editor on another row. EditCell ends this box first, so its text is stored
 * before the next row opens. End, guarded by m_ended, unregisters the box from the list, hides it
 * and queues its deletion before calling OnEndLabelEdit, with a null text after Escape. Grow
 * widens the box on each change of text.
 */
#include "controls/CPropertyEdit.h"

#include "controls/CPropertyListCtrl.h"
#include "controls/ControlWindows.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

CPropertyEdit::CPropertyEdit(CPropertyListCtrl* list, int row, int column, const QString& text, DWORD flags)
    : QLineEdit(list->viewport()), m_list(list), m_row(row), m_column(column), m_initial(text),
      m_digits(flags & kPropertyDigits)
{
    SetDlgCtrlID(this, IDC_PROPERTY_EDIT);
    setFont(list->font());
    // What is pasted into a digits-only box must be digits too.
    if (m_digits)
        setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    setText(text);
    // The caret goes to the start so that a long value shows its beginning; the list selects the
    // whole text afterwards.
    setCursorPosition(0);
    connect(this, &QLineEdit::textChanged, this, [this] { Grow(); });
}

void CPropertyEdit::End()
{
    if (m_ended)
        return;
    m_ended = true;
    const QString typed = text();
    LabelEditEnd end;
    end.hdr.hwndFrom = m_list->GetSafeHwnd();
    end.hdr.idFrom = IDC_PROPERTY_EDIT;
    end.hdr.code = LVN_ENDLABELEDIT;
    end.mask = LVIF_TEXT;
    end.item = m_row;
    end.subItem = m_column;
    end.text = m_escape ? nullptr : &typed;
    end.textLength = m_escape ? 0 : static_cast<int>(typed.size());
    // The list is notified last, after the box is unregistered and hidden, so while it handles the
    // text it no longer sees this box as the open editor.
    CPropertyListCtrl* list = m_list;
    list->EditorGone(this);
    hide();
    deleteLater();
    list->OnEndLabelEdit(end);
}

void CPropertyEdit::Grow()
{
    // The box wants the text's advance plus 5. With 200 pixels of text at x 100 in a 250-pixel
    // viewport it grows to min(205, 150) = 150; it never grows past the viewport's right edge and
    // never shrinks.
    const int wanted = fontMetrics().horizontalAdvance(text()) + 5;
    if (wanted <= width())
        return;
    const int right = m_list->viewport()->width();
    resize(std::max(width(), std::min(wanted, right - x())), height());
}

bool CPropertyEdit::event(QEvent* event)
{
    // Tab, Enter and Escape belong to the box, never to the page's dialog
    // handling or the focus chain.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            key->key() == Qt::Key_Tab || (key->modifiers() & Qt::ControlModifier)) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab and Backtab would otherwise move the focus along the focus chain before
        // keyPressEvent sees them, so they are sent to it directly.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

bool CPropertyEdit::MoveKey(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Up:
        // Up from row 0 stays where it is; otherwise EditCell searches backward for an editable
        // row.
        if (m_row > 0)
            m_list->EditCell(m_row - 1, m_column, false);
        return true;
    case Qt::Key_Down:
        // Down from the last row opens nothing: EditCell returns null for a row out of range after
        // it has already ended this box.
        m_list->EditCell(m_row + 1, m_column, true);
        return true;
    case Qt::Key_Home:
        if (!ctrl)
            return false;
        m_list->EditCell(0, m_column, true);
        return true;
    case Qt::Key_End:
        if (!ctrl)
            return false;
        m_list->EditCell(m_list->GetItemCount() - 1, m_column, true);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Moved on the key's release.
        return true;
    default:
        return false;
    }
}

void CPropertyEdit::keyPressEvent(QKeyEvent* event)
{
    if (MoveKey(event))
        return;
    const QString typed = event->text();
    // c is null for keys that give no single character, such as the arrows or function keys, and
    // the digit filter lets those through.
    const QChar c = typed.size() == 1 ? typed.front() : QChar();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Ctrl or Alt with a key is a command (Ctrl+A selects all), not a
    // character typed.
    const bool command = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
                         event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z;
    // Backspace, whether seen as its '\b' character or as its key, and Delete pass through, so
    // digits can still be removed.
    if (m_digits && !command && !c.isNull() && !enter && !c.isDigit() && c != QLatin1Char('\b') &&
        event->key() != Qt::Key_Backspace && event->key() != Qt::Key_Delete)
        return;  // dropped, Tab and Escape included
    if (enter || event->key() == Qt::Key_Tab) {
        m_list->EditCell(m_row + 1, m_column, true);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        m_escape = true;
        m_list->setFocus(Qt::OtherFocusReason);
        End();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CPropertyEdit::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeated releases go to the line edit, except those of Page Up and Page Down, so
    // holding one of those keys keeps paging.
    if (event->isAutoRepeat() && event->key() != Qt::Key_PageUp && event->key() != Qt::Key_PageDown) {
        QLineEdit::keyReleaseEvent(event);
        return;
    }
    const int page = m_list->GetCountPerPage();
    if (event->key() == Qt::Key_PageUp) {
        // With 10 rows per page, Page Up from row 4 goes to row 0, and Page Down from row 15 of 20
        // rows goes to row 19.
        m_list->EditCell(std::max(m_row - page, 0), m_column, true);
        return;
    }
    if (event->key() == Qt::Key_PageDown) {
        m_list->EditCell(std::min(m_row + page, m_list->GetItemCount() - 1), m_column, true);
        return;
    }
    QLineEdit::keyReleaseEvent(event);
}

void CPropertyEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A context menu of the box keeps it open.
    if (event->reason() != Qt::PopupFocusReason)
        End();
}

// The edit box the property list opens in a cell (control id 4660). It keeps
// its row and column, grows to the right while the text gets wider than the
// box, and moves to other rows with the keyboard: Tab or Enter to the next
// editable row, Up and Down, Ctrl+Home and Ctrl+End, Page Up and Page Down.
// Escape ends it without storing. When it loses the focus it hands its text
// to the list (LVN_ENDLABELEDIT) and deletes itself.
//
// It opens with its whole text selected (the list selects it), so that what
// is typed replaces the value; a click into the open box places the caret and
// a drag selects, as in any edit box.
//
// A digits-only box (kPropertyDigits) drops every typed character but digits,
// Backspace and Enter, Tab and Escape included: it is left with Enter, the
// arrow keys or by clicking elsewhere. Commands (Ctrl+A, Ctrl+C, Ctrl+V, ...)
// work in it as in any edit box; a paste that is not all digits is refused.
#pragma once

#include "platform/WinTypes.h"

#include <QLineEdit>

class CPropertyListCtrl;

class CPropertyEdit : public QLineEdit {
public:
    CPropertyEdit(CPropertyListCtrl* list, int row, int column, const QString& text, DWORD flags);

    int Row() const { return m_row; }
    int Column() const { return m_column; }
    bool Escaped() const { return m_escape; }
    // Hands the text to the list (null after Escape) once, then goes.
    void End();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Handles the keys that move or end the box; true when used.
    bool MoveKey(QKeyEvent* event);
    void Grow();

    CPropertyListCtrl* m_list;
    int m_row;
    int m_column;
    QString m_initial;
    bool m_digits;
    bool m_escape = false;
    bool m_ended = false;
};

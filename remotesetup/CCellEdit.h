// The in-place text editor of the setup grids. Enter or Escape hides it
// (the key goes no further); when it loses the focus it hides and, unless
// the last key was Escape, sends the parent (the grid) UM_CELL_COMMIT (0, 0):
// the grid reads the text itself. With the digits-only flag every typed
// character other than ",0123456789" is removed at once.
#pragma once

#include "platform/WinTypes.h"

#include <QLineEdit>

class CCellEdit : public QLineEdit {
public:
    explicit CCellEdit(QWidget* parent = nullptr);

    // Makes the edit a hidden child of parent with control id.
    void Create(QWidget* parent, UINT id);

    void SetDigitsOnly(bool on) { m_digitsOnly = on; }
    bool DigitsOnly() const { return m_digitsOnly; }
    // Qt::Key_Return or Qt::Key_Escape: how the last edit ended.
    int LastKey() const { return m_lastKey; }

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void FilterText();

    bool m_digitsOnly = false;
    int m_lastKey = Qt::Key_Return;
};

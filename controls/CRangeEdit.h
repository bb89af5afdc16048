// A cell editor in which a channel set is typed as range text ("1-4,6", "*").
// Only the characters ",-0123456789" (or a single leading '*') stay in it.
// Enter or Escape hides it; on losing the focus it hides and, unless the last
// key was Escape, reads its text into the mask and sends the parent
// UM_CELL_COMMIT with wParam the mask.
#pragma once

#include "platform/WinTypes.h"

#include <QLineEdit>

class CRangeEdit : public QLineEdit {
public:
    explicit CRangeEdit(QWidget* parent = nullptr);

    // Places the edit at rect in parent with control id; it stays hidden.
    void Create(const QRect& rect, QWidget* parent, UINT id);

    // Stores the range in ascending order, at most 32 numbers from first;
    // the current mask keeps only bits inside it.
    void SetRange(int first, int last);
    // The mask (limited to the range) becomes the current mask and its text
    // the edit's text.
    void SetMask(DWORD mask);
    QString FormatMask(DWORD mask) const;

    DWORD GetMask() const { return m_mask; }
    DWORD GetAllMask() const { return m_all; }
    int GetFirst() const { return m_first; }
    int GetLast() const { return m_last; }

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void FilterText();

    int m_first = 0;
    int m_last = 31;
    DWORD m_all = 0;
    DWORD m_mask = 0;
    int m_lastKey = Qt::Key_Return;
};

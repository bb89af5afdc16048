// The in-place IPv4 address editor of the setup lists: four dotted fields
// of at most three digits. Enter or Escape moves the focus back to the
// parent (the key goes no further); losing the focus hides the editor and,
// unless the last key was Escape, sends the parent UM_CELL_COMMIT with
// wParam the address (first octet in the most significant byte) and lParam 0.
#pragma once

#include "platform/WinTypes.h"

#include <QLineEdit>

class CCellIpEditor : public QLineEdit {
public:
    explicit CCellIpEditor(QWidget* parent = nullptr);

    // Makes the editor a hidden child of parent with control id.
    void Create(QWidget* parent, UINT id);

    // Shows address as its dotted form.
    void SetAddress(DWORD address);
    // The typed address: empty fields count 0, a field above 255 counts 255.
    DWORD GetAddress() const;
    int LastKey() const { return m_lastKey; }

    static QString FormatAddress(DWORD address);

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int m_lastKey = Qt::Key_Return;
    DWORD m_address = 0;
};

// What the preset and keypad pop-ups share: a small borderless window with
// rounded corners over its button of the Live View panel, the background
// bitmap, nine toggle buttons in a 3 x 3 keypad order (keys 1-3 at the
// bottom) that post one message, and the way it goes: when it loses
// activation (a click anywhere outside) it posts its button's message with
// lParam 0 to the view, which destroys it. It deletes itself on close.
#pragma once

#include "controls/CSkinButton.h"
#include "platform/CMessageTarget.h"

#include <QDialog>
#include <QImage>

class CPtzPopup : public QDialog, public CMessageTarget {
public:
    static constexpr UINT kFirstKey = 3873;
    static constexpr int kWidth = 92;
    static constexpr UINT kBackgroundBitmap = 3870;

    // anchor: the view's button it opens from and reports to (3103 or 3108),
    // a child of the view; height: 92 or 110; keyMessage: what the nine
    // keys post.
    CPtzPopup(QWidget* view, CSkinButton* anchor, int height, UINT keyMessage);
    ~CPtzPopup() override;

    // Places the window at its button, creates the keys and beeps.
    virtual void OnInitDialog();
    // Closes without reporting to the view (the view is closing it).
    void Destroy();

    CSkinButton& Key(int k) { return m_keys[k]; }
    // The checked key 0-8, -1 for none.
    int CurrentKey() const { return m_current; }

protected:
    // A key 0-8 was chosen (digit key or button): the subclass sends it.
    virtual void OnKeyChosen(int key) = 0;
    // Checks key k alone and makes it current.
    void CheckKey(int k);
    // Digits 1-9 of either keyboard part as key 0-8, -1 for another key.
    static int DigitKey(const QKeyEvent* event);

    // The key message: the key is checked and chosen.
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

    QWidget* m_view;
    CSkinButton m_keys[9];

private:
    CSkinButton* m_anchor;
    const UINT m_viewButton;
    const int m_height;
    const UINT m_keyMessage;
    QImage m_background;
    int m_current = -1;
    bool m_closing = false;
};

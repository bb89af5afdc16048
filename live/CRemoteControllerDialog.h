// The remote controller (dialog 4400): a skinned copy of the DVR's
// front-panel keypad, 47 keys on the shape of bitmap 3500, whose codes
// (key id - 3500) go to the DVR of the current tree node. Alt adds 96 to the
// next key's code (codes 48-126 only; any other key is then dropped). The
// arrows and the step keys repeat while held: the key's code at once, after
// 500 ms the code of its held form every 200 ms, and code 19 on release.
// The whole window drags; the digit, Esc, Enter and arrow keys of the
// computer keyboard press the matching keys.
//
// Two keys stand twice (3524 and 3525: the left pair sends their own codes,
// the right pair those of id + 2), so a key is known by its place in the
// table, never by its id alone.
//
// Tests run the dialog through SetScript: DoModal shows it and calls the
// script instead of running a modal loop.
#pragma once

#include "controls/CSkinButton.h"
#include "platform/CMessageTarget.h"

#include <QDialog>
#include <QImage>

#include <array>
#include <functional>

class CBalloonTip;

class CRemoteControllerDialog : public QDialog, public CMessageTarget {
public:
    static constexpr int kDialogId = 4400;
    static constexpr int kKeyCount = 47;
    static constexpr UINT kBackgroundBitmap = 3500;
    static constexpr int kWidth = 143;
    static constexpr int kHeight = 523;
    static constexpr UINT kExitKey = 3501;
    // First repeat after 500 ms, then every 200 ms.
    static constexpr UINT kHoldStartTimer = 1256;
    static constexpr UINT kHoldStartMs = 500;
    static constexpr UINT kHoldRepeatTimer = 1254;
    static constexpr UINT kHoldRepeatMs = 200;

    struct Key {
        UINT id;
        QRect rect;
        UINT message;  // UM_RC_KEY, UM_RC_KEY_PLUS2, UM_RC_KEY_REPEAT or kExitKey
    };
    static const std::array<Key, kKeyCount>& Keys();
    // The place in the table of the first key with that id and message, -1
    // for none.
    static int KeyIndex(UINT id, UINT message);

    // sink: where each code goes (the view sends it to its current DVR).
    using KeySink = std::function<void(BYTE code)>;
    CRemoteControllerDialog(QWidget* parent, CBalloonTip* tip, KeySink sink);
    ~CRemoteControllerDialog() override;

    // IDOK after Exit; 1 when ended from outside; IDCANCEL on the offscreen
    // platform without a script.
    int DoModal();
    using Script = std::function<void(CRemoteControllerDialog&)>;
    static void SetScript(Script script);

    CSkinButton& Button(int index) { return m_buttons[index]; }
    // Timers 1254 and 1256 as they tick.
    void OnTimer(UINT id);
    UINT RepeatKey() const { return m_repeatKey; }

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnInitDialog();
    // UM_RC_KEY: the key's code (after Alt) to the session.
    void SendKey(UINT id);
    void OnRepeatKey(UINT id, LPARAM event);
    // The key a key of the computer keyboard presses, -1 for none.
    static int KeyboardKey(int qtKey);

    CBalloonTip* m_tip;
    KeySink m_sink;
    CSkinButton m_buttons[kKeyCount];
    QImage m_background;
    UINT m_repeatKey = 0;
    bool m_dragging = false;
    QPoint m_dragOffset;
};

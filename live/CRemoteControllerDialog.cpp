/*
 * The skinned remote-controller dialog. Its 47 buttons are created from the static Keys table, and
 * each button posts its table message with its id to this window. OnMessage sorts these messages:
 * plain keys become codes for the sink (with a pending Alt applied), plus-two keys are re-sent
 * with their id + 2, repeat keys start a hold timer, and Exit ends the dialog. Computer-keyboard
 * keys are turned into synthetic mouse presses on the matching buttons. A script stored by
 * SetScript replaces the modal loop in DoModal.
 */
#include "live/CRemoteControllerDialog.h"

#include "live/PtzCommands.h"
#include "live/PtzMessages.h"

#include "controls/BitmapToRegion.h"
#include "controls/ControlDefs.h"
#include "controls/ControlWindows.h"
#include "controls/SkinResources.h"
#include "dvrlib/CDvrSession.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cstdio>

namespace {

constexpr QRect LR(int left, int top, int right, int bottom)
{
    // Turns an exclusive right and bottom edge into a size, so LR(105, 19, 127, 41) is a 22 x 22
    // rectangle at (105, 19).
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

// These short names keep the table rows narrow.
constexpr UINT K = UM_RC_KEY;
constexpr UINT P = UM_RC_KEY_PLUS2;
constexpr UINT R = UM_RC_KEY_REPEAT;

CRemoteControllerDialog::Script& ModalScript()
{
    // A function-local static shared by every dialog; it stays set until SetScript replaces it.
    static CRemoteControllerDialog::Script script;
    return script;
}

void SendMouse(QWidget& button, QEvent::Type type)
{
    // Press and release land at the button's centre; on release no button is held any more.
    // sendEvent delivers the event at once, before this function returns.
    const QPointF centre = QRectF(button.rect()).center();
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, centre, button.mapToGlobal(centre), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &event);
}

// Keys with a name in the string table show it as their tip.
bool HasName(UINT id)
{
    switch (id) {
    case 3501: case 3516: case 3517: case 3591: case 3578: case 3577: case 3573:
    case 3518: case 3594: case 3575: case 3559: case 3564: case 3565: case 3566:
        return true;
    default:
        return false;
    }
}

}  // namespace

const std::array<CRemoteControllerDialog::Key, CRemoteControllerDialog::kKeyCount>& CRemoteControllerDialog::Keys()
{
    // The row order is the index into m_buttons and into KeyIndex results. 3524 and 3525 each
    // appear once with K and once with P.
    static const std::array<Key, kKeyCount> keys = {{
        {3501, LR(105, 19, 127, 41), kExitKey},
        {3516, LR(15, 20, 36, 41), K},
        {3517, LR(13, 55, 31, 73), K},
        {3579, LR(45, 55, 63, 73), K},
        {3591, LR(77, 55, 95, 73), K},
        {3578, LR(112, 55, 130, 73), K},
        {3524, LR(17, 92, 39, 115), K},
        {3525, LR(17, 129, 39, 152), K},
        {3576, LR(50, 94, 68, 112), K},
        {3524, LR(104, 92, 126, 115), P},
        {3525, LR(104, 129, 126, 152), P},
        {3618, LR(75, 132, 93, 150), K},
        {3583, LR(20, 186, 38, 204), K},
        {3586, LR(47, 170, 65, 188), R},
        {3587, LR(78, 170, 96, 188), R},
        {3585, LR(105, 186, 123, 204), K},
        {3582, LR(16, 273, 34, 291), K},
        {3592, LR(44, 283, 62, 301), K},
        {3593, LR(81, 283, 99, 301), K},
        {3584, LR(109, 273, 127, 291), K},
        {3596, LR(48, 198, 95, 216), R},
        {3597, LR(48, 259, 95, 277), R},
        {3598, LR(32, 214, 50, 261), R},
        {3599, LR(93, 214, 111, 261), R},
        {3604, LR(54, 221, 89, 256), K},
        {3549, QRect(16, 320, 18, 18), K},
        {3550, QRect(45, 320, 18, 18), K},
        {3551, QRect(74, 320, 18, 18), K},
        {3552, QRect(16, 350, 18, 18), K},
        {3553, QRect(45, 350, 18, 18), K},
        {3554, QRect(74, 350, 18, 18), K},
        {3555, QRect(16, 379, 18, 18), K},
        {3556, QRect(45, 379, 18, 18), K},
        {3557, QRect(74, 379, 18, 18), K},
        {3548, LR(45, 408, 63, 426), K},
        {3590, LR(105, 320, 126, 338), K},
        {3577, LR(105, 350, 126, 368), K},
        {3573, LR(105, 380, 126, 398), K},
        {3518, LR(105, 408, 126, 426), K},
        {3594, LR(16, 408, 37, 426), K},
        {3575, LR(73, 408, 94, 426), K},
        {3588, LR(17, 439, 66, 454), K},
        {3589, LR(77, 439, 126, 454), K},
        {3559, LR(17, 465, 36, 480), K},
        {3564, LR(47, 465, 66, 480), K},
        {3565, LR(77, 465, 96, 480), K},
        {3566, LR(107, 465, 126, 480), K},
    }};
    return keys;
}

int CRemoteControllerDialog::KeyIndex(UINT id, UINT message)
{
    // A linear search that returns the first match; needing both the id and the message tells the
    // doubled keys apart.
    for (int k = 0; k < kKeyCount; ++k)
        if (Keys()[k].id == id && Keys()[k].message == message)
            return k;
    return -1;
}

CRemoteControllerDialog::CRemoteControllerDialog(QWidget* parent, CBalloonTip* tip, KeySink sink)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_tip(tip), m_sink(std::move(sink))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The buttons exist as soon as the constructor returns.
    OnInitDialog();
}

CRemoteControllerDialog::~CRemoteControllerDialog()
{
    // Both hold timers are stopped, so no tick can arrive at a half-destroyed dialog.
    KillTimer(kHoldStartTimer);
    KillTimer(kHoldRepeatTimer);
    for (CSkinButton& button : m_buttons)
        button.setParent(nullptr);
}

void CRemoteControllerDialog::SetScript(Script script)
{
    ModalScript() = std::move(script);
}

void CRemoteControllerDialog::OnInitDialog()
{
    m_background = LoadSkinBitmap(kBackgroundBitmap);
    setFixedSize(kWidth, kHeight);
    // The window takes the outline of the background bitmap.
    SetWindowRegion(this, BitmapToRegion(m_background, QSize(kWidth, kHeight)));
    for (int k = 0; k < kKeyCount; ++k) {
        const Key& key = Keys()[k];
        // Only keys listed in HasName get the balloon tip; the others get none.
        m_buttons[k].Create(key.rect, this, key.id, key.message, GetSafeHwnd(), HasName(key.id) ? m_tip : nullptr);
    }
}

int CRemoteControllerDialog::DoModal()
{
    // With a script, the result starts as IDCANCEL and changes only if the script ends the dialog
    // (for example by Exit's done(IDOK)); no event loop runs in between.
    if (ModalScript()) {
        setResult(IDCANCEL);
        show();
        ModalScript()(*this);
        hide();
        return result();
    }
    // Without a script, a modal loop on the offscreen platform could never end, so it returns at
    // once.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // Nothing could answer a window here.
        std::fprintf(stderr, "KUV: remote controller not shown on the offscreen platform\n");
        return IDCANCEL;
    }
    return exec();
}

LRESULT CRemoteControllerDialog::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_TIMER:
        OnTimer(UINT(wParam));
        return 0;
    case UM_RC_KEY:
        // Only the click event of a button counts; its other events are ignored.
        if (lParam == kSkinButtonClicked)
            SendKey(UINT(wParam));
        return 0;
    case UM_RC_KEY_PLUS2:
        if (lParam == kSkinButtonClicked)
            SendMessage(UM_RC_KEY, wParam + 2, kSkinButtonClicked);
        return 0;
    case UM_RC_KEY_REPEAT:
        OnRepeatKey(UINT(wParam), lParam);
        return 0;
    case kExitKey:
        if (lParam == kSkinButtonClicked)
            done(IDOK);
        return 0;
    default:
        return 0;
    }
}

void CRemoteControllerDialog::SendKey(UINT id)
{
    // The Alt button is found by its place in the table, and its check state carries the modifier
    // from one click to the next.
    CSkinButton& alt = m_buttons[KeyIndex(kRcAltKey, UM_RC_KEY)];
    // Alt is a modifier of the next key: its own click only sets it.
    if (id == kRcAltKey)
        return;
    const bool altDown = alt.GetCheck() != 0;
    // Alt is cleared by the next key even when that key's code then turns out invalid and is
    // dropped.
    if (altDown)
        alt.SetCheck(false);
    const int code = RemoteKeyCode(id, altDown);
    // A negative code means RemoteKeyCode has no code for that key (with or without Alt), and
    // nothing is sent.
    if (code < 0)
        return;
    // With an empty sink, codes are worked out and then discarded.
    if (m_sink)
        m_sink(BYTE(code));
}

void CRemoteControllerDialog::OnRepeatKey(UINT id, LPARAM event)
{
    // On a press the key's code goes out at once, and the held-key timer starts from this key.
    if (event == kSkinButtonPressed) {
        SendMessage(UM_RC_KEY, id, kSkinButtonClicked);
        m_repeatKey = id;
        SetTimer(kHoldStartTimer, kHoldStartMs);
        return;
    }
    // Let go, on the key or beside it.
    KillTimer(kHoldRepeatTimer);
    KillTimer(kHoldStartTimer);
    m_repeatKey = kRcReleaseKey;
    SendMessage(UM_RC_KEY, kRcReleaseKey, kSkinButtonClicked);
}

void CRemoteControllerDialog::OnTimer(UINT id)
{
    if (id == kHoldStartTimer) {
        KillTimer(kHoldStartTimer);
        // After the first delay the remembered key is switched to its held form, and the repeat
        // timer then sends that form every kHoldRepeatMs until the release.
        m_repeatKey = HeldKeyId(m_repeatKey);
        SetTimer(kHoldRepeatTimer, kHoldRepeatMs);
    } else if (id == kHoldRepeatTimer) {
        SendMessage(UM_RC_KEY, m_repeatKey, kSkinButtonClicked);
    }
}

int CRemoteControllerDialog::KeyboardKey(int qtKey)
{
    // Digits map to ids 3548-3557 in order, so Key_3 gives the table place of 3551.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return KeyIndex(3548 + UINT(qtKey - Qt::Key_0), UM_RC_KEY);
    switch (qtKey) {
    // Esc presses a keypad key instead of closing the dialog.
    case Qt::Key_Escape: return KeyIndex(3517, UM_RC_KEY);
    case Qt::Key_Return:
    case Qt::Key_Enter: return KeyIndex(3604, UM_RC_KEY);
    // Arrows map to the repeat entries of the table, so holding an arrow repeats through the
    // dialog's own timers.
    case Qt::Key_Up: return KeyIndex(3596, UM_RC_KEY_REPEAT);
    case Qt::Key_Down: return KeyIndex(3597, UM_RC_KEY_REPEAT);
    case Qt::Key_Left: return KeyIndex(3598, UM_RC_KEY_REPEAT);
    case Qt::Key_Right: return KeyIndex(3599, UM_RC_KEY_REPEAT);
    default: return -1;
    }
}

void CRemoteControllerDialog::keyPressEvent(QKeyEvent* event)
{
    // A key of the keypad is pressed as the pointer would press it; Esc and
    // Enter never close the dialog.
    const int k = KeyboardKey(event->key());
    if (k < 0) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Auto-repeat is ignored, so each physical press yields exactly one synthetic press and one
    // release.
    if (!event->isAutoRepeat())
        SendMouse(m_buttons[k], QEvent::MouseButtonPress);
}

void CRemoteControllerDialog::keyReleaseEvent(QKeyEvent* event)
{
    const int k = KeyboardKey(event->key());
    if (k < 0) {
        QDialog::keyReleaseEvent(event);
        return;
    }
    if (!event->isAutoRepeat())
        SendMouse(m_buttons[k], QEvent::MouseButtonRelease);
}

void CRemoteControllerDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The image is drawn unscaled from the window's top-left corner.
    painter.drawImage(QPoint(0, 0), m_background, QRect(0, 0, kWidth, kHeight));
}

void CRemoteControllerDialog::mousePressEvent(QMouseEvent* event)
{
    // The whole window is its caption.
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    // The cursor's offset from the frame corner is kept, so the window moves without jumping under
    // the pointer.
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void CRemoteControllerDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        move(event->globalPosition().toPoint() - m_dragOffset);
}

// Only a left-button release ends the drag, matching the left-button press that started it.
void CRemoteControllerDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}

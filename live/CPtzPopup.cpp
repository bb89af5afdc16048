/*
 * A skinned pop-up window with nine keypad keys that opens next to its anchor button and reports
 * back to the view when it closes. The constructor rounds the window's corners, and OnInitDialog
 * places the window and creates the keys. Each key posts m_keyMessage to this window, and the
 * digit keys send that same message, so both routes reach OnMessage, which checks the key and
 * hands it to the subclass's OnKeyChosen. Esc or a loss of activation closes the window, and
 * closeEvent then posts the anchor's id to the view once, unless Destroy has already set
 * m_closing.
 */
#include "live/CPtzPopup.h"

#include "controls/ControlWindows.h"
#include "controls/SkinResources.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

CPtzPopup::CPtzPopup(QWidget* view, CSkinButton* anchor, int height, UINT keyMessage)
    : QDialog(view, Qt::Popup | Qt::FramelessWindowHint), m_view(view), m_anchor(anchor), m_viewButton(anchor->GetID()),
      m_height(height), m_keyMessage(keyMessage)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, kWidth + 1, height + 1), 2, 2);
    SetWindowRegion(this, QRegion(path.toFillPolygon().toPolygon()));
}

CPtzPopup::~CPtzPopup()
{
    // The keys go before the window.
    for (CSkinButton& key : m_keys)
        key.setParent(nullptr);
}

void CPtzPopup::OnInitDialog()
{
    // The window's top-left corner sits 19 px left of and 22 px above the anchor's top-left
    // corner, in screen coordinates, so it must be placed after the anchor is laid out.
    setGeometry(QRect(m_anchor->mapToGlobal(QPoint(0, 0)) + QPoint(-19, -22), QSize(kWidth, m_height)));
    m_background = LoadSkinBitmap(kBackgroundBitmap);
    // Key i goes to column i % 3 and row 2 - i / 3, which puts key 0 at (11,61) bottom-left, key 4
    // at (36,36) and key 8 at (61,11) top-right. Each key's id is kFirstKey + i, and it posts
    // m_keyMessage to this window.
    for (int i = 0; i < 9; ++i)
        m_keys[i].Create(QRect(11 + 25 * (i % 3), 61 - 25 * (i / 3), 20, 20), this, kFirstKey + UINT(i), m_keyMessage,
                         GetSafeHwnd());
    QApplication::beep();
}

void CPtzPopup::Destroy()
{
    m_closing = true;
    close();
}

void CPtzPopup::CheckKey(int k)
{
    // m_current starts at -1, so the old key is only unchecked when one exists; k itself is not
    // range-checked, and callers pass only 0-8.
    if (m_current >= 0 && m_current < 9)
        m_keys[m_current].SetCheck(false);
    m_current = k;
    m_keys[k].SetCheck(true);
}

int CPtzPopup::DigitKey(const QKeyEvent* event)
{
    const int key = event->key();
    // Key_1..Key_9 are consecutive codes, so Key_5 gives 4.
    return key >= Qt::Key_1 && key <= Qt::Key_9 ? key - Qt::Key_1 : -1;
}

LRESULT CPtzPopup::OnMessage(UINT msg, WPARAM wParam, LPARAM)
{
    // Ids outside the nine keys and other messages fall through and return 0.
    if (msg == m_keyMessage && wParam >= kFirstKey && wParam < kFirstKey + 9) {
        const int k = int(wParam - kFirstKey);
        CheckKey(k);
        OnKeyChosen(k);
    }
    return 0;
}

void CPtzPopup::keyPressEvent(QKeyEvent* event)
{
    // The digits of the main keyboard and of the numeric pad alike.
    const int k = DigitKey(event);
    if (k >= 0) {
        // A digit goes through the same message as a click, so it is both checked and chosen.
        SendMessage(m_keyMessage, kFirstKey + UINT(k), 0);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CPtzPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QRect(0, 0, kWidth, m_height), m_background, QRect(0, 0, kWidth, m_height));
}

void CPtzPopup::closeEvent(QCloseEvent* event)
{
    // Gone from the screen, by a click outside or a key: the view destroys it.
    if (!m_closing) {
        // The flag is set before posting, so a second close posts nothing. The message is posted
        // rather than sent, so the view destroys the window only after this close has finished.
        m_closing = true;
        ::PostMessage(HwndOf(m_view), m_viewButton, m_viewButton, 0);
    }
    QDialog::closeEvent(event);
}

bool CPtzPopup::event(QEvent* event)
{
    // A deactivation during Destroy or after a close is left to QDialog, so the window is never
    // closed twice.
    if (event->type() == QEvent::WindowDeactivate && !m_closing) {
        close();
        return true;
    }
    return QDialog::event(event);
}

// Helpers of the control tests: an owner window that records the messages
// its controls send or post, and a mouse that goes through the window system
// path (hit testing, shapes, implicit grab) without running posted events,
// so a message that arrives during the mouse event was sent and one that
// arrives afterwards was posted.
#pragma once

#include "controls/SkinResources.h"

#include "platform/CMessageTarget.h"

#include "TestUtil.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

struct RecordedMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool sent;  // arrived while the mouse event was being handled
    bool operator==(const RecordedMessage& o) const
    {
        return msg == o.msg && wParam == o.wParam && lParam == o.lParam && sent == o.sent;
    }
};

inline std::ostream& operator<<(std::ostream& out, const RecordedMessage& m)
{
    return out << "{" << m.msg << ", " << m.wParam << ", " << m.lParam << (m.sent ? ", sent}" : ", posted}");
}

class RecordingOwner : public QWidget, public CMessageTarget {
public:
    RecordingOwner() { setFixedSize(400, 300); }
    std::vector<RecordedMessage> messages;
    bool handlingInput = false;
    int presses = 0;  // presses that reached the owner itself
    std::function<void(UINT, WPARAM, LPARAM)> onMessage;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg != WM_TIMER)
            messages.push_back({msg, wParam, lParam, handlingInput});
        if (onMessage)
            onMessage(msg, wParam, lParam);
        return 0;
    }
};

// Mouse input at window coordinates of the owner's top-level window.
class TestMouse {
public:
    explicit TestMouse(RecordingOwner& owner) : m_owner(owner) {}

    void Move(QPoint at) { Send(at, Qt::NoButton, QEvent::MouseMove); }
    void Press(QPoint at)
    {
        m_buttons |= Qt::LeftButton;
        Send(at, Qt::LeftButton, QEvent::MouseButtonPress);
    }
    void Release(QPoint at)
    {
        m_buttons &= ~Qt::LeftButton;
        Send(at, Qt::LeftButton, QEvent::MouseButtonRelease);
        m_time += 1000;  // the next press is no double click
    }
    void Click(QPoint at)
    {
        Move(at);
        Press(at);
        Release(at);
    }
    // Presses and releases again at once: the second press is a double click.
    void DoubleClick(QPoint at)
    {
        Move(at);
        Press(at);
        m_buttons &= ~Qt::LeftButton;
        Send(at, Qt::LeftButton, QEvent::MouseButtonRelease);
        m_time += 10;
        Press(at);
        Release(at);
    }
    // Runs the posted messages.
    static void Flush() { PumpFor(20); }

private:
    void Send(QPoint at, Qt::MouseButton button, QEvent::Type type)
    {
        QWindow* window = m_owner.window()->windowHandle();
        if (!m_started) {
            // A move to where the pointer already is would be dropped: start
            // from somewhere else.
            m_started = true;
            const QPoint start = at == QPoint(399, 299) ? QPoint(398, 298) : QPoint(399, 299);
            qt_handleMouseEvent(window, QPointF(start), window->mapToGlobal(QPointF(start)), m_buttons, Qt::NoButton,
                                QEvent::MouseMove, Qt::NoModifier, m_time);
        }
        m_time += 20;
        m_owner.handlingInput = true;
        qt_handleMouseEvent(window, QPointF(at), window->mapToGlobal(QPointF(at)), m_buttons, button, type,
                            Qt::NoModifier, m_time);
        m_owner.handlingInput = false;
    }

    RecordingOwner& m_owner;
    Qt::MouseButtons m_buttons;
    int m_time = 100000;
    bool m_started = false;
};

// A strip of count cells of size, each cell filled with its own grey, with
// red where outside(x, y) says (in every cell).
template <class Outside>
QImage MakeStrip(QSize cell, int count, Outside outside)
{
    QImage strip(cell.width() * count, cell.height(), QImage::Format_RGB32);
    for (int c = 0; c < count; ++c) {
        for (int y = 0; y < cell.height(); ++y) {
            for (int x = 0; x < cell.width(); ++x)
                strip.setPixel(c * cell.width() + x, y,
                               outside(x, y) ? qRgb(255, 0, 0) : qRgb(20 + 30 * c, 20 + 30 * c, 20 + 30 * c));
        }
    }
    return strip;
}

inline QImage MakeStrip(QSize cell, int count)
{
    return MakeStrip(cell, count, [](int, int) { return false; });
}

// Registers a test strip for an id for the life of the object.
class ScopedSkinBitmap {
public:
    ScopedSkinBitmap(UINT id, const QImage& strip) : m_id(id) { RegisterSkinBitmap(id, strip); }
    ~ScopedSkinBitmap() { RegisterSkinBitmap(m_id, QImage()); }

private:
    UINT m_id;
};

inline void ShowAndWait(QWidget& top)
{
    top.move(0, 0);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
}

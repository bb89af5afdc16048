// A two-image on/off indicator (rows of channel buttons): shows one of two
// cells of its strip and flips at every click, sending the message (wParam
// the id, lParam 1) to its parent.
#pragma once

#include "platform/CMessageTarget.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

class CSkinToggleButton : public QWidget, public CMessageTarget {
public:
    CSkinToggleButton();
    ~CSkinToggleButton() override;

    // The strip bitmap id is the control id; offCell and onCell are cell
    // numbers of the strip, counted from 0. message 0 means the id.
    virtual BOOL Create(const QRect& rect, QWidget* parent, UINT id, UINT message, int offCell, int onCell);

    void SetCheck(bool on);
    int GetCheck() const { return m_state; }
    UINT GetID() const { return m_id; }

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    HWND m_parent = 0;
    UINT m_id = 0;
    UINT m_message = 0;
    bool m_pressed = false;
    QImage m_images[2];  // 0 off, 1 on
    QRegion m_region;
    int m_state = 0;
};

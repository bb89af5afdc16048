// The pop-up skins put together: the remote controller with its keys, the
// preset and keypad pop-ups, the rotation bar, the E-Map header buttons and
// the picture strips (tree images, E-Map points, event kinds).
#pragma once

#include "platform/CMessageTarget.h"

#include <QWidget>

#include <memory>
#include <vector>

class CPopupMock : public QWidget, public CMessageTarget {
public:
    CPopupMock();
    ~CPopupMock() override;

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<std::unique_ptr<QWidget>> m_controls;
};

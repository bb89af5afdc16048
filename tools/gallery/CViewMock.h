// The main window's skin put together: frame bitmaps, one mode panel with its
// buttons, every view button, the tabs, the labels and the volume slider, at
// the places the main view gives them.
#pragma once

#include "controls/CBalloonTip.h"

#include "platform/CMessageTarget.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

class CViewMock : public QWidget, public CMessageTarget {
public:
    // panel: 0 Live View, 1 Playback, 2 Control, 3 Event.
    explicit CViewMock(int panel);
    ~CViewMock() override;

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_frameTopBottom;  // 3000
    QImage m_frameSides;      // 3001
    CBalloonTip m_tip;
    std::vector<std::unique_ptr<QWidget>> m_controls;
};

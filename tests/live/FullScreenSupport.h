// Full screen in a road test of the main window: the dialog runs its own
// modal loop, so what a test does while it is open runs inside that loop,
// once the dialog is on screen; then Escape closes it as the operator does.
// While it is open the view's panes are its panes: PlacedPanes(view) and
// ShownPicture(view.m_panes[p]) tell what full screen shows.
#pragma once

#include "MainWindowTestSupport.h"

#include "live/CFullScreenDialog.h"
#include "live/CKUVView.h"

#include <QTest>
#include <QTimer>

#include <functional>

// Clicks the view's Maximize button and runs steps inside full screen;
// false when full screen never opened. The dialog is closed afterwards,
// also when steps failed.
inline bool RunInFullScreen(CKUVView& view, const std::function<void()>& steps)
{
    bool ran = false;
    QTimer inside;
    inside.setInterval(10);
    QObject::connect(&inside, &QTimer::timeout, &view, [&] {
        if (!view.m_fullScreen || !view.m_fullScreen->isVisible())
            return;
        inside.stop();
        ran = true;
        steps();
        if (view.m_fullScreen)
            QTest::keyClick(view.m_fullScreen, Qt::Key_Escape);
    });
    inside.start();
    QTest::mouseClick(&view.m_btnMaximize, Qt::LeftButton, {}, view.m_btnMaximize.rect().center());
    // The click reaches the view as a message: full screen runs (and ends)
    // inside this wait.
    WaitUntil([&] { return ran && !view.m_fullScreen; });
    inside.stop();
    return ran;
}

// Full screen is open and on screen.
inline bool FullScreenOpen(const CKUVView& view)
{
    return view.m_fullScreen && view.m_fullScreen->isVisible();
}

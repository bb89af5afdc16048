#include "platform/CBusyWait.h"

#include "platform/CMessageHold.h"
#include "platform/OperatorInput.h"
#include "platform/CUninterruptible.h"

#include <QEvent>
#include <QEventLoop>
#include <QCursor>
#include <QGuiApplication>

#include <atomic>
#include <thread>

void CBusyWait::Run(const std::function<void()>& task)
{
    // What must not run in the middle of the task's caller waits for the
    // end of the outermost wait (or other stretch of that kind).
    CUninterruptible wait;
    CBusyWait filter;
    QCoreApplication::instance()->installEventFilter(&filter);
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    {
        CMessageHold hold;
        QEventLoop loop;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            task();
            done = true;
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        // A loop that ends early (the program is asked to quit, and every
        // loop started now ends at once) is not run again, which would spin:
        // the task is bounded and must not be left behind, so it is waited
        // for without one.
        if (!done)
            loop.exec();
        worker.join();
    }
    QGuiApplication::restoreOverrideCursor();
    QCoreApplication::instance()->removeEventFilter(&filter);
}

bool CBusyWait::eventFilter(QObject* watched, QEvent* event)
{
    if (IsOperatorInput(event->type()))
        return true;
    // A window the operator closes stays; one the program closes goes.
    if (event->type() == QEvent::Close && event->spontaneous()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

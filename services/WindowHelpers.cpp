/*
 * Helpers that map window-system style calls onto Qt: placing child dialogs, pumping events,
 * running work on its own thread while events go on, and enumerating children through a callback.
 */
#include "services/WindowHelpers.h"

#include "db/DatabaseLayer.h"
#include "platform/AppFolder.h"
#include "platform/MonitorList.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFont>
#include <QThread>
#include <QWidget>

BOOL CreateChildDialog(QWidget* dialog, QWidget* parent, int left, int top, int right, int bottom)
{
    if (!dialog)
        return TRUE;
    dialog->setParent(parent, Qt::Widget);
    // right and bottom are exclusive edges: left 10 and right 110 give width 100.
    dialog->setGeometry(left, top, right - left, bottom - top);
    dialog->show();
    dialog->update();
    return TRUE;
}

void PumpMessages()
{
    static thread_local bool pumping = false;
    if (pumping)
        return;
    pumping = true;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    pumping = false;
}

void RunBesideEventLoop(const std::function<void()>& work)
{
    QThread* thread = QThread::create(work);
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    // The local loop keeps the caller's events handled until the thread finishes; wait then makes
    // sure it has fully ended before it is deleted.
    loop.exec();
    thread->wait();
    delete thread;
}

BOOL SetChildFontProc(QWidget* child, LPARAM font)
{
    child->setFont(*reinterpret_cast<const QFont*>(font));
    child->update();
    return TRUE;
}

void EnumChildWindows(QWidget* parent, BOOL (*proc)(QWidget*, LPARAM), LPARAM lParam)
{
    // findChildren returns every descendant, not only direct children.
    for (QWidget* child : parent->findChildren<QWidget*>()) {
        if (!proc(child, lParam))
            return;
    }
}

int GetPrimaryDisplayIndex()
{
    return GetPrimaryMonitorIndex();
}


// Runs a task that may block for a while (a file replacement that waits for
// other connections to let go) on a thread of its own, while the calling UI
// thread keeps its windows painted: its event loop runs meanwhile, with the
// busy cursor shown, the operator's input to every window ignored and the
// messages posted to this thread's message targets (and their timer ticks)
// held back until the task is done (CMessageHold), so that no handler starts
// other work or opens a box in between. What must not happen in the middle
// of the task's caller but cannot be dropped either (a stop request) is
// deferred until the wait has ended: the wait is a CUninterruptible stretch.
#pragma once

#include <QObject>

#include <functional>

class CBusyWait : public QObject {
public:
    // Returns once task has ended.
    static void Run(const std::function<void()>& task);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CBusyWait() = default;
};

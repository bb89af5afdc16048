// A stretch of the UI thread's work that a call which cannot be dropped
// either (a stop request) must not run in the middle of, also where the
// stretch runs event loops of its own (a busy wait, a message box). While one
// is open on a thread, Defer keeps such calls; they are posted once the
// outermost stretch has ended, so that they run once each, after its caller
// is back in its event loop. The innermost open stretch hears of each call
// kept (SetOnDeferred), so that it can end a question it has open.
#pragma once

#include <QPointer>

#include <functional>

class CUninterruptible {
public:
    CUninterruptible();
    ~CUninterruptible();
    CUninterruptible(const CUninterruptible&) = delete;
    CUninterruptible& operator=(const CUninterruptible&) = delete;

    // Called when a call is kept while this is the innermost open stretch.
    void SetOnDeferred(std::function<void()> handler) { m_onDeferred = std::move(handler); }

    // While a stretch is open on this thread: keeps call, to be made once
    // the outermost one has ended (not when context is gone by then); true.
    // Without one: false, and nothing is kept.
    static bool Defer(QObject* context, std::function<void()> call);
    // A call is kept on this thread and waits for the end of the stretch.
    static bool HasDeferred();

private:
    CUninterruptible* m_outer = nullptr;
    std::function<void()> m_onDeferred;
};

/*
 * Controls whether questions are held back and what happens to them afterwards. A judge decides
 * per parent widget whether to hold. Deferred show callbacks and nested wait loops are kept in
 * unlocked statics, so all calls belong on the UI thread. Release ends the waits as released and
 * shows the deferred callbacks on a later event-loop pass. Drop ends the waits and discards the
 * deferred callbacks.
 */
#include "platform/CShowHold.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {
constexpr int kReleased = 1;
constexpr int kDropped = 2;
}  // namespace

CShowHold::Judge CShowHold::s_judge;
std::vector<CShowHold::Deferred> CShowHold::s_deferred;
std::vector<QEventLoop*> CShowHold::s_waits;

void CShowHold::SetJudge(Judge judge)
{
    s_judge = std::move(judge);
}

bool CShowHold::Holds(const QWidget* parent)
{
    // With no judge set, nothing is held.
    return s_judge && s_judge(parent);
}

void CShowHold::Defer(QObject* context, std::function<void()> show)
{
    // hasContext separates a context that was deleted (null QPointer, skipped) from one never
    // given (always shown).
    s_deferred.push_back({QPointer<QObject>(context), context != nullptr, std::move(show)});
}

bool CShowHold::WaitForRelease()
{
    // No loop is started during shutdown; this counts as not released.
    if (QCoreApplication::closingDown())
        return false;
    QEventLoop loop;
    s_waits.push_back(&loop);
    // QCoreApplication::exit ends this loop too, with another code.
    const int code = loop.exec();
    std::erase(s_waits, &loop);
    // Only Release's code counts; Drop or an application exit returns false.
    return code == kReleased;
}

bool CShowHold::IsWaiting()
{
    return !s_waits.empty() || !s_deferred.empty();
}

void CShowHold::EndWaits(int code)
{
    for (QEventLoop* loop : s_waits)
        loop->exit(code);
}

void CShowHold::Release()
{
    EndWaits(kReleased);
    std::vector<Deferred> deferred;
    // Swapping the list out first means callbacks deferred while these are shown go to a fresh
    // list for the next release.
    deferred.swap(s_deferred);
    if (deferred.empty())
        return;
    // Shown once the unlock's own handler has returned, one after another
    // (each may wait for its answer).
    QTimer::singleShot(0, qApp, [deferred = std::move(deferred)] {
        for (const Deferred& item : deferred)
            if (!item.hasContext || item.context)
                item.show();
    });
}

void CShowHold::Drop()
{
    EndWaits(kDropped);
    s_deferred.clear();
}

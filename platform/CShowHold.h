// What the program would show by itself while the console is locked waits
// for the unlock. The lock judges (SetJudge) whether a window opened now,
// with that parent, is one the operator did not ask for; every way the
// program shows something asks here: the prompt (CPrompt) answers a held
// question at once with its safe answer and shows it after the unlock; a
// dialog shown by itself (the lock's input gate) waits off the screen in an
// event loop of its own, as for an answer, and appears at the unlock.
// Release (the same user's unlock) lets all of it come, in the order it
// came; Drop (another user's unlock, the end of the program) forgets what
// waited: a waiting dialog ends as cancelled without appearing.
// UI thread only.
#pragma once

#include <QPointer>
#include <QObject>

#include <functional>
#include <vector>

class QEventLoop;
class QWidget;

class CShowHold {
public:
    using Judge = std::function<bool(const QWidget* parent)>;

    // null: nothing is held.
    static void SetJudge(Judge judge);
    // Whether something shown now, with that parent, waits for the unlock.
    static bool Holds(const QWidget* parent);

    // Runs show at the release (with context still there), or never once
    // dropped.
    static void Defer(QObject* context, std::function<void()> show);
    // Waits until the release (true), or until what waits is dropped or the
    // program ends (false).
    static bool WaitForRelease();
    // Whether anything waits.
    static bool IsWaiting();

    static void Release();
    static void Drop();

private:
    struct Deferred {
        QPointer<QObject> context;
        bool hasContext;
        std::function<void()> show;
    };
    static void EndWaits(int code);

    static Judge s_judge;
    static std::vector<Deferred> s_deferred;
    static std::vector<QEventLoop*> s_waits;
};

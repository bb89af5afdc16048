/*
 * Sends every question to the installed IPromptHandler and creates the dialog handler on first
 * use. Each question passes through AskOnUiThread. If CShowHold holds the parent, a held
 * alternative answers instead of the handler. If the question is asked from another thread, that
 * thread blocks on a queued call until the UI thread has produced the answer. A held message box
 * returns its safe answer at once and is queued to be shown later as a plain report.
 */
#include "platform/CPrompt.h"

#include "platform/FileDialogTypeHook.h"

#include "platform/CDialogPrompt.h"
#include "platform/CShowHold.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <QThread>

#include <mutex>

namespace {
std::mutex g_mutex;
// g_mutex guards only this pointer. Callers copy the shared_ptr out, so a SetHandler call made
// while a question is open does not destroy the handler in use.
std::shared_ptr<IPromptHandler> g_handler;

// Runs the question on the UI thread and hands its answer back. While the
// console is locked a question the operator did not ask for is not shown:
// it takes the answer held gives (the safe one) at once.
template <typename Result, typename Ask, typename Held>
Result AskOnUiThread(QWidget* parent, Ask ask, Held held)
{
    std::shared_ptr<IPromptHandler> handler = CPrompt::Handler();
    // askNow runs on the UI thread in both branches, so the hold is judged there and not on the
    // asking thread.
    auto askNow = [&] { return CShowHold::Holds(parent) ? held() : ask(*handler); };
    QCoreApplication* app = QCoreApplication::instance();
    // With no application object, or when already on its thread, the question runs directly; a
    // blocking queued call to the thread's own object would wait forever.
    if (!app || QThread::currentThread() == app->thread())
        return askNow();
    // Capturing by reference is sound because BlockingQueuedConnection keeps the caller waiting
    // until the lambda has written result.
    Result result {};
    QMetaObject::invokeMethod(app, [&] { result = askNow(); }, Qt::BlockingQueuedConnection);
    return result;
}

// A chooser held by the lock is cancelled: the operator picks nothing.
template <typename Result, typename Ask>
Result AskOnUiThread(QWidget* parent, Ask ask)
{
    return AskOnUiThread<Result>(parent, ask, [] { return Result {}; });
}

constexpr UINT kIconMask = 0xF0;
}  // namespace

void CPrompt::SetHandler(std::shared_ptr<IPromptHandler> handler)
{
    std::lock_guard lock(g_mutex);
    g_handler = std::move(handler);
}

std::shared_ptr<IPromptHandler> CPrompt::Handler()
{
    std::lock_guard lock(g_mutex);
    // Creating the handler under the same lock means that threads asking at the same moment share
    // one CDialogPrompt.
    if (!g_handler)
        g_handler = std::make_shared<CDialogPrompt>();
    return g_handler;
}

int CPrompt::MessageBox(QWidget* parent, const QString& text, const QString& caption, UINT flags)
{
    const QString title = caption.isEmpty() ? QStringLiteral("ZELMO") : caption;
    return AskOnUiThread<int>(
        parent, [&](IPromptHandler& h) { return h.MessageBox(parent, text, title, flags); },
        [&] {
            // Shown after the unlock as it was, its answer already given: a
            // question then only reports what it asked.
            const QPointer<QWidget> owner = parent;
            // The report keeps only the icon bits of the original flags next to MB_OK, so a yes/no
            // question comes back as a one-button notice.
            const UINT report = MB_OK | (flags & kIconMask);
            // QPointer turns a parent deleted before the release into nullptr rather than a
            // dangling pointer. The nullptr context means the report is shown at release whether
            // or not the parent survives.
            CShowHold::Defer(nullptr, [owner, text, title, report] { CPrompt::MessageBox(owner.data(), text, title, report); });
            return CDialogPrompt::SafeAnswer(flags);
        });
}

QString CPrompt::ChooseOpenFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return AskOnUiThread<QString>(parent, [&](IPromptHandler& h) { return h.ChooseOpenFile(parent, caption, folder, filter); });
}

QString CPrompt::ChooseSaveFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return AskOnUiThread<QString>(parent, [&](IPromptHandler& h) { return h.ChooseSaveFile(parent, caption, folder, filter); });
}

QString CPrompt::ChooseSaveFile(QWidget* parent, const SaveFileChoice& choice)
{
    return AskOnUiThread<QString>(parent, [&](IPromptHandler& h) { return h.ChooseSaveFile(parent, choice); });
}

QString CPrompt::ChooseSaveFileAs(QWidget* parent, const QString& caption, const QString& folder, const QString& initialName,
                                  const QString& filter, QString* chosenFilter)
{
    SaveFileChoice choice;
    choice.caption = caption;
    choice.path = folder;
    choice.filter = filter;
    choice.typeHook = FileDialogTypeHook;
    choice.initialName = initialName;
    choice.confirmOverwrite = false;
    choice.chosenFilter = chosenFilter;
    return ChooseSaveFile(parent, choice);
}

QString CPrompt::ChooseFolder(QWidget* parent, const QString& caption, const QString& folder)
{
    return AskOnUiThread<QString>(parent, [&](IPromptHandler& h) { return h.ChooseFolder(parent, caption, folder); });
}

bool CPrompt::ChooseColor(QWidget* parent, COLORREF* colour)
{
    // A null colour fails before any thread hop or hold check, so the handler never sees it.
    if (!colour)
        return false;
    return AskOnUiThread<bool>(parent, [&](IPromptHandler& h) { return h.ChooseColor(parent, colour); });
}

bool CPrompt::CloseMessageBox(QWidget* owner, const QString& caption, int answer)
{
    // This call bypasses AskOnUiThread and the hold and runs on the caller's thread.
    return Handler()->CloseMessageBox(owner, caption, answer);
}

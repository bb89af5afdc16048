#include "platform/CPrompt.h"

#include "platform/FileDialogTypeHook.h"

#include "platform/CDialogPrompt.h"

#include <QCoreApplication>
#include <QThread>

#include <mutex>

namespace {
std::mutex g_mutex;
std::shared_ptr<IPromptHandler> g_handler;

// Runs the question on the UI thread and hands its answer back.
template <typename Result, typename Ask>
Result AskOnUiThread(Ask ask)
{
    std::shared_ptr<IPromptHandler> handler = CPrompt::Handler();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return ask(*handler);
    Result result {};
    QMetaObject::invokeMethod(app, [&] { result = ask(*handler); }, Qt::BlockingQueuedConnection);
    return result;
}
}  // namespace

void CPrompt::SetHandler(std::shared_ptr<IPromptHandler> handler)
{
    std::lock_guard lock(g_mutex);
    g_handler = std::move(handler);
}

std::shared_ptr<IPromptHandler> CPrompt::Handler()
{
    std::lock_guard lock(g_mutex);
    if (!g_handler)
        g_handler = std::make_shared<CDialogPrompt>();
    return g_handler;
}

int CPrompt::MessageBox(QWidget* parent, const QString& text, const QString& caption, UINT flags)
{
    const QString title = caption.isEmpty() ? QStringLiteral("ZELMO") : caption;
    return AskOnUiThread<int>([&](IPromptHandler& h) { return h.MessageBox(parent, text, title, flags); });
}

QString CPrompt::ChooseOpenFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return AskOnUiThread<QString>([&](IPromptHandler& h) { return h.ChooseOpenFile(parent, caption, folder, filter); });
}

QString CPrompt::ChooseSaveFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return AskOnUiThread<QString>([&](IPromptHandler& h) { return h.ChooseSaveFile(parent, caption, folder, filter); });
}

QString CPrompt::ChooseSaveFile(QWidget* parent, const SaveFileChoice& choice)
{
    return AskOnUiThread<QString>([&](IPromptHandler& h) { return h.ChooseSaveFile(parent, choice); });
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
    return AskOnUiThread<QString>([&](IPromptHandler& h) { return h.ChooseFolder(parent, caption, folder); });
}

bool CPrompt::ChooseColor(QWidget* parent, COLORREF* colour)
{
    if (!colour)
        return false;
    return AskOnUiThread<bool>([&](IPromptHandler& h) { return h.ChooseColor(parent, colour); });
}

bool CPrompt::CloseMessageBox(QWidget* owner, const QString& caption, int answer)
{
    return Handler()->CloseMessageBox(owner, caption, answer);
}

/*
 * Keeps a queue of scripted answers and a log of questions, both guarded by one mutex, so handlers
 * may be called from any thread. Each handler method builds a PromptQuestion and passes it to
 * Take. Take pairs the question with the front answer only when their kinds match; otherwise the
 * queue is left as it is and the question is marked unexpected. The handler then turns the answer,
 * or its absence, into IDCANCEL, an empty path or false.
 */
#include "platform/CScriptedPrompt.h"

#include <QStringList>

#include <algorithm>

void CScriptedPrompt::AnswerMessageBox(int id)
{
    Queue({PromptKind::MessageBox, id, {}, {}});
}

void CScriptedPrompt::AnswerOpenFile(const QString& path)
{
    // For the choosers only the path counts; IDOK is carried but never read by them.
    Queue({PromptKind::OpenFile, IDOK, path, {}});
}

void CScriptedPrompt::AnswerSaveFile(const QString& path)
{
    Queue({PromptKind::SaveFile, IDOK, path, {}});
}

void CScriptedPrompt::AnswerSaveFileOfType(int filterIndex)
{
    // An empty path together with filterIndex ≥ 0 makes ChooseSaveFile build the result from the
    // chooser's start name instead of returning a path.
    Answer answer{PromptKind::SaveFile, IDOK, QString(), {}};
    answer.filterIndex = filterIndex;
    Queue(answer);
}

void CScriptedPrompt::AnswerSaveFileAs(const QString& path, const QString& chosenFilter)
{
    Answer answer{PromptKind::SaveFile, IDOK, path, {}};
    answer.filter = chosenFilter;
    Queue(answer);
}

void CScriptedPrompt::AnswerFolder(const QString& path)
{
    Queue({PromptKind::Folder, IDOK, path, {}});
}

void CScriptedPrompt::AnswerColor(std::optional<COLORREF> colour)
{
    // A std::nullopt colour still uses up this answer, and ChooseColor then returns false.
    Queue({PromptKind::Color, IDOK, {}, colour});
}

void CScriptedPrompt::Queue(Answer answer)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back(std::move(answer));
}

QList<PromptQuestion> CScriptedPrompt::Questions() const
{
    std::lock_guard lock(m_mutex);
    return m_questions;
}

int CScriptedPrompt::UnexpectedCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(m_questions.begin(), m_questions.end(), [](const PromptQuestion& q) { return q.unexpected; }));
}

int CScriptedPrompt::PendingAnswers() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_answers.size());
}

std::optional<CScriptedPrompt::Answer> CScriptedPrompt::Take(PromptQuestion question)
{
    std::lock_guard lock(m_mutex);
    // The thread is recorded here, inside the handler, so tests can check which thread the
    // question ran on.
    question.thread = std::this_thread::get_id();
    std::optional<Answer> answer;
    // Only the front answer is compared. A question of the wrong kind does not skip ahead, so one
    // stray question does not shift the answers that follow.
    if (!m_answers.empty() && m_answers.front().kind == question.kind) {
        answer = std::move(m_answers.front());
        m_answers.pop_front();
    }
    question.unexpected = !answer;
    m_questions << question;
    return answer;
}

int CScriptedPrompt::MessageBox(QWidget*, const QString& text, const QString& caption, UINT flags)
{
    PromptQuestion question;
    question.kind = PromptKind::MessageBox;
    question.text = text;
    question.caption = caption;
    question.flags = flags;
    const std::optional<Answer> answer = Take(question);
    return answer ? answer->id : IDCANCEL;
}

QString CScriptedPrompt::TakePath(PromptKind kind, const QString& caption, const QString& folder, const QString& filter)
{
    PromptQuestion question;
    question.kind = kind;
    question.caption = caption;
    question.folder = folder;
    question.filter = filter;
    const std::optional<Answer> answer = Take(question);
    return answer ? answer->path : QString();
}

QString CScriptedPrompt::ChooseOpenFile(QWidget*, const QString& caption, const QString& folder, const QString& filter)
{
    return TakePath(PromptKind::OpenFile, caption, folder, filter);
}

QString CScriptedPrompt::ChooseSaveFile(QWidget*, const QString& caption, const QString& folder, const QString& filter)
{
    return TakePath(PromptKind::SaveFile, caption, folder, filter);
}

QString CScriptedPrompt::ChooseSaveFile(QWidget*, const SaveFileChoice& choice)
{
    PromptQuestion question;
    question.kind = PromptKind::SaveFile;
    question.caption = choice.caption;
    question.folder = choice.path;
    question.filter = choice.filter;
    question.selectedFilter = choice.selectedFilter;
    question.initialName = choice.initialName;
    const std::optional<Answer> answer = Take(question);
    if (!answer)
        return QString();
    // For example, "Text (*.txt);;All (*)" splits into two entries; SkipEmptyParts drops a
    // trailing ";;".
    const QStringList filters = choice.filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    if (choice.chosenFilter) {
        const bool picked = answer->filterIndex >= 0 && answer->filterIndex < filters.size();
        *choice.chosenFilter = answer->filter ? *answer->filter : filters.value(picked ? answer->filterIndex : 0);
    }
    // A negative filterIndex marks a path answer, which is returned as given, even when empty.
    if (answer->filterIndex < 0)
        return answer->path;
    // The user picks a type: the chooser's name follows it, then is accepted.
    const QString start = choice.initialName.isEmpty() ? choice.path : choice.path + QLatin1Char('/') + choice.initialName;
    const int slash = int(start.lastIndexOf(QLatin1Char('/')));
    QString name = start.mid(slash + 1);
    // An index past the filter list skips the hook and keeps the name unchanged; the index is
    // known to be non-negative here.
    if (choice.typeHook && answer->filterIndex < filters.size())
        name = choice.typeHook(name, filters[answer->filterIndex]);
    return start.left(slash + 1) + name;
}

QString CScriptedPrompt::ChooseFolder(QWidget*, const QString& caption, const QString& folder)
{
    return TakePath(PromptKind::Folder, caption, folder, QString());
}

bool CScriptedPrompt::ChooseColor(QWidget*, COLORREF* colour)
{
    PromptQuestion question;
    question.kind = PromptKind::Color;
    // A null pointer is recorded as colour 0.
    question.colour = colour ? *colour : 0;
    const std::optional<Answer> answer = Take(question);
    // With a null pointer the question is still logged and a matching answer is still used up.
    if (!colour || !answer || !answer->colour)
        return false;
    *colour = *answer->colour;
    return true;
}

bool CScriptedPrompt::CloseMessageBox(QWidget*, const QString& caption, int answer)
{
    std::lock_guard lock(m_mutex);
    m_closeRequests.append({caption, answer});
    // This always returns false because a scripted box is never open.
    return false;
}

QList<std::pair<QString, int>> CScriptedPrompt::CloseRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_closeRequests;
}

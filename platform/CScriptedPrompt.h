// A prompt handler for tests: answers from a script, in order, and keeps
// every question for checks. A question with no matching answer next in the
// script is recorded as unexpected and answered IDCANCEL / no path / no
// colour; the script is left as it was.
//
//     auto prompt = std::make_shared<CScriptedPrompt>();
//     prompt->AnswerMessageBox(IDYES);
//     CPrompt::SetHandler(prompt);
#pragma once

#include "platform/IPromptHandler.h"

#include <QList>

#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

struct PromptQuestion {
    PromptKind kind = PromptKind::MessageBox;
    QString text;      // the message box text
    QString caption;
    UINT flags = 0;    // the message box flags
    QString folder;    // choosers: the starting folder
    QString filter;    // file choosers
    int selectedFilter = -1;  // a typed save chooser: the entry chosen at the start
    QString initialName;  // a save chooser's name offered in its folder
    COLORREF colour = 0;  // colour chooser: the starting colour
    std::thread::id thread;  // the thread the handler ran on
    bool unexpected = false;
};

class CScriptedPrompt : public IPromptHandler {
public:
    void AnswerMessageBox(int id);
    void AnswerOpenFile(const QString& path);
    void AnswerSaveFile(const QString& path);
    // A typed save chooser: the user picks entry filterIndex of the filter
    // and accepts the name the chooser then shows (an untyped chooser
    // answers with no path).
    void AnswerSaveFileOfType(int filterIndex);
    // A typed save chooser's answer with the type chosen (AnswerSaveFile
    // answers with the type it was offered first).
    void AnswerSaveFileAs(const QString& path, const QString& chosenFilter);
    void AnswerFolder(const QString& path);
    // std::nullopt answers as if the chooser was cancelled.
    void AnswerColor(std::optional<COLORREF> colour);

    QList<PromptQuestion> Questions() const;
    int UnexpectedCount() const;
    // Answers of the script not asked for yet.
    int PendingAnswers() const;

    int MessageBox(QWidget* parent, const QString& text, const QString& caption, UINT flags) override;
    QString ChooseOpenFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) override;
    QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) override;
    QString ChooseSaveFile(QWidget* parent, const SaveFileChoice& choice) override;
    QString ChooseFolder(QWidget* parent, const QString& caption, const QString& folder) override;
    bool ChooseColor(QWidget* parent, COLORREF* colour) override;
    // A scripted box is answered at once, so none is ever open: the request
    // is only recorded (caption and answer).
    bool CloseMessageBox(QWidget* owner, const QString& caption, int answer) override;
    QList<std::pair<QString, int>> CloseRequests() const;

private:
    struct Answer {
        PromptKind kind;
        int id = IDCANCEL;
        QString path;
        std::optional<COLORREF> colour;
        int filterIndex = -1;  // AnswerSaveFileOfType
        std::optional<QString> filter = std::nullopt;
    };

    void Queue(Answer answer);
    // Records the question and takes the next answer when it is of its kind.
    std::optional<Answer> Take(PromptQuestion question);
    QString TakePath(PromptKind kind, const QString& caption, const QString& folder, const QString& filter);

    mutable std::mutex m_mutex;
    std::deque<Answer> m_answers;
    QList<PromptQuestion> m_questions;
    QList<std::pair<QString, int>> m_closeRequests;
};

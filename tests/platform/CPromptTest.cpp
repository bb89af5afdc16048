/*
 * Drives the static prompt entry points through handlers. A scripted handler answers from queued
 * replies of matching kind and records every question with its caption, flags and the thread it
 * was asked on. With no handler set, each prompt gets a fixed declining answer at once and is
 * echoed to stderr. Questions asked from a worker are recorded on the UI thread, which RunOnWorker
 * keeps pumping. The last test opens real message boxes and checks that CDialogPrompt answers only
 * the open box of the given window with the given caption.
 */
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"
#include "platform/CDialogPrompt.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {
class PromptTest : public ::testing::Test {
protected:
    // The handler is set through a static call, so it is reset to keep one test's script from
    // answering the next test's prompts.
    void TearDown() override { CPrompt::SetHandler(nullptr); }

    // Runs body on a worker thread while this (UI) thread keeps its loop going.
    template <typename Body>
    void RunOnWorker(Body body)
    {
        // Set on the worker and read on this thread, hence atomic.
        std::atomic<bool> done = false;
        std::thread worker([&] {
            body();
            done = true;
        });
        const QDeadlineTimer deadline(10000);
        // The worker's questions are recorded as asked on this thread (checked below), so it keeps
        // processing events in 10 ms slices until the worker is done or 10 s have passed.
        while (!done && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        worker.join();
    }
};
}  // namespace

TEST_F(PromptTest, ScriptAnswersInOrderAndRecordsEveryQuestion)
{
    auto script = std::make_shared<CScriptedPrompt>();
    script->AnswerMessageBox(IDYES);
    script->AnswerOpenFile("/clips/a.zb3");
    script->AnswerColor(RGB(10, 20, 30));
    // An empty answer scripts a cancelled colour choice.
    script->AnswerColor(std::nullopt);
    CPrompt::SetHandler(script);

    // The empty caption is recorded as the program title, as checked below.
    EXPECT_EQ(CPrompt::MessageBox(nullptr, "Delete the DVR?", QString(), MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(CPrompt::ChooseOpenFile(nullptr, "Open", "/clips", "Clip Files (*.zb3)"), "/clips/a.zb3");
    // Seeded so the second, cancelled choice can be seen to leave the last accepted colour in
    // place.
    COLORREF colour = RGB(1, 2, 3);
    EXPECT_TRUE(CPrompt::ChooseColor(nullptr, &colour));
    EXPECT_EQ(colour, RGB(10, 20, 30));
    EXPECT_FALSE(CPrompt::ChooseColor(nullptr, &colour));
    EXPECT_EQ(colour, RGB(10, 20, 30));
    EXPECT_EQ(script->PendingAnswers(), 0);
    EXPECT_EQ(script->UnexpectedCount(), 0);

    const QList<PromptQuestion> questions = script->Questions();
    ASSERT_EQ(questions.size(), 4);
    EXPECT_EQ(questions[0].kind, PromptKind::MessageBox);
    EXPECT_EQ(questions[0].text, "Delete the DVR?");
    EXPECT_EQ(questions[0].caption, "ZELMO");  // empty caption: the program title
    EXPECT_EQ(questions[0].flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(questions[1].kind, PromptKind::OpenFile);
    EXPECT_EQ(questions[1].folder, "/clips");
    EXPECT_EQ(questions[1].filter, "Clip Files (*.zb3)");
    // The question records the colour passed in, before the answer replaced it.
    EXPECT_EQ(questions[2].colour, RGB(1, 2, 3));
}

TEST_F(PromptTest, UnscriptedQuestionsCancelAndAreFlagged)
{
    auto script = std::make_shared<CScriptedPrompt>();
    script->AnswerFolder("/snapshots");
    CPrompt::SetHandler(script);

    // The next answer is for another kind of question: it stays queued.
    EXPECT_EQ(CPrompt::MessageBox(nullptr, "Save changes?", "Question", MB_YESNOCANCEL), IDCANCEL);
    // No save-file answer is queued either, so it gets an empty path and counts as unexpected.
    EXPECT_EQ(CPrompt::ChooseSaveFile(nullptr, "Save", "/", QString()), QString());
    EXPECT_EQ(script->UnexpectedCount(), 2);
    // The folder answer is still waiting, because neither question above was of its kind.
    EXPECT_EQ(script->PendingAnswers(), 1);
    EXPECT_EQ(CPrompt::ChooseFolder(nullptr, "Snapshot folder", "/"), "/snapshots");
    EXPECT_EQ(script->UnexpectedCount(), 2);
    // The queue is empty now, so this second folder question is the third unexpected one.
    EXPECT_EQ(CPrompt::ChooseFolder(nullptr, "Snapshot folder", "/"), QString());
    EXPECT_EQ(script->UnexpectedCount(), 3);

    const QList<PromptQuestion> questions = script->Questions();
    ASSERT_EQ(questions.size(), 4);
    EXPECT_TRUE(questions[0].unexpected);
    EXPECT_EQ(questions[0].caption, "Question");
    EXPECT_FALSE(questions[2].unexpected);
}

TEST_F(PromptTest, WorkerQuestionIsAnsweredOnTheUiThread)
{
    auto script = std::make_shared<CScriptedPrompt>();
    script->AnswerMessageBox(IDRETRY);
    script->AnswerSaveFile("/clips/out.zb3");
    CPrompt::SetHandler(script);

    int answer = 0;
    QString path;
    std::thread::id workerId;
    RunOnWorker([&] {
        workerId = std::this_thread::get_id();
        answer = CPrompt::MessageBox(nullptr, "Disk full", "Warning", MB_RETRYCANCEL | MB_ICONWARNING);
        path = CPrompt::ChooseSaveFile(nullptr, "Save segment", "/clips", "Clip Files (*.zb3)");
    });
    EXPECT_EQ(answer, IDRETRY);
    EXPECT_EQ(path, "/clips/out.zb3");
    const QList<PromptQuestion> questions = script->Questions();
    ASSERT_EQ(questions.size(), 2);
    for (const PromptQuestion& question : questions) {
        // Both were asked on the worker, yet recorded on this test's thread.
        EXPECT_EQ(question.thread, std::this_thread::get_id());
        EXPECT_NE(question.thread, workerId);
    }
}

TEST_F(PromptTest, OffscreenDefaultAnswersAtOnceAndTellsStderr)
{
    CPrompt::SetHandler(nullptr);
    // Each button set maps to the answer that declines: OK when it is the only button, otherwise
    // Cancel, No for yes/no without cancel, and Abort for abort/retry/ignore.
    const struct {
        UINT flags;
        int answer;
    } cases[] = {
        {MB_OK | MB_ICONINFORMATION, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNO | MB_ICONQUESTION, IDNO},
        {MB_YESNOCANCEL, IDCANCEL},          {MB_RETRYCANCEL, IDCANCEL}, {MB_ABORTRETRYIGNORE | MB_ICONERROR, IDABORT},
    };
    testing::internal::CaptureStderr();
    for (const auto& c : cases)
        EXPECT_EQ(CPrompt::MessageBox(nullptr, "Really delete the DVR?", QString(), c.flags), c.answer) << c.flags;
    EXPECT_EQ(CPrompt::ChooseOpenFile(nullptr, "Open clip", "/clips", "Clip Files (*.zb3)"), QString());
    EXPECT_EQ(CPrompt::ChooseSaveFile(nullptr, "Save clip", "/clips", QString()), QString());
    EXPECT_EQ(CPrompt::ChooseFolder(nullptr, "Folder", "/"), QString());
    COLORREF colour = RGB(4, 5, 6);
    EXPECT_FALSE(CPrompt::ChooseColor(nullptr, &colour));
    EXPECT_EQ(colour, RGB(4, 5, 6));
    // A null colour is refused.
    EXPECT_FALSE(CPrompt::ChooseColor(nullptr, nullptr));

    // Also from a worker: marshalled, answered, never waiting on a dialog.
    int workerAnswer = 0;
    RunOnWorker([&] { workerAnswer = CPrompt::MessageBox(nullptr, "From the save thread", "Question", MB_YESNO); });
    // Without pumping on this thread, the worker's question would not have been recorded as
    // answered here.
    EXPECT_EQ(workerAnswer, IDNO);

    const std::string printed = testing::internal::GetCapturedStderr();
    // The empty caption is printed as the quoted program title, ahead of the text.
    EXPECT_NE(printed.find("\"ZELMO\": Really delete the DVR?"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Open clip"), std::string::npos) << printed;
    EXPECT_NE(printed.find("From the save thread"), std::string::npos) << printed;
}

namespace {

// An open box of a window, as the dialog prompt shows one, is answered by
// caption: a box of another window or with another caption stays open, and
// an answer the box has no button for closes nothing.
TEST(DialogPromptCloseTest, AnOpenBoxOfTheWindowIsAnsweredByItsCaption)
{
    QWidget window;
    QWidget child(&window);
    QWidget otherWindow;
    auto openBox = [](QWidget* parent, const QString& caption) {
        auto* box = new QMessageBox(QMessageBox::Question, caption, QStringLiteral("Apply?"), QMessageBox::NoButton, parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->addButton(QMessageBox::Yes);
        box->addButton(QMessageBox::No);
        box->open();
        return QPointer<QMessageBox>(box);
    };
    CDialogPrompt prompt;
    const QPointer<QMessageBox> other = openBox(&otherWindow, QStringLiteral("Question"));
    const QPointer<QMessageBox> warning = openBox(&window, QStringLiteral("Warning"));
    // Three open boxes: one in another window, one in this window with another caption, and the
    // target.
    const QPointer<QMessageBox> question = openBox(&window, QStringLiteral("Question"));
    QMessageBox::StandardButton clicked = QMessageBox::NoButton;
    // Notes which standard button the target box reports as clicked.
    QObject::connect(question, &QMessageBox::buttonClicked, [&](QAbstractButton* b) { clicked = question->standardButton(b); });

    // A yes/no box has no Cancel button, so this answer closes nothing.
    EXPECT_FALSE(prompt.CloseMessageBox(&child, QStringLiteral("Question"), IDCANCEL));
    EXPECT_TRUE(question->isVisible());
    // Given the child, the prompt finds the box opened on its window.
    EXPECT_TRUE(prompt.CloseMessageBox(&child, QStringLiteral("Question"), IDNO));
    EXPECT_EQ(clicked, QMessageBox::No);
    // WA_DeleteOnClose may already have destroyed the box, leaving the guarded pointer null.
    EXPECT_TRUE(question.isNull() || !question->isVisible());
    EXPECT_TRUE(other->isVisible());
    EXPECT_TRUE(warning->isVisible());
    // No open Question box of this window is left.
    EXPECT_FALSE(prompt.CloseMessageBox(&child, QStringLiteral("Question"), IDNO));
    // The prompt never closed these two, so they are deleted here.
    delete other.data();
    delete warning.data();
}

}  // namespace

// A database file that another program holds locked at start-up is left as
// it is: nothing is moved aside or created, the operator is told which file
// it is, and the start ends.
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"
#include "services/DatabasePreparation.h"

#include "../db/DbTestSupport.h"

#include <functional>

using DatabaseInUseTest = DbTest;

TEST_F(DatabaseInUseTest, LockedFileIsLeftAloneAndEndsTheStart)
{
    const auto prompt = std::make_shared<CScriptedPrompt>();
    CPrompt::SetHandler(prompt);
    const std::shared_ptr<void> restore(nullptr, [](void*) { CPrompt::SetHandler(nullptr); });
    ASSERT_TRUE(EnsureLogDatabase());
    ASSERT_TRUE(EnsureDvrDatabase());
    ASSERT_TRUE(EnsureEventDatabase());

    const struct {
        const char* file;
        std::function<bool()> ensure;
    } cases[] = {
        {"KUVLOG.MDB", EnsureLogDatabase},
        {"KUVDVRDB.MDB", EnsureDvrDatabase},
        {"KUVEVENT.MDB", EnsureEventDatabase},
    };
    for (const auto& c : cases) {
        const QString path = Path(QString::fromLatin1(c.file));
        const QByteArray before = FileBytes(path);
        const int asked = prompt->Questions().size();
        prompt->AnswerMessageBox(IDOK);
        {
            // Another program's write transaction holds the file.
            RawDb locker(path);
            ASSERT_EQ(locker.Exec("BEGIN EXCLUSIVE"), SQLITE_OK) << c.file;
            EXPECT_FALSE(c.ensure()) << c.file;
            locker.Exec("ROLLBACK");
        }
        EXPECT_EQ(FileBytes(path), before) << c.file;
        EXPECT_TRUE(QDir(GetAppFolder()).entryList({"*.bad", "*_tmp*", "*.MDB.*"}, QDir::Files).isEmpty()) << c.file;
        // One message, naming the file, and no question about replacing it.
        const QList<PromptQuestion> questions = prompt->Questions();
        ASSERT_EQ(questions.size(), asked + 1) << c.file;
        EXPECT_TRUE(questions.last().text.contains(path)) << questions.last().text.toStdString();
        EXPECT_EQ(questions.last().flags & MB_YESNO, 0u) << c.file;

        // Free again, the same file is simply used.
        EXPECT_TRUE(c.ensure()) << c.file;
    }
    EXPECT_EQ(prompt->UnexpectedCount(), 0);
    EXPECT_EQ(prompt->PendingAnswers(), 0);
}

// The Log Viewer's text saver: a two-page system log written in the text
// format (compared with a golden file), event entries always "E", and a
// save that fails (file not made, no page in time) reported as -1 and
// shown as failed by the Log Save dialog.
#include "AppSessionTestSupport.h"

#include "remotesetup/CDvrLogTextSaver.h"
#include "remotesetup/CLogSaveDialog.h"
#include "remotesetup/RemoteSetupMessages.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstring>

namespace {

DvrLogEntry Entry(WORD code, int y, int mo, int d, int h, int mi, int s, const char* text)
{
    DvrLogEntry e{};
    e.code = code;
    e.year = WORD(y);
    e.month[1] = BYTE(mo);
    e.day[1] = BYTE(d);
    e.hour[1] = BYTE(h);
    e.minute[1] = BYTE(mi);
    e.second[1] = BYTE(s);
    std::memcpy(e.text, text, std::min(std::strlen(text), sizeof e.text));
    return e;
}

class DvrLogTextSaverTest : public ViewSessionTest {
protected:
    void TearDown() override
    {
        CDvrLogTextSaver::SetPageWaitForTest(0);
        ViewSessionTest::TearDown();
    }
    CAppDvrSession* Session()
    {
        CAppDvrSession* session = LoggedInSession(30, DvrSimConfig{});
        EXPECT_TRUE(WaitUntil([&] { return (session->GetStateFlags() & DSF_LOGGED_IN) != 0; }));
        return session;
    }
    // The progress values posted to the recorder so far.
    std::vector<int> Progress() const
    {
        std::vector<int> values;
        for (const RecordedMessage& m : notify.messages)
            if (m.msg == UM_LOG_PROGRESS)
                values.push_back(int(m.wParam));
        return values;
    }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    RecordingTarget notify;
};

}  // namespace

TEST_F(DvrLogTextSaverTest, ATwoPageSystemLogIsWrittenAsTheGoldenText)
{
    CAppDvrSession* session = Session();
    const QString path = dir.filePath(QStringLiteral("DVR@SystemLog.txt"));
    char full[47];
    std::memset(full, 'X', 46);
    full[46] = 0;
    DvrLogEntry first[3] = {Entry(0x1001, 2026, 3, 10, 8, 0, 0, "Power on"), Entry(0x2113, 2026, 3, 10, 8, 0, 5, "Login admin"),
                            Entry(0x3005, 2026, 3, 10, 9, 15, 30, "Disk full")};
    // The last entry's text fills its field without an end: the line stops at 46 bytes.
    DvrLogEntry second[3] = {Entry(0x4002, 2026, 3, 11, 23, 59, 59, full), Entry(0x0007, 2026, 12, 31, 0, 0, 0, "Net down"),
                             Entry(0x1001, 2027, 1, 1, 0, 0, 0, "beyond the count")};
    {
        CDvrLogTextSaver saver(session, 0, path, notify.GetSafeHwnd());
        EXPECT_TRUE(saver.IsRunning());
        EXPECT_TRUE(session->IsLogDownloadActive()) << "no background download meanwhile";
        DvrLogPaging page{0, 3, 0, 0, 5, first};
        saver.OnLogRecords(1, 2, page);
        page = DvrLogPaging{0, 2, 3, 0, 5, second};
        saver.OnLogRecords(2, 2, page);
        EXPECT_FALSE(saver.IsRunning());
        EXPECT_TRUE(WaitUntil([&] { return Progress().size() == 2; }));
        EXPECT_EQ(Progress(), (std::vector<int>{50, kLogProgressFinished}));
    }
    EXPECT_FALSE(session->IsLogDownloadActive());
    EXPECT_EQ(Read(path), Read(QStringLiteral(KUV_TEST_DATA "/DvrSystemLogTwoPages.txt")));

    // The event log: every entry carries "E", whatever its code.
    const QString events = dir.filePath(QStringLiteral("DVR@EventLog.txt"));
    {
        CDvrLogTextSaver saver(session, 1, events, notify.GetSafeHwnd());
        DvrLogEntry motion = Entry(5121, 2026, 3, 10, 14, 25, 10, "Motion 3");
        motion.code = 0x1000 | 5121;  // a level in the top bits changes nothing
        DvrLogPaging page{0, 1, 0, 0, 1, &motion};
        saver.OnLogRecords(1, 1, page);
    }
    EXPECT_EQ(Read(events).split('\n').value(2), QByteArray("E    2026/03/10  14:25:10     Motion 3\r"));
}

TEST_F(DvrLogTextSaverTest, ASaveThatFailsIsReportedAndShownAsFailed)
{
    CAppDvrSession* session = Session();
    // The file cannot be made: -1 at once.
    {
        CDvrLogTextSaver saver(session, 0, dir.filePath(QStringLiteral("missing/folder/log.txt")), notify.GetSafeHwnd());
        EXPECT_TRUE(WaitUntil([&] { return !Progress().empty(); }));
        EXPECT_EQ(Progress(), std::vector<int>{-1});
        EXPECT_FALSE(saver.IsRunning());
    }
    // No page arrives (the session hands none to a saver without the Log
    // Viewer): after 21 waits in a row -1, and the dialog shows the failure.
    CDvrLogTextSaver::SetPageWaitForTest(5);
    CLogSaveDialog dialog(nullptr, session, 0, dir.filePath(QStringLiteral("log.txt")));
    EXPECT_TRUE(dialog.IsSaving());
    EXPECT_TRUE(WaitUntil([&] { return dialog.IsFailed(); }));
    EXPECT_FALSE(dialog.IsSaving());
    EXPECT_FALSE(dialog.IsFinished());
    EXPECT_EQ(dialog.StateText(), QStringLiteral("The log could not be saved."));
    EXPECT_TRUE(dialog.AbortButton()->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.OkButton()->isVisibleTo(&dialog));
    EXPECT_FALSE(session->IsLogDownloadActive());
    EXPECT_FALSE(dialog.HoldsOpenDialogGuard()) << "no remote setup page is shown";
}

// What the view does with the progress and results of a segment save and a
// signature check (UM_BACKUP_STATUS and the signature progress), through
// the dialogs' interfaces, on the real view with its operation log.
#include "MainWindowTestSupport.h"

#include "lang/ClientLog.h"
#include "playback/ISegmentSaveDialog.h"
#include "playback/ISignatureDialog.h"
#include "services/ViewMessages.h"

#include <thread>

namespace {

// Records what the view shows in the dialogs.
struct SaveDialogPeer : ISegmentSaveDialog {
    void SetPercent(int percent) override { calls << QString("percent %1").arg(percent); }
    DWORD ControlMask() const override { return mask; }
    DWORD LastIdleWord() const override { return lastIdle; }
    void EnableControls(DWORD m) override
    {
        mask = m;
        if (m & kSaveBit)
            lastIdle = m;
        calls << QString("controls %1").arg(m, 0, 16);
    }
    void ShowSaveState(int state) override { calls << QString("state %1").arg(state); }
    QString FileName() const override { return "20260307101500.zb3"; }
    // As the real dialog while it saves: the running word (progress, Abort,
    // Cancel; no cameras), after the word that offered cameras 1 and 3, the
    // times, the folder and Save.
    DWORD mask = 0x01500000;
    DWORD lastIdle = 0x02AF0005;
    QStringList calls;
};

struct SignatureDialogPeer : ISignatureDialog {
    void SetPercent(int percent) override
    {
        calls << QString("percent %1").arg(percent);
        thread = std::this_thread::get_id();
    }
    void SetCheckState(bool running, int state) override { calls << QString("check %1 %2").arg(running).arg(state); }
    QStringList calls;
    std::thread::id thread;
};

class BackupStatusTest : public MainWindowRoadTest {
protected:
    void SetUp() override
    {
        MainWindowRoadTest::SetUp();
        OpenMainWindow();
        view->m_functionMode = 1;
        ClearClientLogUser();  // rows of no user, whoever logged in before
    }
    void TearDown() override
    {
        if (view) {
            view->m_segmentSaveDialog = nullptr;
            view->m_signatureDialog = nullptr;
        }
        MainWindowRoadTest::TearDown();
    }
    void Post(int kind, int value)
    {
        view->PostMessage(UM_BACKUP_STATUS, WPARAM(kind), LPARAM(value));
        PumpFor(20);
    }
};

TEST_F(BackupStatusTest, ASegmentSaveShowsItsProgressAndEndsWithItsOwnLogRow)
{
    struct Row {
        int kind;
        int value;
        QStringList calls;
        const char* logType;  // nullptr: no row
    };
    const Row rows[] = {
        {256, 9, {"percent 0", "state 1"}, nullptr},
        {12, 42, {"percent 42"}, nullptr},
        {256, 14, {"percent 0", "state 2"}, nullptr},
        {256, 10, {"controls 2af0005", "percent 100", "state 0"}, "NRP__M___"},
        {256, 0, {"controls 2af0005", "state 3"}, "ERP__B___"},  // logged as "File deleted" 
        {256, 5, {}, nullptr},   // other values are ignored
        {128, 10, {}, nullptr},  // the signature dialog's, not open
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QString("%1/%2").arg(row.kind).arg(row.value).toStdString());
        SaveDialogPeer dialog;
        view->m_segmentSaveDialog = &dialog;
        const bool failed = row.logType && row.logType[0] == 'E';
        const char* description = failed ? "File deleted" : "File saved";
        const int before = CountLogRows(description);
        Post(row.kind, row.value);
        view->m_segmentSaveDialog = nullptr;
        EXPECT_EQ(dialog.calls, row.calls);
        EXPECT_EQ(CountLogRows(description), before + (row.logType ? 1 : 0));
        if (row.logType) {
            EXPECT_EQ(LogRows().last(), QString("%1|%2||20260307101500.zb3").arg(QLatin1String(description), QLatin1String(row.logType)));
        }
    }
}

TEST_F(BackupStatusTest, WithNoDialogOpenNothingHappens)
{
    Post(256, 10);
    Post(128, 10);
    EXPECT_EQ(CountLogRows("File saved"), 0);
}

TEST_F(BackupStatusTest, ASignatureCheckShowsItsResultAndTheProgressItsThreadSends)
{
    SignatureDialogPeer dialog;
    view->m_signatureDialog = &dialog;
    Post(128, 10);
    Post(128, 0);
    Post(256, 10);  // the segment save's, not open
    EXPECT_EQ(dialog.calls, QStringList({"percent 100", "check 0 2", "check 0 3"}));

    dialog.calls.clear();
    std::thread check([this] { view->SetSignatureProgress(37); });
    check.join();
    PumpFor(20);
    EXPECT_EQ(dialog.calls, QStringList({"percent 37"}));
    EXPECT_EQ(dialog.thread, std::this_thread::get_id()) << "shown on the view's thread";
    EXPECT_EQ(CountLogRows("File saved"), 0);
}

}  // namespace

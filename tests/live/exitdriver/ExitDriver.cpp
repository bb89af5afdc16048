// The real program, run as its main() runs it, with an operator's steps
// played from a timer, for the exit road test (ExitRoadTest): once the
// automatic login has both DVRs live, Rotation View opens the main
// monitor's rotation screen; then, with "exit", Exit is pressed, its password
// question cancelled (everything must stay open), and Exit pressed again
// with the password; with "stop", the test sends the stop request itself.
// With "setup", the Manager's Setup is accepted while the disk takes no
// more (a file-size limit) when its changes are put in place, and a stop request comes while the
// Retry/Cancel box that follows is open; with "setupbox" the same, with a
// real message box on the screen (an X server) in place of the script.
// With "setupstop", a stop request comes right after Setup's OK, inside the
// dialog, handled in the same pass of its loop. With "lock", Login/Logout
// locks the console once both DVRs are live, and the test sends the stop
// request (or kills the program) while it is locked; with "lockexit" Exit
// is pressed once it is locked (Auto Exit On ends without asking). Each step
// is told on stdout.
#include "app/CKUVApp.h"
#include "app/CMainFrame.h"
#include "live/CKUVView.h"
#include "live/CMonitorWindow.h"
#include "db/DbTables.h"
#include "platform/AppFolder.h"
#include "platform/CDialogPrompt.h"
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"
#include "platform/CUninterruptible.h"
#include "services/SessionEntry.h"
#include "setup/CLoginDialog.h"
#include "setup/CLogoutDialog.h"
#include "setup/CSetupDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

void Say(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

void Click(QWidget& button)
{
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
}

// Files of this process cannot grow past bytes, as on a full disk (writes
// past it fail, with EFBIG, instead of raising SIGXFSZ); RLIM_INFINITY
// lifts it.
void LimitFileSize(rlim_t bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes == RLIM_INFINITY ? limit.rlim_max : bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

// Message boxes answered by a script; while the Retry/Cancel box of a setup
// that cannot be saved is open, the disk has room again and a stop request
// comes (the box stays open until the program has taken it in).
class StopInTheBox : public CScriptedPrompt {
public:
    CMainFrame* frame = nullptr;
    int MessageBox(QWidget* parent, const QString& text, const QString& caption, UINT flags) override
    {
        if ((flags & 0xF) == MB_RETRYCANCEL) {
            LimitFileSize(RLIM_INFINITY);
            Say(qPrintable(QStringLiteral("box open: ") + text.section(QLatin1Char('\n'), 0, 0)));
            std::raise(SIGTERM);
            QElapsedTimer open;
            open.start();
            while (CloseRequests().isEmpty() && !(frame && frame->IsClosed()) && open.elapsed() < 10000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return CScriptedPrompt::MessageBox(parent, text, caption, flags);
    }
};

// The program's own message boxes, on the screen; the Retry/Cancel box of
// a setup that cannot be saved is told and, once it shows, the disk has room
// again and a stop request comes. What the box answered is told.
class StopInTheRealBox : public CDialogPrompt {
public:
    int MessageBox(QWidget* parent, const QString& text, const QString& caption, UINT flags) override
    {
        if ((flags & 0xF) != MB_RETRYCANCEL)
            return CDialogPrompt::MessageBox(parent, text, caption, flags);
        LimitFileSize(RLIM_INFINITY);
        auto* watch = new QTimer;
        QObject::connect(watch, &QTimer::timeout, watch, [watch, text] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (qobject_cast<QMessageBox*>(widget) && widget->isVisible()) {
                    Say(qPrintable(QStringLiteral("real box open: ") + text.section(QLatin1Char('\n'), 0, 0)));
                    std::raise(SIGTERM);
                    watch->deleteLater();
                    return;
                }
        });
        watch->start(20);
        const int answer = CDialogPrompt::MessageBox(parent, text, caption, flags);
        Say(answer == IDCANCEL ? "box answered Cancel" : answer == IDRETRY ? "box answered Retry" : "box answered otherwise");
        return answer;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    CKUVApp app(argc, argv);
    const char* mode = argc > 1 ? argv[1] : "";
    const bool exitByButton = std::strcmp(mode, "exit") == 0;
    const bool realBox = std::strcmp(mode, "setupbox") == 0;
    const bool stopAtOk = std::strcmp(mode, "setupstop") == 0;
    const bool setup = std::strcmp(mode, "setup") == 0 || realBox || stopAtOk;
    const bool exitLocked = std::strcmp(mode, "lockexit") == 0;
    const bool lock = std::strcmp(mode, "lock") == 0 || exitLocked;
    // Login/Logout's question is answered with Lock.
    CLogoutDialog::SetScript([](CLogoutDialog&) { return IDNO; });
    auto prompt = std::make_shared<StopInTheBox>();
    // The operator would press Retry; the stop request answers first.
    prompt->AnswerMessageBox(IDRETRY);
    if (realBox)
        CPrompt::SetHandler(std::make_shared<StopInTheRealBox>());
    else
        CPrompt::SetHandler(prompt);
    CSetupDialog::SetScript([&](CSetupDialog& dialog) {
        CDvrTable dvrs;
        if (FAILED(dvrs.Open(QStringLiteral("SELECT * FROM DVR_TABLE WHERE INDEX = 11"), true)))
            Say("the work copy cannot be read");
        SetFieldText(dvrs.m_DvrName, "East renamed");
        if (FAILED(dvrs.SetData()))
            Say("the work copy cannot be written");
        if (stopAtOk) {
            Say("setup accepted");
            dialog.OkButton()->click();
            // The stop request is handled in the dialog's loop, after its OK.
            std::raise(SIGTERM);
            QElapsedTimer handled;
            handled.start();
            while (!CUninterruptible::HasDeferred() && !(prompt->frame && prompt->frame->IsClosed()) && handled.elapsed() < 10000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            Say(CUninterruptible::HasDeferred() ? "stop kept for Setup's end" : "stop not kept");
            return;
        }
        dialog.OkButton()->click();
        // The copy that is to take the main file's place does not fit.
        LimitFileSize(rlim_t(QFileInfo(GetAppFolder() + "KUVDVRDBK.MDB").size() - 1000));
    });
    int asked = 0;
    CLoginDialog::SetScript([&](CLoginDialog& dialog) {
        // The first Exit is cancelled, the second confirmed.
        if (++asked == 1)
            return IDCANCEL;
        dialog.SetFields("alice", "a1");
        dialog.OnOK();
        return dialog.result();
    });
    enum { kLive, kRotation, kCancelled, kLocking, kDone } step = kLive;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        CMainFrame* frame = app.MainFrame();
        auto* view = frame ? dynamic_cast<CKUVView*>(frame->GetView()) : nullptr;
        if (!view)
            return;
        CMonitorWindow* screen = view->RotationScreen(0);
        switch (step) {
        case kLive:
            if (view->m_loginState != 1 || view->m_sessions.size() != 2 ||
                !std::all_of(view->m_sessions.begin(), view->m_sessions.end(),
                             [](SessionEntry* e) { return e->session->IsLiveRunning(); }))
                return;
            prompt->frame = frame;
            QObject::connect(frame, &CMainFrame::Closed, [view] { Say(view->m_setupRunning ? "closed inside Setup" : "closed after Setup"); });
            step = kRotation;
            if (setup) {
                step = kDone;
                Click(view->m_btnConfig);
                return;
            }
            if (lock) {
                step = kLocking;
                Click(view->m_btnLogin);
                return;
            }
            Click(view->m_btnRotationView);
            return;
        case kRotation:
            if (!screen || !screen->isVisible())
                return;
            Say("rotation screen open");
            step = kDone;
            if (exitByButton) {
                Click(view->m_btnExit);
                step = kCancelled;
            }
            return;
        case kCancelled:
            if (asked < 1)
                return;
            Say(frame->isVisible() && screen && screen->isVisible() && !frame->IsClosed() ? "kept after Cancel"
                                                                                            : "closed by Cancel");
            Click(view->m_btnExit);
            step = kDone;
            return;
        case kLocking:
            if (view->m_loginState == 2) {
                Say("locked");
                step = kDone;
                if (exitLocked)
                    Click(view->m_btnExit);
            }
            return;
        case kDone:
            return;
        }
    });
    timer.start(50);
    return app.Run();
}

// The real program, run as its main() runs it on an X server, steered by
// the locked-boxes road test (LockedBoxesXvfbTest) one command a line on
// stdin, each answered on stdout. The operator's clicks and keys go to the
// native windows, as the window system delivers them. Every command is
// carried out from the event loop running at the time, which may be the
// loop of a dialog or box the program holds open.
//   state              "state LOGIN MODE USER UPDATE PAGE": the login state,
//                      the function mode, the user's index, the update
//                      check (none, running, found) and the Control page
//                      open (its index, -1 for none)
//   settle             "settled" once every event posted before it is handled
//   windows            the program's top-level windows that have a native
//                      window: "window 0xID KIND TITLE" (a message box's
//                      with " | TEXT"), then "windows end"
//   click NAME         clicks login (Login/Logout), exit (Exit) or log (LOG,
//                      the DVR log page of Control)
//   login ID PASSWORD  waits for the login dialog on the screen, types the
//                      ID (where it is asked) and the password and presses
//                      Enter: "login dialog open TITLE" or "no login dialog"
//   escape KIND        presses Escape in the shown window of that kind
//   reconnect DVR      the DVR's session connects (what its reconnect
//                      timer does)
//   refresh DVR        the DVR's session reads the DVR's status and
//                      information again (what a video loss it reports does)
// Login/Logout's question while logged in is answered with Lock.
#include "app/CKUVApp.h"
#include "app/CMainFrame.h"
#include "live/CKUVView.h"
#include "playback/COpenFileDialog.h"
#include "services/SessionEntry.h"
#include "services/ViewMessages.h"
#include "setup/CLoginDialog.h"
#include "setup/CLogoutDialog.h"
#include "update/CUpdateDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <unistd.h>

#include <cstdio>
#include <functional>

namespace {

constexpr int kDialogWaitMs = 8000;

void Say(const QString& text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

CKUVView* View(CKUVApp& app)
{
    CMainFrame* frame = app.MainFrame();
    return frame ? dynamic_cast<CKUVView*>(frame->GetView()) : nullptr;
}

// What a top-level window is, for the test.
QString KindOf(QWidget* window)
{
    if (dynamic_cast<CUpdateDialog*>(window))
        return QStringLiteral("UpdateDialog");
    if (dynamic_cast<CLoginDialog*>(window))
        return QStringLiteral("LoginDialog");
    if (dynamic_cast<COpenFileDialog*>(window))
        return QStringLiteral("OpenFileDialog");
    if (qobject_cast<QMessageBox*>(window))
        return QStringLiteral("MessageBox");
    if (qobject_cast<QFileDialog*>(window))
        return QStringLiteral("FileDialog");
    if (dynamic_cast<CMainFrame*>(window))
        return QStringLiteral("MainWindow");
    return QString::fromLatin1(window->metaObject()->className());
}

// The window of that kind the window system shows, the newest first.
QWidget* ShownWindow(const QString& kind)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (QWindow* native = (*it)->windowHandle(); native && native->isExposed() && KindOf(*it) == kind)
            return *it;
    return nullptr;
}

// A click of the left button on widget, at its centre, through its native window.
void Click(QWidget* widget)
{
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, widget->rect().center()));
}

void Type(QWindow* native, const QString& text)
{
    for (QChar c : text)
        QTest::keyClick(native, c.toLatin1());
}

// Runs step every 50 ms, from whatever event loop runs, until it returns
// true or ms have passed (then timedOut runs).
void Poll(int ms, std::function<bool()> step, std::function<void()> timedOut)
{
    auto* timer = new QTimer;
    auto* since = new QElapsedTimer;
    since->start();
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        const bool done = step();
        if (!done && since->elapsed() < ms)
            return;
        if (!done)
            timedOut();
        delete since;
        timer->deleteLater();
        timer->stop();
    });
    timer->start(50);
}

void Login(const QString& id, const QString& password)
{
    Poll(
        kDialogWaitMs,
        [=] {
            auto* dialog = dynamic_cast<CLoginDialog*>(ShownWindow(QStringLiteral("LoginDialog")));
            if (!dialog)
                return false;
            Say(QStringLiteral("login dialog open ") + dialog->windowTitle());
            QWindow* native = dialog->windowHandle();
            if (dialog->UserIdEdit()->isEnabled()) {
                Click(dialog->UserIdEdit());
                Type(native, id);
            }
            Click(dialog->PasswordEdit());
            Type(native, password);
            QTest::keyClick(native, Qt::Key_Return);
            return true;
        },
        [] { Say(QStringLiteral("no login dialog")); });
}

void Run(CKUVApp& app, const QStringList& words)
{
    CKUVView* view = View(app);
    const QString command = words.value(0);
    if (!view) {
        Say(QStringLiteral("no view"));
    } else if (command == QLatin1String("state")) {
        QThread* check = view->m_updateThread;
        const char* update = !check ? "none" : check->isFinished() ? "found" : "running";
        Say(QStringLiteral("state %1 %2 %3 %4 %5")
                .arg(view->m_loginState)
                .arg(view->m_functionMode)
                .arg(view->m_userIndex)
                .arg(QLatin1String(update))
                .arg(view->m_openPage.isNull() ? -1 : view->m_openPageIndex));
    } else if (command == QLatin1String("settle")) {
        QMetaObject::invokeMethod(&app, [] { Say(QStringLiteral("settled")); }, Qt::QueuedConnection);
    } else if (command == QLatin1String("windows")) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->windowHandle())
                continue;
            QString line = QStringLiteral("window 0x%1 %2 %3").arg(window->winId(), 0, 16).arg(KindOf(window), window->windowTitle());
            if (auto* box = qobject_cast<QMessageBox*>(window))
                line += QStringLiteral(" | ") + box->text().simplified();
            Say(line);
        }
        Say(QStringLiteral("windows end"));
    } else if (command == QLatin1String("click")) {
        const QString name = words.value(1);
        QWidget* button = name == QLatin1String("login") ? &view->m_btnLogin
                          : name == QLatin1String("exit") ? static_cast<QWidget*>(&view->m_btnExit)
                                                          : &view->m_controlButtons[MainViewState::kLogViewer];
        Say(QStringLiteral("clicking ") + words.value(1));
        Click(button);
    } else if (command == QLatin1String("login")) {
        Login(words.value(1), words.value(2));
    } else if (command == QLatin1String("escape")) {
        QWidget* window = ShownWindow(words.value(1));
        Say((window ? QStringLiteral("escaped ") : QStringLiteral("not shown ")) + words.value(1));
        if (window)
            QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    } else if (command == QLatin1String("reconnect") || command == QLatin1String("refresh")) {
        SessionEntry* entry = view->FindSession(words.value(1).toInt());
        Say(entry ? command + QStringLiteral(" posted") : QStringLiteral("no such session"));
        if (entry)
            entry->session->PostMessage(command == QLatin1String("reconnect") ? UM_SESSION_CONNECT : UM_SESSION_REFRESH, 0, 0);
    } else {
        Say(QStringLiteral("unknown command ") + command);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    CKUVApp app(argc, argv);
    CLogoutDialog::SetScript([](CLogoutDialog&) { return IDNO; });
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[512];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, got);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            const QStringList words = QString::fromUtf8(pending.left(end)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            pending.remove(0, end + 1);
            // Carried out after this handler has returned: a click may run a dialog's loop.
            QTimer::singleShot(0, &app, [&app, words] { Run(app, words); });
        }
    });
    return app.Run();
}

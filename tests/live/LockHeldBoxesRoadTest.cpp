// What the program shows by itself on a locked console, on the real main
// window with two DVRs on loopback, alice logged in and locked: a dialog it
// opens by itself stays off the screen and blocks nothing, so the
// Login/Logout button, clicked as the window system delivers it, opens its
// dialog and the typed password unlocks; a box it asks (an error, a
// question) is answered at once with its safe answer and asked of nobody.
// After alice's unlock the dialog appears, modal as it was, and each box
// comes once (a question as the report of what it asked); after bob's unlock
// what waited for alice is dropped: the dialog ends as cancelled, never
// mapped, and no box comes.
#include "LiveWalkSupport.h"

#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"
#include "platform/CShowHold.h"
#include "remotesetup/CLogDownloadScheduler.h"
#include "setup/CLogoutDialog.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <string>

namespace held_boxes {

constexpr int kShownDvr = 10;
constexpr int kBob = 2;

struct Unlocker {
    const char* name;
    const char* user;
    const char* password;
    bool sameUser;
};

const Unlocker kUnlockers[] = {
    {"AliceUnlocksAndWhatWaitedComes", "alice", "a1", true},
    {"BobUnlocksAndWhatWaitedForAliceIsDropped", "bob", "b2", false},
};

// The window system's click at the middle of a control, as delivered to its
// window's native window.
void ClickOn(QWidget* control)
{
    QTest::mouseClick(control->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      control->mapTo(control->window(), control->rect().center()));
}

bool Mapped(const QWidget& window)
{
    return window.windowHandle() && window.windowHandle()->isVisible();
}

class LockHeldBoxesRoadTest : public TwoDvrRoadTest, public ::testing::WithParamInterface<Unlocker> {
protected:
    void SetUp() override
    {
        TwoDvrRoadTest::SetUp();
        CLogDownloadScheduler::SetPassPeriod(100);
    }
    void TearDown() override
    {
        CLogDownloadScheduler::SetPassPeriod(0);
        CLoginDialog::SetScript(nullptr);
        CLogoutDialog::SetScript(nullptr);
        CPrompt::SetHandler(nullptr);
        TwoDvrRoadTest::TearDown();
    }

    void StartAndLock()
    {
        ASSERT_NO_FATAL_FAILURE(AddUser(kBob, "bob", "b2", CKUVView::kUserLevelManager));
        ASSERT_NO_FATAL_FAILURE(StartDvrs(kShownDvr));
        ASSERT_TRUE(WaitUntil([&] { return NodeLoggedIn(kShownDvr); }, 30000));
        CLogoutDialog::SetScript([](CLogoutDialog&) { return IDNO; });
        view->OnLoginButton();
        ASSERT_EQ(view->m_loginState, 2);
        prompt = std::make_shared<CScriptedPrompt>();
        CPrompt::SetHandler(prompt);
    }

    // Login/Logout as the window system delivers it, the user and the
    // password typed into the dialog it opens and OK clicked.
    void UnlockThroughTheWindowSystem(const Unlocker& who)
    {
        CLoginDialog::SetScript([&](CLoginDialog& dialog) {
            dialog.show();
            loginShown = Mapped(dialog);
            for (auto [edit, text] : {std::pair<QLineEdit*, std::string>{dialog.UserIdEdit(), who.user}, {dialog.PasswordEdit(), who.password}}) {
                ClickOn(edit);
                for (char key : text)
                    QTest::keyClick(dialog.windowHandle(), key);
            }
            for (QPushButton* button : dialog.findChildren<QPushButton*>())
                if (button->text().remove(QLatin1Char('&')) == QStringLiteral("OK"))
                    ClickOn(button);
            return dialog.result();
        });
        ClickOn(&view->m_btnLogin);
    }

    std::shared_ptr<CScriptedPrompt> prompt;
    bool loginShown = false;
};

TEST_P(LockHeldBoxesRoadTest, WhatTheProgramShowsByItselfWaitsOffScreenForTheUnlock)
{
    const Unlocker& who = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartAndLock());

    // A modal dialog the program opens by itself (as the update check's
    // answer or a DVR's message does), and what is seen while it waits.
    QDialog held(view->window());
    held.setWindowTitle(QStringLiteral("Held"));
    auto* ok = new QPushButton(QStringLiteral("OK"), &held);
    QObject::connect(ok, &QPushButton::clicked, &held, &QDialog::accept);
    bool ranWhileHeld = false, mappedWhileHeld = true, modalWhileHeld = true;
    int errorAnswer = 0, questionAnswer = 0;
    int asksWhileLocked = -1;
    bool everMapped = false, modalWhenShown = false, shut = false;
    QElapsedTimer sinceUnlock;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (sinceUnlock.elapsed() > 15000) {
            // Nothing the operator does gets in: only the program ends it.
            shut = true;
            held.hide();
            return;
        }
        if (!Mapped(held))
            return;
        everMapped = true;
        modalWhenShown = QGuiApplication::modalWindow() == held.windowHandle();
        ClickOn(ok);
    });
    QTimer::singleShot(0, &held, [&] {
        // The dialog's show waits here, in an event loop of its own.
        ranWhileHeld = true;
        mappedWhileHeld = Mapped(held);
        modalWhileHeld = QGuiApplication::modalWindow() != nullptr;
        errorAnswer = CPrompt::MessageBox(view, QStringLiteral("The DVR refused the file."), QStringLiteral("Error"), MB_OK | MB_ICONERROR);
        questionAnswer = CPrompt::MessageBox(view, QStringLiteral("Save the clip?"), QStringLiteral("Question"), MB_YESNO | MB_ICONQUESTION);
        asksWhileLocked = int(prompt->Questions().size());
        UnlockThroughTheWindowSystem(who);
        sinceUnlock.start();
        watch.start(20);
    });
    const int result = held.exec();
    watch.stop();

    ASSERT_FALSE(shut) << "the console stayed shut: neither the Login/Logout button nor the dialog took a click";
    ASSERT_TRUE(ranWhileHeld) << "the dialog's show did not wait on the locked console";
    EXPECT_FALSE(mappedWhileHeld) << "the dialog came to the locked console's screen";
    EXPECT_FALSE(modalWhileHeld) << "the dialog off the screen blocked the other windows";
    EXPECT_EQ(errorAnswer, IDOK);
    EXPECT_EQ(questionAnswer, IDNO) << "a question asked while locked took another answer than its safe one";
    EXPECT_EQ(asksWhileLocked, 0) << "a box was shown on the locked console";
    EXPECT_TRUE(loginShown) << "the Login/Logout button took no click";
    EXPECT_EQ(view->m_loginState, 1) << "the typed password did not unlock";
    if (who.sameUser) {
        EXPECT_TRUE(everMapped) << "the dialog did not appear after the unlock";
        EXPECT_TRUE(modalWhenShown) << "the dialog came back without its modality";
        EXPECT_EQ(result, QDialog::Accepted);
        ASSERT_TRUE(WaitUntil([&] { return prompt->Questions().size() >= 2; })) << "the boxes did not come after the unlock";
        PumpFor(100);
        const QList<PromptQuestion> asked = prompt->Questions();
        ASSERT_EQ(asked.size(), 2) << "a box came more than once";
        EXPECT_EQ(asked[0].text, QStringLiteral("The DVR refused the file."));
        EXPECT_EQ(asked[0].flags, UINT(MB_OK | MB_ICONERROR));
        EXPECT_EQ(asked[1].text, QStringLiteral("Save the clip?"));
        EXPECT_EQ(asked[1].flags, UINT(MB_OK | MB_ICONQUESTION)) << "the question answered meanwhile is shown as asked again";
    } else {
        EXPECT_FALSE(everMapped) << "alice's dialog was shown to bob";
        EXPECT_EQ(result, QDialog::Rejected);
        PumpFor(200);
        EXPECT_EQ(prompt->Questions().size(), 0) << "alice's boxes were shown to bob";
    }
    EXPECT_FALSE(CShowHold::IsWaiting());
}

INSTANTIATE_TEST_SUITE_P(Unlockers, LockHeldBoxesRoadTest, ::testing::ValuesIn(kUnlockers),
                         [](const ::testing::TestParamInfo<Unlocker>& info) { return std::string(info.param.name); });

}  // namespace held_boxes

// Shared parts of the road tests of the main window: a data folder with the
// program's databases and users (LoginDbTest), prompts answered by a script,
// DVR simulators on loopback and the main window with its view, opened as
// the program opens it at its start (so a posted automatic login runs as at
// start-up).
#pragma once

#include "AppSessionTestSupport.h"
#include "LoginTestSupport.h"
#include "PaneGridSupport.h"

#include "app/CMainFrame.h"
#include "controls/CSkinButtonBase.h"
#include "dvrlib/CEventListener.h"
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"
#include "setup/CSetupDialog.h"

#include <QCursor>
#include <QDir>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

// A fresh account while it exists: HOME and the user's settings folder
// below the folder given, where the documents folder (the default download
// folder) does not exist yet. Both are put back at the end.
class FreshAccountHome {
public:
    explicit FreshAccountHome(const QString& home)
        : m_home(home), m_savedHome(qgetenv("HOME")), m_savedConfig(qgetenv("XDG_CONFIG_HOME")), m_made(QDir().mkpath(home))
    {
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    }
    ~FreshAccountHome()
    {
        qputenv("HOME", m_savedHome);
        qputenv("XDG_CONFIG_HOME", m_savedConfig);
    }
    FreshAccountHome(const FreshAccountHome&) = delete;
    FreshAccountHome& operator=(const FreshAccountHome&) = delete;

    bool Made() const { return m_made; }
    QString Documents() const { return m_home + QStringLiteral("/Documents"); }

private:
    QString m_home;
    QByteArray m_savedHome;
    QByteArray m_savedConfig;
    bool m_made;
};

class MainWindowRoadTest : public PromptedLoginDbTest {
protected:
    void TearDown() override
    {
        if (view)
            view->SetCurrentNode(nullptr, nullptr);
        frame.reset();
        view = nullptr;
        simulator.reset();
        simulators.clear();
        PromptedLoginDbTest::TearDown();
    }

    // A simulator on loopback whose MAC address ends in macLow.
    CDvrSimulator& StartSimulator(BYTE macLow = 0x2B)
    {
        DvrSimConfig config;
        config.mac[2] = macLow;
        simulators.push_back(std::make_unique<CDvrSimulator>(config));
        EXPECT_TRUE(simulators.back()->Start());
        return *simulators.back();
    }
    // A simulator with 16 cameras on loopback as DVR row dvrIndex, assigned
    // to the user alice, who logs in automatically.
    void StartDvrOfAutoLoginUser(int dvrIndex)
    {
        simulator = std::make_unique<CDvrSimulator>(DvrSimConfig());
        ASSERT_TRUE(simulator->Start());
        AddUser(1, "alice", "a1", CKUVView::kUserLevelAutoLogin);
        AppSessionDbTest::AddDvr(dvrIndex, simulator->Port());
        AssignDvrs(1, {{dvrIndex, 0}});
        SetAutoLogon(kAutoLogonLoginBit);
    }
    // The same, with the program started and the user's session made.
    void StartWithAutoLoginDvr()
    {
        StartDvrOfAutoLoginUser(10);
        OpenMainWindow();
        ASSERT_TRUE(WaitUntil([&] { return view->m_loginState == 1 && view->m_sessions.size() == 1; }));
    }
    void OpenMainWindow()
    {
        frame = std::make_unique<CMainFrame>();
        view = new CKUVView(frame.get());
        frame->SetView(view);
        view->OnInitialUpdate();
        frame->show();
        // The pointer off the window, wherever a test before left it: a
        // control under it (a slider that only the pointer moves then)
        // behaves otherwise.
        QCursor::setPos(frame->frameGeometry().topLeft() - QPoint(50, 50));
        PumpFor(20);
    }
    // A user's stored view: function mode, split level, node and its kind,
    // and the shown panes.
    static void StoreUserView(int user, int functionMode, int splitMode, int node, int nodeKind, int panes = 0)
    {
        CUserModeTable table;
        ASSERT_EQ(table.Open(user), S_OK);
        table.Rec() = UserModeRecord{};
        table.m_UserIdx = user;
        table.m_FuncMode = functionMode;
        table.m_SplitMode = splitMode;
        table.m_DvrFavIdx = node;
        table.m_DvrFavType = std::uint8_t(nodeKind);
        table.m_SelectScreen = panes;
        table.m_SplitScreen = panes;
        ASSERT_EQ(table.Insert(), S_OK);
    }
    // The event actions of the DVR with that MAC text, as the event setup
    // stores them: motion shows its camera live for that many seconds, and
    // more sets the motion's other actions.
    static void StoreMotionActions(const QString& mac, int liveSeconds, const std::function<void(DvrEventAction&)>& more = {})
    {
        CDvrEventTable table;
        ASSERT_EQ(table.Open(), S_OK);
        table.Rec() = DvrEventRecord{};
        SetFieldText(table.m_DvrMac, mac);
        DvrEventAction& motion = table.m_Action[DVR_EVENT_MOTION];
        motion.m_View = 1;
        motion.m_Duration = std::uint8_t(liveSeconds);
        if (more)
            more(motion);
        ASSERT_EQ(table.Insert(), S_OK);
    }
    // A real click of the mouse in the middle of a skin button (a greyed
    // button takes no click).
    static void ClickSkinButton(CSkinButtonBase& button)
    {
        QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
        PumpFor(20);
    }

    std::vector<std::unique_ptr<CDvrSimulator>> simulators;
    // The automatic-login user's DVR.
    std::unique_ptr<CDvrSimulator> simulator;
    std::unique_ptr<CMainFrame> frame;
    CKUVView* view = nullptr;
};

// The same for a Manager, alice (password a1), who logs in with the login
// dialog; the setup dialog's script is dropped at the end.
class ManagerRoadTest : public MainWindowRoadTest {
protected:
    void SetUp() override
    {
        MainWindowRoadTest::SetUp();
        CLoginDialog::SetScript([](CLoginDialog& dialog) {
            dialog.SetFields("alice", "a1");
            dialog.OnOK();
            return dialog.result();
        });
    }
    void TearDown() override
    {
        CSetupDialog::SetScript(nullptr);
        MainWindowRoadTest::TearDown();
    }
    // Opens the main window and logs alice in.
    void OpenAndLogIn()
    {
        OpenMainWindow();
        view->OnLoginButton();
        ASSERT_EQ(view->m_loginState, 1);
    }
};

// The same, with the program's event listener on a port of its own on
// loopback (tests run side by side).
class ListenerRoadTest : public MainWindowRoadTest {
protected:
    void SetUp() override
    {
        MainWindowRoadTest::SetUp();
        CEventListener::Settings listener;
        listener.address = INADDR_LOOPBACK_HOST;
        listener.port = 0;
        CEventListener::SetSettings(listener);
    }
    void TearDown() override
    {
        MainWindowRoadTest::TearDown();
        CEventListener::SetSettings(CEventListener::Settings());
    }
};

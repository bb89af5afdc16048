// The PTZ pad, the preset and keypad pop-ups, the remote controller and the
// text message of the real view against a simulator on loopback: what the
// simulator receives is checked packet by packet, and what it tells of each
// command on its log line by line.
#include "AppSessionTestSupport.h"

#include "live/CDvrMessageDialog.h"
#include "live/CJoystickSource.h"
#include "live/CPresetPopup.h"
#include "live/CPtzKeypadPopup.h"
#include "live/CRemoteControllerDialog.h"
#include "live/PtzMessages.h"

#include "controls/ControlDefs.h"
#include "dvrlib/DvrProtocol.h"
#include "dvrlib/DvrProtocolKey.h"
#include "platform/CProfile.h"
#include "platform/CodePage.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <mutex>
#include <string>

namespace {

using SimPtz = CSimCommandHandler::PtzCommand;

class PtzControlRoadTest : public ViewSessionTest {
protected:
    void SetUp() override
    {
        ViewSessionTest::SetUp();
        DvrSimConfig config;
        config.installedMask = 0x000F;
        session = LoggedInSession(40, config);
        sim = simulators.back().get();
        sim->SetLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            log.push_back(line);
        });
        node = DvrNode(session);
        view->SetCurrentNode(&node, nullptr);
        view->m_functionMode = 0;
        // Pane 0 shows camera 3 of the DVR and is the selected pane.
        view->m_panes[0].SetSource(session, 2, CVideoPane::kLiveBank, true, 0);
        view->m_selectedPane = 0;
        view->OnPtzControls(true);
    }
    void TearDown() override
    {
        CRemoteControllerDialog::SetScript(nullptr);
        CDvrMessageDialog::SetScript(nullptr);
        view->m_panes[0].SetSource(nullptr, -1, CVideoPane::kLiveBank, false, 0);
        view->SetCurrentNode(nullptr, nullptr);
        ViewSessionTest::TearDown();
    }
    // The PTZ commands the simulator holds once n have arrived.
    std::vector<std::array<int, 3>> Ptz(size_t n)
    {
        WaitUntil([&] { return sim->Commands().PtzCommands().size() >= n; });
        std::vector<std::array<int, 3>> out;
        for (const SimPtz& p : sim->Commands().PtzCommands())
            out.push_back({p.camera, p.command, p.value});
        return out;
    }
    // The simulator's lines about commands of these kinds (": PTZ camera ",
    // ": remote controller key ", ": text message "), without the client's
    // number, once n have come.
    std::vector<std::string> Logged(const std::string& kind, size_t n)
    {
        std::vector<std::string> out;
        WaitUntil([&] {
            out.clear();
            std::lock_guard<std::mutex> lock(logMutex);
            for (const std::string& line : log) {
                const std::size_t at = line.find(kind);
                if (at != std::string::npos)
                    out.push_back(line.substr(at + 2));
            }
            return out.size() >= n;
        });
        return out;
    }
    std::vector<std::string> PtzLogged(size_t n) { return Logged(": PTZ camera ", n); }
    std::vector<int> RemoteKeys(size_t n)
    {
        std::vector<int> keys;
        WaitUntil([&] {
            keys.clear();
            for (const CDvrSimulator::Packet& p : sim->Received())
                if (p.command == CMD_REMOTE_KEY && p.payload.size() == 1)
                    keys.push_back(p.payload[0]);
            return keys.size() >= n;
        });
        return keys;
    }
    static void Click(QWidget& button)
    {
        QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, button.rect().center());
        QCoreApplication::processEvents();
    }

    CAppDvrSession* session = nullptr;
    CDvrSimulator* sim = nullptr;
    TreeItemData node;
    std::mutex logMutex;
    std::vector<std::string> log;
};

TEST_F(PtzControlRoadTest, ThePadSendsItsFunctionsCommandsAndStopsOnRelease)
{
    // Zoom: only up and down; Focus and Iris: only left and right.
    view->RunButtonHandler(3105);
    EXPECT_EQ(view->m_ptzFunction, 2);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(view->m_ptzPad[k].isEnabled(), k < 2) << k;
    view->SendMessage(3110, 3111, kSkinButtonPressed);
    view->SendMessage(3110, 3111, kSkinButtonReleased);  // let go beside the button
    view->RunButtonHandler(3107);
    EXPECT_FALSE(view->m_ptzFunctionButtons[2].GetCheck());
    EXPECT_TRUE(view->m_ptzFunctionButtons[4].GetCheck());
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(view->m_ptzPad[k].isEnabled(), k == 2 || k == 3) << k;
    view->SendMessage(3110, 3112, kSkinButtonPressed);
    view->SendMessage(3110, 3112, kSkinButtonClicked);
    // Pan/Tilt with a real press and click of the up-right pad button.
    view->RunButtonHandler(3104);
    for (CSkinButton& b : view->m_ptzPad)
        EXPECT_TRUE(b.isEnabled());
    QTest::mouseClick(&view->m_ptzPad[4], Qt::LeftButton, Qt::NoModifier, view->m_ptzPad[4].GetRegion().boundingRect().center());
    QCoreApplication::processEvents();
    const std::vector<std::array<int, 3>> expected = {{2, 9, 2}, {2, 14, 2}, {2, 12, 2}, {2, 14, 2}, {2, 4, 2}, {2, 14, 2}};
    EXPECT_EQ(Ptz(expected.size()), expected);
    const std::vector<std::string> told = {"PTZ camera 3: zoom out (speed 2)", "PTZ camera 3: stop",
                                           "PTZ camera 3: iris open (speed 2)", "PTZ camera 3: stop",
                                           "PTZ camera 3: pan/tilt up-right (speed 2)", "PTZ camera 3: stop"};
    EXPECT_EQ(PtzLogged(told.size()), told);

    // Without a selected pane nothing is sent; the controls off leave no function.
    view->m_selectedPane = -1;
    view->SendMessage(3110, 3110, kSkinButtonPressed);
    view->SendMessage(UM_PTZ_CONTROLS, 0, 0);
    EXPECT_EQ(view->m_ptzFunction, -1);
    for (int k = 0; k < 8; ++k)
        EXPECT_FALSE(view->m_ptzPad[k].isEnabled());
    EXPECT_FALSE(view->m_ptzFunctionButtons[0].isEnabled());
    sim->Flush();
    EXPECT_EQ(sim->Commands().PtzCommands().size(), expected.size());
}

TEST_F(PtzControlRoadTest, ThePresetPopupMovesAndSavesAndClosesWhenLeft)
{
    view->RunButtonHandler(3104);
    view->RunButtonHandler(3103);
    auto* popup = dynamic_cast<CPresetPopup*>(view->m_presetPopup.data());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(view->m_ptzFunction, 0);
    EXPECT_FALSE(view->m_ptzFunctionButtons[1].GetCheck());
    for (CSkinButton& b : view->m_ptzPad)
        EXPECT_FALSE(b.isEnabled());
    // A second press while it is open changes nothing.
    view->RunButtonHandler(3103);
    EXPECT_EQ(view->m_presetPopup.data(), popup);

    Click(popup->Key(2));  // preset 3, move
    EXPECT_TRUE(popup->Key(2).GetCheck());
    Click(popup->ModeButton(1));
    EXPECT_EQ(popup->Mode(), 1);
    QTest::keyClick(popup, Qt::Key_5);  // preset 5, save
    QCoreApplication::processEvents();
    EXPECT_FALSE(popup->Key(2).GetCheck());
    EXPECT_TRUE(popup->Key(4).GetCheck());
    QTest::keyClick(popup, Qt::Key_Left);
    EXPECT_EQ(popup->Mode(), 0);
    QTest::keyClick(popup, Qt::Key_9, Qt::KeypadModifier);
    const std::vector<std::array<int, 3>> expected = {{2, 19, 2}, {2, 18, 4}, {2, 19, 8}};
    EXPECT_EQ(Ptz(expected.size()), expected);
    const std::vector<std::string> told = {"PTZ camera 3: go to preset 3", "PTZ camera 3: save preset 5", "PTZ camera 3: go to preset 9"};
    EXPECT_EQ(PtzLogged(told.size()), told);

    // Losing activation closes it; the view forgets it and can open a new one.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(popup, &deactivate);
    EXPECT_TRUE(WaitUntil([&] { return view->m_presetPopup.isNull(); }));
    EXPECT_FALSE(view->m_ptzFunctionButtons[0].GetCheck());
    view->RunButtonHandler(3103);
    EXPECT_FALSE(view->m_presetPopup.isNull());
    view->SendMessage(3103, 3103, 0);
    EXPECT_TRUE(view->m_presetPopup.isNull());
}

TEST_F(PtzControlRoadTest, TheKeypadPopupSendsTheAuxiliaryKeys)
{
    view->RunButtonHandler(3108);
    auto* keypad = dynamic_cast<CPtzKeypadPopup*>(view->m_ptzKeypad.data());
    ASSERT_NE(keypad, nullptr);
    EXPECT_EQ(view->m_ptzFunction, 5);
    EXPECT_EQ(keypad->size(), QSize(92, 92));
    // Keys 1-3 on the bottom row, 7-9 on top.
    EXPECT_GT(keypad->Key(0).y(), keypad->Key(6).y());
    Click(keypad->Key(6));
    QTest::keyClick(keypad, Qt::Key_8);
    QTest::keyClick(keypad, Qt::Key_1);
    const std::vector<std::array<int, 3>> expected = {{2, 26, 1}, {2, 32, 1}, {2, 20, 1}};
    EXPECT_EQ(Ptz(expected.size()), expected);
    const std::vector<std::string> told = {"PTZ camera 3: auxiliary key 7", "PTZ camera 3: auxiliary key 8", "PTZ camera 3: auxiliary key 1"};
    EXPECT_EQ(PtzLogged(told.size()), told);
    EXPECT_TRUE(keypad->Key(0).GetCheck());
    EXPECT_FALSE(keypad->Key(7).GetCheck());
    keypad->close();
    EXPECT_TRUE(WaitUntil([&] { return view->m_ptzKeypad.isNull(); }));
}

TEST_F(PtzControlRoadTest, TheRemoteControllerSendsKeysAltPlusTwoAndHeldKeys)
{
    const int statusReads = sim->CountReceived(CMD_STATUS_RECORD);
    CRemoteControllerDialog::SetScript([&](CRemoteControllerDialog& rc) {
        EXPECT_EQ(rc.size(), QSize(143, 523));
        auto button = [&](UINT id, UINT message) -> CSkinButton& {
            return rc.Button(CRemoteControllerDialog::KeyIndex(id, message));
        };
        CSkinButton& alt = button(3518, UM_RC_KEY);
        Click(button(3549, UM_RC_KEY));  // 49
        Click(alt);
        EXPECT_TRUE(alt.GetCheck());
        Click(button(3549, UM_RC_KEY));  // 145, Alt up again
        EXPECT_FALSE(alt.GetCheck());
        Click(alt);
        Click(button(3517, UM_RC_KEY));  // Esc under Alt: nothing
        EXPECT_FALSE(alt.GetCheck());
        Click(button(3524, UM_RC_KEY));        // 24
        Click(button(3524, UM_RC_KEY_PLUS2));  // 26
        // Up held: 96 at once, 38 on each repeat after the first wait,
        // 19 when let go beside the key.
        CSkinButton& up = button(3596, UM_RC_KEY_REPEAT);
        QTest::mousePress(&up, Qt::LeftButton, Qt::NoModifier, up.rect().center());
        QCoreApplication::processEvents();
        rc.OnTimer(CRemoteControllerDialog::kHoldStartTimer);
        EXPECT_EQ(rc.RepeatKey(), 3538u);
        rc.OnTimer(CRemoteControllerDialog::kHoldRepeatTimer);
        rc.OnTimer(CRemoteControllerDialog::kHoldRepeatTimer);
        QTest::mouseRelease(&up, Qt::LeftButton, Qt::NoModifier, QPoint(-30, -30));
        QCoreApplication::processEvents();
        // The keyboard: digit 0 of the number pad, Enter (which does not close).
        QTest::keyClick(&rc, Qt::Key_0, Qt::KeypadModifier);
        QTest::keyClick(&rc, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_TRUE(rc.isVisible());
        Click(button(3501, CRemoteControllerDialog::kExitKey));
    });
    view->RunButtonHandler(3083);
    const std::vector<int> expected = {49, 145, 24, 26, 96, 38, 38, 19, 48, 104};
    EXPECT_EQ(RemoteKeys(expected.size()), expected);
    const std::vector<std::string> told = {
        "remote controller key digit 1 (49)", "remote controller key Alt+digit 1 (145)", "remote controller key code 24",
        "remote controller key code 26",       "remote controller key up (96)",           "remote controller key up, held (38)",
        "remote controller key up, held (38)", "remote controller key key released (19)", "remote controller key digit 0 (48)",
        "remote controller key Enter (104)"};
    EXPECT_EQ(Logged(": remote controller key ", told.size()), told);
    EXPECT_EQ(view->m_remoteController, nullptr);
    EXPECT_FALSE(view->m_btnRemoteController.GetCheck());
    // The last key is kept until the DVR acknowledges it (which may already
    // have arrived).
    EXPECT_TRUE(session->m_lastRemoteKey == 104 || session->m_lastRemoteKey == 0) << int(session->m_lastRemoteKey);
    // Closing it reads the DVR's state again.
    EXPECT_TRUE(WaitUntil([&] { return sim->CountReceived(CMD_STATUS_RECORD) > statusReads; }));
}

TEST_F(PtzControlRoadTest, TheMessageGoesEncipheredAndIsRemembered)
{
    CProfile().WriteProfileString(QStringLiteral("Settings"), QStringLiteral("Message"), QStringLiteral("earlier"));
    CDvrMessageDialog::SetScript([](CDvrMessageDialog& dialog) {
        EXPECT_EQ(dialog.Edit()->text(), QStringLiteral("earlier"));
        dialog.Edit()->setText(QStringLiteral("Gate 3 open"));
        Click(*dialog.SendButton());
    });
    view->m_btnMessage.SetCheck(true);
    view->RunButtonHandler(3102);
    EXPECT_FALSE(view->m_btnMessage.GetCheck());
    EXPECT_EQ(view->m_openFileDialog, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return sim->CountReceived(CMD_TEXT_MESSAGE) == 1; }));
    // The exact packet: 64 bytes, zero-filled, byte 43 zero, enciphered.
    QByteArray expected("Gate 3 open");
    expected.append(QByteArray(64 - expected.size(), '\0'));
    ProtocolCrypt(expected.data(), 64);
    std::vector<BYTE> payload;
    for (const CDvrSimulator::Packet& p : sim->Received())
        if (p.command == CMD_TEXT_MESSAGE)
            payload = p.payload;
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(payload.data()), int(payload.size())), expected);
    // The packet is counted as it arrives, the message when it is handled.
    WaitUntil([&] { return !sim->Commands().TextMessages().empty(); });
    EXPECT_EQ(sim->Commands().TextMessages(), std::vector<std::string>{"Gate 3 open"});
    EXPECT_EQ(Logged(": text message ", 1), std::vector<std::string>{"text message \"Gate 3 open\""});
    EXPECT_EQ(CProfile().GetProfileString(QStringLiteral("Settings"), QStringLiteral("Message")), QStringLiteral("Gate 3 open"));

    // Cancel sends nothing and keeps the remembered text.
    CDvrMessageDialog::SetScript([](CDvrMessageDialog& dialog) {
        dialog.Edit()->setText(QStringLiteral("not this"));
        Click(*dialog.CancelButton());
    });
    view->RunButtonHandler(3102);
    sim->Flush();
    EXPECT_EQ(sim->CountReceived(CMD_TEXT_MESSAGE), 1);
    EXPECT_EQ(CProfile().GetProfileString(QStringLiteral("Settings"), QStringLiteral("Message")), QStringLiteral("Gate 3 open"));
}

TEST_F(PtzControlRoadTest, FiftyTypedCharactersLeaveTheFortyThreeTheDvrShowsWhole)
{
    // 50 characters typed: the edit keeps the 43 a DVR's screen line shows,
    // and the DVR shows exactly those.
    const QString typed = QStringLiteral("Lorry at gate 3: unload at bay 7 then wait. Thanks");
    ASSERT_EQ(typed.size(), 50);
    const QString kept = typed.left(43);
    QString inEdit;
    CDvrMessageDialog::SetScript([&](CDvrMessageDialog& dialog) {
        dialog.Edit()->clear();
        QTest::keyClicks(dialog.Edit(), typed);
        inEdit = dialog.Edit()->text();
        Click(*dialog.SendButton());
    });
    view->RunButtonHandler(3102);
    EXPECT_EQ(inEdit.toStdString(), kept.toStdString());
    const std::string shown = "text message \"" + kept.toStdString() + "\"";
    EXPECT_EQ(Logged(": text message ", 1), std::vector<std::string>{shown});
    EXPECT_EQ(CProfile().GetProfileString(QStringLiteral("Settings"), QStringLiteral("Message")), kept);
}

class StickSource : public CJoystickSource {
public:
    bool Read(JoystickState* out) override
    {
        *out = state;
        return true;
    }
    JoystickState state;
};

TEST_F(PtzControlRoadTest, TheJoystickSteersTheCameraThroughThePad)
{
    auto source = std::make_unique<StickSource>();
    StickSource* stick = source.get();
    view->m_joystickSource = std::move(source);
    // Button 1 steps the function from none to Pan/Tilt, then to Zoom; the
    // old function button goes up.
    stick->state.buttons[1] = true;
    view->PollJoystick();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->m_ptzFunction, 1);
    EXPECT_TRUE(view->m_ptzFunctionButtons[1].GetCheck());
    view->PollJoystick();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->m_ptzFunction, 2);
    EXPECT_FALSE(view->m_ptzFunctionButtons[1].GetCheck());
    EXPECT_TRUE(view->m_ptzFunctionButtons[2].GetCheck());
    stick->state.buttons[1] = false;
    // Zoom: the stick down zooms out until it is centred again.
    stick->state.y = 1000;
    view->PollJoystick();
    QCoreApplication::processEvents();
    stick->state.y = 0;
    view->PollJoystick();
    QCoreApplication::processEvents();
    const std::vector<std::array<int, 3>> expected = {{2, 9, 2}, {2, 14, 2}};
    EXPECT_EQ(Ptz(expected.size()), expected);
}

TEST(DvrMessageDialogTest, TheTextKeepsToFortyThreeBytesInTheCodePage)
{
    SetCodePage("UTF-8");
    // 30 two-byte characters: 21 fit (42 bytes), a 22nd would need 44.
    const QString wide(30, QChar(0x00E9));
    EXPECT_EQ(CDvrMessageDialog::FitText(wide), QString(21, QChar(0x00E9)));
    EXPECT_EQ(CDvrMessageDialog::FitText(QString(21, QChar(0x00E9)) + QLatin1Char('x')).size(), 22);
    const QByteArray buffer = CDvrMessageDialog::MessageBuffer(wide + QLatin1Char('x'));
    EXPECT_EQ(buffer.size(), 64);
    EXPECT_EQ(buffer.at(42), '\0');
    EXPECT_EQ(buffer.at(43), '\0');
    CDvrMessageDialog dialog(nullptr);
    QTest::keyClicks(dialog.Edit(), QString(70, QLatin1Char('a')));
    EXPECT_EQ(dialog.Edit()->text().size(), 43);
    dialog.Edit()->clear();
    // Typed one by one, as a keyboard with the letter would.
    for (QChar c : wide) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(dialog.Edit(), &key);
    }
    EXPECT_EQ(dialog.Edit()->text(), QString(21, QChar(0x00E9)));
    SetCodePage("CP1252");
}

}  // namespace

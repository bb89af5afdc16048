// The DVR page's connection test against the DVR simulator on loopback: a
// reached DVR stored with its MAC, sensors and cameras (and the favourite
// and rotation rows of cameras it does not have cleaned up), each failure
// text, a DVR registered without its information, one left in editing, and
// a silent DVR timing out on a fast clock.
#include "DvrRegistrationTestSupport.h"

#include "CDvrSimulator.h"
#include "dvrlib/DvrProtocol.h"
#include "setup/CConnectProgressDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTcpServer>

namespace {

// Fixture for the DVR page's connection test. Each test starts one or more CDvrSimulator instances
// on loopback, drives the registration page through its handlers or real input, and then checks
// the stored DVR_TABLE, camera, favourite and rotation rows together with the tree, the prompts
// and the change list.
class DvrConnectionTest : public DvrRegistrationTest {
protected:
    void SetUp() override
    {
        DvrRegistrationTest::SetUp();
        // The second clock argument is 0 for every test here; TearDown puts back kResultLingerMs
        // so later fixtures start with the page's normal setting.
        CDvrRegistrationPage::SetTestClock(1000, 0);
    }
    void TearDown() override
    {
        // The clock is reset before the base TearDown runs, while the page still exists.
        CDvrRegistrationPage::SetTestClock(1000, CDvrRegistrationPage::kResultLingerMs);
        DvrRegistrationTest::TearDown();
    }

    // Builds a simulator of the given model code and variant; the three-byte MAC is taken high
    // byte first, so 0x3C4D5E becomes 3C, 4D, 5E and is later stored as "3C4D5E".
    static std::unique_ptr<CDvrSimulator> StartSimulator(BYTE model, BYTE variant, DWORD mac)
    {
        DvrSimConfig config;
        config.modelCode = model;
        config.modelVariant = variant;
        config.mac[0] = BYTE(mac >> 16);
        config.mac[1] = BYTE(mac >> 8);
        config.mac[2] = BYTE(mac);
        // Only three titles are given, so the other cameras keep the simulator's default names
        // (for example "CAM 04" on the 8-camera model).
        config.titles = {"Door", "Hall", "Stairs"};
        auto simulator = std::make_unique<CDvrSimulator>(config);
        // A failed start is reported through EXPECT, but the simulator is still returned, so the
        // calling test goes on and fails at its later checks.
        EXPECT_TRUE(simulator->Start());
        return simulator;
    }

    // A new DVR in group Outdoor, rows filled for the port.
    HTREEITEM AddDvr(WORD port, const char* password = "1234")
    {
        // OnAddDvr adds under the current node, so the group is selected in the tree and also set
        // as the page's current node.
        HTREEITEM group = Group(QStringLiteral("Outdoor"));
        Tree().SelectItem(group);
        m_page->SetCurrentNode(group);
        m_page->OnAddDvr();
        HTREEITEM node = m_page->CurrentNode();
        CPropertyListCtrl* list = m_page->List();
        // Any editor that OnAddDvr opened is closed first, so that the texts below are written
        // straight into the list.
        list->EndEditing();
        list->SetItemText(CDvrRegistrationPage::ROW_NAME, 1, QStringLiteral("Porch"));
        list->SetItemText(CDvrRegistrationPage::ROW_ADDRESS, 1, QStringLiteral("127.0.0.1"));
        list->SetItemText(CDvrRegistrationPage::ROW_LOGIN_ID, 1, QStringLiteral("admin"));
        // The password defaults to "1234", which the simulator accepts; the failure cases pass
        // "9999" to get a rejected login.
        list->SetItemText(CDvrRegistrationPage::ROW_PASSWORD, 1, QString::fromLatin1(password));
        list->SetItemText(CDvrRegistrationPage::ROW_PORT, 1, QString::number(port));
        return node;
    }

    // Slot 5 and the sensor point of favourite 0 show camera or sensor 6
    // of Lobby (A1B2C3); view point 2 of rotation 0 camera 6.
    static void ReferToCameraSix()
    {
        {
            CFavCameraTable fav;
            // The third argument opens the set for writing; index 200 is the favourite's sensor
            // point and index 5 is a camera slot.
            ASSERT_TRUE(SUCCEEDED(fav.Open(0, QStringLiteral("SELECT * FROM FAV_0 WHERE [INDEX] = 5 OR [INDEX] = 200"), true)));
            for (HRESULT hr = fav.MoveFirst(); hr == S_OK; hr = fav.MoveNext()) {
                fav.m_CamId = 6;
                // Camera type 2 marks the sensor point and 0 marks a camera slot, so the same id 6
                // means sensor 6 at index 200 and camera 6 at index 5.
                fav.m_CamType = fav.m_Index == 200 ? 2 : 0;
                ASSERT_TRUE(SUCCEEDED(fav.SetData()));
            }
            CRotationPointTable point;
            ASSERT_TRUE(SUCCEEDED(point.Open(0, QStringLiteral("SELECT * FROM POINT_0 WHERE [INDEX] = 2"), true)));
            // Rotation 0 must already hold a view point 2, otherwise the fixture is not set up as
            // the cleanup tests expect.
            ASSERT_EQ(point.MoveFirst(), S_OK);
            point.m_CamId = 6;
            ASSERT_TRUE(SUCCEEDED(point.SetData()));
        }
    }

    // Lobby opened for editing; its list.
    CPropertyListCtrl* EditLobby()
    {
        // Lobby of Building A is one of the DVRs that the base fixture has already registered; the
        // cleanup tests match its MAC A1B2C3.
        HTREEITEM node = Dvr(QStringLiteral("Building A"), QStringLiteral("Lobby"));
        EXPECT_TRUE(node);
        Tree().SelectItem(node);
        m_page->SetCurrentNode(node);
        m_page->OnEditDvr();
        return m_page->List();
    }

    // Lobby's connection rows edited to reach the simulator, then saved.
    void SaveLobbyFor(WORD port)
    {
        CPropertyListCtrl* list = EditLobby();
        list->EndEditing();
        // The name row still reads "Lobby", which shows that editing loaded the stored record and
        // did not open a blank one.
        EXPECT_EQ(list->GetItemText(CDvrRegistrationPage::ROW_NAME, 1), QStringLiteral("Lobby"));
        list->SetItemText(CDvrRegistrationPage::ROW_ADDRESS, 1, QStringLiteral("127.0.0.1"));
        list->SetItemText(CDvrRegistrationPage::ROW_LOGIN_ID, 1, QStringLiteral("admin"));
        list->SetItemText(CDvrRegistrationPage::ROW_PASSWORD, 1, QStringLiteral("1234"));
        list->SetItemText(CDvrRegistrationPage::ROW_PORT, 1, QString::number(port));
        // OnSave runs the connection test against the simulator before it stores anything.
        m_page->OnSave();
    }

    int Icon(HTREEITEM node)
    {
        // Both values start at -1, so -1 comes back if the tree writes nothing.
        int image = -1, selected = -1;
        Tree().GetItemImage(node, image, selected);
        return image;
    }

    QStringList CameraRows(const QString& mac)
    {
        QStringList rows;
        CCameraTable t;
        // A table that fails to open gives an empty list; otherwise each row reads as "index
        // name", for example "1 Door".
        if (SUCCEEDED(t.Open(mac, QString(), true)))
            for (HRESULT hr = t.MoveFirst(); hr == S_OK; hr = t.MoveNext())
                rows << QStringLiteral("%1 %2").arg(t.m_Index).arg(FieldText(t.m_CameraName));
        return rows;
    }
};

TEST_F(DvrConnectionTest, ReachedDvrIsStoredWithMacSensorsAndCameras)
{
    // Model 8 with variant 1 is the 8-camera, 4-sensor DVR, and its MAC is what identifies the
    // stored rows.
    auto simulator = StartSimulator(8, 1, 0x3C4D5E);  // 8 cameras, 4 sensors
    HTREEITEM node = AddDvr(simulator->Port());
    // The tree pane stays disabled while a DVR is being edited and is enabled again only when
    // editing ends.
    EXPECT_FALSE(m_page->Pane()->isEnabled());
    m_page->OnSave();

    EXPECT_TRUE(m_prompt->Questions().isEmpty()) << LastMessage().toStdString();
    EXPECT_FALSE(m_page->IsTestRunning());
    EXPECT_EQ(m_page->ProgressDialog(), nullptr);
    EXPECT_EQ(m_page->TestSession(), nullptr);
    // The base fixture holds three DVRs, so the new one is the fourth row, at index 3.
    const DvrRecord row = ReadDvr(3);
    EXPECT_EQ(FieldText(row.m_DvrName), QStringLiteral("Porch"));
    EXPECT_EQ(FieldText(row.m_DvrGroup), QStringLiteral("Outdoor"));
    EXPECT_EQ(FieldText(row.m_DvrMac), QStringLiteral("3C4D5E"));
    EXPECT_EQ(row.m_Sensor, 4);
    EXPECT_EQ(row.m_DvrPort, simulator->Port());
    EXPECT_EQ(CameraRows(QStringLiteral("3C4D5E")),
              QStringList({"1 Door", "2 Hall", "3 Stairs", "4 CAM 04", "5 CAM 05", "6 CAM 06", "7 CAM 07", "8 CAM 08"}));
    ASSERT_TRUE(Tree().IsItem(node));
    EXPECT_EQ(m_page->Pane()->Data(node)->index, 3);
    EXPECT_EQ(Icon(node), int(CSetupTreePane::ICON_DVR));
    EXPECT_TRUE(Tree().ItemHasChildren(node));
    EXPECT_EQ(Tree().GetItemText(node), QStringLiteral("Porch"));
    EXPECT_TRUE(m_page->Pane()->isEnabled());
    EXPECT_FALSE(m_page->SaveButton()->isEnabled());
    // The stored rows are shown again, read-only.
    EXPECT_EQ(m_page->List()->GetItemText(CDvrRegistrationPage::ROW_MAC, 1), QStringLiteral("3C4D5E"));
    // Item data 0 on the name row is what the read-only view shows after a save.
    EXPECT_EQ(m_page->List()->GetItemData(CDvrRegistrationPage::ROW_NAME), 0u);
    // Exactly one change is recorded for the save; a new DVR is described as "NEW DVR".
    ASSERT_EQ(m_dialog->Changes().size(), 1u);
    EXPECT_EQ(m_dialog->Changes().back()->description, QStringLiteral("NEW DVR"));
    EXPECT_EQ(m_dialog->Changes().back()->mac, QStringLiteral("3C4D5E"));
    // Its cameras load when it is opened.
    Tree().Expand(node, TVE_EXPAND);
    EXPECT_EQ(Tree().GetItemText(Tree().GetChildItem(node)), QStringLiteral("Door"));
}

TEST_F(DvrConnectionTest, SmallerModelClearsSlotsSensorPointsAndRotationPointsAboveItsCounts)
{
    // Slot 5, sensor point 200 and view point 2 all refer to number 6, which the 4-camera model
    // does not have.
    ReferToCameraSix();
    auto simulator = StartSimulator(7, 0, 0xA1B2C3);  // 4 cameras, 4 sensors
    SaveLobbyFor(simulator->Port());

    EXPECT_TRUE(m_prompt->Questions().isEmpty()) << LastMessage().toStdString();
    EXPECT_EQ(CameraRows(QStringLiteral("A1B2C3")).size(), 4);
    // The slot stays but is emptied, with both the DVR index and the camera id set to -1.
    EXPECT_EQ(CountWorkRows(QStringLiteral("SELECT * FROM FAV_0 WHERE [INDEX] = 5 AND DVR_INDEX = -1 AND CAM_ID = -1")), 1);
    // The sensor point is deleted, not emptied, and slot 3 keeps its camera because 3 is within
    // the model's 4 cameras.
    EXPECT_EQ(CountWorkRows(QStringLiteral("SELECT * FROM FAV_0 WHERE [INDEX] = 200")), 0);
    EXPECT_EQ(CountWorkRows(QStringLiteral("SELECT * FROM FAV_0 WHERE [INDEX] = 3 AND DVR_MAC = 'A1B2C3'")), 1);
    // The rotation loses only view point 2, which leaves two of its three points.
    EXPECT_EQ(CountWorkRows(QStringLiteral("SELECT * FROM POINT_0")), 2);
    EXPECT_EQ(CountWorkRows(QStringLiteral("SELECT * FROM POINT_0 WHERE [INDEX] = 2")), 0);
    ASSERT_EQ(m_dialog->Changes().size(), 1u);
    EXPECT_EQ(m_dialog->Changes().back()->description, QStringLiteral("Update"));
}

TEST_F(DvrConnectionTest, ModelWithoutCameraCountKeepsCamerasSlotsSensorPointsAndRotationPoints)
{
    ReferToCameraSix();
    // Model 2 reports no camera count, so Lobby's existing camera rows (indexes 0 and 1) are left
    // as they are.
    auto simulator = StartSimulator(2, 0, 0xA1B2C3);  // model 2: no camera count
    SaveLobbyFor(simulator->Port());

    EXPECT_TRUE(m_prompt->Questions().isEmpty()) << LastMessage().toStdString();
    EXPECT_EQ(CameraRows(QStringLiteral("A1B2C3")), QStringList({"0 Cam 1", "1 Cam 2"}));
    // All references to number 6 survive: the slot keeps DVR 0 and camera 6, the sensor point
    // stays, and all three view points remain.
    EXPECT_EQ(CountWorkRows(QStringLiteral("SELECT * FROM FAV_0 WHERE [INDEX] = 5 AND DVR_INDEX = 0 AND CAM_ID = 6")), 1);
    EXPECT_EQ(CountWorkRows(QStringLiteral("SELECT * FROM FAV_0 WHERE [INDEX] = 200")), 1);
    EXPECT_EQ(CountWorkRows(QStringLiteral("SELECT * FROM POINT_0")), 3);
}

TEST_F(DvrConnectionTest, EachFailureIsNamedAndAnswerDecidesRegistration)
{
    auto simulator = StartSimulator(3, 0, 0x010203);
    // The server listens on a free loopback port and is then closed, so nothing answers on that
    // port and the connect fails.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const WORD closedPort = closed.serverPort();
    closed.close();

    struct Case {
        const char* what;
        WORD loginStatus;
        bool closedPort;
        const char* password;
        const char* reason;
    };
    const Case cases[] = {
        {"wrong password", 0, false, "9999", "Confirm the user ID or password"},
        {"refused ID", DVR_STATUS_NOT_AUTHORIZED, false, "1234", "This ID is not authorized"},
        {"nobody listening", 0, true, "1234", "Socket connection error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        simulator->SetLoginStatus(c.loginStatus);
        HTREEITEM node = AddDvr(c.closedPort ? closedPort : simulator->Port(), c.password);
        // Answers are queued in order: OK for the failure message, then No to the register
        // question.
        m_prompt->AnswerMessageBox(IDOK);
        m_prompt->AnswerMessageBox(IDNO);
        // Prompts pile up across the cases, so each case counts only those that come after this
        // point.
        const int before = m_prompt->Questions().size();
        m_page->OnSave();
        const auto questions = m_prompt->Questions();
        ASSERT_EQ(questions.size(), before + 2);
        EXPECT_EQ(questions[before].text, QStringLiteral("Connection failed (%1)").arg(QString::fromLatin1(c.reason)));
        EXPECT_EQ(questions[before].flags, UINT(MB_OK));
        EXPECT_EQ(questions[before + 1].text, QStringLiteral("Do you want to register?"));
        EXPECT_EQ(questions[before + 1].flags, UINT(MB_YESNO | MB_ICONQUESTION));
        // No: still editing, nothing stored.
        EXPECT_FALSE(m_page->Pane()->isEnabled());
        EXPECT_TRUE(m_page->SaveButton()->isEnabled());
        EXPECT_EQ(m_page->TestSession(), nullptr);
        // After No, DVR_TABLE still holds only the three DVRs of the base fixture.
        EXPECT_EQ(CountWorkRows(QStringLiteral("SELECT * FROM DVR_TABLE")), 3);
        // Cancelling removes the unsaved node, so the next case starts from the same tree.
        m_page->OnCancel();
        EXPECT_FALSE(Tree().IsItem(node));
    }

    // Yes: stored without its information.
    HTREEITEM node = AddDvr(closedPort);
    m_prompt->AnswerMessageBox(IDOK);
    m_prompt->AnswerMessageBox(IDYES);
    m_page->OnSave();
    const DvrRecord row = ReadDvr(3);
    // A DVR registered without a reached connection gets the MAC "000000" and 0 sensors, and it
    // has no camera rows.
    EXPECT_EQ(FieldText(row.m_DvrMac), QStringLiteral("000000"));
    EXPECT_EQ(row.m_Sensor, 0);
    ASSERT_TRUE(Tree().IsItem(node));
    // The no-MAC icon marks such a node, and it has no children to expand.
    EXPECT_EQ(Icon(node), int(CSetupTreePane::ICON_DVR_NO_MAC));
    EXPECT_FALSE(Tree().ItemHasChildren(node));
    EXPECT_TRUE(CameraRows(QStringLiteral("000000")).isEmpty());
    EXPECT_TRUE(m_page->Pane()->isEnabled());

    // A result with no test running is ignored.
    const int before = m_prompt->Questions().size();
    // A late connect result with no test running must neither prompt nor change anything.
    m_page->OnConnectResult(0, 0);
    EXPECT_EQ(m_prompt->Questions().size(), before);
}

TEST_F(DvrConnectionTest, SilentDvrTimesOut)
{
    auto simulator = StartSimulator(3, 0, 0x010203);
    simulator->SetStall(true);
    // A first clock argument of 1 instead of 1000 lets the stalled simulator reach the timeout
    // quickly.
    CDvrRegistrationPage::SetTestClock(1, 0);
    AddDvr(simulator->Port());
    m_prompt->AnswerMessageBox(IDOK);
    m_prompt->AnswerMessageBox(IDNO);
    m_page->OnSave();
    const auto questions = m_prompt->Questions();
    // The fixture starts with no prompts, so exactly the failure message and the register question
    // are seen.
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[0].text, QStringLiteral("Connection failed (DVR connection time out error)"));
    EXPECT_FALSE(m_page->IsTestRunning());
    EXPECT_EQ(m_page->TestSession(), nullptr);
    EXPECT_EQ(CountWorkRows(QStringLiteral("SELECT * FROM DVR_TABLE")), 3);
}

TEST_F(DvrConnectionTest, ProgressDialogShowsEachDetailLineFromItsStart)
{
    auto simulator = StartSimulator(3, 0, 0x010203);
    simulator->SetStall(true);
    CDvrRegistrationPage::SetTestClock(10, 0);
    AddDvr(simulator->Port());
    m_page->List()->SetItemText(CDvrRegistrationPage::ROW_NAME, 1, QStringLiteral("Loading bay"));
    m_prompt->AnswerMessageBox(IDOK);
    m_prompt->AnswerMessageBox(IDNO);
    QString shown;
    bool fits = false;
    // Looks at the dialog once it shows, while the silent DVR keeps the test waiting.
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, m_page, [&] {
        CConnectProgressDialog* dialog = m_page->ProgressDialog();
        if (!dialog || !dialog->DetailControl() || !dialog->isVisible())
            return;
        // The timer stops on the first look at a visible dialog, so shown and fits describe the
        // dialog as it first appears.
        look.stop();
        QLabel* detail = dialog->DetailControl();
        shown = detail->text();
        const QRect box = detail->contentsRect();
        // The wrapped bounds are measured with the label's own alignment and word wrap, so a
        // clipped first or last line is detected.
        const QRect needed = detail->fontMetrics().boundingRect(box, int(detail->alignment()) | Qt::TextWordWrap, shown);
        // The text has to fit the label's contents, and the label has to lie inside the dialog.
        fits = box.contains(needed) && dialog->rect().contains(detail->geometry());
    });
    look.start();
    m_page->OnSave();
    // The detail text is two lines: the name with its group, then the address with the port in
    // brackets.
    EXPECT_EQ(shown, QStringLiteral(" Name : 'Loading bay' (Outdoor) \n IP Address/Host Name : 127.0.0.1 (%1)").arg(simulator->Port()));
    EXPECT_TRUE(fits);
}

// The DVR's rows typed as an operator types them: Ctrl+A in the port box
// replaces whatever the box held, and one click on Save with a drop-down
// list still open stores the DVR with the typed port.
TEST_F(DvrConnectionTest, TypedPortReplacesTheBoxAfterCtrlAAndOneClickOnSaveStoresIt)
{
    auto simulator = StartSimulator(2, 0, 0xA1B2C3);  // Lobby's MAC
    const QString port = QString::number(simulator->Port());
    m_dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_dialog.get()));
    CPropertyListCtrl* list = EditLobby();
    // Editing counts only once the editor exists, sits on the wanted row and has the keyboard
    // focus.
    const auto editing = [&](int row) {
        return WaitUntil([&] { return list->Editor() && list->EditedRow() == row && QApplication::focusWidget() == list->Editor(); });
    };
    WindowClick(list->viewport(), list->GetCellRect(CDvrRegistrationPage::ROW_ADDRESS, 1).center());
    ASSERT_TRUE(editing(CDvrRegistrationPage::ROW_ADDRESS));
    // Each Return commits the row and moves on, from the address through the login ID and password
    // to the port.
    for (const char* typed : {"127.0.0.1", "admin", "1234"}) {
        WindowType(m_dialog.get(), QString::fromLatin1(typed));
        WindowKey(m_dialog.get(), Qt::Key_Return);
    }
    ASSERT_TRUE(editing(CDvrRegistrationPage::ROW_PORT));
    auto* box = static_cast<QLineEdit*>(list->Editor());
    // A click at the end of the text leaves the caret there, nothing selected.
    WindowClick(box, QPoint(box->width() - 3, box->height() / 2));
    ASSERT_FALSE(box->hasSelectedText());
    ASSERT_FALSE(box->text().isEmpty());
    WindowKey(m_dialog.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box->selectedText(), box->text()) << "Ctrl+A selects the box's text";
    WindowType(m_dialog.get(), port);
    EXPECT_EQ(box->text(), port);

    // Enter to the description, Tab to Auto Login, whose list drops open.
    WindowKey(m_dialog.get(), Qt::Key_Return);
    ASSERT_TRUE(editing(CDvrRegistrationPage::ROW_DESCRIPTION));
    WindowKey(m_dialog.get(), Qt::Key_Tab);
    // Tab from the description moves to Auto Login, whose drop-down is open while Save is clicked.
    ASSERT_TRUE(WaitUntil([&] { return list->EditedRow() == CDvrRegistrationPage::ROW_AUTO_LOGIN && QApplication::activePopupWidget(); }));
    WindowClick(m_page->SaveButton());
    // The Save button turns disabled only when editing ends, so a single click has to close the
    // popup and also save.
    EXPECT_TRUE(WaitUntil([&] { return !m_page->SaveButton()->isEnabled(); })) << "one click on Save ends the editing";
    const DvrRecord row = ReadDvr(0);
    EXPECT_EQ(FieldText(row.m_DvrAddr), QStringLiteral("127.0.0.1"));
    // The port was typed over Lobby's old value, so a match here shows that the Ctrl+A replacement
    // was stored.
    EXPECT_EQ(row.m_DvrPort, simulator->Port()) << "the typed port is stored";
    EXPECT_TRUE(m_prompt->Questions().isEmpty()) << LastMessage().toStdString();
}

}  // namespace

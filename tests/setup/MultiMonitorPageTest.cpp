// The Multi-Monitor page: the display number of each role, the save rules
// of the roles (one display per role, one event screen, no rotation on the
// event screen), and the page's setup, save and rotation drop on the user's
// row of the work copy, with three displays of its own.
#include "setup/CMultiMonitorPage.h"
#include "setup/CSetupDialog.h"
#include "setup/SetupMessages.h"

#include "SetupTestSupport.h"

#include <QPushButton>

namespace {

using Assignment = CMultiMonitorPage::Assignment;

// Gives the display number (index plus one) for each role in order: main, multi-monitor 1,
// multi-monitor 2.
TEST(MultiMonitorRules, RoleDisplayNumbers)
{
    struct Case {
        int displays, primary;
        std::vector<int> numbers;
    } cases[] = {{0, 0, {}},         {1, 0, {1}},          {2, 0, {1, 2}},       {2, 1, {2, 1}},
                 {3, 0, {1, 2, 3}},  {3, 1, {2, 3, 1}},    {3, 2, {3, 1, 2}},    {4, 3, {4, 1, 2}}};
    // The main role takes the primary display, and the other roles follow it in turn, wrapping
    // round; with 3 displays and primary 1 this gives {2, 3, 1}, and with 4 displays and primary 3
    // it gives {4, 1, 2}, three numbers for three roles.
    for (const Case& c : cases)
        EXPECT_EQ(CMultiMonitorPage::RoleDisplayNumbers(c.displays, c.primary), c.numbers) << c.displays << " " << c.primary;
}

TEST(MultiMonitorRules, SaveRules)
{
    using P = CMultiMonitorPage;
    // Assignment holds main, event, ext1 and ext2 as display indices, where -1 means none, plus
    // one rotation per role; chosen 0 means "Not Use", and chosen n stores display index n-1, as
    // the cases show.
    struct Case {
        const char* what;
        Assignment before;
        int role;
        bool primary;
        int node, chosen;
        bool event;
        int rotation;
        P::SaveResult result;
        Assignment after;
    } cases[] = {
        {"main: rotation only", {1, -1, 2, 0, {-1, -1, -1}}, P::ROLE_MAIN, true, 2, 0, false, 4, P::SAVE_DONE, {1, -1, 2, 0, {4, -1, -1}}},
        {"ext1 takes ext2's display", {1, -1, 2, 0, {-1, -1, -1}}, P::ROLE_EXT1, false, 3, 1, false, -1, P::SAVE_DONE, {1, -1, 0, -1, {-1, -1, -1}}},
        {"ext2 on the main display", {1, -1, 2, 0, {-1, -1, -1}}, P::ROLE_EXT2, false, 1, 2, false, -1, P::SAVE_DUPLICATE_DISPLAY, {1, -1, 2, 0, {-1, -1, -1}}},
        {"event moves to ext1", {1, 1, 2, 0, {-1, -1, -1}}, P::ROLE_EXT1, false, 3, 3, true, -1, P::SAVE_DONE, {1, 2, 2, 0, {-1, -1, -1}}},
        {"event on an unused role", {1, 1, 2, 0, {-1, -1, -1}}, P::ROLE_EXT1, false, 3, 0, true, -1, P::SAVE_DONE, {1, -1, -1, 0, {-1, -1, -1}}},
        {"event with a rotation", {1, 1, 2, 0, {-1, -1, -1}}, P::ROLE_EXT1, false, 3, 3, true, 5, P::SAVE_DUPLICATE_EVENT, {1, 1, 2, 0, {-1, -1, -1}}},
        {"event taken off its role", {1, 2, 2, 0, {-1, -1, -1}}, P::ROLE_EXT1, false, 3, 3, false, -1, P::SAVE_DONE, {1, -1, 2, 0, {-1, -1, -1}}},
        {"event elsewhere stays", {1, 1, 2, 0, {-1, -1, -1}}, P::ROLE_EXT1, false, 3, 3, false, 6, P::SAVE_DONE, {1, 1, 2, 0, {-1, 6, -1}}},
        {"ext1 not used", {1, -1, 2, 0, {-1, 3, -1}}, P::ROLE_EXT1, false, 3, 0, false, -1, P::SAVE_DONE, {1, -1, -1, 0, {-1, -1, -1}}},
    };
    for (const Case& c : cases) {
        // Works on a copy, so a refused save can be checked against the unchanged row.
        Assignment row = c.before;
        EXPECT_EQ(P::ApplySave(row, c.role, c.primary, c.node, c.chosen, c.event, c.rotation), c.result) << c.what;
        EXPECT_EQ(row.main, c.after.main) << c.what;
        EXPECT_EQ(row.event, c.after.event) << c.what;
        EXPECT_EQ(row.ext1, c.after.ext1) << c.what;
        EXPECT_EQ(row.ext2, c.after.ext2) << c.what;
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(row.rot[r], c.after.rot[r]) << c.what << " rot " << r;
    }
}

class MultiMonitorPageTest : public SetupTest {
protected:
    // Stored values are display indices, and the numbers shown are index plus one; "b" is the
    // primary at index 1, so main = 1 is display 2.
    void SetUp() override
    {
        SetupTest::SetUp();
        FillInstallation();
        // The guard: main on display 2 (the primary), multi-monitor 1 on 3,
        // multi-monitor 2 on 1, the event screen on 3, no rotations.
        CUserTable t;
        ASSERT_TRUE(SUCCEEDED(t.Open(QStringLiteral("SELECT * FROM USER_TABLE WHERE INDEX = 1"), true)));
        t.m_Main = 1;
        t.m_Ext1 = 2;
        t.m_Ext2 = 0;
        t.m_Event = 2;
        t.m_Rot0 = t.m_Rot1 = t.m_Rot2 = -1;
        ASSERT_EQ(t.SetData(), S_OK);
        m_dialog = std::make_unique<CSetupDialog>(nullptr, SetupUser{0, QStringLiteral("guard"), QString(), true});
        m_dialog->setWindowTitle(QStringLiteral("Multi-Monitor"));
        m_page = std::make_unique<CMultiMonitorPage>(m_dialog.get());
        // Three displays, with the middle one primary, so that the roles come out as 2, 3, 1.
        m_page->SetDisplays({{"a", "Left card", 0, 1280, 1024},
                             {"b", "Middle card", DisplayDeviceEntry::kPrimaryDevice, 1920, 1080},
                             {"c", "Right card", 0, 800, 600}});
    }
    // The page is destroyed before the dialog it was built on.
    void TearDown() override
    {
        m_page.reset();
        m_dialog.reset();
        SetupTest::TearDown();
    }
    // Reads the user's row back from the table, so that each check sees what was written.
    Assignment Stored()
    {
        Assignment a;
        CUserTable t;
        EXPECT_TRUE(SUCCEEDED(t.Open(QStringLiteral("SELECT * FROM USER_TABLE WHERE INDEX = 1"), true)));
        a.main = t.m_Main;
        a.event = t.m_Event;
        a.ext1 = t.m_Ext1;
        a.ext2 = t.m_Ext2;
        a.rot[0] = t.m_Rot0;
        a.rot[1] = t.m_Rot1;
        a.rot[2] = t.m_Rot2;
        return a;
    }
    // Ends any open edit, sets column 1 of the row, and sends the change message as a user edit
    // would.
    void Choose(int row, const QString& text)
    {
        m_page->List().EndEditing();
        m_page->List().SetItemText(row, 1, text);
        m_page->SendMessage(UM_PROPLIST_CHANGED, WPARAM(row), 1);
    }
    QString Cell(int row) { return m_page->List().GetItemText(row, 1); }

    std::unique_ptr<CSetupDialog> m_dialog;
    std::unique_ptr<CMultiMonitorPage> m_page;
};

TEST_F(MultiMonitorPageTest, RolesShowTheirDisplaysAndSaveFollowsTheRules)
{
    ASSERT_EQ(m_page->UserIndex(), 1);
    CTreeCtrl& tree = m_page->MonitorTree();
    ASSERT_NE(m_page->RoleNode(2), nullptr);
    EXPECT_EQ(tree.GetItemText(m_page->RoleNode(0)), "Main Monitor");
    // Each role node's item data is the display number of its role.
    EXPECT_EQ(tree.GetItemData(m_page->RoleNode(0)), 2u);
    EXPECT_EQ(tree.GetItemData(m_page->RoleNode(1)), 3u);
    EXPECT_EQ(tree.GetItemData(m_page->RoleNode(2)), 1u);

    tree.SelectItem(m_page->RoleNode(1));
    // The rows are display number, card name, resolution, event screen use and rotation.
    ASSERT_EQ(m_page->List().GetItemCount(), 5);
    EXPECT_EQ(Cell(0), "3");
    EXPECT_EQ(Cell(1), "Right card");
    EXPECT_EQ(Cell(2), "800 x 600");
    EXPECT_EQ(Cell(3), "Use");
    EXPECT_EQ(Cell(4), "Not Use");
    // The primary display, number 2, is left out because the main role keeps it.
    EXPECT_EQ(m_page->Choices(0), QStringList({"Not Use", "1", "3"})) << "never the primary display";
    EXPECT_EQ(m_page->Choices(4), QStringList({"Not Use", "Night"}));

    // The main role's display cannot be changed.
    tree.SelectItem(m_page->RoleNode(0));
    m_page->OnSetupMonitor();
    EXPECT_TRUE(m_page->IsSetup());
    // Row 0 has no editor, so the main display cannot change; row 3 is a drop-down.
    EXPECT_EQ(m_page->List().GetItemData(0), 0u);
    EXPECT_EQ(m_page->List().GetItemData(3), DWORD(kPropertyDropDown));

    // Multi-Monitor 1 takes display 1 from Multi-Monitor 2 and the event
    // screen with it.
    tree.SelectItem(m_page->RoleNode(1));
    EXPECT_FALSE(m_page->IsSetup()) << "another role drops the setup";
    m_page->OnSetupMonitor();
    EXPECT_EQ(m_page->List().GetItemData(0), DWORD(kPropertyDropDown));
    // Choosing a display refreshes the name and resolution rows from that display.
    Choose(0, QStringLiteral("1"));
    EXPECT_EQ(Cell(1), "Left card");
    EXPECT_EQ(Cell(2), "1280 x 1024");
    Choose(3, QStringLiteral("Use"));
    ASSERT_TRUE(m_page->OnSave());
    Assignment a = Stored();
    // Display 1 is index 0, so ext2, which held it, is set to -1; the event screen moves to ext1's
    // display because row 3 was "Use".
    EXPECT_EQ(a.ext1, 0);
    EXPECT_EQ(a.ext2, -1);
    EXPECT_EQ(a.event, 0);
    EXPECT_EQ(a.main, 1);

    // A rotation on the event screen is refused, and nothing is written.
    tree.SelectItem(m_page->RoleNode(1));
    m_page->OnSetupMonitor();
    Choose(4, QStringLiteral("Night"));
    // The refusal asks one question, puts the rotation cell back and writes nothing.
    EXPECT_FALSE(m_page->OnSave());
    ASSERT_EQ(m_prompt->Questions().size(), 1);
    EXPECT_EQ(m_prompt->Questions()[0].text, "Duplicated setup error");
    EXPECT_EQ(Cell(4), "Not Use");
    EXPECT_EQ(Stored().rot[1], -1);

    // "Not Use" for the display empties every row and stores -1.
    Choose(0, QStringLiteral("Not Use"));
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(Cell(r), "Not Use") << r;
    ASSERT_TRUE(m_page->OnSave());
    EXPECT_EQ(Stored().ext1, -1);
    // Taking ext1 off its display leaves the stored event screen at display index 0.
    EXPECT_EQ(Stored().event, 0) << "the event screen is a display of its own";
}

TEST_F(MultiMonitorPageTest, ARotationDroppedOnARoleRunsThere)
{
    CTreeCtrl& rotations = m_page->RotationTree();
    HTREEITEM root = rotations.GetRootItem();
    ASSERT_NE(root, nullptr);
    // Children are loaded on demand, first the rotations under the root and then the points under
    // "Night".
    m_page->LoadRotationChildren(root);
    HTREEITEM night = rotations.GetChildItem(root);
    ASSERT_NE(night, nullptr);
    EXPECT_EQ(rotations.GetItemText(night), "Night");
    m_page->LoadRotationChildren(night);
    EXPECT_NE(rotations.GetChildItem(night), nullptr) << "the rotation's points";

    CTreeCtrl& tree = m_page->MonitorTree();
    tree.Expand(m_page->RoleNode(0), TVE_EXPAND);
    HTREEITEM line = tree.GetChildItem(m_page->RoleNode(0));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(tree.GetItemText(line), "Monitor : 2");
    // A display line under a role node counts as the role itself, so the drop stores rotation
    // index 0 for main.
    EXPECT_TRUE(m_page->DropRotation(night, line)) << "a line stands for its role";
    EXPECT_EQ(Stored().rot[0], 0);
    // Multi-monitor 1 holds the event screen, so a rotation dropped on it is refused.
    EXPECT_FALSE(m_page->DropRotation(night, m_page->RoleNode(1))) << "the event screen's role takes none";
    EXPECT_EQ(Stored().rot[1], -1);
    // A point under a rotation is not a rotation, so dropping it is refused.
    EXPECT_FALSE(m_page->DropRotation(rotations.GetChildItem(night), m_page->RoleNode(2))) << "only rotations";
}

}  // namespace

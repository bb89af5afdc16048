// The favourite setup page on the work copy of a small installation: new
// favourites and their INDEX reuse, the slot fills and moves of a drop, the
// delete cascade, refused renames and the emptying of slotRows.
#include "setup/CFavoriteSetupPage.h"
#include "setup/CSetupDialog.h"
#include "setup/SetupPages.h"


#include "SetupTestSupport.h"

namespace {


QString Slot(int favorite, int slot)
{
    const QStringList rows = WorkCopyRows(QStringLiteral("SELECT DVR_INDEX, DVR_MAC, CAM_ID, POS_X, POS_Y, CAM_NAME FROM FAV_%1 WHERE INDEX = ?").arg(favorite),
                                  {slot});
    return rows.value(0);
}

class FavoriteSetupPageTest : public SetupTest {
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        FillInstallation();
        m_dialog = std::make_unique<CSetupDialog>(nullptr, SetupUser{1, QStringLiteral("admin"), QString(), true});
        m_page = std::make_unique<CFavoriteSetupPage>(m_dialog.get());
        m_tree = &m_page->Assignments()->Tree();
        m_tree->Expand(m_page->FavoriteRoot(), TVE_EXPAND);
    }
    void TearDown() override
    {
        m_page.reset();
        m_dialog.reset();
        SetupTest::TearDown();
    }

    HTREEITEM SlotNode(int favorite, int slot)
    {
        HTREEITEM fav = m_page->FindFavoriteNode(favorite);
        m_tree->Expand(fav, TVE_EXPAND);
        for (HTREEITEM node = m_tree->GetChildItem(fav); node; node = m_tree->GetNextSiblingItem(node))
            if (m_page->Assignments()->Data(node)->order == slot)
                return node;
        return nullptr;
    }
    // Lobby (DVR 0) and its camera nodes "Cam 1", "Cam 2".
    HTREEITEM Lobby()
    {
        CSetupTreePane* dvrs = m_page->Source();
        HTREEITEM root = dvrs->Tree().GetRootItem();
        dvrs->Tree().Expand(root, TVE_EXPAND);
        HTREEITEM group = dvrs->FindItemByName(QStringLiteral("Building A"), root, 0);
        dvrs->Tree().Expand(group, TVE_EXPAND);
        HTREEITEM lobby = dvrs->FindItemByName(QStringLiteral("Lobby"), group, 0);
        dvrs->Tree().Expand(lobby, TVE_EXPAND);
        return lobby;
    }
    HTREEITEM Camera(int n) { return m_page->Source()->FindItemByName(QStringLiteral("Cam %1").arg(n), Lobby(), 0); }

    std::unique_ptr<CSetupDialog> m_dialog;
    std::unique_ptr<CFavoriteSetupPage> m_page;
    CTreeCtrl* m_tree = nullptr;
};

TEST_F(FavoriteSetupPageTest, NewFavoritesTakeTheFirstFreeIndexAndAFreeName)
{
    EXPECT_EQ(CFavoriteSetupPage::NewFavoriteIndex(), 2);
    HTREEITEM first = m_page->AddFavorite();
    ASSERT_TRUE(first);
    m_tree->EndEditLabelNow(TRUE);
    EXPECT_EQ(m_tree->GetItemText(first), QStringLiteral("NEW FAV 0"));
    EXPECT_EQ(m_page->Assignments()->Data(first)->favIndex, 2);
    // 25 empty slotRows on the default grid.
    const QStringList slotRows = WorkCopyRows(QStringLiteral("SELECT INDEX, DVR_INDEX, CAM_ID, POS_X, POS_Y, CAM_TYPE, CAM_NAME FROM FAV_2 ORDER BY INDEX"));
    ASSERT_EQ(slotRows.size(), 25);
    EXPECT_EQ(slotRows[0], QStringLiteral("0|-1|-1|80|60|0|"));
    EXPECT_EQ(slotRows[4], QStringLiteral("4|-1|-1|480|60|0|"));
    EXPECT_EQ(slotRows[5], QStringLiteral("5|-1|-1|80|100|0|"));
    EXPECT_EQ(slotRows[24], QStringLiteral("24|-1|-1|480|220|0|"));

    // A name already used (without case and blanks) is skipped.
    ASSERT_TRUE(CFavoriteSetupPage::RenameFavorite(QStringLiteral("Parking"), QStringLiteral("new fav1")));
    m_page->RefreshTrees();
    HTREEITEM second = m_page->AddFavorite();
    m_tree->EndEditLabelNow(TRUE);
    EXPECT_EQ(m_tree->GetItemText(second), QStringLiteral("NEW FAV 2"));
    EXPECT_EQ(m_page->Assignments()->Data(second)->favIndex, 3);

    // A deleted INDEX is used again.
    CFavoriteSetupPage::DeleteFavorite(1);
    EXPECT_EQ(CFavoriteSetupPage::NewFavoriteIndex(), 1);
}

TEST_F(FavoriteSetupPageTest, DropsFillAndMoveSlots)
{
    // A new favourite: its slots stand on the default grid.
    ASSERT_TRUE(CFavoriteSetupPage::CreateFavorite(2, QStringLiteral("Dock")));
    m_page->RefreshTrees();
    // A camera already in a slot moves: its old slot is emptied at its
    // default place, the new slot keeps its own place.
    m_page->DropOn(Camera(1), SlotNode(2, 3));
    EXPECT_EQ(Slot(2, 3), QStringLiteral("0|A1B2C3|0|380|60|CAM-00_Lobby"));
    m_page->DropOn(Camera(1), SlotNode(2, 7));
    EXPECT_EQ(Slot(2, 3), QStringLiteral("-1||-1|380|60|"));
    EXPECT_EQ(Slot(2, 7), QStringLiteral("0|A1B2C3|0|280|100|CAM-00_Lobby"));
    EXPECT_EQ(m_tree->GetItemText(SlotNode(2, 3)), QStringLiteral("4"));
    EXPECT_EQ(m_tree->GetItemText(SlotNode(2, 7)), QStringLiteral("CAM-00_Lobby"));
    // Onto its own slot: emptied, then placed again at the default place.
    m_page->DropOn(Camera(1), SlotNode(2, 7));
    EXPECT_EQ(Slot(2, 7), QStringLiteral("0|A1B2C3|0|280|100|CAM-00_Lobby"));

    // A DVR on slot 24: its cameras run until the slotRows do.
    m_page->DropOn(Lobby(), SlotNode(2, 24));
    EXPECT_EQ(Slot(2, 24), QStringLiteral("0|A1B2C3|0|480|220|CAM-00_Lobby"));
    EXPECT_EQ(Slot(2, 7), QStringLiteral("-1||-1|280|100|"));
    EXPECT_EQ(WorkCopyRows(QStringLiteral("SELECT INDEX FROM FAV_2 WHERE CAM_ID = 1 AND DVR_MAC = 'A1B2C3'")).size(), 0);

    // A DVR on a favourite fills from its first slot.
    m_page->DropOn(Lobby(), m_page->FindFavoriteNode(2));
    EXPECT_EQ(Slot(2, 0), QStringLiteral("0|A1B2C3|0|80|60|CAM-00_Lobby"));
    EXPECT_EQ(Slot(2, 1), QStringLiteral("0|A1B2C3|1|180|60|CAM-01_Lobby"));
    EXPECT_EQ(Slot(2, 24), QStringLiteral("-1||-1|480|220|"));
}

TEST_F(FavoriteSetupPageTest, DeleteCascadesThroughUsersRotationsAndLinks)
{
    ASSERT_EQ(CFavoriteSetupPage::CreateFavorite(2, QStringLiteral("Dock")), true);
    CDbSession s;
    ASSERT_EQ(OpenDatabase(MainDatabasePath(true), DatabasePassword(), s), S_OK);
    // A view point of favourite 0 in rotation 0, a link to it from favourite 2.
    ASSERT_EQ(s.Execute(QStringLiteral("INSERT INTO POINT_0 (INDEX, DVRFAV, CAM_ID, TYPE, TIME) VALUES (3, 0, -1, 2, 10)")), S_OK);
    ASSERT_EQ(s.Execute(QStringLiteral("INSERT INTO FAV_2 (INDEX, DVR_INDEX, DVR_MAC, CAM_ID, POS_X, POS_Y, CAM_TYPE, CAM_IMG, CAM_NAME) "
                                       "VALUES (100, 0, '', -1, 5, 5, 1, 0, '')")),
              S_OK);
    CloseDatabase(s);

    m_tree->SelectItem(m_page->FindFavoriteNode(0));
    ASSERT_TRUE(m_page->DesignButton()->isEnabled());
    m_prompt->AnswerMessageBox(IDYES);
    m_page->DeleteFavoriteNode(m_page->FindFavoriteNode(0));
    EXPECT_FALSE(m_page->FindFavoriteNode(0));
    // Nothing is left chosen for the map buttons to act on.
    EXPECT_FALSE(m_page->DesignButton()->isEnabled());
    EXPECT_FALSE(m_page->DeleteMapButton()->isEnabled());
    EXPECT_EQ(WorkCopyRows(QStringLiteral("SELECT INDEX FROM FAVORITE_TABLE ORDER BY INDEX")), (QStringList{"1", "2"}));
    EXPECT_EQ(WorkCopyRows(QStringLiteral("SELECT INDEX FROM FAV_0")), QStringList{QStringLiteral("<no table>")});
    EXPECT_TRUE(WorkCopyRows(QStringLiteral("SELECT FAV_INDEX FROM USERFAV_1 WHERE FAV_INDEX = 0")).isEmpty());
    EXPECT_EQ(WorkCopyRows(QStringLiteral("SELECT INDEX FROM POINT_0 ORDER BY INDEX")), (QStringList{"0", "1", "2"}));
    EXPECT_TRUE(WorkCopyRows(QStringLiteral("SELECT INDEX FROM FAV_2 WHERE CAM_TYPE = 1")).isEmpty());
    EXPECT_EQ(WorkCopyRows(QStringLiteral("SELECT INDEX FROM FAV_2")).size(), 25);
    EXPECT_EQ(CFavoriteSetupPage::NewFavoriteIndex(), 0);
}

TEST_F(FavoriteSetupPageTest, RenamesAreCheckedAndCopied)
{
    HTREEITEM entrance = m_page->FindFavoriteNode(0);
    const struct {
        const char* text;
        bool taken;
    } cases[] = {{"ENTRANCE", false}, {"En trance", false}, {"   ", false}, {"", false}, {"parking", false}, {"Front door", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(m_page->EndRename(entrance, QString::fromLatin1(c.text)), c.taken);
    }
    EXPECT_EQ(m_tree->GetItemText(entrance), QStringLiteral("Front door"));
    EXPECT_EQ(WorkCopyRows(QStringLiteral("SELECT FAV_NAME, FAV_IMG FROM USERFAV_1 WHERE FAV_INDEX = 0")), QStringList{QStringLiteral("Front door|entrance.png")});

    // Delete E-Map empties the picture here and in the users' copies.
    m_prompt->AnswerMessageBox(IDYES);
    m_page->DeleteEMap(entrance);
    EXPECT_EQ(WorkCopyRows(QStringLiteral("SELECT FAV_IMG FROM FAVORITE_TABLE WHERE INDEX = 0")), QStringList{QString()});
    EXPECT_EQ(WorkCopyRows(QStringLiteral("SELECT FAV_IMG FROM USERFAV_1 WHERE FAV_INDEX = 0")), QStringList{QString()});
    EXPECT_EQ(m_page->Assignments()->Data(entrance)->order, 0);
}

TEST_F(FavoriteSetupPageTest, DeleteKeyOnAFavoriteEmptiesItsSlotsAndNames)
{
    HTREEITEM entrance = m_page->FindFavoriteNode(0);
    m_tree->Expand(entrance, TVE_EXPAND);
    m_prompt->AnswerMessageBox(IDYES);
    m_page->DeleteAssignment(entrance);
    EXPECT_TRUE(m_page->FindFavoriteNode(0));
    const QStringList slotRows = WorkCopyRows(QStringLiteral("SELECT DVR_INDEX, CAM_ID, POS_X, POS_Y, CAM_NAME FROM FAV_0 WHERE INDEX < 25 ORDER BY INDEX"));
    ASSERT_EQ(slotRows.size(), 25);
    EXPECT_EQ(slotRows[0], QStringLiteral("-1|-1|80|60|"));
    EXPECT_EQ(slotRows[24], QStringLiteral("-1|-1|480|220|"));
    // Links and sensors stay.
    EXPECT_EQ(WorkCopyRows(QStringLiteral("SELECT INDEX FROM FAV_0 WHERE INDEX >= 100 ORDER BY INDEX")), (QStringList{"100", "101", "200"}));
    EXPECT_EQ(m_tree->GetItemText(SlotNode(0, 0)), QStringLiteral("1"));

    // One slot of several selected: each emptied, also its name.
    m_page->DropOn(Camera(2), SlotNode(0, 5));
    m_page->DropOn(Camera(1), SlotNode(0, 9));
    m_page->Assignments()->AddToSelection(SlotNode(0, 5));
    m_page->Assignments()->AddToSelection(SlotNode(0, 9));
    m_prompt->AnswerMessageBox(IDYES);
    m_page->DeleteCamera(SlotNode(0, 1));
    EXPECT_EQ(Slot(0, 5), QStringLiteral("-1||-1|80|100|"));
    EXPECT_EQ(Slot(0, 9), QStringLiteral("-1||-1|480|100|"));
    EXPECT_TRUE(m_prompt->Questions().last().text.endsWith(QStringLiteral("(2)")));
}

}  // namespace

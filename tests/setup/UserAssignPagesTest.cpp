// The three user assignment pages against a real work copy: the results of
// AssignDvr, drops of DVRs, groups, favourites and rotations onto users,
// removal of one, several or all assignments, the bounded wait for a new
// table, and a drag driven by the mouse.
#include "setup/CSetupDialog.h"
#include "setup/CUserDvrPage.h"
#include "setup/CUserFavoritePage.h"
#include "setup/CUserRotationPage.h"
#include "setup/SetupMessages.h"

#include "controls/VirtualKeys.h"
#include "db/RecordLoaders.h"

#include "lang/LanguageFile.h"

#include "SetupTestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtTest/QTest>

namespace {

struct DvrRow {
    int dvr;
    QString mac;
    int order;
    bool operator==(const DvrRow&) const = default;
};

std::vector<DvrRow> UserDvrRows(int user)
{
    std::vector<DvrRow> rows;
    CUserDvrTable t;
    if (FAILED(t.Open(user, QStringLiteral("SELECT * FROM USERDVR_%1 ORDER BY DVR_INDEX ASC").arg(user), true)))
        return rows;
    for (HRESULT hr = t.MoveFirst(); hr == S_OK; hr = t.MoveNext())
        rows.push_back({t.m_DvrIndex, FieldText(t.m_DvrMac), t.m_DvrOrder});
    return rows;
}

std::vector<int> Keys(const QString& table, const char* column)
{
    std::vector<int> keys;
    CDbSession s;
    if (FAILED(OpenDatabase(MainDatabasePath(true), DatabasePassword(), s)))
        return keys;
    CDbStatement st;
    if (SUCCEEDED(st.Prepare(s, QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(QLatin1String(column), table)))) {
        while (st.Step() == S_OK)
            keys.push_back(static_cast<int>(st.Int(0)));
    }
    st.Finalize();
    CloseDatabase(s);
    return keys;
}

class UserAssignPagesTest : public SetupTest {
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        FillInstallation();
        // Outdoor gets a DVR with Lobby's MAC and one without a MAC; Annex a
        // DVR with Yard's MAC.
        AddDvr(3, "Clone", "Outdoor", "A1B2C3", true);
        AddDvr(4, "Spare", "Outdoor", "000000", true);
        AddDvr(5, "Twin", "Annex", "D4E5F6", true);
        // The guard's rows carry their DVRs' MAC texts, as assigned rows do.
        CUserDvrTable rows;
        ASSERT_TRUE(SUCCEEDED(rows.Open(1, QString(), true)));
        for (HRESULT hr = rows.MoveFirst(); hr == S_OK; hr = rows.MoveNext()) {
            SetFieldText(rows.m_DvrMac, LoadDvrMac(rows.m_DvrIndex, true));
            ASSERT_TRUE(SUCCEEDED(rows.SetData()));
        }
        SetSetupPageFactory([](SetupPageKind kind, QWidget* dialog) { return new CSetupPage(dialog, SetupPageAt(kind).templateId); });
        m_dialog = std::make_unique<CSetupDialog>(nullptr, SetupUser{1, QStringLiteral("admin"), QString(), true});
        m_dialog->setWindowTitle(QStringLiteral("User-DVR Assignment"));
    }
    void TearDown() override
    {
        m_dialog.reset();
        SetSetupPageFactory(nullptr);
        CUserAssignPage::SetTableWait(30, 100);
        SetupTest::TearDown();
    }

    static HTREEITEM Open(CSetupTreePane* pane, HTREEITEM node)
    {
        pane->Tree().Expand(node, TVE_EXPAND);
        return node;
    }
    static HTREEITEM Child(CSetupTreePane* pane, HTREEITEM parent, const QString& label)
    {
        Open(pane, parent);
        return pane->FindItemByName(label, parent, 0);
    }
    static QStringList Labels(CSetupTreePane* pane, HTREEITEM parent)
    {
        QStringList labels;
        for (HTREEITEM c = pane->Tree().GetChildItem(parent); c; c = pane->Tree().GetNextSiblingItem(c))
            labels << pane->Tree().GetItemText(c);
        return labels;
    }
    static HTREEITEM Root(CSetupTreePane* pane) { return pane->Tree().GetRootItem(); }
    QStringList Messages() const
    {
        QStringList texts;
        for (const PromptQuestion& q : m_prompt->Questions())
            texts << q.text;
        return texts;
    }

    std::unique_ptr<CSetupDialog> m_dialog;
};

TEST_F(UserAssignPagesTest, AssignDvrResults)
{
    // User 1 holds Yard (D4E5F6) and Lobby (A1B2C3); user 0 has no table yet.
    const struct {
        int user, dvr, result;
    } cases[] = {
        {1, 2, 0},   // assigned already
        {1, 3, -1},  // Clone has Lobby's MAC
        {1, 1, 1},   // no MAC of its own
        {1, 4, 1},   // a second DVR without a MAC
        {1, 5, -1},  // Twin has Yard's MAC
        {0, 3, 1},   // the table is made on the first assignment
        {0, 0, -1},  // Lobby after Clone
        {0, 3, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CUserDvrPage::AssignDvr(c.user, c.dvr), c.result) << "user " << c.user << ", DVR " << c.dvr;
    const std::vector<DvrRow> one = {{0, "A1B2C3", 0}, {1, "000000", 0}, {2, "D4E5F6", 0}, {4, "000000", 0}};
    EXPECT_EQ(UserDvrRows(1), one);
    EXPECT_EQ(UserDvrRows(0), (std::vector<DvrRow>{{3, "A1B2C3", 0}}));

    CUserDvrPage::UnassignDvr(1, 4);
    CUserDvrPage::UnassignDvr(1, 9);  // not there: nothing
    EXPECT_EQ(UserDvrRows(1).size(), 3u);
}

TEST_F(UserAssignPagesTest, TheWaitForANewTableIsBounded)
{
    CUserAssignPage::SetTableWait(3, 1);
    CDbSession s;
    ASSERT_TRUE(CUserAssignPage::OpenWorkCopy(s));
    int made = 0;
    EXPECT_FALSE(CUserAssignPage::MakeUserTable(s, QStringLiteral("USERDVR_7"), [&](CDbSession&) { return ++made, false; }));
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(CUserAssignPage::TakeTableFailure());
    EXPECT_FALSE(CUserAssignPage::TakeTableFailure());
    EXPECT_TRUE(CUserAssignPage::MakeUserTable(s, QStringLiteral("USERDVR_7"), [](CDbSession& x) { return CreateUserDvrTable(x, 7); }));
    EXPECT_FALSE(CUserAssignPage::TakeTableFailure());
    CloseDatabase(s);
}

TEST_F(UserAssignPagesTest, DvrPageDropsDvrsAndGroupsOntoUsers)
{
    CUserDvrPage page(m_dialog.get());
    CSetupTreePane* src = page.Source();
    CSetupTreePane* dst = page.Assignments();
    HTREEITEM dvrRoot = Open(src, Root(src));
    HTREEITEM buildingA = Child(src, dvrRoot, QStringLiteral("Building A"));
    HTREEITEM outdoor = Child(src, dvrRoot, QStringLiteral("Outdoor"));
    HTREEITEM annex = Child(src, dvrRoot, QStringLiteral("Annex"));
    HTREEITEM users = Open(dst, Root(dst));
    HTREEITEM admin = Child(dst, users, QStringLiteral("admin"));
    HTREEITEM guard = Child(dst, users, QStringLiteral("guard"));

    // The information list shows the chosen DVR.
    src->Tree().SelectItem(Child(src, buildingA, QStringLiteral("Lobby")));
    ASSERT_EQ(page.InfoList().GetItemCount(), 9);
    EXPECT_EQ(page.InfoList().GetItemText(0, 1), QStringLiteral("Lobby"));
    EXPECT_EQ(page.InfoList().GetItemData(3), DWORD(kPropertyMac));
    src->Tree().SelectItem(buildingA);
    EXPECT_EQ(page.InfoList().GetItemCount(), 0);

    // The root and nothing at all take no drop.
    page.DropOn(buildingA, users);
    page.DropOn(buildingA, nullptr);
    EXPECT_TRUE(UserDvrRows(0).empty());

    // A group: every DVR, one group node.
    page.DropOn(buildingA, admin);
    EXPECT_EQ(UserDvrRows(0), (std::vector<DvrRow>{{0, "A1B2C3", 0}, {1, "000000", 0}}));
    EXPECT_EQ(Labels(dst, admin), QStringList{QStringLiteral("Building A")});
    HTREEITEM adminA = Child(dst, admin, QStringLiteral("Building A"));
    EXPECT_EQ(Labels(dst, adminA), (QStringList{QStringLiteral("Lobby"), QStringLiteral("Gate")}));
    EXPECT_EQ(dst->Tree().GetSelectedItem(), adminA);

    // Onto a group node: its user; Clone is refused with its own message, the others go.
    page.DropOn(outdoor, adminA);
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Duplicated setup error\r\n\r\nClone")});
    EXPECT_EQ(m_prompt->Questions().back().caption, QStringLiteral("User-DVR Assignment"));
    EXPECT_EQ(Labels(dst, admin), (QStringList{QStringLiteral("Building A"), QStringLiteral("Outdoor")}));
    EXPECT_EQ(Labels(dst, Child(dst, admin, QStringLiteral("Outdoor"))), (QStringList{QStringLiteral("Yard"), QStringLiteral("Spare")}));

    // Again onto a DVR node: nothing new and no message.
    page.DropOn(buildingA, Child(dst, adminA, QStringLiteral("Gate")));
    EXPECT_EQ(UserDvrRows(0).size(), 4u);
    EXPECT_EQ(Labels(dst, adminA).size(), 2);
    EXPECT_EQ(m_prompt->Questions().size(), 1);

    // A group node differing in case and blanks is reused.
    HTREEITEM guardA = Child(dst, guard, QStringLiteral("Building A"));
    ASSERT_TRUE(guardA);
    dst->Tree().SetItemText(guardA, QStringLiteral("BUILDINGA"));
    page.DropOn(Child(src, buildingA, QStringLiteral("Gate")), guard);
    EXPECT_EQ(Labels(dst, guardA), (QStringList{QStringLiteral("Lobby"), QStringLiteral("Gate")}));
    EXPECT_FALSE(Labels(dst, guard).contains(QStringLiteral("Building A"), Qt::CaseInsensitive)) << "no second group node";

    // A group node made for a refused DVR goes again.
    page.DropOn(Child(src, annex, QStringLiteral("Twin")), guard);
    EXPECT_FALSE(Labels(dst, guard).contains(QStringLiteral("Annex")));
    EXPECT_EQ(m_prompt->Questions().size(), 2);
}

TEST_F(UserAssignPagesTest, DvrPageRemovesOneSeveralOrAll)
{
    ASSERT_EQ(CUserDvrPage::AssignDvr(0, 0), 1);
    ASSERT_EQ(CUserDvrPage::AssignDvr(0, 1), 1);
    ASSERT_EQ(CUserDvrPage::AssignDvr(0, 2), 1);
    CUserDvrPage page(m_dialog.get());
    CSetupTreePane* dst = page.Assignments();
    HTREEITEM users = Open(dst, Root(dst));
    HTREEITEM admin = Child(dst, users, QStringLiteral("admin"));
    HTREEITEM groupA = Child(dst, admin, QStringLiteral("Building A"));
    HTREEITEM lobby = Child(dst, groupA, QStringLiteral("Lobby"));
    HTREEITEM gate = Child(dst, groupA, QStringLiteral("Gate"));

    // A No keeps everything.
    m_prompt->AnswerMessageBox(IDNO);
    page.DeleteAssignment(lobby);
    EXPECT_EQ(UserDvrRows(0).size(), 3u);

    // Two selected: one question naming both, both go, and their empty group too.
    dst->AddToSelection(lobby);
    dst->AddToSelection(gate);
    m_prompt->AnswerMessageBox(IDYES);
    page.DeleteAssignment(gate);
    EXPECT_EQ(Messages().back(), LoadLangString(61209) + QStringLiteral("\r\n\r\n[Lobby] - [Gate] (2)"));
    EXPECT_EQ(UserDvrRows(0), (std::vector<DvrRow>{{2, "D4E5F6", 0}}));
    EXPECT_EQ(Labels(dst, admin), QStringList{QStringLiteral("Outdoor")});
    EXPECT_TRUE(dst->m_selection.empty());

    // The Delete key on a user: every row of the table, whatever the tree shows.
    HTREEITEM guard = Child(dst, users, QStringLiteral("guard"));
    dst->Tree().SelectItem(guard);
    m_prompt->AnswerMessageBox(IDYES);
    ::SendMessage(page.GetSafeHwnd(), UM_SETUPTREE_KEYDOWN, VK_DELETE, static_cast<LPARAM>(dst->GetSafeHwnd()));
    EXPECT_EQ(Messages().back(), QStringLiteral("Do you want to delete all assigned DVRs?\r\n\r\nguard"));
    EXPECT_TRUE(UserDvrRows(1).empty());
    EXPECT_TRUE(Labels(dst, guard).isEmpty());

    // A group node: its DVRs, then the node.
    m_prompt->AnswerMessageBox(IDYES);
    page.DeleteAssignment(Child(dst, admin, QStringLiteral("Outdoor")));
    EXPECT_TRUE(UserDvrRows(0).empty());
    EXPECT_TRUE(Labels(dst, admin).isEmpty());
    EXPECT_EQ(m_prompt->UnexpectedCount(), 0);
}

TEST_F(UserAssignPagesTest, FavoriteAndRotationPages)
{
    {
        CUserFavoritePage page(m_dialog.get());
        CSetupTreePane* src = page.Source();
        CSetupTreePane* dst = page.Assignments();
        HTREEITEM parking = Child(src, Open(src, Root(src)), QStringLiteral("Parking"));
        HTREEITEM entrance = Child(src, Root(src), QStringLiteral("Entrance"));
        HTREEITEM users = Open(dst, Root(dst));
        HTREEITEM guard = dst->FindItemByName(QStringLiteral("guard"), users, 0);
        HTREEITEM admin = dst->FindItemByName(QStringLiteral("admin"), users, 0);

        // Onto a user never expanded: its favourites load first, the new one shows once.
        page.DropOn(parking, guard);
        EXPECT_EQ(Labels(dst, guard), (QStringList{QStringLiteral("Entrance"), QStringLiteral("Parking")}));
        page.DropOn(parking, Child(dst, guard, QStringLiteral("Entrance")));
        page.DropOn(parking, users);
        EXPECT_EQ(Labels(dst, guard).size(), 2);
        EXPECT_EQ(Keys(QStringLiteral("USERFAV_1"), "FAV_INDEX"), (std::vector<int>{0, 1}));
        EXPECT_EQ(Keys(QStringLiteral("USERFAV_1"), "FAV_ORDER"), (std::vector<int>{0, 0}));

        // A new table for the administrator; then remove one, then all.
        EXPECT_TRUE(CUserFavoritePage::AssignFavorite(0, 0));
        EXPECT_FALSE(CUserFavoritePage::AssignFavorite(0, 0));
        EXPECT_FALSE(CUserFavoritePage::AssignFavorite(0, 9)) << "no such favourite";
        page.DropOn(entrance, admin);  // assigned already: no node
        EXPECT_EQ(Labels(dst, admin), QStringList{QStringLiteral("Entrance")});
        m_prompt->AnswerMessageBox(IDYES);
        page.DeleteAssignment(Child(dst, guard, QStringLiteral("Entrance")));
        EXPECT_EQ(Keys(QStringLiteral("USERFAV_1"), "FAV_INDEX"), (std::vector<int>{1}));
        m_prompt->AnswerMessageBox(IDYES);
        page.DeleteAssignment(admin);
        EXPECT_EQ(Messages().back(), QStringLiteral("Do you want to delete all assigned favorites?\r\n\r\nadmin"));
        EXPECT_TRUE(Keys(QStringLiteral("USERFAV_0"), "FAV_INDEX").empty());
        EXPECT_TRUE(Labels(dst, admin).isEmpty());
    }
    {
        CUserRotationPage page(m_dialog.get());
        CSetupTreePane* src = page.Source();
        CSetupTreePane* dst = page.Assignments();
        HTREEITEM night = Child(src, Open(src, Root(src)), QStringLiteral("Night"));
        HTREEITEM users = Open(dst, Root(dst));
        HTREEITEM admin = dst->FindItemByName(QStringLiteral("admin"), users, 0);
        HTREEITEM guard = dst->FindItemByName(QStringLiteral("guard"), users, 0);

        page.DropOn(Child(src, night, QStringLiteral("[   15 sec] Lobby")), admin);  // a view point is not draggable
        EXPECT_TRUE(Keys(QStringLiteral("USERROT_0"), "ROT_INDEX").empty());
        page.DropOn(night, admin);
        EXPECT_EQ(Keys(QStringLiteral("USERROT_0"), "ROT_INDEX"), (std::vector<int>{0}));
        EXPECT_EQ(Labels(dst, admin), QStringList{QStringLiteral("Night")});
        page.DropOn(night, Child(dst, admin, QStringLiteral("Night")));
        EXPECT_EQ(Labels(dst, admin).size(), 1);

        // Two users' rotations selected: each loses its own row.
        dst->AddToSelection(Child(dst, admin, QStringLiteral("Night")));
        dst->AddToSelection(Child(dst, guard, QStringLiteral("Night")));
        m_prompt->AnswerMessageBox(IDYES);
        page.DeleteAssignment(Child(dst, admin, QStringLiteral("Night")));
        EXPECT_TRUE(Keys(QStringLiteral("USERROT_0"), "ROT_INDEX").empty());
        EXPECT_TRUE(Keys(QStringLiteral("USERROT_1"), "ROT_INDEX").empty());
        EXPECT_TRUE(Labels(dst, guard).isEmpty());
    }
    EXPECT_EQ(m_prompt->UnexpectedCount(), 0);
}

TEST_F(UserAssignPagesTest, MouseDragAndRefresh)
{
    CUserDvrPage page(m_dialog.get());
    page.resize(CSetupPage::kWidth, CSetupPage::kHeight);
    page.show();
    CSetupTreePane* src = page.Source();
    CSetupTreePane* dst = page.Assignments();
    HTREEITEM yard = Child(src, Child(src, Open(src, Root(src)), QStringLiteral("Outdoor")), QStringLiteral("Yard"));
    HTREEITEM users = Open(dst, Root(dst));
    HTREEITEM admin = dst->FindItemByName(QStringLiteral("admin"), users, 0);

    // A press on Yard and a move past the drag distance: the tree reports the
    // drag start through the pane, and the page follows the mouse from there.
    QWidget* viewport = src->Tree().viewport();
    QRect from;
    ASSERT_TRUE(src->Tree().GetItemRect(yard, &from, TRUE));
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from.center());
    QTest::mouseMove(viewport, from.center() + QPoint(0, 3 * QApplication::startDragDistance()));
    ASSERT_TRUE(page.IsDragging());
    QRect target;
    ASSERT_TRUE(dst->Tree().GetItemRect(admin, &target, TRUE));
    const QPoint global = dst->Tree().viewport()->mapToGlobal(target.center());
    const QPoint local = viewport->mapFromGlobal(global);
    QMouseEvent move(QEvent::MouseMove, local, local, global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    EXPECT_EQ(dst->Tree().GetSelectedItem(), admin) << "the node under the mouse becomes the caret";
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    EXPECT_FALSE(page.IsDragging());
    EXPECT_EQ(UserDvrRows(0), (std::vector<DvrRow>{{2, "D4E5F6", 0}}));
    EXPECT_EQ(Labels(dst, admin), QStringList{QStringLiteral("Outdoor")});

    // A drop outside the assignment tree does nothing.
    ::SendMessage(page.GetSafeHwnd(), UM_SETUPTREE_BEGINDRAG, reinterpret_cast<WPARAM>(yard),
                  static_cast<LPARAM>(src->GetSafeHwnd()));
    page.EndDrag(src->Tree().viewport()->mapToGlobal(QPoint(5, 5)));
    EXPECT_FALSE(page.IsDragging());
    EXPECT_EQ(UserDvrRows(0).size(), 1u);

    // Rows changed elsewhere show after the refresh.
    ASSERT_EQ(CUserDvrPage::AssignDvr(0, 0), 1);
    ::SendMessage(page.GetSafeHwnd(), UM_TREE_REFRESH, 0, 0);
    users = Root(dst);
    admin = dst->FindItemByName(QStringLiteral("admin"), users, 0);
    ASSERT_TRUE(admin);
    Open(dst, admin);
    EXPECT_EQ(Labels(dst, admin), (QStringList{QStringLiteral("Building A"), QStringLiteral("Outdoor")}));
}

}  // namespace

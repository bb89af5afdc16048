// The DVR page's tree and rows: what a DVR, group and camera show, the rows
// and defaults of a new DVR, the context menu per node, port normalisation,
// Cancel, renaming and dropping, and the deletion of DVRs and groups with
// what refers to them, and what the page shows once they are gone.
#include "DvrRegistrationTestSupport.h"

#include "setup/SetupMessages.h"

#include "controls/VirtualKeys.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <ostream>

namespace {

class DvrRegistrationPageTest : public DvrRegistrationTest {
protected:
    QStringList Values()
    {
        QStringList values;
        for (int r = 0; r < m_page->List()->GetItemCount(); ++r)
            values << m_page->List()->GetItemText(r, 1);
        return values;
    }
    std::vector<DWORD> Flags()
    {
        std::vector<DWORD> flags;
        for (int r = 0; r < m_page->List()->GetItemCount(); ++r)
            flags.push_back(m_page->List()->GetItemData(r));
        return flags;
    }
    void Choose(HTREEITEM node)
    {
        Tree().SelectItem(node);
        m_page->SetCurrentNode(node);
    }
};

TEST_F(DvrRegistrationPageTest, NodesShowTheirRowsReadOnly)
{
    SetConfig(0, 0x6);
    HTREEITEM lobby = Dvr(QStringLiteral("Building A"), QStringLiteral("Lobby"));
    ASSERT_TRUE(lobby);
    Tree().SelectItem(lobby);
    EXPECT_EQ(m_page->CurrentNode(), lobby);
    EXPECT_EQ(Values(), QStringList({"Lobby", "Building A", "", "A1B2C3", "", "", "0", "No", "", "0", "No", "Manual", "Yes"}));
    EXPECT_EQ(Flags(), std::vector<DWORD>({0, 0, 0, 0x100, 0, 0x4, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(m_page->SaveButton()->isEnabled());
    // Every name is shown whole (drawn a little narrower where the column
    // cannot be wider), and so is the MAC address; both columns fit the list.
    CPropertyListCtrl* list = m_page->List();
    auto room = [list](int row, int column) {
        return list->GetCellRect(row, column).width() - CPropertyListCtrl::kTextInset - CPropertyListCtrl::kTextRightGap;
    };
    for (int r = 0; r < list->GetItemCount(); ++r) {
        const QString name = list->GetItemText(r, 0);
        const double scale = list->NameTextScale(r);
        EXPECT_LE(list->fontMetrics().horizontalAdvance(name) * scale, room(r, 0)) << name.toStdString();
        EXPECT_GE(scale, 0.85) << name.toStdString();
    }
    const QString mac = list->CellDisplayText(CDvrRegistrationPage::ROW_MAC, 1);
    EXPECT_LE(list->fontMetrics().horizontalAdvance(mac), room(CDvrRegistrationPage::ROW_MAC, 1)) << mac.toStdString();
    EXPECT_LE(list->GetColumnWidth(0) + list->GetColumnWidth(1), list->viewport()->width());
    EXPECT_LE(list->GetColumnWidth(0) + list->GetColumnWidth(1), list->viewport()->width());

    Tree().Expand(lobby, TVE_EXPAND);
    HTREEITEM camera = Tree().GetChildItem(lobby);
    ASSERT_TRUE(camera);
    Tree().SelectItem(camera);
    EXPECT_EQ(Values(), QStringList({Tree().GetItemText(camera), QString::number(m_page->Pane()->Data(camera)->camera)}));

    Tree().SelectItem(Root());
    EXPECT_EQ(m_page->List()->GetItemCount(), 0);

    // A group without DVRs shows nothing and cannot be saved.
    m_page->SetCurrentNode(Root());
    m_page->OnAddGroup();
    HTREEITEM added = Tree().GetSelectedItem();
    EXPECT_EQ(Tree().GetItemText(added), QStringLiteral("NEW GROUP 0"));
    if (QLineEdit* edit = Tree().GetEditControl()) {
        EXPECT_EQ(edit->maxLength(), 32);
    }
    EXPECT_EQ(m_page->List()->GetItemCount(), 0);
    EXPECT_FALSE(m_page->SaveButton()->isEnabled());
}

TEST_F(DvrRegistrationPageTest, NewDvrGetsItsDefaultsAndEditFlags)
{
    HTREEITEM group = Group(QStringLiteral("Outdoor"));
    Choose(group);
    m_page->OnAddDvr();
    HTREEITEM node = m_page->CurrentNode();
    EXPECT_EQ(Tree().GetItemText(node), QStringLiteral("NEW DVR 0"));
    EXPECT_EQ(Tree().GetParentItem(node), group);
    EXPECT_EQ(m_page->Pane()->Data(node)->index, -1);
    EXPECT_EQ(Values(), QStringList({"NEW DVR 0", "Outdoor", "", "000000", "", "", "2710", "No", "", "0", "Yes", "Automatic", "Yes"}));
    EXPECT_EQ(Flags(), std::vector<DWORD>({0x200009, 0, 0x200009, 0x100, 0x80009, 0x8000d, 0x50019, 0, 0xff0009, 0, 2, 2, 2}));
    EXPECT_EQ(m_page->List()->EditedRow(), 0);

    // The port editor takes every port up to 65535, and no more digits.
    auto* portEditor = qobject_cast<QLineEdit*>(m_page->List()->EditCell(CDvrRegistrationPage::ROW_PORT, 1, true));
    ASSERT_TRUE(portEditor);
    portEditor->clear();
    QTest::keyClicks(portEditor, QStringLiteral("271009"));
    EXPECT_EQ(portEditor->text(), QStringLiteral("27100"));
    m_page->List()->EndEditing();
    EXPECT_EQ(m_page->List()->GetItemText(CDvrRegistrationPage::ROW_PORT, 1), QStringLiteral("27100"));
    m_page->List()->EditCell(CDvrRegistrationPage::ROW_NAME, 1, true);
    EXPECT_FALSE(m_page->Pane()->isEnabled());
    EXPECT_TRUE(m_page->SaveButton()->isEnabled());
    m_page->List()->EndEditing();

    // Choices of the drop-down rows.
    m_page->OnGetOptions(CDvrRegistrationPage::ROW_LOG_BACKUP);
    EXPECT_EQ(m_page->List()->Options(), QStringList({"Manual", "Automatic"}));
    m_page->OnGetOptions(CDvrRegistrationPage::ROW_AUTO_LOGIN);
    EXPECT_EQ(m_page->List()->Options(), QStringList({"Yes", "No"}));

    // The port row ends as 2710 for texts that read as 0.
    for (const char* text : {"", "0", "abc"}) {
        m_page->List()->SetItemText(CDvrRegistrationPage::ROW_PORT, 1, QString::fromLatin1(text));
        m_page->OnPropertyChanged(CDvrRegistrationPage::ROW_PORT);
        EXPECT_EQ(m_page->List()->GetItemText(CDvrRegistrationPage::ROW_PORT, 1), QStringLiteral("2710")) << text;
    }

    // Cancel removes the node never stored.
    m_page->OnCancel();
    EXPECT_FALSE(Tree().IsItem(node));
    EXPECT_TRUE(m_page->Pane()->isEnabled());
    EXPECT_FALSE(m_page->SaveButton()->isEnabled());
}

TEST_F(DvrRegistrationPageTest, ContextMenuItemsFollowTheNodeKind)
{
    HTREEITEM lobby = Dvr(QStringLiteral("Building A"), QStringLiteral("Lobby"));
    Tree().Expand(lobby, TVE_EXPAND);
    struct Case {
        HTREEITEM node;
        std::vector<bool> enabled;  // Add Group, Edit Group, Delete Group, Add DVR, Edit DVR, Delete DVR
    };
    const Case cases[] = {{Root(), {true, false, false, false, false, false}},
                          {Group(QStringLiteral("Outdoor")), {true, true, true, true, false, false}},
                          {lobby, {true, false, false, true, true, true}},
                          {Tree().GetChildItem(lobby), {true, false, false, true, false, false}}};
    for (const Case& c : cases) {
        m_page->SendMessage(UM_SETUPTREE_RCLICK, reinterpret_cast<WPARAM>(c.node), 0);
        QMenu* menu = m_page->findChild<QMenu*>();
        ASSERT_TRUE(menu);
        std::vector<bool> enabled;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                enabled.push_back(action->isEnabled());
        EXPECT_EQ(enabled, c.enabled) << Tree().GetItemText(c.node).toStdString();
        delete menu;
    }
}

TEST_F(DvrRegistrationPageTest, RenameAndDropMoveDvrsBetweenGroups)
{
    HTREEITEM outdoor = Group(QStringLiteral("Outdoor"));
    // Another group's name, or the same in other letters: ignored.
    for (const char* text : {"Building A", "OUTDOOR", "  "}) {
        m_page->OnTreeEndLabelEdit(outdoor, QString::fromLatin1(text));
        EXPECT_EQ(Tree().GetItemText(outdoor), QStringLiteral("Outdoor")) << text;
    }
    EXPECT_TRUE(m_prompt->Questions().isEmpty());
    // A DVR's name, in any letters or blanks: refused with a message.
    for (const char* text : {"Lobby", "GATE", "Ya rd"}) {
        const int before = m_prompt->Questions().size();
        m_page->OnTreeEndLabelEdit(outdoor, QString::fromLatin1(text));
        EXPECT_EQ(Tree().GetItemText(outdoor), QStringLiteral("Outdoor")) << text;
        EXPECT_EQ(FieldText(ReadDvr(2).m_DvrGroup), QStringLiteral("Outdoor")) << text;
        ASSERT_EQ(m_prompt->Questions().size(), before + 1) << text;
        EXPECT_EQ(LastMessage(), QStringLiteral("Not allowed setup: DVR Group\r\n\r\n%1").arg(QString::fromLatin1(text)));
    }
    m_page->OnTreeEndLabelEdit(outdoor, QStringLiteral("Garden"));
    EXPECT_EQ(Tree().GetItemText(outdoor), QStringLiteral("Garden"));
    EXPECT_EQ(FieldText(ReadDvr(2).m_DvrGroup), QStringLiteral("Garden"));

    HTREEITEM lobby = Dvr(QStringLiteral("Building A"), QStringLiteral("Lobby"));
    HTREEITEM gate = Dvr(QStringLiteral("Building A"), QStringLiteral("Gate"));
    // Onto its own group, a DVR of it, the root or a camera: nothing moves.
    Tree().Expand(lobby, TVE_EXPAND);
    for (HTREEITEM target : {Group(QStringLiteral("Building A")), gate, Root(), Tree().GetChildItem(lobby)}) {
        m_page->DropDvr(lobby, target);
        EXPECT_TRUE(Tree().IsItem(lobby));
        EXPECT_EQ(FieldText(ReadDvr(0).m_DvrGroup), QStringLiteral("Building A"));
    }
    // Onto a DVR of another group: into that group.
    HTREEITEM yard = Dvr(QStringLiteral("Garden"), QStringLiteral("Yard"));
    m_page->DropDvr(lobby, yard);
    EXPECT_FALSE(Tree().IsItem(lobby));
    EXPECT_EQ(FieldText(ReadDvr(0).m_DvrGroup), QStringLiteral("Garden"));
    HTREEITEM moved = m_page->Pane()->FindChildByName(QStringLiteral("Lobby"), outdoor);
    ASSERT_TRUE(moved);
    EXPECT_EQ(m_page->Pane()->Data(moved)->index, 0);
    EXPECT_TRUE(Tree().ItemHasChildren(moved));
    EXPECT_EQ(FieldText(ReadDvr(1).m_DvrGroup), QStringLiteral("building a"));
    EXPECT_TRUE(m_dialog->Changes().empty());
}

TEST_F(DvrRegistrationPageTest, DeletingADvrClearsItsReferences)
{
    HTREEITEM lobby = Dvr(QStringLiteral("Building A"), QStringLiteral("Lobby"));
    Choose(lobby);
    m_prompt->AnswerMessageBox(IDYES);
    m_page->OnDeleteDvr();
    ASSERT_EQ(m_prompt->Questions().size(), 1);
    EXPECT_EQ(m_prompt->Questions()[0].text, QStringLiteral("Do you want to delete?\r\n\r\nLobby"));
    EXPECT_EQ(m_prompt->Questions()[0].caption, QStringLiteral("Delete DVR"));
    EXPECT_FALSE(Tree().IsItem(lobby));

    EXPECT_EQ(CountWorkRows(QStringLiteral("SELECT * FROM DVR_TABLE WHERE [INDEX] = 0")), 0);
    EXPECT_EQ(CountWorkRows(QStringLiteral("SELECT * FROM USERDVR_1 WHERE DVR_INDEX = 0")), 0);
    EXPECT_EQ(CountWorkRows(QStringLiteral("SELECT * FROM USERDVR_1 WHERE DVR_INDEX = 2")), 1);
    // Favourite rows stay, emptied; slot 7 goes back to its place on the map.
    EXPECT_EQ(CountWorkRows(QStringLiteral("SELECT * FROM FAV_0")), 28);
    EXPECT_EQ(CountWorkRows(QStringLiteral("SELECT * FROM FAV_0 WHERE DVR_INDEX = 0")), 0);
    EXPECT_EQ(CountWorkRows(QStringLiteral("SELECT * FROM FAV_0 WHERE [INDEX] = 7 AND POS_X = 280 AND POS_Y = 100 AND CAM_ID = -1")), 1);
    // The DVR's own view points go (TYPE 1 and 3); the favourite's stays.
    EXPECT_EQ(CountWorkRows(QStringLiteral("SELECT * FROM POINT_0")), 1);
    // Its MAC was its own: the camera table goes too.
    CDbSession s;
    ASSERT_EQ(OpenDatabase(MainDatabasePath(true), DatabasePassword(), s), S_OK);
    EXPECT_FALSE(TableExists(s, QStringLiteral("CAMERA_A1B2C3")));
    CloseDatabase(s);
    ASSERT_EQ(m_dialog->Changes().size(), 1u);
    EXPECT_EQ(m_dialog->Changes()[0]->description, QStringLiteral("Delete DVR"));
    EXPECT_EQ(m_dialog->Changes()[0]->dvrName, QStringLiteral("Lobby"));
}

TEST_F(DvrRegistrationPageTest, SharedMacKeepsCameraTableAndGroupDeleteTakesAllItsDvrs)
{
    // Yard takes Lobby's MAC: deleting one keeps the camera table for the other.
    {
        CDvrTable t;
        ASSERT_TRUE(SUCCEEDED(t.Open(QStringLiteral("SELECT * FROM DVR_TABLE WHERE [INDEX] = 2"), true)));
        ASSERT_EQ(t.MoveFirst(), S_OK);
        SetFieldText(t.m_DvrMac, QStringLiteral("A1B2C3"));
        ASSERT_TRUE(SUCCEEDED(t.SetData()));
    }
    HTREEITEM group = Group(QStringLiteral("Building A"));
    // The Delete key on the root or a camera does nothing.
    Tree().SelectItem(Root());
    m_page->SendMessage(UM_SETUPTREE_KEYDOWN, VK_DELETE, LPARAM(m_page->Pane()->GetSafeHwnd()));
    EXPECT_TRUE(m_prompt->Questions().isEmpty());

    Tree().SelectItem(group);
    m_prompt->AnswerMessageBox(IDYES);
    m_page->SendMessage(UM_SETUPTREE_KEYDOWN, VK_DELETE, LPARAM(m_page->Pane()->GetSafeHwnd()));
    ASSERT_EQ(m_prompt->Questions().size(), 1);
    EXPECT_EQ(m_prompt->Questions()[0].caption, QStringLiteral("Delete Group"));
    EXPECT_FALSE(Tree().IsItem(group));
    EXPECT_EQ(CountWorkRows(QStringLiteral("SELECT * FROM DVR_TABLE")), 1);
    CDbSession s;
    ASSERT_EQ(OpenDatabase(MainDatabasePath(true), DatabasePassword(), s), S_OK);
    EXPECT_TRUE(TableExists(s, QStringLiteral("CAMERA_A1B2C3")));
    CloseDatabase(s);
    EXPECT_EQ(m_dialog->Changes().size(), 2u);

    // An empty group goes without a question.
    m_page->SetCurrentNode(Root());
    m_page->OnAddGroup();
    HTREEITEM empty = Tree().GetSelectedItem();
    m_page->OnTreeEndLabelEdit(empty, QString());
    m_page->SendMessage(UM_SETUPTREE_KEYDOWN, VK_DELETE, LPARAM(m_page->Pane()->GetSafeHwnd()));
    EXPECT_FALSE(Tree().IsItem(empty));
    EXPECT_EQ(m_prompt->Questions().size(), 1);
}

// Whatever the way a DVR or a group goes, the information list no longer
// shows it, nothing is left to save, and a Save afterwards writes nothing.
enum class DeleteWay { Menu, DeleteKey, EditThenKey };
struct DeleteCase {
    const char* name;
    const char* group;
    const char* dvr;          // nullptr: the group itself is deleted
    const char* shownBefore;  // a DVR of the group chosen first, or nullptr
    DeleteWay way;
    int answer;
    int rowsLeft;  // DVR_TABLE rows afterwards, of three
};
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class DvrRegistrationDeleteTest : public DvrRegistrationPageTest, public ::testing::WithParamInterface<DeleteCase> {
protected:
    void Command(const char* text)
    {
        QMenu* menu = m_page->findChild<QMenu*>();
        ASSERT_TRUE(menu);
        for (QAction* action : menu->actions())
            if (action->text() == QString::fromLatin1(text))
                action->trigger();
        delete menu;
    }
    void RightClick(HTREEITEM node) { m_page->SendMessage(UM_SETUPTREE_RCLICK, reinterpret_cast<WPARAM>(node), 0); }
};

TEST_P(DvrRegistrationDeleteTest, LeavesNothingShownOrToSave)
{
    const DeleteCase& c = GetParam();
    const QString group = QString::fromLatin1(c.group);
    if (c.shownBefore)
        Tree().SelectItem(Dvr(group, QString::fromLatin1(c.shownBefore)));
    HTREEITEM node = c.dvr ? Dvr(group, QString::fromLatin1(c.dvr)) : Group(group);
    ASSERT_TRUE(node);
    m_prompt->AnswerMessageBox(c.answer);
    switch (c.way) {
    case DeleteWay::Menu:
        RightClick(node);
        ASSERT_GT(m_page->List()->GetItemCount(), 0);
        Command(c.dvr ? "Delete DVR" : "Delete Group");
        break;
    case DeleteWay::EditThenKey:
        RightClick(node);
        Command("Edit Group");
        m_page->OnTreeEndLabelEdit(node, QString());
        ASSERT_TRUE(m_page->SaveButton()->isEnabled());
        [[fallthrough]];
    case DeleteWay::DeleteKey:
        Tree().SelectItem(node);
        ASSERT_GT(m_page->List()->GetItemCount(), 0);
        m_page->SendMessage(UM_SETUPTREE_KEYDOWN, VK_DELETE, LPARAM(m_page->Pane()->GetSafeHwnd()));
        break;
    }
    ASSERT_EQ(m_prompt->Questions().size(), 1);
    EXPECT_EQ(CountWorkRows(QStringLiteral("SELECT * FROM DVR_TABLE")), c.rowsLeft);
    const int changes = int(m_dialog->Changes().size());
    EXPECT_EQ(changes, 3 - c.rowsLeft);
    if (c.answer == IDNO) {
        EXPECT_TRUE(Tree().IsItem(node));
        EXPECT_EQ(m_page->CurrentNode(), node);
        EXPECT_EQ(Values().value(CDvrRegistrationPage::ROW_NAME), QString::fromLatin1(c.dvr));
    } else {
        EXPECT_FALSE(Tree().IsItem(node));
        EXPECT_EQ(Tree().GetSelectedItem(), nullptr);
        EXPECT_EQ(m_page->CurrentNode(), nullptr);
        EXPECT_EQ(Values(), QStringList());
        EXPECT_FALSE(m_page->SaveButton()->isEnabled());
        EXPECT_FALSE(m_page->CancelButton()->isEnabled());
        EXPECT_TRUE(m_page->Pane()->isEnabled());
    }
    // A Save now stores nothing, least of all what was deleted.
    m_page->OnSave();
    EXPECT_EQ(CountWorkRows(QStringLiteral("SELECT * FROM DVR_TABLE")), c.rowsLeft);
    EXPECT_EQ(int(m_dialog->Changes().size()), changes);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DvrRegistrationDeleteTest,
    ::testing::Values(DeleteCase{"DvrWhileAnotherWasShown", "Building A", "Lobby", "Gate", DeleteWay::Menu, IDYES, 2},
                      DeleteCase{"LastDvrOfItsGroup", "Outdoor", "Yard", nullptr, DeleteWay::Menu, IDYES, 2},
                      DeleteCase{"DvrByDeleteKey", "Building A", "Gate", nullptr, DeleteWay::DeleteKey, IDYES, 2},
                      DeleteCase{"Group", "Building A", nullptr, "Lobby", DeleteWay::Menu, IDYES, 1},
                      DeleteCase{"GroupBeingEdited", "Building A", nullptr, nullptr, DeleteWay::EditThenKey, IDYES, 1},
                      DeleteCase{"DvrAnsweredNo", "Building A", "Lobby", nullptr, DeleteWay::Menu, IDNO, 3}),
    [](const ::testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

}  // namespace

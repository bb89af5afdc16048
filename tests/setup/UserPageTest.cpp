// The User page against a real work copy: ID checks, the INDEX a new user
// gets and the tables that come and go with it, edits that keep the other
// level bits and the stored password, the users that cannot be deleted, and
// what reaches the setup dialog's change list.
#include "setup/CSetupDialog.h"
#include "setup/CSetupTreePane.h"
#include "setup/CUserDvrPage.h"
#include "setup/CUserPage.h"
#include "setup/SetupMessages.h"
#include "setup/UserPassword.h"

#include "controls/VirtualKeys.h"
#include "lang/ClientLog.h"
#include "services/WindowHelpers.h"

#include "lang/LanguageFile.h"

#include "SetupPageChoice.h"
#include "SetupTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QWindow>

namespace {

// The defaults (found false, index -1, all numbers 0) are what ReadUser returns when no row is
// found.
struct StoredUser {
    bool found = false;
    int index = -1;
    QString id, name, password, description;
    int level = 0, main = 0, event = 0, ext1 = 0, ext2 = 0, rot0 = 0, rot1 = 0, rot2 = 0;
};

// Reads the work copy's USER_TABLE row with the given INDEX. The result has found set only when
// the query opened and counted at least one row.
StoredUser ReadUser(int index)
{
    StoredUser u;
    CUserTable t;
    LONG count = 0;
    if (FAILED(t.Open(QStringLiteral("SELECT * FROM USER_TABLE WHERE INDEX = ?"), true, DbParams{index})) ||
        FAILED(t.CountSelected(count)) || count == 0)
        return u;
    // This aggregate assignment fills the members in declaration order, so the order of the values
    // must follow StoredUser's fields.
    u = {true, t.m_Index, FieldText(t.m_UserId), FieldText(t.m_UserName), FieldText(t.m_UserPwd), FieldText(t.m_UserDesc),
         t.m_UserLevel, t.m_Main, t.m_Event, t.m_Ext1, t.m_Ext2, t.m_Rot0, t.m_Rot1, t.m_Rot2};
    return u;
}

// Returns false when the work copy cannot be opened, which looks the same as a missing table.
bool WorkTableExists(const QString& table)
{
    CDbSession s;
    if (FAILED(OpenDatabase(MainDatabasePath(true), DatabasePassword(), s)))
        return false;
    const bool exists = TableExists(s, table);
    CloseDatabase(s);
    return exists;
}

// Returns -1 when the work copy cannot be opened. CloseDatabase is called on both paths.
LONG WorkRows(const QString& table)
{
    CDbSession s;
    LONG count = -1;
    if (SUCCEEDED(OpenDatabase(MainDatabasePath(true), DatabasePassword(), s)))
        CountRows(s, QStringLiteral("SELECT * FROM %1").arg(table), count);
    CloseDatabase(s);
    return count;
}

// Adds a user row to the work copy (and, with dvrRows, its USERDVR table).
void AddWorkUser(int index, const char* id, int level, int dvrRows = -1)
{
    CUserTable t;
    ASSERT_TRUE(SUCCEEDED(t.Open(QString(), true)));
    t.m_Index = index;
    SetFieldText(t.m_UserId, QString::fromLatin1(id));
    SetFieldText(t.m_UserPwd, QString());
    t.m_UserLevel = level;
    ASSERT_TRUE(SUCCEEDED(t.Insert()));
    // A negative dvrRows adds only the USER_TABLE row. With 0 the three user tables are made but
    // stay empty.
    if (dvrRows < 0)
        return;
    CDbSession s;
    ASSERT_EQ(OpenDatabase(MainDatabasePath(true), DatabasePassword(), s), S_OK);
    ASSERT_TRUE(CreateUserDvrTable(s, index));
    ASSERT_TRUE(CreateUserFavTable(s, index));
    ASSERT_TRUE(CreateUserRotTable(s, index));
    CloseDatabase(s);
    CUserDvrTable d;
    ASSERT_TRUE(SUCCEEDED(d.Open(index, QString(), true)));
    // The DVR rows get indexes 0 to dvrRows-1, and every other column keeps its default.
    for (int r = 0; r < dvrRows; ++r) {
        d.m_DvrIndex = r;
        ASSERT_TRUE(SUCCEEDED(d.Insert()));
    }
}

class UserPageTest : public SetupTest {
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        FillInstallation();
        // The factory gives the dialog plain pages, so only the CUserPage built in OpenPage runs
        // real user-page code.
        SetSetupPageFactory([](SetupPageKind kind, QWidget* dialog) { return new CSetupPage(dialog, SetupPageAt(kind).templateId); });
    }
    void TearDown() override
    {
        // The page is built on the dialog, so it is destroyed first, before the dialog that holds
        // it.
        m_page.reset();
        m_dialog.reset();
        SetSetupPageFactory(nullptr);
        SetupTest::TearDown();
    }

    // The page in a setup dialog of the given logged-in user, its users loaded.
    CUserPage& OpenPage(const char* loggedInId = "admin")
    {
        m_dialog = std::make_unique<CSetupDialog>(nullptr, SetupUser{1, QString::fromLatin1(loggedInId), QString(), true});
        m_dialog->setWindowTitle(QStringLiteral("User"));
        m_page = std::make_unique<CUserPage>(m_dialog.get());
        // Expanding the root loads the user nodes that UserNode searches.
        Tree().Expand(Root(), TVE_EXPAND);
        return *m_page;
    }
    CTreeCtrl& Tree() { return m_page->Pane()->Tree(); }
    HTREEITEM Root() { return Tree().GetRootItem(); }
    // Only the root's direct children are searched, so the argument must be a user ID.
    HTREEITEM UserNode(const QString& id) { return m_page->Pane()->FindItemByName(id, Root(), 0); }
    void Select(HTREEITEM node) { Tree().SelectItem(node); }

    // Fills the editing rows as the user types them.
    void Type(const QString& id, const QString& name, const QString& password, bool manager, const QString& description)
    {
        CPropertyListCtrl& list = m_page->List();
        ASSERT_EQ(list.GetItemCount(), CUserPage::kRowCount);
        // An open cell editor is closed before the rows are set, so that it does not write its own
        // text back over them later.
        list.EndEditing();
        list.SetItemText(CUserPage::ROW_ID, 1, id);
        list.SetItemText(CUserPage::ROW_NAME, 1, name);
        list.SetItemText(CUserPage::ROW_PASSWORD, 1, password);
        list.SetItemText(CUserPage::ROW_LEVEL, 1, manager ? QStringLiteral("Manager") : QStringLiteral("User"));
        list.SetItemText(CUserPage::ROW_DESCRIPTION, 1, description);
    }

    // Adds a user through the menu command and Save.
    bool AddThroughPage(const QString& id, bool manager = false)
    {
        // The add command works from the root, which is why the root is selected before it.
        Select(Root());
        m_page->OnCommand(CUserPage::kCmdAddUser);
        Type(id, QStringLiteral("Name of ") + id, QStringLiteral("pw-") + id, manager, QString());
        return m_page->Save();
    }

    std::unique_ptr<CSetupDialog> m_dialog;
    std::unique_ptr<CUserPage> m_page;
};

TEST_F(UserPageTest, IdChecksOfNewAndEditedUsers)
{
    AddWorkUser(2, "john doe", 0);
    AddWorkUser(3, "johndoe", 0);
    struct Case {
        const char* id;
        bool accepted;
        const char* shown;
    };
    // For each refused ID, "shown" receives the existing ID it clashes with. An empty or
    // blank-only ID is refused and gives back its own text.
    const Case fresh[] = {
        {"", false, ""},              // empty
        {"   ", false, "   "},        // blanks only
        {"GUARD", false, "guard"},    // another user's ID in other capitals
        {"gu ard", false, "guard"},   // equals an ID once its blanks are gone
        {"jo hn doe", false, "johndoe"},  // blank-free it is user 3's ID
        {"newbie", true, ""},
    };
    for (const Case& c : fresh) {
        QString shown;
        EXPECT_EQ(CUserPage::ValidateNewId(QString::fromLatin1(c.id), shown), c.accepted) << c.id;
        // "shown" is checked only on refusal; for accepted IDs its content is not looked at.
        if (!c.accepted) {
            EXPECT_EQ(shown, QString::fromLatin1(c.shown)) << c.id;
        }
    }
    {
        // An ID without blanks passes when an existing one differs only by blanks.
        CDbSession s;
        ASSERT_EQ(OpenDatabase(MainDatabasePath(true), DatabasePassword(), s), S_OK);
        // User 3 is removed so that only "john doe" is stored. Blanks are dropped from the new ID
        // but not from stored ones: "johndoe" passes and "John Doe" clashes. User 3 is added back
        // after this check.
        ASSERT_EQ(DeleteRows(s, QStringLiteral("SELECT * FROM USER_TABLE WHERE INDEX = 3")), S_OK);
        CloseDatabase(s);
        QString shown;
        EXPECT_TRUE(CUserPage::ValidateNewId(QStringLiteral("johndoe"), shown));
        EXPECT_FALSE(CUserPage::ValidateNewId(QStringLiteral("John Doe"), shown));
        EXPECT_EQ(shown, QStringLiteral("john doe"));
        AddWorkUser(3, "johndoe", 0);
    }

    const struct {
        const char* id;
        int user;
        bool accepted;
        const char* shown;
    } edited[] = {
        {"", 1, false, ""},
        {"guard", 1, true, ""},           // its own ID
        {"GUARD", 1, true, ""},           // its own ID in other capitals
        {"ADMIN", 1, false, "ADMIN"},     // another user's
        {"   ", 1, true, ""},             // blanks only are not refused when editing
        {"john doe", 1, false, "johndoe"},  // two rows: the blank-free ID is named
        {"john doe", 2, false, "johndoe"},
    };
    for (const auto& c : edited) {
        QString shown;
        EXPECT_EQ(CUserPage::ValidateEditedId(QString::fromLatin1(c.id), c.user, shown), c.accepted) << c.id << " of " << c.user;
        if (!c.accepted) {
            EXPECT_EQ(shown, QString::fromLatin1(c.shown)) << c.id;
        }
    }

    // Through the page: the refusal names the clash and editing goes on.
    OpenPage();
    Select(Root());
    m_page->OnCommand(CUserPage::kCmdAddUser);
    // "Gu Ard" without its blank equals guard in other capitals, so Save refuses it.
    Type(QStringLiteral("Gu Ard"), QString(), QString(), false, QString());
    EXPECT_FALSE(m_page->Save());
    ASSERT_EQ(m_prompt->Questions().size(), 1);
    // The message is language string 61206 followed by the clashing ID. Its caption is the
    // dialog's window title, which OpenPage set to "User".
    EXPECT_EQ(m_prompt->Questions()[0].text, LoadLangString(61206) + QStringLiteral("\r\nguard"));
    EXPECT_EQ(m_prompt->Questions()[0].caption, QStringLiteral("User"));
    EXPECT_TRUE(m_page->IsEditing());
    // While editing goes on, the tree pane stays disabled, so the user cannot leave the unsaved
    // row.
    EXPECT_FALSE(m_page->Pane()->isEnabled());
    EXPECT_EQ(m_page->List().EditedRow(), CUserPage::ROW_ID) << "the ID row's editor opens again";
    EXPECT_TRUE(m_dialog->Changes().empty());
}

TEST_F(UserPageTest, NewUserGetsTheSmallestFreeIndexAndAFreshDvrTable)
{
    // User 2 gets three DVR rows, so its deletion can be checked against tables that have content.
    // User 3 gets empty tables.
    AddWorkUser(2, "two", 0, 3);
    AddWorkUser(3, "three", 0, 0);
    OpenPage();
    // INDEX 0 and 1 come from the installation and 2 and 3 were just added, so the smallest free
    // INDEX is 4.
    EXPECT_EQ(CUserPage::FreeUserIndex(), 4);

    // Delete user 2: its row and its three tables go, the change is kept.
    Select(UserNode(QStringLiteral("two")));
    ASSERT_GT(m_page->List().GetItemCount(), 0);
    // The Yes is queued before DeleteUser asks its question.
    m_prompt->AnswerMessageBox(IDYES);
    m_page->DeleteUser();
    EXPECT_EQ(m_page->List().GetItemCount(), 0) << "the deleted user's properties are still listed";
    EXPECT_EQ(m_prompt->Questions().back().text, LoadLangString(61209) + QStringLiteral("\r\ntwo"));
    EXPECT_FALSE(ReadUser(2).found);
    for (const char* table : {"USERDVR_2", "USERFAV_2", "USERROT_2"})
        EXPECT_FALSE(WorkTableExists(QString::fromLatin1(table))) << table;
    EXPECT_FALSE(UserNode(QStringLiteral("two")));
    // With 2 removed, 2 is again the smallest free INDEX, even though 3 is still taken.
    EXPECT_EQ(CUserPage::FreeUserIndex(), 2);

    // The next user takes INDEX 2 with an empty DVR table of its own.
    EXPECT_EQ(m_page->DefaultNewUserName(), QStringLiteral("NEW USER 0"));
    ASSERT_TRUE(AddThroughPage(QStringLiteral("Alice"), true));
    const StoredUser alice = ReadUser(2);
    ASSERT_TRUE(alice.found);
    EXPECT_EQ(alice.id, QStringLiteral("Alice"));
    EXPECT_EQ(alice.name, QStringLiteral("Name of Alice"));
    EXPECT_EQ(alice.level, 1);
    EXPECT_TRUE(IsUserPasswordHash(alice.password)) << "never kept as typed";
    EXPECT_TRUE(VerifyUserPassword(alice.password, QStringLiteral("pw-Alice")));
    // A new user's main and event displays are the primary display, and its other five display
    // fields are -1.
    EXPECT_EQ(alice.main, GetPrimaryDisplayIndex());
    EXPECT_EQ(alice.event, GetPrimaryDisplayIndex());
    for (int v : {alice.ext1, alice.ext2, alice.rot0, alice.rot1, alice.rot2})
        EXPECT_EQ(v, -1);
    EXPECT_TRUE(WorkTableExists(QStringLiteral("USERDVR_2")));
    // USERDVR_2 is made again with no rows, even though the deleted user's table had three.
    EXPECT_EQ(WorkRows(QStringLiteral("USERDVR_2")), 0);

    HTREEITEM node = UserNode(QStringLiteral("Alice"));
    ASSERT_TRUE(node);
    EXPECT_EQ(m_page->Pane()->Data(node)->index, 2);
    int image = 0, selected = 0;
    Tree().GetItemImage(node, image, selected);
    EXPECT_EQ(image, CSetupTreePane::ICON_MANAGER);
    EXPECT_FALSE(m_page->IsEditing());
    EXPECT_TRUE(m_page->Pane()->isEnabled());
    EXPECT_EQ(m_page->List().GetItemText(CUserPage::ROW_ID, 1), QStringLiteral("Alice")) << "the stored properties show";

    // A user named after n = 0 makes the next default name use n = 1.
    ASSERT_TRUE(AddThroughPage(QStringLiteral("NEW USER 0")));
    // INDEX 2 and 3 are now taken, so this user gets 4.
    EXPECT_EQ(ReadUser(4).id, QStringLiteral("NEW USER 0"));
    EXPECT_EQ(m_page->DefaultNewUserName(), QStringLiteral("NEW USER 1"));

    const auto& changes = m_dialog->Changes();
    ASSERT_EQ(changes.size(), 3u);
    // All three changes share this one log type, and their DVR, address and MAC fields stay empty.
    const QString type = MakeClientLogType(3, 3, 4, 0, 0, 0, 0, 1, 0);
    const QString expected[][2] = {{"Delete user", "two"}, {"NEW USER", "Alice"}, {"NEW USER", "NEW USER 0"}};
    for (std::size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i]->type, type);
        EXPECT_EQ(changes[i]->description, expected[i][0]);
        EXPECT_EQ(changes[i]->remark, expected[i][1]);
        EXPECT_TRUE(changes[i]->dvrName.isEmpty() && changes[i]->address.isEmpty() && changes[i]->mac.isEmpty());
    }
}

TEST_F(UserPageTest, EditsKeepOtherLevelBitsAndTheStoredPassword)
{
    {
        CUserTable t;
        ASSERT_TRUE(SUCCEEDED(t.Open(QStringLiteral("SELECT * FROM USER_TABLE WHERE INDEX = 1"), true)));
        t.m_UserLevel = 0x7;  // Manager, logged in, automatic login
        SetFieldText(t.m_UserPwd, HashUserPassword(QStringLiteral("old")));
        ASSERT_TRUE(SUCCEEDED(t.SetData()));
    }
    const QString oldHash = ReadUser(1).password;
    OpenPage();
    HTREEITEM guard = UserNode(QStringLiteral("guard"));
    Select(guard);
    EXPECT_EQ(m_page->List().GetItemText(CUserPage::ROW_LEVEL, 1), QStringLiteral("Manager"));
    // The password row is flagged as a password cell. Its shown text differs from the stored hash.
    EXPECT_EQ(m_page->List().GetItemData(CUserPage::ROW_PASSWORD) & kPropertyPassword, DWORD(kPropertyPassword));
    EXPECT_NE(m_page->List().GetItemText(CUserPage::ROW_PASSWORD, 1), oldHash) << "the hash is never shown";

    // Demoted, renamed, password left alone.
    m_page->OnCommand(CUserPage::kCmdEditUser);
    ASSERT_TRUE(m_page->IsEditing());
    CPropertyListCtrl& list = m_page->List();
    list.EndEditing();
    list.SetItemText(CUserPage::ROW_ID, 1, QStringLiteral("Guard2"));
    list.SetItemText(CUserPage::ROW_LEVEL, 1, QStringLiteral("User"));
    ASSERT_TRUE(m_page->Save());
    StoredUser u = ReadUser(1);
    EXPECT_EQ(u.id, QStringLiteral("Guard2"));
    // Demoting clears only bit 0: 0x7 becomes 0x6.
    EXPECT_EQ(u.level, 0x6) << "bits 1 and 2 stay";
    // The password cell was left as it was, so the stored hash is kept rather than rehashed.
    EXPECT_EQ(u.password, oldHash);
    EXPECT_EQ(Tree().GetItemText(guard), QStringLiteral("Guard2"));

    // Promoted again with a new password.
    m_page->OnCommand(CUserPage::kCmdEditUser);
    list.EndEditing();
    list.SetItemText(CUserPage::ROW_LEVEL, 1, QStringLiteral("Manager"));
    list.SetItemText(CUserPage::ROW_PASSWORD, 1, QStringLiteral("new"));
    ASSERT_TRUE(m_page->Save());
    u = ReadUser(1);
    // Promoting sets bit 0 again: 0x6 becomes 0x7.
    EXPECT_EQ(u.level, 0x7);
    EXPECT_TRUE(VerifyUserPassword(u.password, QStringLiteral("new")));
    EXPECT_FALSE(VerifyUserPassword(u.password, QStringLiteral("old")));

    // The administrator: ID and Level rows are read-only and stay whatever the cells say.
    Select(UserNode(QStringLiteral("admin")));
    m_page->OnCommand(CUserPage::kCmdEditUser);
    // For the administrator the ID and Level rows lose both their edit flag and their drop-down
    // flag.
    EXPECT_EQ(list.GetItemData(CUserPage::ROW_ID) & (kPropertyEdit | kPropertyDropDown), 0u);
    EXPECT_EQ(list.GetItemData(CUserPage::ROW_LEVEL) & (kPropertyEdit | kPropertyDropDown), 0u);
    EXPECT_EQ(list.EditedRow(), CUserPage::ROW_NAME) << "editing starts on the name";
    list.EndEditing();
    // Setting the cells directly gets round the read-only rows. Save still keeps the
    // administrator's stored ID and manager bit.
    list.SetItemText(CUserPage::ROW_ID, 1, QStringLiteral("root"));
    list.SetItemText(CUserPage::ROW_LEVEL, 1, QStringLiteral("User"));
    list.SetItemText(CUserPage::ROW_NAME, 1, QStringLiteral("Chief"));
    list.SetItemText(CUserPage::ROW_DESCRIPTION, 1, QStringLiteral("built in"));
    ASSERT_TRUE(m_page->Save());
    u = ReadUser(0);
    EXPECT_EQ(u.id, QStringLiteral("admin"));
    // Only the manager bit of the administrator's level is checked here.
    EXPECT_EQ(u.level & 1, 1);
    EXPECT_EQ(u.name, QStringLiteral("Chief"));
    EXPECT_EQ(u.description, QStringLiteral("built in"));

    // The three changes are: the first guard edit, the second guard edit and the administrator
    // edit. Each remark is the stored ID after Save, so the administrator's remark is "admin" and
    // not "root".
    ASSERT_EQ(m_dialog->Changes().size(), 3u);
    EXPECT_EQ(m_dialog->Changes()[0]->description, LoadLangString(61404));
    EXPECT_EQ(m_dialog->Changes()[0]->remark, QStringLiteral("Guard2"));
    EXPECT_EQ(m_dialog->Changes()[2]->remark, QStringLiteral("admin"));
}

TEST_F(UserPageTest, AdministratorAndLoggedInUserCannotBeDeleted)
{
    AddWorkUser(2, "visitor", 0, 0);
    // The page is opened with guard as the logged-in user.
    OpenPage("guard");
    EXPECT_EQ(m_page->CurrentUserIndex(), 1);

    // The menu: nothing to edit or delete on the root; no delete for either user.
    const auto enabled = [&](HTREEITEM node) {
        QMenu* menu = m_page->OpenMenu(node);
        std::vector<bool> states;
        for (QAction* a : menu->actions())
            states.push_back(a->isEnabled());
        menu->close();
        return states;
    };
    // Each menu has three actions, and the first is enabled everywhere. The third is enabled only
    // for visitor, which is neither the administrator nor the logged-in user.
    EXPECT_EQ(enabled(Root()), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(enabled(UserNode(QStringLiteral("admin"))), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(enabled(UserNode(QStringLiteral("guard"))), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(enabled(UserNode(QStringLiteral("visitor"))), (std::vector<bool>{true, true, true}));

    // The Delete key on either shows the refusal instead of the question.
    const LPARAM pane = static_cast<LPARAM>(m_page->Pane()->GetSafeHwnd());
    for (const char* id : {"admin", "guard"}) {
        Select(UserNode(QString::fromLatin1(id)));
        // The refusal is a message box with only OK, so IDOK is the queued answer.
        m_prompt->AnswerMessageBox(IDOK);
        ::SendMessage(m_page->GetSafeHwnd(), UM_SETUPTREE_KEYDOWN, VK_DELETE, pane);
        ASSERT_FALSE(m_prompt->Questions().isEmpty());
        EXPECT_EQ(m_prompt->Questions().back().text, QStringLiteral("It cannot be deleted\r\n") + QString::fromLatin1(id));
        EXPECT_EQ(m_prompt->Questions().back().flags, UINT(MB_OK | MB_ICONERROR));
    }
    EXPECT_TRUE(ReadUser(0).found);
    EXPECT_TRUE(ReadUser(1).found);
    EXPECT_TRUE(WorkTableExists(QStringLiteral("USERDVR_1")));

    // A No keeps the user; Cancel of an add leaves nothing behind.
    Select(UserNode(QStringLiteral("visitor")));
    // With No, the question is answered and the user's row stays.
    m_prompt->AnswerMessageBox(IDNO);
    ::SendMessage(m_page->GetSafeHwnd(), UM_SETUPTREE_KEYDOWN, VK_DELETE, pane);
    EXPECT_TRUE(ReadUser(2).found);
    Select(Root());
    m_page->OnCommand(CUserPage::kCmdAddUser);
    // The add command puts a node with the default name into the tree before anything is saved.
    EXPECT_TRUE(UserNode(QStringLiteral("NEW USER 0")));
    m_page->Cancel();
    EXPECT_FALSE(UserNode(QStringLiteral("NEW USER 0")));
    // Visitor holds INDEX 2, so a saved add would have taken 3; no row is there after Cancel.
    EXPECT_FALSE(ReadUser(3).found);
    EXPECT_FALSE(m_page->IsEditing());
    EXPECT_TRUE(m_dialog->Changes().empty());
    EXPECT_EQ(m_prompt->UnexpectedCount(), 0);
}

TEST_F(UserPageTest, SetupDialogMakesTheUserPages)
{
    // With no factory, CreateSetupPage builds each kind itself, and each page's template must
    // match the page table's entry.
    SetSetupPageFactory(nullptr);
    CSetupDialog dialog(nullptr, SetupUser{1, QStringLiteral("admin"), QString(), true});
    for (SetupPageKind kind : {PAGE_USER, PAGE_USER_DVR, PAGE_USER_FAVORITE, PAGE_USER_ROTATION}) {
        std::unique_ptr<CSetupPage> page(CreateSetupPage(kind, &dialog));
        ASSERT_TRUE(page);
        EXPECT_EQ(page->TemplateId(), SetupPageAt(kind).templateId);
    }
    std::unique_ptr<CSetupPage> user(CreateSetupPage(PAGE_USER, &dialog));
    EXPECT_TRUE(dynamic_cast<CUserPage*>(user.get()));
}

TEST_F(UserPageTest, ThroughTheSetupDialogChangesReachTheMainFileOnOk)
{
    // Only the User and User-DVR pages are real. The others are plain pages with the right
    // template.
    SetSetupPageFactory([](SetupPageKind kind, QWidget* dialog) -> CSetupPage* {
        switch (kind) {
        case PAGE_USER: return new CUserPage(dialog);
        case PAGE_USER_DVR: return new CUserDvrPage(dialog);
        default: return new CSetupPage(dialog, SetupPageAt(kind).templateId);
        }
    });
    CSetupDialog::SetScript([&](CSetupDialog& dialog) {
        // A new user on the User page.
        ChooseSetupPage(dialog, 61214);
        auto* users = dynamic_cast<CUserPage*>(dialog.Page(PAGE_USER));
        ASSERT_TRUE(users);
        users->Pane()->Tree().Expand(users->Pane()->Tree().GetRootItem(), TVE_EXPAND);
        users->Pane()->Tree().SelectItem(users->Pane()->Tree().GetRootItem());
        users->OnCommand(CUserPage::kCmdAddUser);
        users->List().EndEditing();
        // Only the ID is typed, and the other rows keep the values the add command gave them.
        users->List().SetItemText(CUserPage::ROW_ID, 1, QStringLiteral("night"));
        ASSERT_TRUE(users->Save());
        // Screenshots are written only when KUV_TEST_SHOTS names a folder.
        if (qEnvironmentVariableIsSet("KUV_TEST_SHOTS"))
            dialog.grab().save(qEnvironmentVariable("KUV_TEST_SHOTS") + QStringLiteral("/setup-user.png"));
        // Yard to the administrator on the User-DVR Assignment page.
        ChooseSetupPage(dialog, 61217);
        auto* dvrs = dynamic_cast<CUserDvrPage*>(dialog.Page(PAGE_USER_DVR));
        ASSERT_TRUE(dvrs);
        CTreeCtrl& source = dvrs->Source()->Tree();
        CTreeCtrl& target = dvrs->Assignments()->Tree();
        source.Expand(source.GetRootItem(), TVE_EXPAND);
        HTREEITEM outdoor = dvrs->Source()->FindItemByName(QStringLiteral("Outdoor"), source.GetRootItem(), 0);
        source.Expand(outdoor, TVE_EXPAND);
        target.Expand(target.GetRootItem(), TVE_EXPAND);
        // A user saved on the User page already appears on the assignment page during the same
        // dialog session.
        HTREEITEM night = dvrs->Assignments()->FindItemByName(QStringLiteral("night"), target.GetRootItem(), 0);
        ASSERT_TRUE(night) << "the new user is there to be given DVRs";
        // Outdoor's first DVR is Yard. The check below finds its MAC D4E5F6 in the new user's
        // table.
        dvrs->DropOn(source.GetChildItem(outdoor), night);
        if (qEnvironmentVariableIsSet("KUV_TEST_SHOTS"))
            dialog.grab().save(qEnvironmentVariable("KUV_TEST_SHOTS") + QStringLiteral("/setup-user-dvr.png"));
        dialog.OkButton()->click();
    });
    CSetupDialog dialog(nullptr, SetupUser{1, QStringLiteral("admin"), QStringLiteral("KUV Administrator"), true});
    ASSERT_EQ(dialog.DoModal(), IDOK);
    CSetupDialog::SetScript(nullptr);
    // Changes are made in the work copy. Only CommitWorkCopy moves them into the main file, which
    // the checks below read.
    ASSERT_TRUE(CommitWorkCopy());

    CUserDvrTable rows;
    ASSERT_EQ(rows.Open(2), S_OK) << "the new user's table in the main file";
    EXPECT_EQ(rows.m_DvrIndex, 2);
    EXPECT_EQ(FieldText(rows.m_DvrMac), QStringLiteral("D4E5F6"));
    CClientLogTable log;
    // The log rows are found by their remark, which is the new user's ID.
    ASSERT_EQ(log.Open(QStringLiteral("SELECT * FROM KUV_LOG_TABLE WHERE LOG_REMARK = ?"), DbParams{QStringLiteral("night")}), S_OK);
    LONG count = 0;
    ASSERT_EQ(log.CountSelected(count), S_OK);
    EXPECT_EQ(count, 1) << "one operation-log row: the new user; assignments write none";
    EXPECT_EQ(FieldText(log.m_LogDesc), QStringLiteral("NEW USER"));
}

// A new user typed in with the keyboard and the mouse, whatever cell editor
// is still open, is stored by one click on Save with its ID and password.
TEST_F(UserPageTest, ATypedUserIsStoredByOneClickOnSaveWhateverEditorIsOpen)
{
    // With no factory, the dialog builds its real pages.
    SetSetupPageFactory(nullptr);
    struct Way {
        const char* name;
        const char* id;
        bool tab;           // Tab after the password drops the Level list open
        bool toOpenList;    // the click comes to the open list's window, which
                            // holds the pointer (as on X11)
    };
    const Way ways[] = {
        {"the password box", "night", false, false},
        {"the Level list, dropped by Tab", "day", true, false},
        {"the Level list, holding the pointer", "dusk", true, true},
    };
    // Each way uses a fresh dialog. The user row is deleted at the end of each pass, so every
    // pass's user gets INDEX 2 again.
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        CSetupDialog dialog(nullptr, SetupUser{1, QStringLiteral("admin"), QString(), true});
        dialog.show();
        dialog.activateWindow();
        // Typed keys reach the editors only once the dialog is the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        ChooseSetupPage(dialog, 61214);
        auto* page = dynamic_cast<CUserPage*>(dialog.Page(PAGE_USER));
        ASSERT_TRUE(page);
        CTreeCtrl& tree = page->Pane()->Tree();
        tree.SelectItem(tree.GetRootItem());
        page->OnCommand(CUserPage::kCmdAddUser);
        CPropertyListCtrl& list = page->List();
        ASSERT_TRUE(WaitUntil([&] { return list.Editor() && QApplication::focusWidget() == list.Editor(); }))
            << "the ID box is open and has the keyboard";

        // The ID and Enter, then a click on the password cell and the password.
        WindowType(&dialog, QString::fromLatin1(way.id));
        // Return ends the ID cell and moves the editor to the name row.
        WindowKey(&dialog, Qt::Key_Return);
        ASSERT_TRUE(WaitUntil([&] { return list.Editor() && list.EditedRow() == CUserPage::ROW_NAME; }));
        WindowClick(list.viewport(), list.GetCellRect(CUserPage::ROW_PASSWORD, 1).center());
        ASSERT_TRUE(WaitUntil([&] { return list.Editor() && list.EditedRow() == CUserPage::ROW_PASSWORD; }));
        WindowType(&dialog, QStringLiteral("pw42"));
        if (way.tab) {
            // Tab after the password moves editing to the Level row and opens its list as a popup.
            WindowKey(&dialog, Qt::Key_Tab);
            ASSERT_TRUE(WaitUntil([&] { return list.EditedRow() == CUserPage::ROW_LEVEL && QApplication::activePopupWidget(); }));
        }

        QPushButton* save = page->SaveButton();
        if (way.toOpenList) {
            // The click goes to the popup's window, at the Save button's screen position mapped
            // into that window's coordinates.
            QWindow* held = QApplication::activePopupWidget()->windowHandle();
            QTest::mouseClick(held, Qt::LeftButton, Qt::NoModifier, held->mapFromGlobal(save->mapToGlobal(save->rect().center())));
        } else {
            WindowClick(save);
        }
        // Save must end editing with this single click, whatever editor was still open.
        EXPECT_TRUE(WaitUntil([&] { return !page->IsEditing(); })) << "one click on Save ends the editing";
        const StoredUser stored = ReadUser(2);
        EXPECT_TRUE(stored.found) << "the new user is in USER_TABLE";
        EXPECT_EQ(stored.id.toStdString(), way.id);
        EXPECT_TRUE(VerifyUserPassword(stored.password, QStringLiteral("pw42"))) << "the typed password is stored";
        EXPECT_TRUE(m_prompt->Questions().isEmpty()) << m_prompt->Questions().back().text.toStdString();
        // Only the user row is removed, so the next pass finds INDEX 2 free.
        if (stored.found) {
            CDbSession s;
            ASSERT_EQ(OpenDatabase(MainDatabasePath(true), DatabasePassword(), s), S_OK);
            ASSERT_EQ(DeleteRows(s, QStringLiteral("SELECT * FROM USER_TABLE WHERE INDEX = 2")), S_OK);
            CloseDatabase(s);
        }
    }
}

}  // namespace

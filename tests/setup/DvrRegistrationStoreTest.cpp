// The DVR page's checks and writes against a real work copy: new and edited
// DVR names, the connection rows, the stored fields and change entries, the
// references of a changed DVR, the group rules and the model table.
#include "DvrRegistrationTestSupport.h"

#include "services/DvrModelTable.h"
#include "setup/DvrConfigFlags.h"
#include "setup/DvrRegistrationStrings.h"

#include "lang/LanguageFile.h"

#include <QFile>

namespace {

// One check of the DVR rows: which row is set, the text it gets over an otherwise valid set of
// rows, and the row the check must refuse and open for editing, or -1 when the rows must pass.
struct CheckCase {
    const char* what;
    int row;             // the row changed
    const char* value;   // its new text
    // Besides naming the row left in editing, refusedRow picks the label that the expected message
    // quotes.
    int refusedRow;      // -1: passes
};

// Each case starts again from ValidRows(), so only the one changed row can cause a refusal. The
// expected message quotes the row's label, then the text: as entered for the name and address
// rows, with blanks removed for the others. So "  " as a password is quoted as an empty text.
TEST_F(DvrRegistrationTest, NewDvrChecksRefuseClashesBlanksAndEmptyFields)
{
    const CheckCase cases[] = {
        {"an existing DVR's name", 0, "Lobby", 0},
        {"the same name in other letters", 0, "LOBBY", 0},
        {"the same name once blanks go", 0, "Lob by", 0},
        {"a group's name", 0, "BUILDING A", 0},
        {"its own group's name without blanks", 0, "out door", 0},
        {"blanks only", 0, "   ", 0},
        {"an address that does not resolve", 2, "1.2.3", 2},
        {"a dotted address out of range", 2, "300.1.1.1", 2},
        {"an empty login ID", 4, "", 4},
        {"a password of blanks", 5, "  ", 5},
        {"an empty port", 6, "", 6},
        {"a port above 65535", 6, "70000", 6},
        {"port 0", 6, "0", 6},
        {"a five-digit port", 6, "27100", -1},
        {"the highest port", 6, "65535", -1},
        {"a free name and full rows", 0, "Porch", -1},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        // These rows are fresh for each case, so the text of an earlier case cannot carry into the
        // next.
        Rows rows = ValidRows();
        rows[c.row] = QString::fromLatin1(c.value);
        SetRows(rows);
        // Counting the questions before the check sets the one new message apart from those left
        // by earlier cases.
        const int before = m_prompt->Questions().size();
        const bool passed = m_page->ValidateNewDvr();
        // A check passes exactly when the case expects no refusal; one outcome covers both
        // directions.
        EXPECT_EQ(passed, c.refusedRow < 0);
        if (c.refusedRow >= 0) {
            ASSERT_EQ(m_prompt->Questions().size(), before + 1);
            const QString expected = QStringLiteral("Not allowed setup: %1\r\n\r\n%2")
                                         .arg(LoadLangString(DvrRegStrings::kRowLabels[c.refusedRow]),
                                              c.refusedRow == 0 || c.refusedRow == 2 ? rows[c.refusedRow] : QString(rows[c.refusedRow]).remove(' '));
            EXPECT_EQ(LastMessage(), expected);
            // A refusal is an error box with an OK button only.
            EXPECT_EQ(m_prompt->Questions().back().flags, UINT(MB_OK | MB_ICONERROR));
            EXPECT_EQ(m_page->List()->EditedRow(), c.refusedRow);
        }
        // Ends the editing that a refusal starts, so the next SetRows does not write into an open
        // editor.
        m_page->List()->EndEditing();
    }
}

// ValidateDvrChanges is given the DVR at index 0, stored as "Lobby" in "Building A". Its own name
// passes in any letters, while another DVR's name or any group's name, its own group's included,
// is refused. Unlike the new-DVR check, a name of blanks passes here.
TEST_F(DvrRegistrationTest, EditedDvrKeepsItsNameButNotAnothersOrAGroups)
{
    // Only index and kind are set; with these the check tells the edited DVR apart from the others
    // in the table.
    TreeItemData lobby;
    lobby.index = 0;
    lobby.kind = NODE_DVR;
    const CheckCase cases[] = {
        {"its own name", 0, "Lobby", -1},
        {"its own name in other letters", 0, "lobby", -1},
        {"another DVR's name", 0, "Yard", 0},
        {"another DVR's name in other letters", 0, "GATE", 0},
        {"another group's name", 0, "Outdoor", 0},
        {"its own group's name", 0, "Building A", 0},
        {"an empty name", 0, "", 0},
        {"blanks only pass the emptiness step", 0, "   ", -1},
        {"an unresolvable address", 2, "1.2.3", 2},
        {"an empty password", 5, "", 5},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        Rows rows = ValidRows(QStringLiteral("Lobby"), QStringLiteral("Building A"));
        rows[c.row] = QString::fromLatin1(c.value);
        SetRows(rows);
        // No message count is kept here; a refusal shows only through the result and the row left
        // in editing.
        EXPECT_EQ(m_page->ValidateDvrChanges(lobby), c.refusedRow < 0);
        if (c.refusedRow >= 0) {
            EXPECT_EQ(m_page->List()->EditedRow(), c.refusedRow);
        }
        m_page->List()->EndEditing();
    }
}

// Overwrites the work copy with 4096 bytes that are not a database, so opening it fails. The
// new-name check then refuses instead of passing a name whose uniqueness it cannot show, and its
// message names the Name row.
TEST_F(DvrRegistrationTest, UnreadableWorkCopyFailsTheNameCheck)
{
    // Not a database: the uniqueness of the name cannot be shown.
    QFile file(MainDatabasePath(true));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(4096, 'x'));
    file.close();
    // "Fresh" clashes with no stored name, so the unreadable file alone causes the refusal.
    SetRows(ValidRows(QStringLiteral("Fresh")));
    EXPECT_FALSE(m_page->ValidateNewDvr());
    EXPECT_TRUE(LastMessage().startsWith(QStringLiteral("Not allowed setup: Name")));
}

TEST_F(DvrRegistrationTest, PortTextsAndChoicesGiveTheStoredFields)
{
    // Empty, zero and non-numeric texts all read as 0, and both helpers put 2710 in their place.
    for (const char* text : {"", "0", "abc"}) {
        EXPECT_EQ(CDvrRegistrationPage::NormalizedPortText(QString::fromLatin1(text)), QStringLiteral("2710")) << text;
        EXPECT_EQ(CDvrRegistrationPage::PortFromText(QString::fromLatin1(text)), 2710) << text;
    }
    EXPECT_EQ(CDvrRegistrationPage::NormalizedPortText(QStringLiteral("8000")), QStringLiteral("8000"));
    EXPECT_EQ(CDvrRegistrationPage::PortFromText(QStringLiteral("8000")), 8000);
    // Five digits pass unchanged as long as the value stays within a port's range.
    EXPECT_EQ(CDvrRegistrationPage::PortFromText(QStringLiteral("27100")), 27100);

    // "Yes" for auto login, "Automatic" for log backup and "Yes" for event save set no bit. Each
    // other answer adds its own flag, as the next two cases show.
    EXPECT_EQ(CDvrRegistrationPage::ConfigFromTexts(QStringLiteral("Yes"), QStringLiteral("Automatic"), QStringLiteral("Yes")), 0u);
    EXPECT_EQ(CDvrRegistrationPage::ConfigFromTexts(QStringLiteral("No"), QStringLiteral("Automatic"), QStringLiteral("Yes")),
              DWORD(DVR_CONFIG_NO_AUTO_LOGIN));
    EXPECT_EQ(CDvrRegistrationPage::ConfigFromTexts(QStringLiteral("Yes"), QStringLiteral("Manual"), QStringLiteral("No")),
              DWORD(DVR_CONFIG_MANUAL_LOG_BACKUP | DVR_CONFIG_NO_EVENT_SAVE));
    // Empty texts are neither "Yes" nor "Automatic".
    EXPECT_EQ(CDvrRegistrationPage::ConfigFromTexts(QString(), QString(), QString()), 0xEu);
}

// The fixture holds DVRs at indexes 0, 1 and 2, so the first free index is 3. After index 1 is
// deleted, that gap is taken first.
TEST_F(DvrRegistrationTest, NewDvrTakesTheFirstFreeIndexAndMakesItsChangeEntry)
{
    EXPECT_EQ(CDvrRegistrationPage::NextFreeDvrIndex(), 3);

    // The port row gets "abc" to show it is stored as 2710. "No" and "Manual" set the
    // no-auto-login and manual-backup flags, "16" goes to the sensor field and row 8 becomes the
    // description.
    Rows rows = ValidRows(QStringLiteral("Porch"));
    rows[6] = QStringLiteral("abc");
    rows[10] = QStringLiteral("No");
    rows[11] = QStringLiteral("Manual");
    rows[9] = QStringLiteral("16");
    rows[8] = QStringLiteral("by the door");
    SetRows(rows);
    // StoreNewDvr fills the node it is given: the new index, with favIndex and camera both -1.
    TreeItemData node;
    node.kind = NODE_DVR;
    EXPECT_EQ(m_page->StoreNewDvr(node), 3);
    EXPECT_EQ(node.index, 3);
    EXPECT_EQ(node.favIndex, -1);
    EXPECT_EQ(node.camera, -1);
    EXPECT_EQ(node.kind, DWORD(NODE_DVR));

    const DvrRecord row = ReadDvr(3);
    EXPECT_EQ(FieldText(row.m_DvrName), QStringLiteral("Porch"));
    EXPECT_EQ(FieldText(row.m_DvrGroup), QStringLiteral("Outdoor"));
    EXPECT_EQ(FieldText(row.m_DvrAddr), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(FieldText(row.m_DvrMac), QStringLiteral("000000"));
    EXPECT_EQ(FieldText(row.m_LoginId), QStringLiteral("admin"));
    EXPECT_EQ(FieldText(row.m_LoginPwd), QStringLiteral("1234"));
    EXPECT_EQ(row.m_DvrPort, 2710);
    EXPECT_EQ(row.m_DvrConfig, int(DVR_CONFIG_NO_AUTO_LOGIN | DVR_CONFIG_MANUAL_LOG_BACKUP));
    EXPECT_EQ(FieldText(row.m_DvrDesc), QStringLiteral("by the door"));
    EXPECT_EQ(row.m_Sensor, 16);

    // Storing a new DVR adds exactly one change entry, and its remark carries the DVR's group.
    ASSERT_EQ(m_dialog->Changes().size(), 1u);
    const ChangeEntry& change = *m_dialog->Changes().back();
    EXPECT_EQ(change.type, QStringLiteral("CDV____J_"));
    EXPECT_EQ(change.dvrName, QStringLiteral("Porch"));
    EXPECT_EQ(change.address, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(change.mac, QStringLiteral("000000"));
    EXPECT_EQ(change.description, QStringLiteral("NEW DVR"));
    EXPECT_EQ(change.remark, QStringLiteral("Outdoor"));

    // A gap is filled first.
    CDbSession s;
    // The row is deleted straight in the work copy, not through the page, to leave a gap.
    ASSERT_EQ(OpenDatabase(MainDatabasePath(true), DatabasePassword(), s), S_OK);
    DeleteRows(s, QStringLiteral("SELECT * FROM DVR_TABLE WHERE [INDEX] = 1"));
    CloseDatabase(s);
    EXPECT_EQ(CDvrRegistrationPage::NextFreeDvrIndex(), 1);
}

// Renames DVR 0 to "Hall" with port text "0", so the stored port becomes 2710. Its favourite slot
// and user assignments then follow the DVR's new name and MAC.
TEST_F(DvrRegistrationTest, ChangedDvrRewritesItsRowFavouritesAndAssignments)
{
    Rows rows = ValidRows(QStringLiteral("Hall"), QStringLiteral("Building A"));
    rows[6] = QStringLiteral("0");
    SetRows(rows);
    TreeItemData node;
    node.index = 0;
    node.kind = NODE_DVR;
    // For an existing DVR the call returns that DVR's index, 0.
    EXPECT_EQ(m_page->StoreDvrChanges(node), 0);

    const DvrRecord row = ReadDvr(0);
    EXPECT_EQ(FieldText(row.m_DvrName), QStringLiteral("Hall"));
    EXPECT_EQ(FieldText(row.m_DvrMac), QStringLiteral("000000"));
    EXPECT_EQ(row.m_DvrPort, 2710);
    ASSERT_EQ(m_dialog->Changes().size(), 1u);
    EXPECT_EQ(m_dialog->Changes().back()->description, QStringLiteral("Update"));

    // Slot 3 shows camera 1 of DVR 0.
    CFavCameraTable fav;
    ASSERT_TRUE(SUCCEEDED(fav.Open(0, QStringLiteral("SELECT * FROM FAV_0 WHERE [INDEX] = 3"), true)));
    ASSERT_EQ(fav.MoveFirst(), S_OK);
    EXPECT_EQ(FieldText(fav.m_DvrMac), QStringLiteral("000000"));
    // The favourite's camera name is built from the DVR's new name.
    EXPECT_EQ(FieldText(fav.m_CamName), QStringLiteral("CAM-01_Hall"));
    fav.Close();
    // Only DVR 0's assignment takes the new MAC; the row of DVR 2 stays as it was.
    EXPECT_EQ(CountWorkRows(QStringLiteral("SELECT * FROM USERDVR_1 WHERE DVR_INDEX = 0 AND DVR_MAC = '000000'")), 1);
    EXPECT_EQ(CountWorkRows(QStringLiteral("SELECT * FROM USERDVR_1 WHERE DVR_INDEX = 2 AND DVR_MAC = '000000'")), 0);
}

TEST_F(DvrRegistrationTest, GroupSaveWritesChosenSettingsAndKeepsUntouchedOnes)
{
    // Lobby and Gate form "Building A" (the database compares without case).
    SetConfig(0, DVR_CONFIG_BROADCAST);
    // DVR 0 carries broadcast and DVR 1 no-auto-login, so the two differ on auto login.
    SetConfig(1, DVR_CONFIG_NO_AUTO_LOGIN);
    HTREEITEM group = Group(QStringLiteral("Building A"));
    ASSERT_TRUE(group);
    Tree().SelectItem(group);
    m_page->OnTreeSelChanged(group);
    CPropertyListCtrl* list = m_page->List();
    // A group shows four rows. Row 1, auto login, stays blank because its DVRs disagree.
    ASSERT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->GetItemText(1, 1), QString());  // the DVRs differ
    EXPECT_EQ(list->GetItemText(2, 1), QStringLiteral("Automatic"));
    EXPECT_EQ(list->GetItemText(3, 1), QStringLiteral("Yes"));

    // Untouched: each DVR keeps its own Auto Login; Broadcast is cleared.
    m_page->SaveDvrGroup();
    // Saving with the rows untouched drops DVR 0's broadcast bit, which no group row carries. DVR
    // 1 keeps its no-auto-login bit, since its row stayed blank.
    EXPECT_EQ(ReadDvr(0).m_DvrConfig, 0);
    EXPECT_EQ(ReadDvr(1).m_DvrConfig, int(DVR_CONFIG_NO_AUTO_LOGIN));

    // With row 1 at "Yes", each DVR of the group loses no-auto-login, and "Manual" gives all of
    // them manual backup.
    list->SetItemText(1, 1, QStringLiteral("Yes"));
    list->SetItemText(2, 1, QStringLiteral("Manual"));
    m_page->SaveDvrGroup();
    EXPECT_EQ(ReadDvr(0).m_DvrConfig, int(DVR_CONFIG_MANUAL_LOG_BACKUP));
    EXPECT_EQ(ReadDvr(1).m_DvrConfig, int(DVR_CONFIG_MANUAL_LOG_BACKUP));
    EXPECT_EQ(ReadDvr(2).m_DvrConfig, 0);  // another group
    // Group saves make no change entries.
    EXPECT_TRUE(m_dialog->Changes().empty());
}

// With a group name and index -1, every DVR of that group moves. With an empty name and index 1,
// only DVR 1 moves.
TEST_F(DvrRegistrationTest, RenameRewritesTheWholeGroupAndAMoveOneDvr)
{
    CDvrRegistrationPage::MoveDvrGroup(QStringLiteral("Building A"), QStringLiteral("Main"), -1);
    EXPECT_EQ(FieldText(ReadDvr(0).m_DvrGroup), QStringLiteral("Main"));
    EXPECT_EQ(FieldText(ReadDvr(1).m_DvrGroup), QStringLiteral("Main"));
    EXPECT_EQ(FieldText(ReadDvr(2).m_DvrGroup), QStringLiteral("Outdoor"));
    CDvrRegistrationPage::MoveDvrGroup(QString(), QStringLiteral("Outdoor"), 1);
    EXPECT_EQ(FieldText(ReadDvr(0).m_DvrGroup), QStringLiteral("Main"));
    EXPECT_EQ(FieldText(ReadDvr(1).m_DvrGroup), QStringLiteral("Outdoor"));
}

// Each model word must map to its row of the model table, read as kDvrModelColumns values. Words
// past the table give a row of zeros and never a row past its end.
TEST(DvrModelTableTest, RowsByModelAndVariant)
{
    struct Case {
        WORD modelWord;
        std::array<std::int32_t, kDvrModelColumns> row;
    };
    const Case cases[] = {
        {0x0000, {16, 8, 16, 8, 0xFFFF, 0xFFFF, 0xFF}}, {0x0001, {16, 8, 16, 8, 0xFFFF, 0xFFFF, 0xFF}},
        {0x0100, {0, 0, 0, 0, 0, 0, 0}},                {0x0203, {0, 0, 0, 0, 0, 0, 0}},
        {0x0300, {16, 4, 16, 8, 0xFFFF, 0xFFFF, 0xFF}}, {0x0310, {16, 4, 16, 8, 0xFFFF, 0xFFFF, 0xFF}},
        {0x0601, {8, 8, 16, 8, 0xFF, 0xFFFF, 0xFF}},    {0x0900, {16, 4, 16, 8, 0xFFFF, 0xFFFF, 0xFF}},
        {0x090F, {8, 8, 16, 8, 0xFF, 0xFFFF, 0xFF}},    {0x0700, {4, 2, 4, 2, 0xF, 0xF, 0x3}},
        {0x0702, {4, 2, 4, 2, 0xF, 0xF, 0x3}},          {0x0800, {16, 8, 4, 2, 0xFFFF, 0xF, 0x3}},
        {0x0804, {8, 8, 4, 2, 0xFF, 0xF, 0x3}},
        // Beyond the table: nothing, never a row past its end.
        {0x0A00, {0, 0, 0, 0, 0, 0, 0}},                {0xFF0F, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::int32_t* row = DvrModelRow(c.modelWord);
        EXPECT_EQ(std::vector<std::int32_t>(row, row + kDvrModelColumns), std::vector<std::int32_t>(c.row.begin(), c.row.end()))
            << std::hex << c.modelWord;
    }
    // The index lookup returns -1 for words beyond the table.
    EXPECT_EQ(DvrModelRowIndex(0x0901), 19);
    EXPECT_EQ(DvrModelRowIndex(0x0A00), -1);
}

}  // namespace

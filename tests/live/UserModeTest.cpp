// The user's last view in USER_MODE_TABLE: the row made at the first login,
// stored values out of range corrected as they are read, the view written at
// every save (into the work copy too while the setup dialog is open) and
// nothing written once closed; the helpers that name the source and close a
// question or dialog; the function modes' panels, tabs, log rows and the DVR
// that Playback falls back to when a favourite is shown.
#include "AppSessionTestSupport.h"

#include "controls/TreeItemData.h"
#include "db/CDbCompaction.h"
#include "db/DatabaseLayer.h"
#include "db/DatabaseSchema.h"
#include "db/DbTables.h"
#include "panels/CDvrTreePane.h"
#include "panels/CTreePanel.h"
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"
#include "services/DatabasePreparation.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <sys/stat.h>

namespace {

class UserModeTest : public ViewSessionTest {
protected:
    void TearDown() override
    {
        if (view && view->m_treePanel) {
            view->m_treePanel->SetSelectedNode(nullptr);
            view->m_treePanel->DvrPane()->ClearTree();
        }
        if (view)
            view->SetCurrentNode(nullptr, nullptr);
        CPrompt::SetHandler(nullptr);
        ViewSessionTest::TearDown();
    }

    // The stored row of a user (main file or work copy); false without one.
    static bool StoredRow(int user, UserModeRecord& out, bool workCopy = false)
    {
        CUserModeTable table;
        LONG rows = 0;
        if (FAILED(table.Open(user, QStringLiteral("SELECT * FROM USER_MODE_TABLE WHERE USER_IDX = ?"), workCopy, DbParams{user})) ||
            FAILED(table.CountSelected(rows)) || rows != 1)
            return false;
        out = table.Rec();
        return true;
    }
    static void StoreRow(const UserModeRecord& record)
    {
        CUserModeTable table;
        ASSERT_EQ(table.Open(record.m_UserIdx), S_OK);
        table.Rec() = record;
        ASSERT_EQ(table.Insert(), S_OK);
    }
    static TreeItemData DvrNode(int index)
    {
        TreeItemData node;
        node.kind = NODE_DVR;
        node.index = index;
        return node;
    }
    static TreeItemData FavoriteNode(int index)
    {
        TreeItemData node;
        node.kind = NODE_FAVORITE;
        node.favIndex = index;
        return node;
    }
    static std::tuple<int, int, int, int, int, int> Values(const RememberedMode& m)
    {
        return {m.functionMode, m.splitMode, m.nodeIndex, m.nodeKind, m.selectScreen, m.splitScreen};
    }
    static std::tuple<int, int, int, int, int, int> Values(const UserModeRecord& r)
    {
        return {r.m_FuncMode, r.m_SplitMode, r.m_DvrFavIdx, r.m_DvrFavType, r.m_SelectScreen, r.m_SplitScreen};
    }
};

TEST_F(UserModeTest, TheFirstLoginMakesTheDefaultRow)
{
    view->m_userIndex = 3;
    view->m_remembered.nodeIndex = 12;  // left over from someone else
    view->SendMessage(UM_SAVE_USER_MODE, 0, 1);
    UserModeRecord row{};
    ASSERT_TRUE(StoredRow(3, row));
    EXPECT_EQ(Values(row), std::make_tuple(-1, -1, -1, 2, 0, 0));
    EXPECT_EQ(row.m_Rot0 + row.m_Rot1 + row.m_Rot2, 0);
    EXPECT_EQ(Values(view->m_remembered), Values(RememberedMode{}));
    // The next login finds the row: no second one.
    view->SendMessage(UM_SAVE_USER_MODE, 0, 0);
    view->SendMessage(UM_SAVE_USER_MODE, 0, 1);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT * FROM USER_MODE_TABLE WHERE USER_IDX = 3")), 1);
}

TEST_F(UserModeTest, StoredValuesOutOfRangeAreReadAsTheDefaults)
{
    struct Case {
        const char* what;
        std::tuple<int, int, int, int, int, int> stored;    // function, split, node index, node kind, select, split screen
        std::tuple<int, int, int, int, int, int> expected;
    };
    const Case cases[] = {
        {"in range stays", {2, 5, 7, 1, 0x1FFFFFF, 0x5}, {2, 5, 7, 1, 0x1FFFFFF, 0x5}},
        {"node kind 7", {0, 1, 7, 7, 0x1, 0x1}, {0, 1, 7, 2, 0x1, 0x1}},
        {"split mode 9", {0, 9, 7, 0, 0x1, 0x1}, {0, -1, 7, 0, 0x1, 0x1}},
        {"split mode -2", {0, -2, 7, 0, 0x1, 0x1}, {0, -1, 7, 0, 0x1, 0x1}},
        {"function mode 4", {4, 1, 7, 0, 0x1, 0x1}, {-1, 1, 7, 0, 0x1, 0x1}},
        {"function mode 5", {5, 1, 7, 0, 0x1, 0x1}, {-1, 1, 7, 0, 0x1, 0x1}},
        {"function mode -7", {-7, 1, 7, 0, 0x1, 0x1}, {-1, 1, 7, 0, 0x1, 0x1}},
        {"masks beyond 25 panes", {0, 1, 7, 0, 0x2000000, -1}, {0, 1, 7, 0, 0, 0}},
        {"node index -5", {0, 1, -5, 0, 0x1, 0x1}, {0, 1, -1, 0, 0x1, 0x1}},
    };
    int user = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserModeRecord record{};
        record.m_UserIdx = ++user;
        std::tie(record.m_FuncMode, record.m_SplitMode, record.m_DvrFavIdx, std::ignore, record.m_SelectScreen, record.m_SplitScreen) =
            c.stored;
        record.m_DvrFavType = std::uint8_t(std::get<3>(c.stored));
        StoreRow(record);
        view->m_userIndex = user;
        view->SendMessage(UM_SAVE_USER_MODE, 0, 1);
        EXPECT_EQ(Values(view->m_remembered), c.expected);
        view->SendMessage(UM_SAVE_USER_MODE, 0, 0);
        EXPECT_EQ(Values(view->m_remembered), Values(RememberedMode{})) << "closing forgets";
    }
}

TEST_F(UserModeTest, SavesWriteTheViewAndTheWorkCopyOnlyWhileSetupIsOpen)
{
    view->m_userIndex = 4;
    view->SendMessage(UM_SAVE_USER_MODE, 0, 1);
    ASSERT_TRUE(MakeWorkCopy());

    TreeItemData dvr = DvrNode(12);
    TreeItemData favourite = FavoriteNode(5);
    struct Case {
        const char* what;
        TreeItemData* node;
        int mode;
        std::tuple<int, int, int, int, int, int> row;
    };
    const Case cases[] = {
        {"Live View of a DVR", &dvr, 0, {0, 2, 12, 0, 0x00F0, 0x01F0}},
        {"Event mode keeps no layout", &favourite, 3, {3, -1, 5, 1, 0, 0}},
        {"nothing shown", nullptr, -1, {-1, -1, -1, 2, 0, 0}},
    };
    UserModeRecord copy{};
    ASSERT_TRUE(StoredRow(4, copy, true));
    const auto copyBefore = Values(copy);
    for (bool setupOpen : {false, true}) {
        view->m_btnConfig.SetCheck(setupOpen);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            view->SetCurrentNode(c.node, nullptr);
            view->m_functionMode = c.mode;
            view->m_splitLevelIndex = 2;
            view->m_shownMask = 0x00F0;
            view->m_selectedMask = 0x01F0;
            view->SendMessage(UM_SAVE_USER_MODE, 0, 2);
            UserModeRecord row{};
            ASSERT_TRUE(StoredRow(4, row));
            EXPECT_EQ(Values(row), c.row);
            ASSERT_TRUE(StoredRow(4, copy, true));
            EXPECT_EQ(Values(copy), setupOpen ? c.row : copyBefore) << (setupOpen ? "setup open" : "setup closed");
        }
    }
    view->m_btnConfig.SetCheck(false);

    // Closed: a save writes nothing.
    view->SendMessage(UM_SAVE_USER_MODE, 0, 0);
    view->SetCurrentNode(&dvr, nullptr);
    view->m_functionMode = 0;
    view->SendMessage(UM_SAVE_USER_MODE, 0, 2);
    UserModeRecord row{};
    ASSERT_TRUE(StoredRow(4, row));
    EXPECT_EQ(Values(row), cases[2].row);
}

// The daily work leaves the UI thread at once: the files that a compaction
// shrinks enough are compacted on a worker. Files of an older version need a
// copy, which the view's own connections would hold back (the user's row
// from login to logout, the event list for the program's life): the view
// lets go of them for a moment while the copy takes the file's place, and
// writes the row and lists the events again afterwards.
TEST_F(UserModeTest, TheDailyCompactionRunsOffTheUiThreadAndTheViewLetsGoForItsCopies)
{
    auto inode = [](const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    const QString main = MainDatabasePath(false);
    const QString events = DatabasePath(QString::fromLatin1(EVENT_DB_FILE));
    // Older files (no giving back in place) with a lot of free pages.
    for (const QString& path : {main, events}) {
        CDbSession s;
        ASSERT_EQ(OpenDatabase(path, DatabasePassword(), s), S_OK);
        ASSERT_EQ(s.ExecuteNative(QStringLiteral("PRAGMA auto_vacuum = NONE")), S_OK);
        ASSERT_EQ(s.ExecuteNative(QStringLiteral("VACUUM")), S_OK);
        ASSERT_EQ(s.ExecuteNative(QStringLiteral("CREATE TABLE FILLER (X TEXT)")), S_OK);
        ASSERT_EQ(s.ExecuteNative(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < 2999) "
                                                 "INSERT INTO FILLER SELECT printf('%.1000d', x) FROM n")),
                  S_OK);
        ASSERT_EQ(s.ExecuteNative(QStringLiteral("DROP TABLE FILLER")), S_OK);
    }
    view->m_userIndex = 6;
    view->SendMessage(UM_SAVE_USER_MODE, 0, 1);
    view->m_remembered.nodeIndex = 33;  // what the login remembered stays
    ASSERT_TRUE(view->m_eventListTable.IsOpen());
    const ino_t mainBefore = inode(main);
    const ino_t eventsBefore = inode(events);
    const qint64 eventsSize = QFileInfo(events).size();

    view->OnDateChange();
    EXPECT_EQ(inode(main), mainBefore) << "nothing is replaced on the UI thread";
    ASSERT_TRUE(view->m_compactor);
    ASSERT_TRUE(view->m_compactor->Wait(20000));
    EXPECT_TRUE(WaitUntil([&] { return inode(main) != mainBefore && inode(events) != eventsBefore; }));
    EXPECT_LT(QFileInfo(events).size(), eventsSize / 2);
    EXPECT_FALSE(CDbCompaction::HasParked(main));
    EXPECT_FALSE(CDbCompaction::HasParked(events));

    EXPECT_TRUE(view->m_eventListTable.IsOpen()) << "the event list is open again";
    EXPECT_EQ(view->m_remembered.nodeIndex, 33);
    view->m_functionMode = 3;
    view->SendMessage(UM_SAVE_USER_MODE, 0, 2);
    UserModeRecord row{};
    ASSERT_TRUE(StoredRow(6, row));
    EXPECT_EQ(row.m_FuncMode, 3);

    // A day later there is nothing left to gain: the files stay as they are.
    view->OnDateChange();
    ASSERT_TRUE(view->m_compactor->Wait(20000));
    EXPECT_EQ(view->m_compactor->Compacted(), 0);
    EXPECT_EQ(view->m_compactor->Skipped(), 3);
}

TEST_F(UserModeTest, SourceLabelQuestionBoxAndParentDialog)
{
    {
        CFavoriteTable favourites;
        ASSERT_EQ(favourites.Open(), S_OK);
        favourites.Rec() = FavoriteRecord{};
        favourites.m_Index = 5;
        SetFieldText(favourites.m_FavName, QStringLiteral("Gate"));
        ASSERT_EQ(favourites.Insert(), S_OK);
    }
    AddDvr(12, 2710);
    TreeItemData dvr = DvrNode(12);
    TreeItemData favourite = FavoriteNode(5);
    const std::pair<TreeItemData*, const char*> labels[] = {{nullptr, "Unknown"}, {&dvr, "DVR 12"}, {&favourite, "Gate"}};
    for (const auto& [node, label] : labels) {
        view->SetCurrentNode(node, nullptr);
        EXPECT_EQ(view->GetSessionLabel(), QString::fromLatin1(label));
    }

    auto prompt = std::make_shared<CScriptedPrompt>();
    CPrompt::SetHandler(prompt);
    view->CloseQuestionBox();
    const QList<std::pair<QString, int>> closed = {{QStringLiteral("Question"), IDNO}};
    EXPECT_EQ(prompt->CloseRequests(), closed);

    QDialog dialog;
    auto* button = new QPushButton(&dialog);
    dialog.open();
    view->CloseParentDialog(button);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(UserModeTest, FunctionModesShowTheirPanelAndPlaybackFallsBackToAConnectedDvr)
{
    view->m_loginState = 1;
    view->EnableUserControls(true);
    const char* captions[] = {"Live View", "Playback", "Control", "Event"};
    for (int mode : {0, 3, 1, 0}) {
        SCOPED_TRACE(mode);
        view->messages.clear();
        view->SwitchFunctionMode(mode);
        EXPECT_EQ(view->m_functionMode, mode);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(view->m_modePanels[k].isVisibleTo(view.get()), k == mode) << k;
            if (view->m_functionTabs[k].isEnabled()) {
                EXPECT_EQ(view->m_functionTabs[k].GetCheck() != 0, k == mode) << k;
            }
        }
        PumpFor(5);
        ASSERT_NE(view->Last(UM_SAVE_USER_MODE), nullptr);
        EXPECT_EQ(view->Last(UM_SAVE_USER_MODE)->lParam, 2);
    }
    EXPECT_EQ(LogRowCount(QStringLiteral("Select item"), QString::fromLatin1(captions[0])), 2);
    EXPECT_EQ(LogRowCount(QStringLiteral("Select item"), QString::fromLatin1(captions[3])), 1);

    // A favourite is shown; Playback needs a DVR: the first connected one.
    view->m_remembered.nodeIndex = 99;  // the login result selects nothing by itself
    DvrSimConfig config;
    config.installedMask = 0x000F;
    CAppDvrSession* session = LoggedInSession(30, config);
    CDvrTreePane* pane = view->m_treePanel->DvrPane();
    pane->AddDvrNode(30);
    pane->SetConnectionState(30, DVR_STATE_LOGGED_IN);
    TreeItemData favourite = FavoriteNode(1);
    view->m_treePanel->SetSelectedNode(&favourite);
    view->m_functionTabs[2].Enable(false);
    view->SwitchFunctionMode(1);
    TreeItemData* selected = view->m_treePanel->SelectedNode();
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(selected->IsDvr());
    EXPECT_EQ(selected->object, session);
    EXPECT_EQ(pane->Tree().GetSelectedItem(), pane->FindDvrNode(30));
    EXPECT_TRUE(view->m_functionTabs[2].isEnabled());
    EXPECT_TRUE(view->m_treeTabs[0].GetCheck());
    EXPECT_EQ(session->GetConsumer(kConsumerView).assignedMask, 0x000Fu);
    EXPECT_EQ(view->m_availableMask, 0u) << "nothing plays yet";
}

}  // namespace

// A stored view that opens something by itself, on a locked console: alice
// ended on Playback (or Control, or Event) of DVR 10, which is away when the
// program starts again; she logs in by herself, the view waits with no
// function mode, and she locks. DVR 10 logs in under the lock: nothing opens
// (no Open File dialog, no Control or Event page) and the DVR is asked for no
// file list, no second reading of its setup and no cameras; her stored view
// stays as it was. After alice's unlock what her stored view opens opens
// then, once; after bob's, his own stored view (Live View of DVR 11) comes,
// and alice's never opens. The same when her stored view names no DVR (she
// left Playback with nothing chosen) and DVR 10, her only one, is the first
// DVR in.
#include "LiveWalkSupport.h"

#include "db/DatabaseSchema.h"
#include "db/DbTables.h"
#include "playback/COpenFileDialog.h"
#include "services/ViewMessages.h"
#include "setup/CLogoutDialog.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kLate = 10;   // away at the start, logs in under the lock
constexpr int kBobs = 11;   // bob's stored view

struct StoredViewLockRow {
    const char* name;
    int storedMode;  // alice's stored function mode: 1 Playback, 2 Control, 3 Event
    bool sameUser;   // unlocked by alice, else by bob
    bool storedDvr = true;  // her stored view names DVR 10, else nothing (DVR 10 is her only DVR)
};

const StoredViewLockRow kStoredViewLockRows[] = {
    {"PlaybackUnlockedBySameUser", 1, true},
    {"PlaybackUnlockedByOtherUser", 1, false},
    {"ControlUnlockedBySameUser", 2, true},
    {"ControlUnlockedByOtherUser", 2, false},
    {"EventUnlockedBySameUser", 3, true},
    {"FirstDvrInPlaybackUnlockedBySameUser", 1, true, false},
    {"FirstDvrInPlaybackUnlockedByOtherUser", 1, false, false},
    {"FirstDvrInControlUnlockedBySameUser", 2, true, false},
};

void PrintTo(const StoredViewLockRow& row, std::ostream* os)
{
    *os << row.name;
}

class StoredViewLockRoadTest : public TwoDvrRoadTest, public ::testing::WithParamInterface<StoredViewLockRow> {
protected:
    void TearDown() override
    {
        COpenFileDialog::SetScript(nullptr);
        TwoDvrRoadTest::TearDown();
    }

    void Start(int storedMode, bool storedDvr)
    {
        for (BYTE mac : {BYTE(0x2B), BYTE(0x2C)})
            StartSimulator(mac);
        latePort = Simulator(kLate).Port();
        ASSERT_TRUE(Simulator(kLate).StopHoldingPorts());
        AddUser(1, "alice", "a1", CKUVView::kUserLevelAutoLogin | CKUVView::kUserLevelManager);
        AddUser(2, "bob", "b2", 0);
        AppSessionDbTest::AddDvr(kLate, latePort);
        AppSessionDbTest::AddDvr(kBobs, Simulator(kBobs).Port());
        for (int user : {1, 2}) {
            if (user == 1 && !storedDvr)
                AssignDvrs(user, {{kLate, 0}});
            else
                AssignDvrs(user, {{kLate, 0}, {kBobs, 1}});
        }
        SetAutoLogon(kAutoLogonLoginBit);
        if (storedDvr)
            StoreUserView(1, storedMode, 2, kLate, 0, 0xF0);
        else
            StoreUserView(1, storedMode, -1, -1, 2);
        StoreUserView(2, 0, 2, kBobs, 0, 0x0F);
        // Every opening of Open File is counted, with the login state it
        // met, and answered with Cancel.
        COpenFileDialog::SetScript([this](COpenFileDialog& dialog) {
            openFileStates.push_back(view->m_loginState);
            dialog.OnCancel();
        });
        OpenMainWindow();
        // Logged in, DVR 10 listed and its first login failed (nobody holds
        // its port), DVR 11 (when she has it) logged in.
        ASSERT_TRUE(WaitUntil(
            [&] {
                const CAppDvrSession* late = view->m_loginState == 1 ? Session(kLate) : nullptr;
                return late && view->m_sessions.size() == (storedDvr ? 2u : 1u) && view->m_treePanel->DvrPane()->FindDvrNode(kLate) &&
                       !late->IsConnecting() && late->IsReconnectArmed() && (!storedDvr || NodeLoggedIn(kBobs));
            },
            30000))
            << DescribedInFull();
        EXPECT_EQ(view->m_functionMode, -1) << "the view waits for DVR 10 with no function mode";
    }

    void ClickLogin(const char* id, const char* password)
    {
        CLoginDialog::SetScript([id, password](CLoginDialog& dialog) {
            dialog.SetFields(QString::fromLatin1(id), QString::fromLatin1(password));
            dialog.OnOK();
            return dialog.result();
        });
        ClickSkinButton(view->m_btnLogin);
    }

    // The late DVR is switched on and logs in (what its reconnect timer does
    // when it fires); what the view does on its login has been done once
    // the DVR answered a request sent after it.
    void LateDvrLogsIn()
    {
        ASSERT_TRUE(Simulator(kLate).Start(latePort));
        Session(kLate)->PostMessage(UM_SESSION_CONNECT, 0, 0);
        ASSERT_TRUE(WaitUntil([&] { return NodeLoggedIn(kLate) && Simulator(kLate).CountReceived(CMD_CONFIG_CAMERA_READ) > 0; }, 30000))
            << DescribedInFull();
        AllSentReached();
    }

    void AllSentReached()
    {
        CDvrSimulator& dvr = Simulator(kLate);
        const int before = dvr.CountReceived(CMD_STATUS_RECORD);
        ASSERT_TRUE(Session(kLate)->RequestStatusRecord());
        ASSERT_TRUE(WaitUntil([&] { return dvr.CountReceived(CMD_STATUS_RECORD) > before; }));
        PumpFor(50);
    }

    int ConfigReads() { return Simulator(kLate).CountReceived(CMD_CONFIG_SYSTEM_READ); }
    // Alice's stored function mode, as the table holds it.
    static int StoredModeOfAlice()
    {
        CUserModeTable table;
        LONG rows = 0;
        if (FAILED(table.Open(1, QStringLiteral("SELECT * FROM %1 WHERE USER_IDX = ?").arg(QLatin1String(USER_MODE_TABLE)), false,
                              DbParams{1})) ||
            FAILED(table.CountSelected(rows)) || rows == 0)
            return -2;
        return table.m_FuncMode;
    }
    int FileLists() { return Simulator(kLate).CountReceived(CMD_FILE_LIST); }

    WORD latePort = 0;
    std::vector<int> openFileStates;
};

TEST_P(StoredViewLockRoadTest, WhatTheStoredViewOpensWaitsForTheUnlock)
{
    const StoredViewLockRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(row.storedMode, row.storedDvr));
    CLogoutDialog::SetScript([](CLogoutDialog&) { return IDNO; });
    ClickSkinButton(view->m_btnLogin);
    ASSERT_EQ(view->m_loginState, 2);

    ASSERT_NO_FATAL_FAILURE(LateDvrLogsIn());
    // The login's own reading of the setup, and nothing for the stored view.
    const int loginReads = ConfigReads();
    EXPECT_EQ(loginReads, 1) << "DVR 10's setup read again under the lock";
    EXPECT_TRUE(openFileStates.empty()) << "Open File opened on the locked console";
    EXPECT_EQ(FileLists(), 0) << "DVR 10 asked for its files under the lock";
    EXPECT_EQ(view->m_functionMode, -1) << "a mode opened under the lock: " << DescribedInFull();
    EXPECT_TRUE(view->m_openPage.isNull()) << "a Control or Event page opened under the lock";
    EXPECT_EQ(AskedCameras(kLate), 0) << DescribedInFull();
    EXPECT_EQ(StoredModeOfAlice(), row.storedMode) << "alice's stored view changed under the lock";

    if (row.sameUser) {
        ClickLogin("alice", "a1");
        ASSERT_EQ(view->m_loginState, 1);
        if (row.storedMode == 1) {
            ASSERT_TRUE(WaitUntil([&] { return !openFileStates.empty() && FileLists() > 0; }, 30000))
                << "Open File after the unlock: " << openFileStates.size() << " openings, " << FileLists() << " file lists";
            AllSentReached();
            EXPECT_EQ(openFileStates, std::vector<int>{1}) << "opened once, after the unlock";
            EXPECT_EQ(view->m_functionMode, 1);
        } else if (row.storedMode == 3) {
            ASSERT_TRUE(WaitUntil([&] { return view->m_functionMode == 3 && view->m_panelMode == 2; }, 30000))
                << "the Event page after the unlock: " << DescribedInFull();
            EXPECT_TRUE(openFileStates.empty());
            EXPECT_EQ(ConfigReads(), loginReads);
        } else {
            ASSERT_TRUE(WaitUntil([&] { return view->m_functionMode == 2 && !view->m_openPage.isNull(); }, 30000))
                << "Control after the unlock: " << DescribedInFull();
            AllSentReached();
            EXPECT_EQ(ConfigReads(), loginReads + 1) << "Control reads DVR 10's setup once";
            EXPECT_TRUE(openFileStates.empty());
        }
        EXPECT_TRUE(Shows(kLate));
    } else {
        ClickLogin("bob", "b2");
        ASSERT_EQ(view->m_loginState, 1);
        ASSERT_TRUE(WaitUntil([&] { return Shows(kBobs) && view->m_functionMode == 0 && PlacedPanesShowPicturesOf(kBobs); }, 30000))
            << "bob's stored view: " << DescribedInFull();
        ASSERT_TRUE(WaitUntil([&] { return NodeLoggedIn(kLate); }, 30000)) << DescribedInFull();
        AllSentReached();
        EXPECT_TRUE(openFileStates.empty()) << "alice's Open File opened for bob";
        EXPECT_EQ(FileLists(), 0);
        EXPECT_EQ(view->m_functionMode, 0);
        EXPECT_TRUE(view->m_openPage.isNull()) << "alice's Control page opened for bob";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, StoredViewLockRoadTest, ::testing::ValuesIn(kStoredViewLockRows),
                         [](const ::testing::TestParamInfo<StoredViewLockRow>& info) { return std::string(info.param.name); });

}  // namespace

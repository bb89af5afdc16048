// Shared parts of the application session tests: a data folder of its own
// with the DVR database prepared as at start-up, DVR rows that point at the
// simulator on loopback, a view that records the messages it receives, and
// a message target that stands in for the tree panel or another owner.
#pragma once

#include <algorithm>
#include <cstring>

#include "CDvrSimulator.h"
#include "DvrRowsWritten.h"
#include "TestUtil.h"

#include "controls/TreeItemData.h"
#include "db/DatabaseLayer.h"
#include "db/DatabaseSchema.h"
#include "db/DbTables.h"
#include "live/CKUVView.h"
#include "platform/CMessageTarget.h"
#include "services/AppGlobals.h"
#include "services/CAppDvrSession.h"
#include "services/DatabasePreparation.h"
#include "services/SessionEntry.h"
#include "services/ViewGlobals.h"
#include "services/ViewMessages.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

struct RecordedMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    QByteArray text;   // UM_DVR_EVENT: the text, copied during the call
    QByteArray bytes;  // the same read as the sessions hand it: the leading bytes by position, then to the terminator
};

class MessageRecorder {
public:
    void Record(UINT msg, WPARAM wParam, LPARAM lParam);
    int Count(UINT msg) const
    {
        int n = 0;
        for (const RecordedMessage& m : messages)
            n += m.msg == msg;
        return n;
    }
    const RecordedMessage* Last(UINT msg) const
    {
        for (auto it = messages.rbegin(); it != messages.rend(); ++it)
            if (it->msg == msg)
                return &*it;
        return nullptr;
    }
    std::vector<RecordedMessage> messages;
};

// The tree panel, or a window other than the view that owns a session.
class RecordingTarget : public CMessageTarget, public MessageRecorder {
protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        Record(msg, wParam, lParam);
        return 0;
    }
};

// The real view, recording every message before handling it.
class RecordingView : public CKUVView, public MessageRecorder {
public:
    RecordingView() { m_treePanelTarget = treePanel.GetSafeHwnd(); }
    // The view's own teardown closes the pages that use its sessions before
    // it deletes the sessions.
    ~RecordingView() override = default;

    // Appends a session of the view (owner the view) for a DVR row.
    CAppDvrSession* AddTestSession(int dvrIndex)
    {
        auto* entry = new SessionEntry;
        entry->id = int(m_sessions.size());
        entry->dvrIndex = dvrIndex;
        entry->session = std::make_unique<CAppDvrSession>(entry->id, dvrIndex, GetSafeHwnd());
        m_sessions.push_back(entry);
        return entry->session.get();
    }
    // A session going looks the view's sessions up (the tree's log download
    // mark): the list is emptied before any entry is deleted.
    void ClearSessions()
    {
        std::vector<SessionEntry*> entries;
        entries.swap(m_sessions);
        for (SessionEntry* entry : entries)
            delete entry;
    }

    RecordingTarget treePanel;
    // Messages only recorded, not handled (a test that checks what is posted).
    std::vector<UINT> swallowed;

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        Record(msg, wParam, lParam);
        if (std::find(swallowed.begin(), swallowed.end(), msg) != swallowed.end())
            return 0;
        return CKUVView::OnMessage(msg, wParam, lParam);
    }
};

inline void MessageRecorder::Record(UINT msg, WPARAM wParam, LPARAM lParam)
{
    RecordedMessage m{msg, wParam, lParam, {}, {}};
    if (msg == UM_DVR_EVENT && lParam) {
        const char* text = reinterpret_cast<const char*>(lParam);
        m.text = QByteArray(text);
        m.bytes = QByteArray(text, int(kDvrTextMinBytes + std::strlen(text + kDvrTextMinBytes)));
    }
    messages.push_back(std::move(m));
}

// A data folder with the program's databases, as at start-up.
class AppSessionDbTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_hadHome = qEnvironmentVariableIsSet("KUV_HOME");
        m_savedHome = qgetenv("KUV_HOME");
        qputenv("KUV_HOME", m_home.path().toUtf8());
        ASSERT_TRUE(EnsureLogDatabase());
        ASSERT_TRUE(EnsureDvrDatabase());
        ASSERT_TRUE(EnsureEventDatabase());
        GlobalOptions = OptionRecord{};
    }
    void TearDown() override
    {
        GlobalOptions = OptionRecord{};
        m_hadHome ? qputenv("KUV_HOME", m_savedHome) : qunsetenv("KUV_HOME");
    }

    // A DVR row for a DVR on loopback.
    static void AddDvr(int index, WORD port, int config = 0, const QString& id = QStringLiteral("admin"),
                       const QString& password = QStringLiteral("1234"), const QString& address = QStringLiteral("127.0.0.1"),
                       const QString& mac = QStringLiteral("000000"))
    {
        CDvrTable dvrs;
        ASSERT_EQ(dvrs.Open(), S_OK);
        dvrs.Rec() = DvrRecord{};
        dvrs.m_Index = index;
        SetFieldText(dvrs.m_DvrName, QStringLiteral("DVR %1").arg(index));
        SetFieldText(dvrs.m_DvrAddr, address);
        SetFieldText(dvrs.m_DvrMac, mac);
        SetFieldText(dvrs.m_LoginId, id);
        SetFieldText(dvrs.m_LoginPwd, password);
        dvrs.m_DvrPort = port;
        dvrs.m_DvrConfig = config;
        ASSERT_EQ(dvrs.Insert(), S_OK);
        DvrRowsWritten();
    }

    // FAV_<favourite> with one pane row per (DVR index, CAM_ID).
    static void AddFavorite(int favourite, const std::vector<std::pair<int, int>>& cameras, const QString& mac = QStringLiteral("001A2B"))
    {
        {
            CDbSession session;
            ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), session), S_OK);
            if (!TableExists(session, FavCameraTableName(favourite))) {
                ASSERT_TRUE(CreateFavCameraTable(session, favourite));
            }
        }
        CFavCameraTable table;
        ASSERT_EQ(table.Open(favourite), S_OK);
        int index = 0;
        for (const auto& [dvr, camera] : cameras) {
            table.Rec() = FavCameraRecord{};
            table.m_Index = index++;
            table.m_DvrIndex = dvr;
            SetFieldText(table.m_DvrMac, mac);
            table.m_CamId = camera;
            ASSERT_EQ(table.Insert(), S_OK);
        }
    }

    // The favourite in the user's own list, under that name.
    static void AssignFavorite(int user, int favourite, const QString& name)
    {
        {
            CDbSession session;
            ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), session), S_OK);
            ASSERT_TRUE(CreateUserFavTable(session, user));
        }
        CUserFavTable favourites;
        ASSERT_EQ(favourites.Open(user), S_OK);
        favourites.Rec() = UserFavRecord{};
        favourites.m_FavIndex = favourite;
        SetFieldText(favourites.m_FavName, name);
        ASSERT_EQ(favourites.Insert(), S_OK);
    }

    // Rows of the operation log with that description and remark.
    static int LogRowCount(const QString& description, const QString& remark)
    {
        CClientLogTable log;
        LONG rows = 0;
        if (FAILED(log.Open(QStringLiteral("SELECT * FROM KUV_LOG_TABLE WHERE LOG_DESC = ? AND LOG_REMARK = ?"), DbParams{description, remark})) ||
            FAILED(log.CountSelected(rows)))
            return -1;
        return int(rows);
    }

    static int CountRows(const QString& statement, const DbParams& params = {})
    {
        CDbSession session;
        if (FAILED(OpenDatabase(MainDatabasePath(false), DatabasePassword(), session)))
            return -1;
        LONG rows = -1;
        ::CountRows(session, statement, rows, params);
        return int(rows);
    }

private:
    QTemporaryDir m_home;
    bool m_hadHome = false;
    QByteArray m_savedHome;
};

// A started view (panes created) whose sessions log in to simulators.
class ViewSessionTest : public AppSessionDbTest {
protected:
    void SetUp() override
    {
        AppSessionDbTest::SetUp();
        QApplication::setQuitOnLastWindowClosed(false);
        view = std::make_unique<RecordingView>();
        view->OnInitialUpdate();
    }
    void TearDown() override
    {
        view.reset();
        simulators.clear();
        AppSessionDbTest::TearDown();
    }

    // A session of the view for DVR row dvrIndex, logged in to a simulator
    // of that configuration and running live.
    CAppDvrSession* LoggedInSession(int dvrIndex, const DvrSimConfig& config)
    {
        simulators.push_back(std::make_unique<CDvrSimulator>(config));
        EXPECT_TRUE(simulators.back()->Start());
        AddDvr(dvrIndex, simulators.back()->Port());
        CAppDvrSession* session = view->AddTestSession(dvrIndex);
        session->m_name = QStringLiteral("DVR %1").arg(dvrIndex);
        session->PostMessage(UM_SESSION_CONNECT, 0, 0);
        EXPECT_TRUE(WaitUntil([&] { return session->IsLiveRunning(); }));
        return session;
    }

    static TreeItemData DvrNode(CAppDvrSession* session)
    {
        TreeItemData node;
        node.kind = DWORD(NODE_DVR) | DWORD(DVR_STATE_LOGGED_IN);
        node.index = session->GetDvrIndex();
        node.object = session;
        return node;
    }

    std::unique_ptr<RecordingView> view;
    std::vector<std::unique_ptr<CDvrSimulator>> simulators;
};

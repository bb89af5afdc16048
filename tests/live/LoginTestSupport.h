// Shared parts of the login tests (live and setup): a data folder of its own
// with the three databases prepared as at start-up, users, DVRs and their
// assignments, and what the operation log and USER_TABLE hold.
#pragma once

#include "DvrRowsWritten.h"
#include "UserRowSupport.h"

#include "app/AdministratorAccount.h"
#include "services/AppGlobals.h"
#include "services/DatabasePreparation.h"
#include "db/DatabaseLayer.h"
#include "db/DatabaseSchema.h"
#include "db/DbTables.h"
#include "setup/CLoginDialog.h"
#include "setup/CLogoutDialog.h"
#include "setup/UserPassword.h"
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

class LoginDbTest : public ::testing::Test {
public:
    static constexpr const char* kAdminPassword = "73158264";

    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_savedHome = qgetenv("KUV_HOME");
        qputenv("KUV_HOME", m_home.path().toUtf8());
        SetDefaultAdminPassword(QString::fromLatin1(kAdminPassword));
        ASSERT_TRUE(EnsureLogDatabase());
        ASSERT_TRUE(EnsureDvrDatabase());
        ASSERT_TRUE(EnsureEventDatabase());
        ASSERT_TRUE(EnsureAdministrator(0));
        GlobalOptions = OptionRecord{};
        CLoginDialog::ResetFailures();
        CLoginDialog::SetHoldOffBase(1000);
    }

    void TearDown() override
    {
        CLoginDialog::SetScript(nullptr);
        CLogoutDialog::SetScript(nullptr);
        CLoginDialog::ResetFailures();
        GlobalOptions = OptionRecord{};
        qputenv("KUV_HOME", m_savedHome);
    }

    // A user row; the password is stored as the program stores it. A row
    // of that index already there (its screens stored first) becomes the
    // user's: an index names one user, as in the program's own file.
    static void AddUser(int index, const QString& id, const QString& password, int level = 0)
    {
        CUserTable users;
        bool fresh = false;
        ASSERT_NO_FATAL_FAILURE(OpenUserRowOf(users, index, fresh));
        if (fresh) {
            users.m_Main = 0;
            users.m_Ext1 = users.m_Ext2 = users.m_Rot0 = users.m_Rot1 = users.m_Rot2 = -1;
        }
        // Events pop up on the main monitor.
        users.m_Event = 0;
        SetFieldText(users.m_UserName, QStringLiteral("User %1").arg(index));
        SetFieldText(users.m_UserId, id);
        SetFieldText(users.m_UserPwd, HashUserPassword(password));
        users.m_UserLevel = level;
        ASSERT_EQ(fresh ? users.Insert() : users.SetData(), S_OK);
    }

    static void AddDvr(int index, const QString& name, const QString& address)
    {
        CDvrTable dvrs;
        ASSERT_EQ(dvrs.Open(), S_OK);
        dvrs.Rec() = DvrRecord{};
        dvrs.m_Index = index;
        SetFieldText(dvrs.m_DvrName, name);
        SetFieldText(dvrs.m_DvrAddr, address);
        SetFieldText(dvrs.m_DvrMac, QStringLiteral("000000"));
        dvrs.m_DvrPort = 2710;
        ASSERT_EQ(dvrs.Insert(), S_OK);
        DvrRowsWritten();
    }

    // USERDVR_<user> with (DVR index, order) rows in the order given.
    static void AssignDvrs(int user, const std::vector<std::pair<int, int>>& rows)
    {
        {
            CDbSession session;
            ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), session), S_OK);
            if (!TableExists(session, UserDvrTableName(user))) {
                ASSERT_TRUE(CreateUserDvrTable(session, user));
            }
        }
        CUserDvrTable table;
        ASSERT_EQ(table.Open(user), S_OK);
        for (const auto& [dvr, order] : rows) {
            table.Rec() = UserDvrRecord{};
            table.m_DvrIndex = dvr;
            table.m_DvrOrder = order;
            SetFieldText(table.m_DvrMac, QStringLiteral("000000"));
            ASSERT_EQ(table.Insert(), S_OK);
        }
    }

    // USER_LEVEL of a user, -1 without the row.
    static int UserLevel(int index)
    {
        CUserTable users;
        LONG rows = 0;
        if (FAILED(users.Open(QStringLiteral("SELECT * FROM USER_TABLE WHERE INDEX = ?"), false, DbParams{index})) ||
            FAILED(users.CountSelected(rows)) || rows == 0)
            return -1;
        return users.m_UserLevel;
    }

    static void SetUserLevel(int index, int level)
    {
        CUserTable users;
        ASSERT_EQ(users.Open(QStringLiteral("SELECT * FROM USER_TABLE WHERE INDEX = ?"), false, DbParams{index}), S_OK);
        users.m_UserLevel = level;
        ASSERT_EQ(users.SetData(), S_OK);
    }

    // The AUTOLOGON option, stored and in force.
    static void SetAutoLogon(int bits)
    {
        COptionTable options;
        ASSERT_EQ(options.Open(), S_OK);
        options.m_AutoLogon = std::uint8_t(bits);
        ASSERT_EQ(options.SetData(), S_OK);
        GlobalOptions.m_AutoLogon = std::uint8_t(bits);
    }

    // Descriptions of the operation-log rows, oldest first, with their types.
    static QStringList LogRows()
    {
        CClientLogTable log;
        LONG rows = 0;
        QStringList out;
        if (FAILED(log.Open()) || FAILED(log.CountSelected(rows)))
            return out;
        for (LONG i = 0; i < rows; ++i) {
            out << FieldText(log.m_LogDesc) + QLatin1Char('|') + FieldText(log.m_LogType) + QLatin1Char('|') + FieldText(log.m_LogId) +
                       QLatin1Char('|') + FieldText(log.m_LogRemark);
            if (log.MoveNext() != S_OK)
                break;
        }
        return out;
    }

    static int CountLogRows(const QString& description)
    {
        int n = 0;
        for (const QString& row : LogRows())
            if (row.section(QLatin1Char('|'), 0, 0) == description)
                ++n;
        return n;
    }

    // The newest row with this description: other rows, such as those of a
    // DVR log download running meanwhile, may come after it.
    static QString LastLogRow(const QString& description)
    {
        const QStringList rows = LogRows();
        for (auto row = rows.crbegin(); row != rows.crend(); ++row)
            if (row->section(QLatin1Char('|'), 0, 0) == description)
                return *row;
        return QString();
    }

private:
    QTemporaryDir m_home;
    QByteArray m_savedHome;
};

// The same with the program's windows: prompts answered by a script, and
// the program kept running when its last window closes.
class PromptedLoginDbTest : public LoginDbTest {
protected:
    void SetUp() override
    {
        LoginDbTest::SetUp();
        QApplication::setQuitOnLastWindowClosed(false);
        prompt = std::make_shared<CScriptedPrompt>();
        CPrompt::SetHandler(prompt);
    }
    void TearDown() override
    {
        CPrompt::SetHandler(nullptr);
        LoginDbTest::TearDown();
    }

    std::shared_ptr<CScriptedPrompt> prompt;
};

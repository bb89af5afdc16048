#include "app/AdministratorAccount.h"

#include "db/DatabaseLayer.h"
#include "db/DbTables.h"

#include <mutex>

namespace {
std::mutex g_mutex;
QString g_adminPassword = QStringLiteral("73158264");
constexpr int kManagerLevel = 1;
}  // namespace

QString DefaultAdminPassword()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_adminPassword;
}

void SetDefaultAdminPassword(const QString& password)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_adminPassword = password;
}

bool EnsureAdministrator(int primaryDisplay)
{
    CUserTable users;
    const QString statement = QStringLiteral("SELECT * FROM %1 ORDER BY INDEX ASC").arg(QLatin1String(USER_TABLE));
    if (FAILED(users.Open(statement)))
        return false;
    LONG count = 0;
    CountRows(users.Session(), statement, count);
    if (count == 0) {
        users.Rec() = UserRecord{};
        users.m_Index = 0;
        SetFieldText(users.m_UserName, QStringLiteral("KUV Administrator"));
        SetFieldText(users.m_UserId, QStringLiteral("admin"));
        SetFieldText(users.m_UserPwd, DefaultAdminPassword());
        users.m_UserLevel = kManagerLevel;
        users.m_Main = primaryDisplay;
        users.m_Event = primaryDisplay;
        users.m_Ext1 = users.m_Ext2 = -1;
        users.m_Rot0 = users.m_Rot1 = users.m_Rot2 = -1;
        const bool ok = SUCCEEDED(users.Insert());
        users.Close();
        return ok;
    }
    bool ok = true;
    if (users.MoveFirst() == S_OK) {
        users.m_Main = primaryDisplay;
        ok = SUCCEEDED(users.SetData());
    }
    users.Close();
    return ok;
}

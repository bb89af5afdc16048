/*
 * Opens the user table in INDEX order and either inserts the administrator when it has no rows or
 * points the first row's main display at primaryDisplay.
 */
#include "app/AdministratorAccount.h"

#include "db/DatabaseLayer.h"
#include "db/DbTables.h"

bool EnsureAdministrator(int primaryDisplay)
{
    CUserTable users;
    const QString statement = QStringLiteral("SELECT * FROM %1 ORDER BY INDEX ASC").arg(QLatin1String(USER_TABLE));
    if (FAILED(users.Open(statement)))
        return false;
    LONG count = 0;
    CountRows(users.Session(), statement, count);
    if (count == 0) {
        const bool ok = SUCCEEDED(InsertAdministrator(users, primaryDisplay));
        users.Close();
        return ok;
    }
    bool ok = true;
    // A first row that cannot be reached leaves the table untouched and still returns true.
    if (users.MoveFirst() == S_OK) {
        users.m_Main = primaryDisplay;
        ok = SUCCEEDED(users.SetData());
    }
    users.Close();
    return ok;
}

// The user row of an index, for tests that store parts of it.
#pragma once

#include "db/DatabaseLayer.h"
#include "db/DbTables.h"

#include <QString>
#include <gtest/gtest.h>

// The table opened on the row of that index; when there is none, on a new
// record of that index (fresh), to be inserted. An index names one user.
inline void OpenUserRowOf(CUserTable& users, int index, bool& fresh)
{
    LONG rows = 0;
    ASSERT_EQ(users.Open(QStringLiteral("SELECT * FROM USER_TABLE WHERE INDEX = ?"), false, DbParams{index}), S_OK);
    ASSERT_EQ(users.CountSelected(rows), S_OK);
    fresh = rows == 0;
    if (fresh) {
        users.Close();
        ASSERT_EQ(users.Open(), S_OK);
        users.Rec() = UserRecord{};
        users.m_Index = index;
    }
}

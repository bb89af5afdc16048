// Shared parts of the database tests: a data folder of its own per test and
// a direct SQLCipher connection that checks files without the layer.
#pragma once

#include "db/DatabaseLayer.h"
#include "db/DatabaseSchema.h"
#include "platform/AppFolder.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <ostream>

// Gives each database test a private data folder and a direct SQLCipher handle for checking files
// apart from the database layer. DbTest points KUV_HOME at a fresh temporary folder in SetUp,
// fixes the database password and a short busy timeout, and resets all three in TearDown; Path,
// NewDatabase, FileBytes and WriteFile then work on names under GetAppFolder(). RawDb opens a file
// on its own connection, keys it, and returns query rows as QVariant lists, so tests can compare
// stored values with what the table classes wrote. PrintTo lets googletest print a QString in
// failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

class DbTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // If QTemporaryDir could not make its folder, the fatal failure ends SetUp and googletest
        // skips the test body, so no test runs without its own folder.
        ASSERT_TRUE(m_dir.isValid());
        // Whether the variable existed is kept apart from its value, so TearDown can remove a
        // variable that was unset instead of leaving it set to an empty value.
        m_hadHome = qEnvironmentVariableIsSet("KUV_HOME");
        m_savedHome = qgetenv("KUV_HOME");
        qputenv("KUV_HOME", m_dir.path().toUtf8());
        SetDatabasePassword(QStringLiteral("RUF8163"));
        SetDatabaseBusyTimeout(50);
    }
    void TearDown() override
    {
        m_hadHome ? qputenv("KUV_HOME", m_savedHome) : qunsetenv("KUV_HOME");
        // Both are set to fixed values rather than saved ones, which undoes any change a test
        // made, such as the password change in FailedOpensHoldNothing, before the next test.
        SetDatabaseBusyTimeout(2000);
        SetDatabasePassword(QStringLiteral("RUF8163"));
    }

    // The name is appended to GetAppFolder() as it stands; no separator is added here.
    static QString Path(const QString& name) { return GetAppFolder() + name; }

    // A new file keyed with the database password, built by `build` on an open connection.
    template <class Build>
    static QString NewDatabase(const QString& name, Build build)
    {
        const QString path = Path(name);
        // EXPECT rather than ASSERT because googletest's fatal assertions need a function
        // returning void, and this one returns the path. An ASSERT inside `build` only leaves the
        // lambda, so the path is still returned.
        EXPECT_EQ(CreateDatabaseFile(path, DatabasePassword()), S_OK);
        CDbSession session;
        EXPECT_EQ(OpenDatabase(path, DatabasePassword(), session), S_OK);
        build(session);
        return path;
    }

    static QByteArray FileBytes(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened yields an empty array, the same as an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        // Truncate drops any old contents that are longer than the new bytes.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private:
    QTemporaryDir m_dir;
    bool m_hadHome = false;
    QByteArray m_savedHome;
};

// A connection straight to SQLCipher, keyed with PRAGMA key.
class RawDb {
public:
    explicit RawDb(const QString& path, const QString& password = QStringLiteral("RUF8163"))
    {
        // Without SQLITE_OPEN_CREATE a missing file is not created, so reading through RawDb never
        // makes a file appear.
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        // An empty password skips keying, for reading a file that has no key.
        if (!password.isEmpty()) {
            const QByteArray pw = password.toUtf8();
            // The key length is the UTF-8 byte count, not the QString length.
            sqlite3_key(m_db, pw.constData(), static_cast<int>(pw.size()));
        }
    }
    ~RawDb() { sqlite3_close(m_db); }
    // Copying is deleted so the handle is closed exactly once, by the destructor.
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    int Exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

    // Every row of a query; integers as qlonglong, reals as double, texts as
    // QString, blobs as QByteArray, NULL as an invalid QVariant.
    QList<QVariantList> Rows(const QString& sql, int* rc = nullptr)
    {
        QList<QVariantList> rows;
        sqlite3_stmt* stmt = nullptr;
        int r = sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr);
        // Steps only while the last result was SQLITE_OK: a failed prepare stops before any step,
        // and each row resets r so the next pass steps again. Afterwards r holds the prepare
        // error, the step error or SQLITE_DONE.
        while (r != SQLITE_OK ? false : (r = sqlite3_step(stmt)) == SQLITE_ROW) {
            r = SQLITE_OK;
            QVariantList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER:
                    row << QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, i)));
                    break;
                case SQLITE_FLOAT:
                    row << QVariant(sqlite3_column_double(stmt, i));
                    break;
                case SQLITE_TEXT:
                    // sqlite3_column_bytes is called after sqlite3_column_text, so it gives the
                    // length of the UTF-8 text just fetched.
                    row << QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)), sqlite3_column_bytes(stmt, i)));
                    break;
                case SQLITE_BLOB:
                    row << QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i)));
                    break;
                default:
                    row << QVariant();
                    break;
                }
            }
            rows << row;
        }
        // After a failed prepare stmt is null, and finalizing a null statement does nothing.
        sqlite3_finalize(stmt);
        if (rc)
            *rc = r == SQLITE_DONE ? SQLITE_OK : (r & 0xFF);
        return rows;
    }

private:
    sqlite3* m_db = nullptr;
};

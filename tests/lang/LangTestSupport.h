// Shared parts of the language and operation-log tests: a data folder of its
// own per test (with KUVLOG.MDB), language files written into it, and the
// rows of the operation log read straight from the file.
#pragma once

#include "db/DbTestSupport.h"
#include "lang/ClientLog.h"
#include "lang/LanguageFile.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>

class LangTest : public DbTest {
public:
    void SetUp() override
    {
        DbTest::SetUp();
        SetLanguageFile(QString());
        ClearClientLogUser();
    }
    void TearDown() override
    {
        SetLanguageFile(QString());
        ClearClientLogUser();
        DbTest::TearDown();
    }

    // Writes a language file into the data folder and returns its path.
    static QString WriteLanguage(const QByteArray& bytes, const QString& name = QStringLiteral("lang.ini"))
    {
        const QString path = Path(name);
        WriteFile(path, bytes);
        return path;
    }

    static void CreateLogDatabase()
    {
        NewDatabase(QLatin1String(LOG_DB_FILE), [](CDbSession& s) { ASSERT_TRUE(CreateClientLogTable(s)); });
    }

    // The operation log's rows in the order the log is read (date, time, tick).
    static QList<QVariantList> LogRows()
    {
        RawDb raw(Path(QLatin1String(LOG_DB_FILE)));
        return raw.Rows(QStringLiteral("SELECT * FROM KUV_LOG_TABLE ORDER BY LOG_DATE, LOG_TIME, LOG_MSEC"));
    }
};

// Column positions of a KUV_LOG_TABLE row.
enum LogColumn { kLogDate, kLogTime, kLogMsec, kLogType, kLogId, kLogName, kLogDvr, kLogIp, kLogMac, kLogDesc, kLogRemark };

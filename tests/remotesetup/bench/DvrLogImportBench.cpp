// Timing tool of the DVR log import: a temporary file of 100,000 entries (or
// the count given) imported into a fresh DVR log database in a data folder
// of its own. Prints the time of each of three runs.
#include "services/CDvrLogImporter.h"
#include "services/DatabasePreparation.h"
#include "services/DvrLogFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("KUV_HOME", home.path().toUtf8());
    if (!EnsureLogDatabase())
        return 1;
    const QString mac = QStringLiteral("00BE7C");

    for (int run = 0; run < 3; ++run) {
        QFile::remove(DvrLogDatabaseName(mac));
        if (!EnsureDvrLogDatabase(mac))
            return 2;
        QFile file(DvrLogTempFileName(mac, kEventLog));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 3;
        QByteArray bytes(2 + qsizetype(count) * 64, 0);
        for (int i = 0; i < count; ++i) {
            // Newest first, one entry a second back from 2024-06-30 23:59:59.
            const int n = count - 1 - i;
            DvrLogEntry e{};
            e.code = WORD(5120 + n % 64);
            e.value = WORD(n);
            e.year = 2024;
            const int seconds = 86399 - n % 86400;
            e.month[1] = 6;
            e.day[1] = BYTE(30 - n / 86400 % 28);
            e.hour[1] = BYTE(seconds / 3600);
            e.minute[1] = BYTE(seconds / 60 % 60);
            e.second[1] = BYTE(seconds % 60);
            e.milliseconds = WORD(n % 1000);
            std::snprintf(e.text, sizeof e.text, "Motion on camera %d", n % 16 + 1);
            PackLogEntry(e, reinterpret_cast<BYTE*>(bytes.data()) + 2 + qsizetype(i) * 64);
        }
        file.write(bytes);
        file.close();

        QElapsedTimer timer;
        timer.start();
        int stored = 0;
        const WPARAM result = CDvrLogImporter::Import(file.fileName(), DvrLogDatabaseName(mac), kEventLog, nullptr, &stored);
        const qint64 ms = timer.elapsed();
        std::printf("run %d: %d entries imported in %lld ms (result %d)\n", run + 1, stored, static_cast<long long>(ms), int(result));
        if (result != CDvrLogImporter::kImportDone || stored != count)
            return 4;
    }
    return 0;
}

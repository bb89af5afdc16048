// Timing tool: whether the event receiver keeps up with DVRs pushing their
// events, how fast it can store them, and how long it keeps the
// user-interface thread from other work meanwhile. A data folder of its own
// (a temporary one) holds the program's databases; DVRS simulated DVRs, each
// registered by MAC with an address of its own on loopback (127.0.0.2,
// 127.0.0.3, ...), push enciphered status records to the receiver's event
// listener from threads of their own, together RATE pushes a second for
// SECONDS seconds, each on one connection it keeps. The main thread runs
// the event loop, as the program's user-interface thread does.
//
// Usage: kuv_event_push_bench [RATE] [SECONDS] [DVRS] [--events N] [--prefill ROWS] [--unlimited]
//   RATE        pushes a second of all DVRS together (default 1000)
//   SECONDS     how long they push (default 10)
//   DVRS        how many DVRs share the rate (default 25)
//   --events    with RATE 0: pushes of all DVRs together (default 20000)
//   --prefill   rows already in the event list (up to 524288: a full table
//               makes the receiver delete its oldest rows as it goes)
//   --unlimited lifts the per-sender rate limit (for RATE above what the
//               limit lets DVRS senders push)
// RATE 0 pushes as fast as the connections take it: a burst.
//
// Reports the pushes sent, the rows stored, the pushes the receiver dropped,
// the time from the first push to the last row stored, the longest single
// turn of the user-interface thread (one event handled, from the first push
// to the last row) and the longest gap between two ticks of a 1 ms timer
// on that thread (how long the window could not answer).
#include "CSimEventPusher.h"
#include "UiGapMeter.h"

#include "db/CDbStatement.h"
#include "db/DatabaseLayer.h"
#include "db/DbTables.h"
#include "dvrlib/CEventListener.h"
#include "live/CEventReceiver.h"
#include "services/AppGlobals.h"
#include "services/DatabasePreparation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Times each event the user-interface thread handles at the outermost level.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth++ > 0 || !m_on) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        // Taken first: the receiver may be gone when the event is done.
        const int type = int(event->type());
        const char* receiverClass = receiver->metaObject()->className();
        QElapsedTimer turn;
        turn.start();
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        if (turn.nsecsElapsed() > m_longestNs) {
            m_longestNs = turn.nsecsElapsed();
            m_longestWhat = QStringLiteral("%1 to a %2").arg(type).arg(QString::fromLatin1(receiverClass));
        }
        return handled;
    }
    void Watch(bool on) { m_on = on; }
    double LongestMs() const { return double(m_longestNs) / 1e6; }
    // The event type and receiver class of the longest turn.
    const QString& LongestWhat() const { return m_longestWhat; }

private:
    QString m_longestWhat;
    int m_depth = 0;
    bool m_on = false;
    qint64 m_longestNs = 0;
};

LONG CountRowsOf(const char* file, const char* table)
{
    CDbSession session;
    LONG rows = -1;
    if (SUCCEEDED(OpenDatabase(DatabasePath(QString::fromLatin1(file)), DatabasePassword(), session)))
        CountRows(session, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)), rows);
    return rows;
}

bool Prefill(long rows)
{
    CDbSession session;
    if (FAILED(OpenDatabase(DatabasePath(QString::fromLatin1(EVENT_DB_FILE)), DatabasePassword(), session)))
        return false;
    return SUCCEEDED(session.ExecuteNative(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                                                          "INSERT INTO EVENT_LIST_TABLE (\"INDEX\", LOCAL_DATE, LOCAL_TIME, EVENT_TYPE) "
                                                          "SELECT x, 40000, x / 1000000.0, 16 FROM n")
                                               .arg(rows - 1)));
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    std::vector<std::string> positional;
    long prefill = 0;
    long events = 20000;
    bool unlimited = false;
    for (int n = 1; n < argc; ++n) {
        const std::string arg = argv[n];
        if (arg == "--events" && n + 1 < argc)
            events = std::max(1L, std::atol(argv[++n]));
        else if (arg == "--prefill" && n + 1 < argc)
            prefill = std::atol(argv[++n]);
        else if (arg == "--unlimited")
            unlimited = true;
        else
            positional.push_back(arg);
    }
    const double rate = positional.size() > 0 ? std::atof(positional[0].c_str()) : 1000;
    const double seconds = positional.size() > 1 ? std::atof(positional[1].c_str()) : 10;
    const int dvrs = positional.size() > 2 ? std::max(1, std::atoi(positional[2].c_str())) : 25;

    QTemporaryDir home;
    qputenv("KUV_HOME", home.path().toUtf8());
    if (!EnsureLogDatabase() || !EnsureDvrDatabase() || !EnsureEventDatabase()) {
        std::fprintf(stderr, "the databases cannot be prepared\n");
        return 1;
    }
    if (prefill > 0 && !Prefill(std::min<long>(prefill, CEventReceiver::kMaxRows))) {
        std::fprintf(stderr, "the event list cannot be filled\n");
        return 1;
    }
    {
        CDvrTable table;
        if (FAILED(table.Open()))
            return 1;
        for (int d = 0; d < dvrs; ++d) {
            table.Rec() = DvrRecord{};
            table.m_Index = d;
            SetFieldText(table.m_DvrAddr, QStringLiteral("127.0.0.%1").arg(2 + d));
            SetFieldText(table.m_DvrMac, QString::asprintf("A1B2%02X", d));
            table.m_DvrPort = 2710;
            table.Insert();
        }
    }
    CEventListener::Settings listener;
    listener.address = INADDR_LOOPBACK_HOST;
    listener.port = 0;
    CEventListener::SetSettings(listener);
    if (unlimited) {
        CEventReceiver::Settings limits;
        limits.pushesPerSecond = 1e9;
        limits.pushBurst = 1e9;
        CEventReceiver::SetSettings(limits);
    }
    GlobalOptions.m_SaveAac = 1;
    CEventListTable table;
    if (FAILED(table.Open())) {
        std::fprintf(stderr, "the event list cannot be opened\n");
        return 1;
    }
    CEventReceiver receiver(table, 0);
    if (!receiver.Start()) {
        std::fprintf(stderr, "the event listener cannot listen\n");
        return 1;
    }
    const WORD port = receiver.ListenerPort();

    const long perDvr = rate > 0 ? long(rate * seconds / dvrs) : long(events / dvrs);

    // The longest the window could not have answered.
    UiGapMeter gaps;

    std::atomic<long> sent{0};
    std::atomic<int> running{dvrs};
    std::vector<std::thread> threads;
    const auto start = std::chrono::steady_clock::now();
    for (int d = 0; d < dvrs; ++d) {
        threads.emplace_back([&, d] {
            CSimEventPusher pusher;
            DvrStatusRecord record;
            std::memset(&record, 0, sizeof record);
            record.mac[0] = 0xA1, record.mac[1] = 0xB2, record.mac[2] = BYTE(d);
            record.motionMask = 1;
            if (pusher.Connect(port, 0x7F000001u, 0x7F000002u + DWORD(d))) {
                const auto period = std::chrono::duration<double>(rate > 0 ? dvrs / rate : 0);
                for (long n = 0; n < perDvr; ++n) {
                    if (rate > 0)
                        std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(period * double(n)));
                    if (!pusher.Push(n % 2 ? 16 : 18, 0, record))
                        break;
                    ++sent;
                }
                // Kept open until the rows are in.
                std::this_thread::sleep_for(std::chrono::seconds(2));
            }
            --running;
        });
    }

    QElapsedTimer clock;
    clock.start();
    qint64 lastRow = 0;
    long stored = 0;
    std::size_t maxPending = 0;
    bool started = false;
    while (running > 0 || stored < sent) {
        if (!started && sent > 0) {
            // From the first push on.
            started = true;
            gaps.Start();
            app.Watch(true);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        maxPending = std::max(maxPending, receiver.PendingCount());
        const long now = receiver.StoredRows();
        if (now != stored) {
            stored = now;
            lastRow = clock.elapsed();
        }
        if (running == 0 && clock.elapsed() > lastRow + 5000)
            break;
    }
    gaps.Stop();
    app.Watch(false);
    for (std::thread& thread : threads)
        thread.join();

    const double elapsed = double(lastRow) / 1000.0;
    std::printf("pushes sent:    %ld (%d DVRs, %s)\n", sent.load(), dvrs,
                rate > 0 ? qPrintable(QStringLiteral("%1 a second for %2 s").arg(rate).arg(seconds)) : "as fast as they go");
    std::printf("rows written:   %ld (the table now holds %ld rows)\n", stored, long(CountRowsOf(EVENT_DB_FILE, EVENT_LIST_TABLE)));
    std::printf("pushes dropped: %d (rows in the operation log: %ld)\n", receiver.DroppedPushes(),
                long(CountRowsOf(LOG_DB_FILE, KUV_LOG_TABLE)));
    std::printf("most waiting:   %zu rows\n", maxPending);
    std::printf("first push to last row: %.2f s (%.0f rows a second)\n", elapsed, elapsed > 0 ? double(stored) / elapsed : 0.0);
    std::printf("longest UI turn: %.1f ms (event %s); longest gap of a 1 ms UI timer: %.1f ms\n", app.LongestMs(), qPrintable(app.LongestWhat()),
                gaps.LongestMs());
    return 0;
}

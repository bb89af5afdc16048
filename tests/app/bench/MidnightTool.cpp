// Timing tool: the daily work of the main window on a large installation.
// The program's main frame and view run in this process (offscreen) on a
// copy of the installation's databases; the clock is told that the date
// changed, as at midnight, and a 5 ms timer of the UI thread records how
// long the UI thread stays away meanwhile and for the watch time after.
//
// Usage: kuv_midnight_bench [--site DIR] [--runs N] [--watch-ms MS]
#include "LargeSite.h"

#include "app/CMainFrame.h"
#include "dvrlib/CEventListener.h"
#include "live/CKUVView.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

double Megabytes(const QString& folder)
{
    qint64 bytes = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("*.MDB")}, QDir::Files))
        bytes += file.size();
    return double(bytes) / (1024.0 * 1024.0);
}

void PumpFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption siteOption(QStringLiteral("site"), QStringLiteral("installation written by kuv-sitegen"), QStringLiteral("dir"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("runs"), QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption watchOption(QStringLiteral("watch-ms"), QStringLiteral("watching after the date change"), QStringLiteral("ms"),
                                         QStringLiteral("20000"));
    parser.addOptions({siteOption, runsOption, watchOption});
    parser.process(app);

    QTemporaryDir built;
    const QString site = LargeSiteForTiming(parser.value(siteOption), built.path());
    if (site.isEmpty())
        return 1;
    // The site's DVRs that never answer wait on this listener.
    const int silent = HoldSilentDvrPort();
    // The event listener on a loopback port of its own.
    CEventListener::Settings listener;
    listener.address = INADDR_LOOPBACK_HOST;
    listener.port = 0;
    CEventListener::SetSettings(listener);

    const int runs = std::max(1, parser.value(runsOption).toInt());
    const int watchMs = parser.value(watchOption).toInt();
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir home;
        if (!CopyLargeSite(site, home.path())) {
            std::fprintf(stderr, "cannot copy the installation\n");
            return 1;
        }
        qputenv("KUV_HOME", home.path().toUtf8());
        const double before = Megabytes(home.path());
        auto frame = std::make_unique<CMainFrame>();
        auto* view = new CKUVView(frame.get());
        frame->SetView(view);
        view->OnInitialUpdate();
        frame->show();
        PumpFor(1000);

        // The UI thread's gaps between 5 ms ticks.
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 longest = 0;
        QTimer sampler;
        sampler.setInterval(5);
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        sampler.start();
        PumpFor(200);
        longest = 0;

        QElapsedTimer call;
        call.start();
        view->m_clockDate = QDateTime::currentDateTime().addDays(-1);
        view->OnClockTick(QDateTime::currentDateTime());
        const double callMs = double(call.nsecsElapsed()) / 1e6;
        last = clock.nsecsElapsed();
        PumpFor(watchMs);
        sampler.stop();
        const double after = Megabytes(home.path());
        std::printf("run %d: date change handled in %.1f ms on the UI thread; longest UI pause in the %d ms after: %.1f ms; files %.1f -> %.1f MB\n",
                    i + 1, callMs, watchMs, double(longest) / 1e6, before, after);
        std::fflush(stdout);
        frame.reset();
        PumpFor(100);
    }
    if (silent >= 0)
        ::close(silent);
    return 0;
}

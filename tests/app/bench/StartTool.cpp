// Timing tool: the client started on a large installation. Each run copies
// the installation's databases into a data folder of its own, starts the
// real program and asks it to come to the front through its single-instance
// socket every 25 ms, as a second start would. The answer comes from the UI
// thread, so the first one marks the moment the window answers, and the
// slowest later one the longest the UI thread stayed away.
//
// Usage: kuv_start_bench [--site DIR] [--runs N] [--watch-ms MS] [--kuv PATH]
//   --site   a folder written by kuv-sitegen (default: one built now with
//            the default size in a temporary folder)
//   --watch  how long to keep asking after the first answer (default 20000)
#include "LargeSite.h"

#include "platform/CSingleInstance.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Run {
    double firstAnswerMs = -1;
    double slowestAnswerMs = 0;
    double p99Ms = 0;
    int answers = 0;
};

Run Measure(const QString& kuv, const QString& site, int watchMs, const QString& platform)
{
    Run run;
    QTemporaryDir home;
    QTemporaryDir runtime;  // the instance lock and socket of this run only
    if (!CopyLargeSite(site, home.path())) {
        std::fprintf(stderr, "cannot copy the installation\n");
        return run;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KUV_HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    CSingleInstance probe;

    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    program.start(kuv, {});
    if (!program.waitForStarted(10000)) {
        std::fprintf(stderr, "%s does not start\n", qPrintable(kuv));
        return run;
    }
    std::vector<double> answers;
    qint64 watchEnd = -1;
    while (program.state() == QProcess::Running) {
        const qint64 asked = clock.nsecsElapsed();
        const bool answered = probe.BringRunningToFront(60000);
        const qint64 now = clock.nsecsElapsed();
        if (answered) {
            if (run.firstAnswerMs < 0) {
                run.firstAnswerMs = double(now) / 1e6;
                watchEnd = now / 1000000 + watchMs;
            } else {
                answers.push_back(double(now - asked) / 1e6);
            }
        }
        if (watchEnd >= 0 && now / 1000000 >= watchEnd)
            break;
        if (watchEnd < 0 && now / 1000000 > 120000)
            break;
        QThread::msleep(25);
    }
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    if (!answers.empty()) {
        std::sort(answers.begin(), answers.end());
        run.answers = int(answers.size());
        run.slowestAnswerMs = answers.back();
        run.p99Ms = answers[std::min(answers.size() - 1, answers.size() * 99 / 100)];
    }
    return run;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption siteOption(QStringLiteral("site"), QStringLiteral("installation written by kuv-sitegen"), QStringLiteral("dir"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("runs"), QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption watchOption(QStringLiteral("watch-ms"), QStringLiteral("asking after the first answer"), QStringLiteral("ms"),
                                         QStringLiteral("20000"));
    const QCommandLineOption kuvOption(QStringLiteral("kuv"), QStringLiteral("the program"), QStringLiteral("path"), QStringLiteral(KUV_BINARY));
    const QCommandLineOption platformOption(QStringLiteral("platform"), QStringLiteral("QT_QPA_PLATFORM of the program"), QStringLiteral("name"),
                                            QStringLiteral("offscreen"));
    parser.addOptions({siteOption, runsOption, watchOption, kuvOption, platformOption});
    parser.process(app);

    QTemporaryDir built;
    const QString site = LargeSiteForTiming(parser.value(siteOption), built.path());
    if (site.isEmpty())
        return 1;
    // The site's DVRs that never answer wait on this listener.
    const int silent = HoldSilentDvrPort();
    const int runs = std::max(1, parser.value(runsOption).toInt());
    for (int i = 0; i < runs; ++i) {
        const Run r = Measure(parser.value(kuvOption), site, parser.value(watchOption).toInt(), parser.value(platformOption));
        std::printf("run %d: first answer %.0f ms after exec; then %d answers, slowest %.1f ms, p99 %.1f ms\n", i + 1, r.firstAnswerMs,
                    r.answers, r.slowestAnswerMs, r.p99Ms);
        std::fflush(stdout);
    }
    if (silent >= 0)
        ::close(silent);
    return 0;
}

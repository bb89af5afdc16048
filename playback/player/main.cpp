// The clip player (see CClipPlayerWindow.h): kuv-player [options] FILE
// plays a clip file or a self-playing file.
#include "playback/player/CClipPlayerWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

namespace {
// The test switch --frames: pictures must show within this time.
constexpr qint64 kTimeLimitMs = 60000;
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kuv-player"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Plays a KUV clip file or self-playing file."));
    parser.addHelpOption();
    const QCommandLineOption frames(QStringLiteral("frames"),
                                    QStringLiteral("Test switch: end with 0 once <count> pictures were shown."),
                                    QStringLiteral("count"));
    const QCommandLineOption grab(QStringLiteral("grab"),
                                  QStringLiteral("With --frames: save the window as a PNG picture at <file>."),
                                  QStringLiteral("file"));
    parser.addOption(frames);
    parser.addOption(grab);
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The clip to play."));
    parser.process(app);
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) {
        std::fprintf(stderr, "kuv-player: give one clip file\n");
        return 2;
    }
    // The time limit of --frames covers opening the clip as well: a file
    // that cannot be read in time ends the player as when no pictures come.
    const int pictures = parser.value(frames).toInt();
    QElapsedTimer started;
    started.start();
    std::promise<void> opened;
    std::thread watch;
    if (pictures > 0) {
        watch = std::thread([done = opened.get_future()] {
            if (done.wait_for(std::chrono::milliseconds(kTimeLimitMs)) == std::future_status::timeout) {
                std::fprintf(stderr, "kuv-player: the clip was not opened in time\n");
                std::_Exit(3);
            }
        });
    }
    CClipPlayerWindow window;
    const bool playing = window.Play(files.front());
    opened.set_value();
    if (watch.joinable())
        watch.join();
    if (!playing) {
        std::fprintf(stderr, "kuv-player: %s holds no playable clip\n", qPrintable(files.front()));
        return 2;
    }
    window.QuitAfter(pictures, parser.value(grab), int(std::max<qint64>(1, kTimeLimitMs - started.elapsed())));
    window.show();
    return app.exec();
}

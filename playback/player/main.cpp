// The clip player (see CClipPlayerWindow.h): kuv-player [options] FILE
// plays a clip file or a self-playing file.
#include "playback/player/CClipPlayerWindow.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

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
    CClipPlayerWindow window;
    if (!window.Play(files.front())) {
        std::fprintf(stderr, "kuv-player: %s holds no playable clip\n", qPrintable(files.front()));
        return 2;
    }
    window.QuitAfter(parser.value(frames).toInt(), parser.value(grab), 60000);
    window.show();
    return app.exec();
}

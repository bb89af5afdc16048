// kuv-sitegen: writes the data folder of a large installation for trying
// and timing the client (start it with KUV_HOME set to that folder).
#include "LargeSite.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the databases of a large installation into FOLDER."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("data folder to fill (its database files must not exist)"));
    const LargeSiteOptions defaults;
    // Registers an option that takes a value shown as n, with the LargeSiteOptions default, and
    // returns it so its value can be read after process().
    auto number = [&parser](const char* name, const char* help, long value) {
        QCommandLineOption option(QString::fromLatin1(name), QString::fromLatin1(help), QStringLiteral("n"), QString::number(value));
        parser.addOption(option);
        return option;
    };
    const auto dvrs = number("dvrs", "DVRs registered", defaults.dvrs);
    const auto groups = number("groups", "groups of DVRs", defaults.groups);
    const auto cameras = number("cameras", "cameras per DVR", defaults.cameras);
    const auto assigned = number("assigned", "DVRs assigned to the administrator", defaults.assigned);
    const auto events = number("events", "rows of the event list", defaults.events);
    const auto logRows = number("log-rows", "rows of the operation log", defaults.logRows);
    const auto freeMb = number("free-mb", "megabytes left free in the event and log files", defaults.freeMegabytes);
    const auto simPort = number("sim-port", "port of a simulator that the first DVR names (0: none)", defaults.simulatorPort);
    const auto refusing = number("refusing", "assigned DVRs after the first that refuse", defaults.refusing);
    const auto silentPort = number("silent-port", "loopback port of the other DVRs, where nothing answers", defaults.silentPort);
    const QCommandLineOption autoLogin(QStringLiteral("auto-login"), QStringLiteral("log the administrator in at start"));
    parser.addOption(autoLogin);
    // process() handles --help and exits on an unknown option. Any count of FOLDER other than one
    // prints the help and exits with code 2.
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    LargeSiteOptions o;
    // toInt and toLong give 0 for text that is not a number, so --groups abc acts as --groups 0,
    // which FillDvrs treats as one group.
    o.dvrs = parser.value(dvrs).toInt();
    o.groups = parser.value(groups).toInt();
    o.cameras = parser.value(cameras).toInt();
    o.assigned = parser.value(assigned).toInt();
    o.events = parser.value(events).toLong();
    o.logRows = parser.value(logRows).toLong();
    o.freeMegabytes = parser.value(freeMb).toInt();
    o.simulatorPort = parser.value(simPort).toInt();
    o.refusing = parser.value(refusing).toInt();
    o.silentPort = parser.value(silentPort).toInt();
    // A flag without a value: present means true.
    o.autoLogin = parser.isSet(autoLogin);

    // The timer covers only BuildLargeSite, not parsing.
    QElapsedTimer timer;
    timer.start();
    QString error;
    // The folder is made when missing; database files already in it make the build fail, and the
    // reason is printed.
    if (!BuildLargeSite(parser.positionalArguments().first(), o, &error)) {
        std::fprintf(stderr, "kuv-sitegen: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("written in %.1f s\n", double(timer.elapsed()) / 1000.0);
    return 0;
}

// kuv-dvrsim: a DVR on 127.0.0.1 to try the client without a device.
// `kuv-dvrsim --help` tells its login, its ports and its options. It prints
// a line for each client that connects, logs in and goes, for each command
// an operator causes and for each event it sends.
#include "CDvrSimulator.h"
#include "CSimEventPusher.h"
#include "CSimVideoEncoder.h"
#include "SimConfigBlock.h"
#include "SimEvents.h"

#include "platform/CAsyncSocket.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// Written to standard output for --help, which then exits 0, and to standard error after an
// unknown or incomplete option, which then exits 2.
void Usage(FILE* out)
{
    std::fprintf(out,
                 "usage: kuv-dvrsim [--port N] [--config FILE] [--format CODE] [--fps N]\n"
                 "                  [--events-every SECONDS] [--events KINDS] [--event-cameras LIST]\n"
                 "                  [--push-to ADDRESS:PORT [--push-every SECONDS]]\n"
                 "                  [--picture-log FILE] [--refuse-live]\n"
                 "\n"
                 "A DVR on 127.0.0.1 to try the KUV client without a device: a 16-camera\n"
                 "DVR, firmware 2.0, set up as an installer would leave it. It runs until\n"
                 "interrupted (Ctrl+C).\n"
                 "\n"
                 "Ports:  commands and login on 127.0.0.1:N (2710 unless told), live video\n"
                 "        on N + 1 (2711): the client needs both.\n"
                 "Login:  user ID \"admin\", password \"1234\" (a --config file may name\n"
                 "        other users).\n"
                 "Files:  recorded files REC00000, REC00001, ... : 40 fixed ones (unless the\n"
                 "        --config file says \"files\"), one an hour from 2024-01-01, each\n"
                 "        holding 8 seconds; then one for the hour before the start and one\n"
                 "        for every hour since, each a whole hour, the one of the hour now\n"
                 "        growing as the hour passes (the --config file's \"present = 0\"\n"
                 "        leaves them out), so that an event of now plays from the Event\n"
                 "        Information list and there is time to play fast, in reverse, or to\n"
                 "        save a clip of minutes. Cameras 1-4 record at 10 pictures a second\n"
                 "        all the time, cameras 9-16 at a picture a second from 07:00 to 19:59\n"
                 "        (as the DVR's recording setup says; System Information lights the\n"
                 "        cameras recording now); cameras 5-8 are in no file; each picture\n"
                 "        shows its number within the file (0-79, again every 8 seconds in\n"
                 "        the files of the present, where a text tells the clock each second),\n"
                 "        and the sound of cameras 1 and 2 is coded as the --config file's\n"
                 "        \"audio\" key says. The file list names each file's cameras and its\n"
                 "        size (the bytes it holds, growing with the hour now).\n"
                 "Logs:   a system log of a record a minute from 2024-01-01 (starts, logins,\n"
                 "        setup changes, alarm outputs) and an event log of four events an\n"
                 "        hour of the fixed files (160 of 40 files, unless the --config file\n"
                 "        says \"eventlog\": a sensor, a motion, a video loss and its end),\n"
                 "        each inside its hour's 8 recorded seconds and naming a camera that\n"
                 "        hour records, so that Event Search plays the event's camera at its\n"
                 "        time.\n"
                 "\n"
                 "What the DVR received: standard output has a line, with the time, for\n"
                 "every client that connects, logs in and goes and for everything an\n"
                 "operator makes the DVR do: PTZ moves and presets, remote-controller keys,\n"
                 "text messages (with the text a DVR's screen line shows: at most 43\n"
                 "characters), sensor inputs and alarm outputs switched on and off,\n"
                 "configuration reads and writes (naming the fields that changed), the\n"
                 "file list, time searches, playback, file transfers, log downloads and\n"
                 "the live cameras and sound asked for. A configuration written with\n"
                 "Config Apply stays in force (camera titles and DVR name in the live and\n"
                 "recorded pictures) until the simulator ends, or for good when the\n"
                 "--config file names a \"store\" file.\n"
                 "\n"
                 "Events: the DVR tells every logged-in client of motion on a camera, a\n"
                 "sensor input, a camera's video loss and a system warning (a disk's SMART\n"
                 "alert), as a real DVR does on its command connection:\n"
                 "  - on a schedule with --events-every, one event at a time, each chosen\n"
                 "    kind in turn, each with the next chosen camera;\n"
                 "  - on demand: type a line on standard input (\"motion 3\", \"sensor 2\",\n"
                 "    \"videoloss 5\", \"warning\"), or send SIGUSR1 for the next event of\n"
                 "    the schedule (kill -USR1 PID);\n"
                 "  - from a client: a sensor input switched on (System Information's\n"
                 "    sensor buttons: a click switches the input on, the next one off; the\n"
                 "    DVR's status shows it on in between).\n"
                 "With --push-to the same events are also pushed to the client's event\n"
                 "listener (an alarm server of the DVR).\n"
                 "\n"
                 "Live video refused: type \"refuse live\" (Enter) and the DVR refuses\n"
                 "live video, as one whose network users may not watch live: the live\n"
                 "connections open now are closed and every request for live video is\n"
                 "answered \"not authorized\" (the log tells each one); \"allow live\"\n"
                 "gives live video again. --refuse-live starts refusing.\n"
                 "\n"
                 "Options:\n"
                 "  --port N                 the command port, 1-65534 (default 2710); 0: a free\n"
                 "                           pair of ports the system picks (told at the start)\n"
                 "  --config FILE            name, model, version, MAC, camera titles, users,\n"
                 "                           the configuration block and its store file, a\n"
                 "                           silence (stop answering without closing), one\n"
                 "                           \"key = value\" a line (sample: tools/dvrsim/dvrsim.conf)\n"
                 "  --format CODE            picture format code of the live video (default 18:\n"
                 "                           352 x 240)\n"
                 "  --fps N                  live pictures a second per camera, 1-30 (default 30)\n"
                 "  --events-every SECONDS   send an event this often, 1-3600\n"
                 "  --events KINDS           the kinds sent: motion,sensor,videoloss,warning\n"
                 "                           (comma-separated; default all)\n"
                 "  --event-cameras LIST     the cameras (and sensors) events name, e.g. 1-4,7\n"
                 "                           (default all)\n"
                 "  --push-to ADDRESS:PORT   push events to a client's event listener too (the\n"
                 "                           client listens on port 2712; it stores pushes only\n"
                 "                           from DVRs registered with their MAC address)\n"
                 "  --push-every SECONDS     without --events-every: push (only) an event this\n"
                 "                           often, 1-3600 (default 10)\n"
                 "  --picture-log FILE       write a line per live picture sent: connection,\n"
                 "                           camera, its number on the connection (from 0), the\n"
                 "                           time it was taken and the time it was queued\n"
                 "                           (CLOCK_REALTIME, microseconds)\n"
                 "  --refuse-live            refuse live video from the start, until \"allow\n"
                 "                           live\" is typed\n"
                 "  -h, --help               this text\n"
                 "\n"
                 "In the client (see its README, \"Trying it without a DVR\"): Config, DVR,\n"
                 "Add Group, Add DVR; IP address 127.0.0.1, port N, login ID admin,\n"
                 "password 1234; Save; then assign the DVR to a user on User-DVR Assignment.\n");
}

// One line of the log, with the time of day.
void LogLine(const std::string& line)
{
    // Also installed as the simulator's log sink. localtime_r keeps no shared buffer, and the
    // flush puts each line out at once even when standard output is a pipe or a file.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[16];
    std::strftime(stamp, sizeof(stamp), "%H:%M:%S", &local);
    std::printf("%s kuv-dvrsim: %s\n", stamp, line.c_str());
    std::fflush(stdout);
}

// The typed commands that refuse live video or give it again; false for
// any other line.
bool ParseLiveCommand(const std::string& line, bool* refuse)
{
    // Trims spaces, tabs and carriage returns at both ends, so "  refuse live\r" matches, but the
    // two words inside must be separated by exactly one space. An all-blank line gives npos for
    // both ends and so an empty command.
    const std::size_t first = line.find_first_not_of(" \t\r");
    const std::size_t last = line.find_last_not_of(" \t\r");
    const std::string command = first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
    if (command != "refuse live" && command != "allow live")
        return false;
    *refuse = command == "refuse live";
    return true;
}

// A whole number in [low, high]; false for anything else.
bool ParseCount(const std::string& text, unsigned long low, unsigned long high, unsigned long* value)
{
    // strtoul takes a sign, so "-1" wraps to a value above any high bound. The empty test is
    // needed because for "" end already points at the terminating zero.
    char* end = nullptr;
    *value = std::strtoul(text.c_str(), &end, 10);
    return !text.empty() && *end == 0 && *value >= low && *value <= high;
}

// "a.b.c.d:port".
bool ParseEndpoint(const std::string& text, DWORD* address, WORD* port)
{
    // The last colon splits the address from the port, and the port must be 1-65535.
    const std::size_t colon = text.rfind(':');
    unsigned long value = 0;
    if (colon == std::string::npos || !CAsyncSocket::ParseIPv4(text.substr(0, colon), address)
        || !ParseCount(text.substr(colon + 1), 1, 65535, &value))
        return false;
    *port = static_cast<WORD>(value);
    return true;
}

// Where events are pushed (port 0: nowhere).
struct PushTarget {
    // The first octet is held in the top byte, as PushEvent prints it. Port 0 means no --push-to
    // was given, and main tests the port to decide whether to push at all.
    DWORD address = 0;
    WORD port = 0;
};

void PushEvent(CSimEventPusher& pusher, const PushTarget& target, const SimEvent& event, const DvrStatusRecord& atRest)
{
    char where[32];
    std::snprintf(where, sizeof(where), "%u.%u.%u.%u:%u", target.address >> 24, (target.address >> 16) & 255, (target.address >> 8) & 255,
                  target.address & 255, target.port);
    std::string what;
    // On failure the pusher's reason in what is logged; on success what is appended only when the
    // pusher filled it.
    if (!pusher.PushTo(target.port, target.address, event.PushKind(), event.PushSubKind(), event.PushRecord(atRest), &what)) {
        LogLine("event: " + event.Describe() + ", not pushed to " + where + ": " + what);
        return;
    }
    LogLine("event: " + event.Describe() + ", pushed to " + where + (what.empty() ? "" : " " + what));
}

// The DVR's status now, with nothing happening.
DvrStatusRecord AtRest(CDvrSimulator& simulator)
{
    // The stored configuration's status with the present configuration's recording status written
    // in. It is taken afresh for each push and handed to PushRecord as the status with nothing
    // happening.
    DvrStatusRecord status = simulator.Commands().StoredConfig().status;
    SimConfigBlock::UpdateRecordingStatus(&status, simulator.Config());
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    unsigned long port = 2710;
    std::string configPath;
    std::string pictureLogPath;
    SimLiveConfig live;
    PushTarget push;
    unsigned long pushEvery = 10;
    // 0 means no --events-every schedule; eventCameras 0 is replaced by the installed cameras when
    // the schedule is made.
    unsigned long eventsEvery = 0;
    unsigned eventKinds = 0;
    WORD eventCameras = 0;
    bool refuseLive = false;
    for (int n = 1; n < argc; ++n) {
        const std::string arg = argv[n];
        // Options that take a value. When such an option is the last argument, the n + 1 < argc
        // test fails and it is reported as incomplete below.
        if ((arg == "--format" || arg == "--fps" || arg == "--push-to" || arg == "--push-every" || arg == "--events-every"
             || arg == "--events" || arg == "--event-cameras")
            && n + 1 < argc) {
            const std::string value = argv[++n];
            unsigned long number = 0;
            int width = 0;
            int height = 0;
            std::string error;
            // A --format value is taken only if the encoder has a picture size for that code.
            if (arg == "--format" && ParseCount(value, 0, 255, &number)
                && CSimVideoEncoder::FormatSize(static_cast<BYTE>(number), &width, &height)) {
                live.format = static_cast<BYTE>(number);
            } else if (arg == "--fps" && ParseCount(value, 1, 30, &number)) {
                live.framesPerSecond = static_cast<int>(number);
            } else if (arg == "--push-every" && ParseCount(value, 1, 3600, &number)) {
                pushEvery = number;
            } else if (arg == "--events-every" && ParseCount(value, 1, 3600, &number)) {
                eventsEvery = number;
            } else if (arg == "--events" || arg == "--event-cameras") {
                if (arg == "--events" ? !SimEvents::ParseKinds(value, &eventKinds, &error)
                                      : !SimEvents::ParseNumbers(value, &eventCameras, &error)) {
                    std::fprintf(stderr, "kuv-dvrsim: bad %s %s: %s\n", arg.c_str(), value.c_str(), error.c_str());
                    return 2;
                }
            } else if (arg != "--push-to" || !ParseEndpoint(value, &push.address, &push.port)) {
                std::fprintf(stderr, "kuv-dvrsim: bad %s %s\n", arg.c_str(), value.c_str());
                return 2;
            }
        } else if ((arg == "--port" || arg == "--config" || arg == "--picture-log") && n + 1 < argc) {
            const std::string value = argv[++n];
            // These two options take any text, and continue skips the port parsing below.
            if (arg == "--config") {
                configPath = value;
                continue;
            }
            if (arg == "--picture-log") {
                pictureLogPath = value;
                continue;
            }
            char* end = nullptr;
            port = std::strtoul(value.c_str(), &end, 10);
            // Port 0 asks the system for a pair. 65534 is the highest allowed, so that the live
            // port N + 1 still fits in a WORD.
            if (*end != 0 || value.empty() || port > 65534) {
                std::fprintf(stderr, "kuv-dvrsim: bad port %s\n", value.c_str());
                return 2;
            }
        } else if (arg == "--refuse-live") {
            refuseLive = true;
        } else if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "kuv-dvrsim: unknown or incomplete option %s\n\n", arg.c_str());
            Usage(stderr);
            return 2;
        }
    }

    DvrSimConfig config;
    // Set before Load, which may then change it from the file.
    config.recordPresent = true;
    if (!configPath.empty()) {
        std::string error;
        if (!config.Load(configPath, &error)) {
            std::fprintf(stderr, "kuv-dvrsim: %s: %s\n", configPath.c_str(), error.c_str());
            return 2;
        }
    }
    // Runs after Load, on the configuration as the file left it.
    config.FitEventLogToFiles();

    // Signals are read from a descriptor below, never by the simulator's
    // threads (they inherit the mask).
    sigset_t taken;
    // SIGINT and SIGTERM end the main loop, and SIGUSR1 fires the next scheduled event. Blocking
    // them keeps their default action from running and leaves them queued for the signalfd.
    sigemptyset(&taken);
    sigaddset(&taken, SIGINT);
    sigaddset(&taken, SIGTERM);
    sigaddset(&taken, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &taken, nullptr);
    const int signalFd = signalfd(-1, &taken, SFD_CLOEXEC);
    // Started in the background of a terminal, a read of it fails instead
    // of stopping the simulator.
    std::signal(SIGTTIN, SIG_IGN);
    // Checked after SIGTTIN is ignored; a failed signalfd ends the run with status 1 before any
    // port is opened.
    if (signalFd < 0) {
        std::fprintf(stderr, "kuv-dvrsim: cannot take signals: %s\n", std::strerror(errno));
        return 1;
    }

    // The events the DVR makes itself (a sensor input a client switched on)
    // come on the simulator's thread; they are pushed from here, where the
    // pusher lives.
    std::mutex madeMutex;
    // Filled by the event sink on the simulator's thread and drained by the loop below, always
    // under madeMutex; madeFd's counter is what wakes poll. The descriptor is non-blocking, so
    // reading a zero counter returns at once.
    std::deque<SimEvent> made;
    const int madeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (madeFd < 0) {
        std::fprintf(stderr, "kuv-dvrsim: cannot make an event descriptor: %s\n", std::strerror(errno));
        return 1;
    }

    CDvrSimulator simulator(config);
    simulator.SetLogSink(LogLine);
    if (push.port) {
        // Installed only with --push-to: the clients already have these events, so pushing them is
        // all that is left to do here.
        simulator.SetEventSink([&](const SimEvent& event) {
            {
                std::lock_guard<std::mutex> lock(madeMutex);
                made.push_back(event);
            }
            // Adds 1 to the eventfd counter. Several events before the loop wakes give one wake-up
            // with a larger count, which is why the loop takes the whole queue at once.
            const std::uint64_t one = 1;
            (void)!::write(madeFd, &one, sizeof(one));
        });
    }
    simulator.Live().SetConfig(live);
    simulator.Live().SetRefusing(refuseLive);
    // A picture log that cannot be opened ends the run before any port is opened.
    if (!pictureLogPath.empty() && !simulator.Live().SetPictureLog(pictureLogPath)) {
        std::fprintf(stderr, "kuv-dvrsim: cannot write %s: %s\n", pictureLogPath.c_str(), std::strerror(errno));
        return 1;
    }
    // With port 0 the system picks the pair, so the banner prints Port() and Port() + 1 rather
    // than the option's value.
    if (!simulator.Start(static_cast<WORD>(port))) {
        std::fprintf(stderr, "kuv-dvrsim: cannot listen on 127.0.0.1:%lu: %s\n", port, std::strerror(errno));
        return 1;
    }
    std::printf("kuv-dvrsim: DVR \"%s\" listening on 127.0.0.1:%u (live video on %u)\n", simulator.Config().name.c_str(),
                simulator.Port(), simulator.Port() + 1u);
    for (const DvrSimUser& user : config.users)
        std::printf("kuv-dvrsim: login ID \"%s\", password \"%s\"\n", user.id.c_str(), user.password.c_str());
    if (eventsEvery)
        std::printf("kuv-dvrsim: an event every %lu seconds\n", eventsEvery);
    std::printf("kuv-dvrsim: type \"motion 3\", \"sensor 2\", \"videoloss 5\" or \"warning\" (Enter) to send an event\n");
    std::printf("kuv-dvrsim: type \"refuse live\" or \"allow live\" (Enter) to refuse live video or give it again\n");
    if (refuseLive)
        std::printf("kuv-dvrsim: refusing live video\n");
    std::fflush(stdout);

    CSimEventPusher pusher(config.Key());
    // Without --event-cameras, the schedule names the cameras the configuration installs.
    SimEventSchedule schedule(eventKinds, eventCameras ? eventCameras : config.installedMask);
    // Scheduled events go to the clients and are pushed; without a schedule
    // --push-to pushes alone, every --push-every seconds.
    const unsigned long every = eventsEvery ? eventsEvery : push.port ? pushEvery : 0;
    // toClients is false for events the simulator made itself, which have already reached the
    // clients. Any event is pushed whenever there is a push target.
    auto fire = [&](const SimEvent& event, bool toClients) {
        if (toClients)
            simulator.SendEvent(event);
        if (push.port)
            PushEvent(pusher, push, event, AtRest(simulator));
    };
    using Clock = std::chrono::steady_clock;
    // The period is --events-every if given, else --push-every when pushing (10 by default), else
    // 0, which leaves poll with no timeout. The first timed event comes one period after start.
    auto next = Clock::now() + std::chrono::seconds(every);
    bool readStdin = true;
    std::string pending;
    for (;;) {
        // Standard input is last, so passing 2 to poll drops it once it has ended.
        pollfd fds[3] = {{signalFd, POLLIN, 0}, {madeFd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        int timeout = -1;
        // Milliseconds to the next event, or 0 when it is overdue. The longest period, 3600 s, is
        // 3,600,000 ms and fits in an int.
        if (every)
            timeout = static_cast<int>(std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count()));
        const int ready = ::poll(fds, readStdin ? 3 : 2, timeout);
        // An interrupted poll just goes round again; any other poll error ends the loop and stops
        // the simulator.
        if (ready < 0 && errno != EINTR)
            break;
        if (fds[1].revents & POLLIN) {
            // Reading resets the counter to zero. The count itself goes unused, as the queue holds
            // the events.
            std::uint64_t count = 0;
            (void)!::read(madeFd, &count, sizeof(count));
            std::deque<SimEvent> taken;
            {
                std::lock_guard<std::mutex> lock(madeMutex);
                // The swap empties the shared queue under the lock, and the events are pushed
                // after the lock is released, so a slow push never holds up the simulator's thread
                // in the sink.
                taken.swap(made);
            }
            for (const SimEvent& event : taken)
                fire(event, false);  // the clients were told
        }
        if (fds[0].revents & POLLIN) {
            signalfd_siginfo info{};
            if (::read(signalFd, &info, sizeof(info)) == static_cast<ssize_t>(sizeof(info))) {
                // A short read is ignored. Any signal but SIGUSR1, that is SIGINT or SIGTERM,
                // leaves the loop.
                if (info.ssi_signo != SIGUSR1)
                    break;
                fire(schedule.Next(), true);
            }
        }
        // POLLHUP and POLLERR are taken too, so a closed or broken standard input is seen by the
        // read below returning 0 or -1.
        if (readStdin && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buffer[256];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
            // End of input (as from /dev/null) or an error (as for a background read with SIGTTIN
            // ignored) stops reading; any unfinished line stays in pending.
            if (n <= 0) {
                readStdin = false;  // no terminal: events come from the schedule and signals
            } else {
                pending.append(buffer, static_cast<std::size_t>(n));
                // Between reads pending holds only an unfinished line, so this trips on more than
                // 4096 bytes without a newline, which are dropped.
                if (pending.size() > 4096)
                    pending.clear();  // not lines of text
            }
            // Each complete line is cut out together with its newline, and a trailing partial line
            // waits for the next read.
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                // Blank lines are skipped without a message.
                if (line.find_first_not_of(" \t\r") == std::string::npos)
                    continue;
                bool refuse = false;
                // Live commands are tried before event lines, so "refuse live" never reaches
                // SimEvents::ParseLine.
                if (ParseLiveCommand(line, &refuse)) {
                    simulator.Live().SetRefusing(refuse);
                    LogLine(refuse ? "refusing live video: the live connections are closed" : "live video allowed again");
                    continue;
                }
                SimEvent event;
                std::string error;
                // A line that parses as neither prints the parser's message on standard error, and
                // the loop goes on.
                if (SimEvents::ParseLine(line, &event, &error))
                    fire(event, true);
                else
                    std::fprintf(stderr, "kuv-dvrsim: %s\n", error.c_str());
            }
        }
        // At most one timed event fires per pass. Adding the period to next rather than to now
        // keeps events on a fixed grid: with a period of 10 they come 10, 20 and 30 s after start.
        // When passes fall behind, the zero timeout brings the missed events one after another.
        if (every && Clock::now() >= next) {
            const SimEvent event = schedule.Next();
            if (!eventsEvery)
                simulator.NoteEvent(event);  // only pushed, but the DVR's log has it
            fire(event, eventsEvery != 0);
            next += std::chrono::seconds(every);
        }
    }
    // Reached only when a signal other than SIGUSR1 arrives or poll fails. The descriptors are
    // closed after Stop, as the event sink writes madeFd.
    simulator.Stop();
    ::close(madeFd);
    ::close(signalFd);
    return 0;
}

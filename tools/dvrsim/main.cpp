// kuv-dvrsim: a DVR on 127.0.0.1 to try the client without a device.
// `kuv-dvrsim --help` tells its login, its ports and its options. It prints
// a line for each client that connects, logs in and goes.
#include "CDvrSimulator.h"
#include "CSimEventPusher.h"
#include "CSimVideoEncoder.h"

#include "platform/CAsyncSocket.h"

#include <ctime>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Usage(FILE* out)
{
    std::fprintf(out,
                 "usage: kuv-dvrsim [--port N] [--config FILE] [--format CODE] [--fps N]\n"
                 "                  [--push-to ADDRESS:PORT [--push-every SECONDS]]\n"
                 "                  [--picture-log FILE]\n"
                 "\n"
                 "A DVR on 127.0.0.1 to try the KUV client without a device. It runs until\n"
                 "interrupted (Ctrl+C) and prints a line for each client that connects.\n"
                 "\n"
                 "Ports:  commands and login on 127.0.0.1:N (2710 unless told), live video\n"
                 "        on N + 1 (2711): the client needs both.\n"
                 "Login:  user ID \"admin\", password \"1234\" (a --config file may name\n"
                 "        other users).\n"
                 "Files:  recorded files REC00000, REC00001, ... (40 unless the --config file\n"
                 "        says \"files\"), one an hour from 2024-01-01; each holds 8 seconds of\n"
                 "        cameras 1-4 at 10 pictures a second, each picture showing its\n"
                 "        number within the file, and the sound of cameras 1 and 2 coded as\n"
                 "        the --config file's \"audio\" key says.\n"
                 "\n"
                 "Options:\n"
                 "  --port N                 the command port, 1-65534 (default 2710)\n"
                 "  --config FILE            name, model, MAC, camera titles, users and a\n"
                 "                           silence (stop answering without closing), one\n"
                 "                           \"key = value\" a line (sample: tools/dvrsim/dvrsim.conf)\n"
                 "  --format CODE            picture format code of the live video (default 18:\n"
                 "                           352 x 240)\n"
                 "  --fps N                  live pictures a second per camera, 1-30 (default 30)\n"
                 "  --push-to ADDRESS:PORT   push an event to a client's event listener (the\n"
                 "                           client listens on port 2712)\n"
                 "  --push-every SECONDS     how often to push, 1-3600 (default 10)\n"
                 "  --picture-log FILE       write a line per live picture sent: connection,\n"
                 "                           camera, its number on the connection (from 0), the\n"
                 "                           time it was taken and the time it was queued\n"
                 "                           (CLOCK_REALTIME, microseconds)\n"
                 "  -h, --help               this text\n"
                 "\n"
                 "In the client (see its README): Config, DVR, Add Group, Add DVR; IP address\n"
                 "127.0.0.1, port N, login ID admin, password 1234; Save; then assign the DVR\n"
                 "to a user on User-DVR Assignment.\n");
}

// One line of the client log, with the time of day.
void LogLine(const std::string& line)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[16];
    std::strftime(stamp, sizeof(stamp), "%H:%M:%S", &local);
    std::printf("%s kuv-dvrsim: %s\n", stamp, line.c_str());
    std::fflush(stdout);
}

// A whole number in [low, high]; false for anything else.
bool ParseCount(const std::string& text, unsigned long low, unsigned long high, unsigned long* value)
{
    char* end = nullptr;
    *value = std::strtoul(text.c_str(), &end, 10);
    return !text.empty() && *end == 0 && *value >= low && *value <= high;
}

// "a.b.c.d:port".
bool ParseEndpoint(const std::string& text, DWORD* address, WORD* port)
{
    const std::size_t colon = text.rfind(':');
    unsigned long value = 0;
    if (colon == std::string::npos || !CAsyncSocket::ParseIPv4(text.substr(0, colon), address)
        || !ParseCount(text.substr(colon + 1), 1, 65535, &value))
        return false;
    *port = static_cast<WORD>(value);
    return true;
}

// One event of a rotating choice: sensor, motion, video loss, a disk
// condition.
void PushEvent(CSimEventPusher& pusher, const DvrSimConfig& config, DWORD address, WORD port, unsigned number)
{
    static const BYTE kKinds[][2] = {{16, 0}, {17, 0}, {18, 0}, {20, 0}};
    const BYTE* kind = kKinds[number % 4];
    DvrStatusRecord record = CSimEventPusher::SampleRecord(config);
    record.sensorMask = 1;
    record.motionMask = 2;
    record.diskSmart = 1;
    if ((!pusher.IsConnected() && !pusher.Connect(port, address)) || !pusher.Push(kind[0], kind[1], record)) {
        std::fprintf(stderr, "kuv-dvrsim: event not pushed to %u.%u.%u.%u:%u\n", address >> 24, (address >> 16) & 255, (address >> 8) & 255,
                     address & 255, port);
        pusher.Close();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    unsigned long port = 2710;
    std::string configPath;
    std::string pictureLogPath;
    SimLiveConfig live;
    DWORD pushAddress = 0;
    WORD pushPort = 0;
    unsigned long pushEvery = 10;
    for (int n = 1; n < argc; ++n) {
        const std::string arg = argv[n];
        if ((arg == "--format" || arg == "--fps" || arg == "--push-to" || arg == "--push-every") && n + 1 < argc) {
            const std::string value = argv[++n];
            unsigned long number = 0;
            int width = 0;
            int height = 0;
            if (arg == "--format" && ParseCount(value, 0, 255, &number)
                && CSimVideoEncoder::FormatSize(static_cast<BYTE>(number), &width, &height)) {
                live.format = static_cast<BYTE>(number);
            } else if (arg == "--fps" && ParseCount(value, 1, 30, &number)) {
                live.framesPerSecond = static_cast<int>(number);
            } else if (arg == "--push-every" && ParseCount(value, 1, 3600, &number)) {
                pushEvery = number;
            } else if (arg != "--push-to" || !ParseEndpoint(value, &pushAddress, &pushPort)) {
                std::fprintf(stderr, "kuv-dvrsim: bad %s %s\n", arg.c_str(), value.c_str());
                return 2;
            }
        } else if ((arg == "--port" || arg == "--config" || arg == "--picture-log") && n + 1 < argc) {
            const std::string value = argv[++n];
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
            if (*end != 0 || port == 0 || port > 65534) {
                std::fprintf(stderr, "kuv-dvrsim: bad port %s\n", value.c_str());
                return 2;
            }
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
    if (!configPath.empty()) {
        std::string error;
        if (!config.Load(configPath, &error)) {
            std::fprintf(stderr, "kuv-dvrsim: %s: %s\n", configPath.c_str(), error.c_str());
            return 2;
        }
    }

    // Signals are taken by sigwait below, never by the simulator's thread.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    CDvrSimulator simulator(config);
    simulator.SetLogSink(LogLine);
    simulator.Live().SetConfig(live);
    if (!pictureLogPath.empty() && !simulator.Live().SetPictureLog(pictureLogPath)) {
        std::fprintf(stderr, "kuv-dvrsim: cannot write %s: %s\n", pictureLogPath.c_str(), std::strerror(errno));
        return 1;
    }
    if (!simulator.Start(static_cast<WORD>(port))) {
        std::fprintf(stderr, "kuv-dvrsim: cannot listen on 127.0.0.1:%lu: %s\n", port, std::strerror(errno));
        return 1;
    }
    std::printf("kuv-dvrsim: DVR \"%s\" listening on 127.0.0.1:%u (live video on %u)\n", config.name.c_str(), simulator.Port(),
                simulator.Port() + 1u);
    for (const DvrSimUser& user : config.users)
        std::printf("kuv-dvrsim: login ID \"%s\", password \"%s\"\n", user.id.c_str(), user.password.c_str());
    std::fflush(stdout);
    CSimEventPusher pusher(config.Key());
    const timespec second{1, 0};
    for (unsigned tick = 1;; ++tick) {
        if (sigtimedwait(&signals, nullptr, &second) > 0)
            break;
        if (pushPort && tick % pushEvery == 0)
            PushEvent(pusher, config, pushAddress, pushPort, tick / static_cast<unsigned>(pushEvery));
    }
    simulator.Stop();
    return 0;
}

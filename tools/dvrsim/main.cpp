// kuv-dvrsim: a DVR on 127.0.0.1 to try the client without a device.
//
//   kuv-dvrsim [--port N] [--config FILE]
//
// Listens on the control port (2710 unless told) until interrupted.
#include "CDvrSimulator.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Usage()
{
    std::fprintf(stderr, "usage: kuv-dvrsim [--port N] [--config FILE]\n");
}

}  // namespace

int main(int argc, char** argv)
{
    unsigned long port = 2710;
    std::string configPath;
    for (int n = 1; n < argc; ++n) {
        const std::string arg = argv[n];
        if ((arg == "--port" || arg == "--config") && n + 1 < argc) {
            const std::string value = argv[++n];
            if (arg == "--config") {
                configPath = value;
                continue;
            }
            char* end = nullptr;
            port = std::strtoul(value.c_str(), &end, 10);
            if (*end != 0 || port == 0 || port > 65534) {
                std::fprintf(stderr, "kuv-dvrsim: bad port %s\n", value.c_str());
                return 2;
            }
        } else {
            Usage();
            return arg == "--help" || arg == "-h" ? 0 : 2;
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
    if (!simulator.Start(static_cast<WORD>(port))) {
        std::fprintf(stderr, "kuv-dvrsim: cannot listen on 127.0.0.1:%lu: %s\n", port, std::strerror(errno));
        return 1;
    }
    std::printf("kuv-dvrsim: DVR \"%s\" listening on 127.0.0.1:%u with %zu user(s)\n", config.name.c_str(), simulator.Port(),
                config.users.size());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&signals, &signal);
    simulator.Stop();
    return 0;
}

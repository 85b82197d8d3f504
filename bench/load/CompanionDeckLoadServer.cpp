// The deck server alone, for the load run of scripts/bench: serves on the given port with the given code until
// SIGINT or SIGTERM, then prints how many commands reached it.
//   CompanionDeckLoadServer PORT CODE
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "../BenchSupport.hpp"
#include "CVNKit/Services/Companion/CompanionDeckServer.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PORT CODE\n", argv[0]);
        return 2;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // before the queue's thread exists

    // Holds nothing: the code comes from the command line.
    bench::NoCredentials credentials;
    std::atomic<long> commands{0};
    cvn::CompanionDeckServer server([&](const std::string&) { commands.fetch_add(1); }, credentials);
    server.start(static_cast<std::uint16_t>(std::atoi(argv[1])), argv[2], cvn::AppLanguage::en, {"Load"});
    for (int i = 0; i < 500 && !server.isRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!server.isRunning()) {
        std::fprintf(stderr, "cannot listen on port %s\n", argv[1]);
        return 1;
    }
    std::printf("listening %u\n", server.port());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
    std::printf("commands %ld\n", commands.load());
    return 0;
}

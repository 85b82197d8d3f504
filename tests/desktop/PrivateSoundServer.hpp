#pragma once
// A sound server of the test's own: PulseAudio in a private runtime folder and home, with a null sink "test"
// (its monitor is a capture source). Stopped when the object goes.

#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Linux/Media/PulseAudioInput.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestSupport.hpp"

namespace cvn::test {

class PrivateSoundServer {
public:
    PrivateSoundServer()
        : runtime_(folder_ / "runtime"),
          environment_{{"XDG_RUNTIME_DIR", runtime_.string()}, {"HOME", (folder_ / "home").string()}} {
        std::filesystem::create_directories(runtime_);
        std::filesystem::create_directories(folder_ / "home");
        ::chmod(runtime_.c_str(), 0700);
        server_ = std::make_unique<BackgroundProgram>(
            std::vector<std::string>{"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n",
                                     "--load=module-native-protocol-unix", "--load=module-null-sink sink_name=test"},
            environment_);
    }

    std::string address() const { return "unix:" + (runtime_ / "pulse" / "native").string(); }
    PulseAudioInputOptions monitor() const { return {address(), "test.monitor"}; }
    // The server answers and has its sink.
    bool ready() {
        using namespace std::chrono_literals;
        return eventually(
            [&] {
                return runProgram({"pactl", "--server=" + address(), "get-sink-volume", "test"}, environment_) == 0;
            },
            10s);
    }
    // Runs pactl against this server; its exit status.
    int pactl(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"pactl", "--server=" + address()});
        return runProgram(arguments, environment_);
    }
    // Plays the file into the null sink, to its end.
    int play(const std::filesystem::path& wav) {
        return runProgram({"paplay", "--server=" + address(), "-d", "test", wav.string()}, environment_);
    }
    const std::vector<std::pair<std::string, std::string>>& environment() const { return environment_; }

private:
    TemporaryFolder folder_;
    std::filesystem::path runtime_;
    std::vector<std::pair<std::string, std::string>> environment_;
    std::unique_ptr<BackgroundProgram> server_;
};

}  // namespace cvn::test

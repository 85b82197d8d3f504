#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "CVNKit/Foundation/Files.hpp"
#include "Platform/Linux/Session/DetachedProcess.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

using namespace std::chrono_literals;

// A program that writes its arguments, one a line, to `marker`.
std::filesystem::path argumentRecorder(const test::TemporaryFolder& folder, const std::filesystem::path& marker) {
    const auto path = folder / "record-arguments";
    const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + marker.string() + ".part'\nmv '" +
                               marker.string() + ".part' '" + marker.string() + "'\n";
    EXPECT_TRUE(writeFileAtomically(path, script, 0700).ok());
    return path;
}

std::string waitForFile(const std::filesystem::path& path) {
    EXPECT_TRUE(test::eventually([&] { return std::filesystem::exists(path); }, 10000ms)) << path;
    auto content = readFile(path);
    return content.ok() ? *content : std::string();
}

bool gone(pid_t pid) {
    return !std::filesystem::exists("/proc/" + std::to_string(pid));
}

TEST(DetachedProcess, AProgramThatCannotStartIsAnError) {
    test::TemporaryFolder folder;
    auto missing = startDetachedProcess(folder / "no-such-program", {});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().domain, kDetachedProcessErrorDomain);
    EXPECT_EQ(missing.error().code, ENOENT);
    EXPECT_NE(missing.error().description.find("no-such-program"), std::string::npos);

    const auto plain = folder / "not-executable";
    ASSERT_TRUE(writeFileAtomically(plain, "#!/bin/sh\ntrue\n", 0600).ok());
    auto denied = startDetachedProcess(plain, {});
    ASSERT_FALSE(denied.ok());
    EXPECT_EQ(denied.error().code, EACCES);

    // Text that is not a program is not handed to a shell.
    const auto text = folder / "no-interpreter";
    ASSERT_TRUE(writeFileAtomically(text, "touch should-not-exist\n", 0700).ok());
    EXPECT_FALSE(startDetachedProcess(text, {}).ok());

    EXPECT_FALSE(startNewInstance(folder / "no-such-program").ok());
}

TEST(DetachedProcess, StartsWithoutWaitingInASessionOfItsOwnWithNothingButTheStandardDescriptors) {
    // A descriptor the program left open without close-on-exec.
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);
    auto started = startDetachedProcess("/bin/sleep", {"30"});
    ::close(leaked);
    ASSERT_TRUE(started.ok()) << started.error().description;
    const pid_t pid = *started;
    // Still running: the call did not wait for it.
    EXPECT_EQ(::kill(pid, 0), 0);
    ASSERT_TRUE(test::eventually(
        [&] { return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe").filename() == "sleep"; }));
    EXPECT_EQ(::getsid(pid), pid);
    // The program may open a file of its own while it starts (its locale): a leaked descriptor is one that stays.
    std::set<std::string> descriptors;
    EXPECT_TRUE(test::eventually([&] {
        descriptors.clear();
        for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
            descriptors.insert(entry.path().filename().string());
        return descriptors == std::set<std::string>{"0", "1", "2"};
    })) << "descriptors still open: "
        << testing::PrintToString(descriptors);
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/0"), "/dev/null");

    // Collected when it ends: no zombie stays behind.
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_TRUE(test::eventually([&] { return gone(pid); }, 10000ms));
}

TEST(DetachedProcess, ArgumentsArriveExactlyAndTheRelaunchPassesThisPid) {
    test::TemporaryFolder folder;
    const auto marker = folder / "arguments";
    const auto recorder = argumentRecorder(folder, marker);

    auto started = startDetachedProcess(recorder, {"two words", "$(touch injected)", ";", "*"});
    ASSERT_TRUE(started.ok()) << started.error().description;
    EXPECT_EQ(waitForFile(marker), "two words\n$(touch injected)\n;\n*\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "injected"));
    EXPECT_TRUE(test::eventually([&] { return gone(*started); }, 10000ms));

    std::filesystem::remove(marker);
    ASSERT_TRUE(startNewInstance(recorder).ok());
    EXPECT_EQ(waitForFile(marker), "--relaunch\n" + std::to_string(::getpid()) + "\n");

    std::filesystem::remove(marker);
    ASSERT_TRUE(startNewInstance(recorder, {"--simulated", "--verbose"}).ok());
    EXPECT_EQ(waitForFile(marker), "--simulated\n--verbose\n--relaunch\n" + std::to_string(::getpid()) + "\n");
}

TEST(DetachedProcess, OwnExecutableIsThisProgramsFile) {
    EXPECT_EQ(ownExecutable(), std::filesystem::read_symlink("/proc/self/exe"));
}

TEST(DetachedProcess, RelaunchPidsAreStrictPositiveNumbers) {
    struct Case {
        std::string text;
        std::optional<pid_t> pid;
    };
    for (const auto& c : std::vector<Case>{{"1234", 1234},
                                           {"1", 1},
                                           {"2147483647", 2147483647},
                                           {"2147483648", std::nullopt},
                                           {"0", std::nullopt},
                                           {"-5", std::nullopt},
                                           {"+5", std::nullopt},
                                           {" 5", std::nullopt},
                                           {"5x", std::nullopt},
                                           {"", std::nullopt},
                                           {"99999999999", std::nullopt}})
        EXPECT_EQ(parseRelaunchPid(c.text), c.pid) << c.text;
}

}  // namespace
}  // namespace cvn::linux_backend

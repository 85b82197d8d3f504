// The program's arguments.
#include <gtest/gtest.h>

#include "Corvane/Qt/CorvaneApp.hpp"
#include "Corvane/Qt/ProgramLog.hpp"

namespace cvn {
namespace {

TEST(CorvaneArguments, KnownOptionsAndUrlsAreTakenAnythingElseIsNamed) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<ProgramArguments> expected;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{}, ProgramArguments{}, ""},
        {{"--simulated", "--verbose"}, ProgramArguments{true, true, false, {}, std::nullopt}, ""},
        {{"-h"}, ProgramArguments{false, false, true, {}, std::nullopt}, ""},
        {{"corvane://tile?mode=grid", "--simulated", "corvane://dimmer"},
         ProgramArguments{true, false, false, {"corvane://tile?mode=grid", "corvane://dimmer"}, std::nullopt},
         ""},
        {{"--verbose", "--relaunch", "4242"}, ProgramArguments{false, true, false, {}, 4242}, ""},
        {{"--if-running", "corvane://snap?layout=left"},
         ProgramArguments{false, false, false, {"corvane://snap?layout=left"}, std::nullopt, true},
         ""},
        {{"--relaunch"}, std::nullopt, "--relaunch needs the old instance's pid"},
        {{"--relaunch", "0"}, std::nullopt, "not a pid after --relaunch: 0"},
        {{"--relaunch", "--simulated"}, std::nullopt, "not a pid after --relaunch: --simulated"},
        {{"--simulate"}, std::nullopt, "unknown option: --simulate"},
        {{"--simulated", "-platform"}, std::nullopt, "unknown option: -platform"},
        {{"http://example.com"}, std::nullopt, "unexpected argument: http://example.com"},
        {{"Corvane://tile"}, std::nullopt, "unexpected argument: Corvane://tile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? std::string("(none)") : c.arguments.front());
        Result<ProgramArguments> parsed = CorvaneApp::parseArguments(c.arguments);
        ASSERT_EQ(parsed.ok(), c.expected.has_value());
        if (parsed) {
            EXPECT_EQ(*parsed, *c.expected);
        } else {
            EXPECT_EQ(parsed.error().description, c.error);
        }
    }
    EXPECT_NE(CorvaneApp::usage().find("--simulated"), std::string::npos);
}

TEST(CorvaneArguments, ARelaunchKeepsTheOptionsButNotTheUrls) {
    ProgramArguments arguments{true, true, false, {"corvane://dimmer"}, 17};
    EXPECT_EQ(CorvaneApp::keptArguments(arguments), (std::vector<std::string>{"--simulated", "--verbose"}));
    EXPECT_TRUE(CorvaneApp::keptArguments(ProgramArguments{}).empty());
}

TEST(CorvaneArguments, BadArgumentsExitWithTwoBeforeAnyDisplayIsNeeded) {
    char name[] = "Corvane";
    char bad[] = "--bogus";
    char* argv[] = {name, bad, nullptr};
    testing::internal::CaptureStderr();
    EXPECT_EQ(CorvaneApp::main(2, argv), 2);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("unknown option: --bogus"), std::string::npos);
    EXPECT_NE(said.find("Usage: Corvane"), std::string::npos);
}

TEST(ProgramLogLines, CarryTheLevelAndComponentOnOneLine) {
    EXPECT_EQ(ProgramLog::format(LogLevel::info, "start", "input backend: x11"), "info  start: input backend: x11");
    EXPECT_EQ(ProgramLog::format(LogLevel::error, "quit", "two\nlines"), "error quit: two lines");
    ProgramLog::setVerbose(false);
    testing::internal::CaptureStderr();
    ProgramLog::debug("start", "hidden");
    ProgramLog::warning("start", "shown");
    ProgramLog::setVerbose(true);
    ProgramLog::debug("start", "now shown");
    ProgramLog::setVerbose(false);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("hidden"), std::string::npos);
    EXPECT_NE(said.find("warn  start: shown"), std::string::npos);
    EXPECT_NE(said.find("debug start: now shown"), std::string::npos);
}

}  // namespace
}  // namespace cvn

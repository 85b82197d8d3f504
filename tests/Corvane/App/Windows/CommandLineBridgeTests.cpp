// The cvn script run for real under dash and bash with a stub Corvane on PATH, and its installer in a throwaway home.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Models/AppLanguage.hpp"
#include "Corvane/App/Windows/CommandLineBridge.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

namespace fs = std::filesystem;
using test::TemporaryFolder;

void writeExecutable(const fs::path& path, const std::string& text) {
    ASSERT_TRUE(writeFileAtomically(path, text, 0755));
}

std::string contents(const fs::path& path) {
    auto text = readFile(path);
    return text ? *text : std::string("<missing>");
}

struct ScriptRun {
    int status = -1;
    std::string out, err, handed;
};

// Runs the script with only the tools it may use on PATH (no python3), and a stub Corvane unless told otherwise.
class CommandLineBridgeScript : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        fs::create_directories(folder / "tools");
        fs::create_directories(folder / "stub");
        for (const char* tool : {"od", "iconv", "tr"}) {
            const fs::path found = fs::path("/usr/bin") / tool;
            ASSERT_TRUE(fs::exists(found)) << tool;
            fs::create_symlink(found, folder / "tools" / tool);
        }
        writeExecutable(folder / "stub" / "Corvane",
                        "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$CVN_STUB_OUT\"\nexit \"${CVN_STUB_EXIT:-0}\"\n");
        writeExecutable(folder / "cvn", std::string(CommandLineBridge::scriptText()));
    }

    // `arguments` is shell text for the outer /bin/sh (so "$(printf '\377')" can make a byte that is not UTF-8).
    ScriptRun run(const std::string& arguments, bool withStub = true, int stubExit = 0) {
        const std::string path = (withStub ? (folder / "stub").string() + ":" : std::string()) + (folder / "tools").string();
        const std::string command = "env -i PATH='" + path + "' CVN_STUB_OUT='" + (folder / "handed").string() +
                                    "' CVN_STUB_EXIT=" + std::to_string(stubExit) + " /bin/" + GetParam() + " '" +
                                    (folder / "cvn").string() + "' " + arguments + " >'" + (folder / "out").string() +
                                    "' 2>'" + (folder / "err").string() + "'";
        fs::remove(folder / "handed");
        const int raw = std::system(command.c_str());
        ScriptRun result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = contents(folder / "out");
        result.err = contents(folder / "err");
        result.handed = fs::exists(folder / "handed") ? contents(folder / "handed") : std::string();
        return result;
    }

    TemporaryFolder folder;
};

constexpr const char* kUsage =
    "cvn snap <left|right|max|center> | cvn tile [grid] | cvn dimmer [toggle] | cvn run <name>\n";

TEST_P(CommandLineBridgeScript, EachVerbHandsItsUrlToTheRunningProgram) {
    struct Case {
        std::string arguments, url;
    };
    const std::vector<Case> cases = {
        {"run 'Window Maximize'", "corvane://rule?name=Window%20Maximize"},
        {"rule 'Window Maximize'", "corvane://rule?name=Window%20Maximize"},
        {"workspace 'a&b=c?d#e/f'", "corvane://workspace?name=a%26b%3Dc%3Fd%23e/f"},
        {"workspace 'Çalışma_.-~'", "corvane://workspace?name=%C3%87al%C4%B1%C5%9Fma_.-~"},
        {"dimmer", "corvane://dimmer?state=toggle"},
        {"focus on", "corvane://dimmer?state=on"},
        {"tile", "corvane://tile?mode="},
        {"snap", "corvane://snap?layout="},
        {"snap left", "corvane://snap?layout=left"},
        {"palette anything", "corvane://command?name=openQuickPalette"},
        {"ocr", "corvane://command?name=screenshotOCR"},
        {"darkmode", "corvane://command?name=toggleDarkMode"},
        {"pin", "corvane://command?name=pinScreenReference"},
        {"voice", "corvane://command?name=toggleVoiceCommand"},
    };
    for (const Case& c : cases) {
        const ScriptRun r = run(c.arguments);
        EXPECT_EQ(r.status, 0) << c.arguments << ": " << r.err;
        EXPECT_EQ(r.handed, "--if-running\n" + c.url + "\n") << c.arguments;
        EXPECT_EQ(r.err, "") << c.arguments;
    }
}

TEST_P(CommandLineBridgeScript, HelpAndNoArgumentPrintUsageAndSucceedOtherWordsFail) {
    for (const std::string arguments : {"", "help", "''"}) {
        const ScriptRun r = run(arguments);
        EXPECT_EQ(r.status, 0) << arguments;
        EXPECT_EQ(r.out, kUsage) << arguments;
        EXPECT_EQ(r.handed, "") << arguments;
    }
    for (const std::string arguments : {"SNAP left", "bogus", "Help"}) {
        const ScriptRun r = run(arguments);
        EXPECT_EQ(r.status, 2) << arguments;
        EXPECT_EQ(r.out, "") << arguments;
        EXPECT_EQ(r.err, kUsage) << arguments;
        EXPECT_EQ(r.handed, "") << arguments;
    }
}

TEST_P(CommandLineBridgeScript, AnArgumentThatIsNotUtf8IsRefused) {
    const ScriptRun r = run("run \"$(printf '\\377')\"");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "cvn: the argument is not UTF-8 text\n");
    EXPECT_EQ(r.handed, "");
}

TEST_P(CommandLineBridgeScript, WithoutTheProgramOrWithNoInstanceItsStatusComesBack) {
    const ScriptRun missing = run("snap left", false);
    EXPECT_EQ(missing.status, 127);
    EXPECT_EQ(missing.err, "cvn: Corvane is not installed\n");

    const ScriptRun notRunning = run("snap left", true, 3);
    EXPECT_EQ(notRunning.status, 3);
    EXPECT_EQ(notRunning.handed, "--if-running\ncorvane://snap?layout=left\n");
}

TEST_P(CommandLineBridgeScript, AFailingEncoderStopsTheScriptInsteadOfSendingAnEmptyValue) {
    fs::remove(folder / "tools" / "od");
    const ScriptRun r = run("dimmer off");
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.handed, "");
}

INSTANTIATE_TEST_SUITE_P(Shells, CommandLineBridgeScript, ::testing::Values("dash", "bash"));

// The installer in a throwaway home.
class CommandLineBridgeInstall : public ::testing::Test {
protected:
    fs::path script() const { return home.path() / ".local" / "bin" / "cvn"; }
    static mode_t modeOf(const fs::path& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
    }
    TemporaryFolder home;
};

TEST_F(CommandLineBridgeInstall, WithoutLocalBothFoldersAreMadeAndTheFixedTextWritten) {
    const auto outcome = CommandLineBridge::install(script(), "/usr/bin:" + (home.path() / ".local/bin/").string(),
                                                    AppLanguage::en);
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.line, "✓ Installed at ~/.local/bin/cvn");
    EXPECT_TRUE(fs::is_directory(home.path() / ".local" / "bin"));
    EXPECT_EQ(contents(script()), CommandLineBridge::scriptText());
    EXPECT_EQ(modeOf(script()), 0755u);
    EXPECT_TRUE(CommandLineBridge::scriptText().starts_with("#!/bin/sh\n# cvn: installed by Corvane\nset -eu\n"));
}

TEST_F(CommandLineBridgeInstall, OffPathTheSuccessLineSaysSoInEitherLanguage) {
    const auto english = CommandLineBridge::install(script(), "/usr/bin:/bin", AppLanguage::en);
    EXPECT_TRUE(english.succeeded);
    EXPECT_EQ(english.line, "✓ Installed at ~/.local/bin/cvn " + L10n::string("v3.cliNotOnPath", AppLanguage::en));
    const auto turkish = CommandLineBridge::install(script(), "", AppLanguage::tr);
    EXPECT_EQ(turkish.line, "✓ ~/.local/bin/cvn konumuna kuruldu " +
                                L10n::string("v3.cliNotOnPath", AppLanguage::tr));
}

TEST_F(CommandLineBridgeInstall, ItsOwnFileIsReplacedAForeignOneKept) {
    fs::create_directories(script().parent_path());
    ASSERT_TRUE(writeFileAtomically(script(), "#!/bin/sh\n# cvn: installed by Corvane\necho old\n", 0600));
    EXPECT_TRUE(CommandLineBridge::install(script(), "", AppLanguage::en).succeeded);
    EXPECT_EQ(contents(script()), CommandLineBridge::scriptText());
    EXPECT_EQ(modeOf(script()), 0755u);

    ASSERT_TRUE(writeFileAtomically(script(), "#!/bin/sh\necho mine\n", 0700));
    const auto outcome = CommandLineBridge::install(script(), "", AppLanguage::en);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.line, L10n::string("v3.cliForeignFile", AppLanguage::en));
    EXPECT_EQ(contents(script()), "#!/bin/sh\necho mine\n");
    EXPECT_EQ(modeOf(script()), 0700u);
}

TEST_F(CommandLineBridgeInstall, LocalBinAsAFileStopsBeforeAnythingIsWritten) {
    fs::create_directories(home.path() / ".local");
    ASSERT_TRUE(writeFileAtomically(home.path() / ".local" / "bin", "not a folder", 0600));
    const auto outcome = CommandLineBridge::install(script(), "", AppLanguage::en);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_FALSE(outcome.line.empty());
    EXPECT_EQ(contents(home.path() / ".local" / "bin"), "not a folder");
}

TEST(CommandLineBridgePath, FolderEntriesMatchWithOrWithoutTrailingSlash) {
    EXPECT_TRUE(CommandLineBridge::folderOnPath("/h/.local/bin", "/usr/bin:/h/.local/bin/"));
    EXPECT_TRUE(CommandLineBridge::folderOnPath("/h/.local/bin", "/h/.local/bin"));
    EXPECT_FALSE(CommandLineBridge::folderOnPath("/h/.local/bin", "/h/.local:/h/.local/binx::"));
    EXPECT_FALSE(CommandLineBridge::folderOnPath("/h/.local/bin", ""));
}

}  // namespace
}  // namespace cvn

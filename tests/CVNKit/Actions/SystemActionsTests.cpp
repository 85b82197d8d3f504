#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Actions/SystemActions.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Foundation/RawValues.hpp"
#include "CVNKit/Foundation/Uuid.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"
#include "support/TaskResult.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

using sim::SimulatedDesktop;
using Text = std::optional<std::string>;

const std::string kThreeLines = "\x89PNG three lines";
const std::string kBlank = "\x89PNG blank";

// A desktop whose session runtime folder is a fresh folder of the test, holding only what the commands leave there.
struct Desk {
    test::TemporaryFolder runtime;
    MapEnvironment environment{{"HOME", "/nonexistent-home"}, {"XDG_RUNTIME_DIR", runtime.path().string()}};
    ManualExecutor executor;
    SimulatedDesktop desktop{executor};

    Desk() {
        desktop.textRecognizer().addImage(kThreeLines, {"one", "two", "three"});
        desktop.textRecognizer().addImage(kBlank, {});
        desktop.pasteboard().copy({PasteboardItem::text("before")});
    }

    // A command under way; `result` holds what it gave once it has finished.
    struct Run {
        std::shared_ptr<std::optional<Text>> result = std::make_shared<std::optional<Text>>();
        TaskHandle task;
        bool finished() const { return result->has_value(); }
    };
    Run start(SystemCommand command) {
        Run run;
        run.task =
            spawn(executor, test::detail::storeTaskResult<Text>(
                                SystemActions::execute(desktop.ports(), executor, command, environment), run.result));
        executor.runUntilIdle();
        return run;
    }
    // A command that needs no user: it has finished once the executor is idle.
    Text execute(SystemCommand command) {
        auto run = start(command);
        EXPECT_TRUE(run.finished()) << rawValue(command);
        return run.finished() ? **run.result : Text{"(still running)"};
    }
    std::vector<std::filesystem::path> filesLeft() const {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(runtime.path()))
            if (!entry.is_directory()) files.push_back(entry.path());
        return files;
    }
};

TEST(SystemActions, MachineCommandsReachTheirSystemControlOnce) {
    struct Case {
        SystemCommand command;
        SystemControl control;
    };
    for (const auto& c : {
             Case{SystemCommand::volumeUp, SystemControl::volumeUp},
             Case{SystemCommand::volumeDown, SystemControl::volumeDown},
             Case{SystemCommand::volumeMute, SystemControl::volumeMute},
             Case{SystemCommand::brightnessUp, SystemControl::brightnessUp},
             Case{SystemCommand::brightnessDown, SystemControl::brightnessDown},
             Case{SystemCommand::playPause, SystemControl::playPause},
             Case{SystemCommand::nextTrack, SystemControl::nextTrack},
             Case{SystemCommand::previousTrack, SystemControl::previousTrack},
             Case{SystemCommand::lockScreen, SystemControl::lockScreen},
             Case{SystemCommand::sleepDisplay, SystemControl::displaySleep},
             Case{SystemCommand::showDesktop, SystemControl::showDesktop},
         }) {
        Desk desk;
        EXPECT_EQ(desk.execute(c.command), std::nullopt) << rawValue(c.command);
        EXPECT_EQ(desk.desktop.systemControls().performed(), std::vector<SystemControl>{c.control})
            << rawValue(c.command);
        // Nothing else: no key events, no appearance change, no capture.
        EXPECT_TRUE(desk.desktop.input().postedEvents().empty()) << rawValue(c.command);
        EXPECT_FALSE(desk.desktop.isDarkAppearance()) << rawValue(c.command);
        EXPECT_TRUE(desk.desktop.screenCapture().requests().empty()) << rawValue(c.command);
    }
}

TEST(SystemActions, AControlTheDesktopRefusesEndsSilently) {
    Desk desk;
    desk.desktop.systemControls().failNext("no PulseAudio server");
    EXPECT_EQ(desk.execute(SystemCommand::volumeMute), std::nullopt);
    desk.desktop.systemControls().setCapabilities(SystemControlsCapabilities::none());
    EXPECT_EQ(desk.execute(SystemCommand::lockScreen), std::nullopt);
    EXPECT_EQ(desk.desktop.systemControls().performed(),
              (std::vector<SystemControl>{SystemControl::volumeMute, SystemControl::lockScreen}));
}

TEST(SystemActions, ToggleDarkModeFlipsTheDesktopsAppearance) {
    Desk desk;
    EXPECT_EQ(desk.execute(SystemCommand::toggleDarkMode), std::nullopt);
    EXPECT_TRUE(desk.desktop.isDarkAppearance());
    EXPECT_EQ(desk.execute(SystemCommand::toggleDarkMode), std::nullopt);
    EXPECT_FALSE(desk.desktop.isDarkAppearance());
    EXPECT_TRUE(desk.desktop.systemControls().performed().empty());
}

TEST(SystemActions, MissionControlAppExposeAndTheApplicationCommandsDoNothing) {
    for (auto command :
         {SystemCommand::missionControl, SystemCommand::appExpose, SystemCommand::openQuickPalette,
          SystemCommand::openClipboardHistory, SystemCommand::showRadialMenu, SystemCommand::tileCurrentDisplay,
          SystemCommand::pinScreenReference, SystemCommand::toggleFocusDimmer, SystemCommand::toggleVoiceCommand}) {
        Desk desk;
        auto changeCount = desk.desktop.pasteboard().changeCount();
        EXPECT_EQ(desk.execute(command), std::nullopt) << rawValue(command);
        EXPECT_TRUE(desk.desktop.systemControls().performed().empty()) << rawValue(command);
        EXPECT_TRUE(desk.desktop.input().postedEvents().empty()) << rawValue(command);
        EXPECT_TRUE(desk.desktop.log().empty()) << rawValue(command);  // no workspace, window or menu call
        EXPECT_TRUE(desk.desktop.processRunner().requests().empty()) << rawValue(command);
        EXPECT_TRUE(desk.desktop.screenCapture().requests().empty()) << rawValue(command);
        EXPECT_FALSE(desk.desktop.isDarkAppearance()) << rawValue(command);
        EXPECT_EQ(desk.desktop.pasteboard().changeCount(), changeCount) << rawValue(command);
    }
}

TEST(SystemActions, ScreenshotSelectionWaitsForTheUserAndLeavesThePictureOnThePasteboard) {
    Desk desk;
    auto run = desk.start(SystemCommand::screenshotSelection);
    ASSERT_TRUE(desk.desktop.screenCapture().isCapturing());
    EXPECT_EQ(desk.desktop.screenCapture().requests().front().destination, ScreenCaptureDestination::pasteboard);
    EXPECT_FALSE(run.finished());

    ASSERT_TRUE(desk.desktop.screenCapture().selectRegion("\x89PNG region"));
    desk.executor.runUntilIdle();
    ASSERT_TRUE(run.finished());
    EXPECT_EQ(**run.result, std::nullopt);
    EXPECT_EQ(desk.desktop.pasteboard().data(PasteboardTypes::png), "\x89PNG region");
}

TEST(SystemActions, ScreenshotSelectionCancelledWithEscapeLeavesThePasteboardAsItWas) {
    Desk desk;
    auto changeCount = desk.desktop.pasteboard().changeCount();
    auto run = desk.start(SystemCommand::screenshotSelection);
    ASSERT_TRUE(desk.desktop.screenCapture().pressEscape());
    desk.executor.runUntilIdle();
    ASSERT_TRUE(run.finished());
    EXPECT_EQ(desk.desktop.pasteboard().changeCount(), changeCount);
}

TEST(SystemActions, ARecognisedSelectionPutsItsLinesOnThePasteboardAndLeavesNoFile) {
    Desk desk;
    auto run = desk.start(SystemCommand::screenshotOCR);
    auto requests = desk.desktop.screenCapture().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].destination, ScreenCaptureDestination::file);
    // A private file named for this capture alone.
    std::filesystem::path file = requests[0].path;
    EXPECT_EQ(file.parent_path(), desk.runtime.path());
    std::string name = file.filename().string();
    ASSERT_EQ(name.size(), 8u + 36u + 4u) << name;
    EXPECT_EQ(name.substr(0, 8), "cvn_ocr_");
    EXPECT_EQ(name.substr(44), ".png");
    auto uuid = Uuid::parse(name.substr(8, 36));
    ASSERT_TRUE(uuid) << name;
    EXPECT_EQ(uuid->string(), name.substr(8, 36));  // upper case

    ASSERT_TRUE(desk.desktop.screenCapture().selectRegion(kThreeLines));
    desk.executor.runUntilIdle();
    ASSERT_TRUE(run.finished());
    EXPECT_EQ(**run.result, "one\ntwo\nthree");
    auto items = desk.desktop.pasteboard().items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0], PasteboardItem::text("one\ntwo\nthree"));
    // The user asked for this copy: the clipboard history is not told to pass over it.
    EXPECT_FALSE(desk.desktop.pasteboard().ledger().contains(desk.desktop.pasteboard().changeCount()));

    auto recognitions = desk.desktop.textRecognizer().requests();
    ASSERT_EQ(recognitions.size(), 1u);
    EXPECT_EQ(recognitions[0].imageData, kThreeLines);
    EXPECT_EQ(recognitions[0].level, TextRecognitionLevel::accurate);
    EXPECT_TRUE(recognitions[0].languages.empty());
    EXPECT_TRUE(desk.filesLeft().empty());
}

// Each way the recognition can end without text: no text comes back (or the empty text for an image without any),
// the pasteboard keeps what it held, and the temporary file is gone.
TEST(SystemActions, AScreenshotWithoutTextLeavesNoFileAndThePasteboardAsItWas) {
    struct Case {
        const char* name;
        std::function<void(Desk&)> user;  // once the capture is on the screen
        Text result;
        std::function<void(Desk&)> before = nullptr;
    };
    const std::vector<Case> cases = {
        {"cancelled with Escape", [](Desk& d) { d.desktop.screenCapture().pressEscape(); }, std::nullopt},
        {"an area without text", [](Desk& d) { d.desktop.screenCapture().selectRegion(kBlank); }, ""},
        {"the file could not be saved", [](Desk& d) { d.desktop.screenCapture().failToSave(1); }, std::nullopt},
        {"the recogniser failed",
         [](Desk& d) {
             d.desktop.textRecognizer().failNext({TextRecognitionErrorKind::failed, "gave up"});
             d.desktop.screenCapture().selectRegion(kThreeLines);
         },
         std::nullopt},
        {"not an image", [](Desk& d) { d.desktop.screenCapture().selectRegion(""); }, std::nullopt},
        // Text that did not reach the pasteboard must not be announced as copied.
        {"the pasteboard refused the text",
         [](Desk& d) {
             d.desktop.pasteboard().failNextWrite({kPasteboardErrorDomain, 3, "refused"});
             d.desktop.screenCapture().selectRegion(kThreeLines);
         },
         std::nullopt},
        {"no region selector on this desktop", [](Desk&) {}, std::nullopt,
         [](Desk& d) { d.desktop.screenCapture().setCapabilities({.interactive = false}); }},
    };
    for (const auto& c : cases) {
        Desk desk;
        auto before = desk.desktop.pasteboard().items();
        if (c.before) c.before(desk);
        auto run = desk.start(SystemCommand::screenshotOCR);
        c.user(desk);
        desk.executor.runUntilIdle();
        ASSERT_TRUE(run.finished()) << c.name;
        EXPECT_EQ(**run.result, c.result) << c.name;
        EXPECT_EQ(desk.desktop.pasteboard().items(), before) << c.name;
        EXPECT_TRUE(desk.filesLeft().empty()) << c.name;
    }
}

TEST(SystemActions, CancellingTheCommandTakesTheCaptureDownAndLeavesNoFile) {
    Desk desk;
    auto run = desk.start(SystemCommand::screenshotOCR);
    ASSERT_TRUE(desk.desktop.screenCapture().isCapturing());
    run.task.cancel();
    desk.executor.runUntilIdle();
    EXPECT_FALSE(desk.desktop.screenCapture().isCapturing());
    ASSERT_TRUE(run.finished());
    EXPECT_EQ(**run.result, std::nullopt);
    EXPECT_TRUE(desk.filesLeft().empty());
    EXPECT_TRUE(desk.desktop.textRecognizer().requests().empty());
}

TEST(SystemActions, ACaptureCancelledAfterItsFileWasWrittenLeavesNoFile) {
    Desk desk;
    auto before = desk.desktop.pasteboard().items();
    auto run = desk.start(SystemCommand::screenshotOCR);
    ASSERT_TRUE(desk.desktop.screenCapture().selectRegion(kThreeLines));
    ASSERT_EQ(desk.filesLeft().size(), 1u) << "the capture has written its file";
    run.task.cancel();
    desk.executor.runUntilIdle();
    ASSERT_TRUE(run.finished());
    EXPECT_EQ(**run.result, std::nullopt);
    EXPECT_TRUE(desk.filesLeft().empty());
    EXPECT_EQ(desk.desktop.pasteboard().items(), before);
}

TEST(SystemActions, WithoutARuntimeFolderTheScreenshotGoesToAPrivateFolderOfTheProgram) {
    Desk desk;
    test::TemporaryFolder data;
    desk.environment.unset("XDG_RUNTIME_DIR");
    desk.environment.set("XDG_DATA_HOME", data.path().string());

    auto run = desk.start(SystemCommand::screenshotOCR);
    ASSERT_EQ(desk.desktop.screenCapture().requests().size(), 1u);
    std::filesystem::path folder = data.path() / "Corvane" / "Temporary";
    EXPECT_EQ(std::filesystem::path(desk.desktop.screenCapture().requests()[0].path).parent_path(), folder);
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    desk.desktop.screenCapture().selectRegion(kThreeLines);
    desk.executor.runUntilIdle();
    ASSERT_TRUE(run.finished());
    EXPECT_EQ(**run.result, "one\ntwo\nthree");
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(SystemActions, RecognizeTextJoinsTheLinesItReads) {
    Desk desk;
    auto lines =
        test::runToCompletion(desk.executor, SystemActions::recognizeText(desk.desktop.textRecognizer(), kThreeLines));
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, "one\ntwo\nthree");
    auto none =
        test::runToCompletion(desk.executor, SystemActions::recognizeText(desk.desktop.textRecognizer(), kBlank));
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, "");
}

}  // namespace
}  // namespace cvn

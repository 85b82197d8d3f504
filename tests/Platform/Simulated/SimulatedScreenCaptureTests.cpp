#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

struct CaptureStory : ::testing::Test {
    test::TemporaryFolder folder;
    ManualExecutor main;
    sim::SimulatedDesktop desktop{main};
    ScreenCapture& capture = desktop.ports().screenCapture;
    Pasteboard& pasteboard = desktop.ports().pasteboard;
};

TEST_F(CaptureStory, TheUsersAnswerDecidesWhatTheCaptureLeaves) {
    enum class User { selects, pressesEscape, cannotSave };
    struct Case {
        const char* name;
        ScreenCaptureDestination destination;
        User user;
        ScreenCaptureOutcome outcome;
        bool fileWritten;
        bool pasteboardChanged;
    };
    const std::vector<Case> cases = {
        {"a region to a file", ScreenCaptureDestination::file, User::selects, {false, 0}, true, false},
        {"a region to the pasteboard", ScreenCaptureDestination::pasteboard, User::selects, {false, 0}, false, true},
        {"Escape at a capture to a file", ScreenCaptureDestination::file, User::pressesEscape, {true, 0}, false, false},
        {"Escape at a capture to the pasteboard",
         ScreenCaptureDestination::pasteboard,
         User::pressesEscape,
         {true, 0},
         false,
         false},
        {"a file that cannot be saved", ScreenCaptureDestination::file, User::cannotSave, {false, 1}, false, false},
    };
    const std::string png("\x89PNG\r\n\x1a\nregion", 14);
    ASSERT_TRUE(pasteboard.writeString("before"));
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = (folder.path() / ("cvn_ocr_" + std::to_string(++n) + ".png")).string();
        std::int64_t count = pasteboard.changeCount();
        std::optional<ScreenCaptureResult> result;
        auto session = capture.captureRegion({c.destination, path}, [&](ScreenCaptureResult r) { result = r; });
        main.runUntilIdle();
        EXPECT_FALSE(result.has_value()) << "the capture waits for the user";
        EXPECT_TRUE(desktop.screenCapture().isCapturing());
        switch (c.user) {
            case User::selects:
                EXPECT_TRUE(desktop.screenCapture().selectRegion(png));
                break;
            case User::pressesEscape:
                EXPECT_TRUE(desktop.screenCapture().pressEscape());
                break;
            case User::cannotSave:
                EXPECT_TRUE(desktop.screenCapture().failToSave(1));
                break;
        }
        main.runUntilIdle();
        ASSERT_TRUE(result.has_value());
        ASSERT_TRUE(*result);
        EXPECT_EQ(**result, c.outcome);
        EXPECT_EQ(std::filesystem::exists(path), c.fileWritten);
        if (c.fileWritten) {
            EXPECT_EQ(*readFile(path), png);
            EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        }
        EXPECT_EQ(pasteboard.changeCount() != count, c.pasteboardChanged);
        if (c.pasteboardChanged) {
            EXPECT_EQ(pasteboard.types(), std::vector<std::string>{std::string(PasteboardTypes::png)});
            EXPECT_EQ(pasteboard.data(PasteboardTypes::png), png);
            ASSERT_TRUE(pasteboard.writeString("before"));
        } else {
            EXPECT_EQ(pasteboard.string(), "before");
        }
        EXPECT_FALSE(desktop.screenCapture().isCapturing());
    }
}

TEST_F(CaptureStory, ACaptureThatCannotStartFailsAndOneAtATimeRuns) {
    std::vector<ScreenCaptureResult> results;
    auto collect = [&](ScreenCaptureResult r) { results.push_back(r); };
    auto first = capture.captureRegion({ScreenCaptureDestination::pasteboard, ""}, collect);
    auto second = capture.captureRegion({ScreenCaptureDestination::pasteboard, ""}, collect);
    auto relative = capture.captureRegion({ScreenCaptureDestination::file, "shot.png"}, collect);
    main.runUntilIdle();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].error().kind, ScreenCaptureErrorKind::busy);
    EXPECT_EQ(results[1].error().kind, ScreenCaptureErrorKind::invalidRequest);

    // The program takes its own capture down.
    first->cancel();
    main.runUntilIdle();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[2].error().kind, ScreenCaptureErrorKind::cancelled);
    EXPECT_FALSE(desktop.screenCapture().pressEscape()) << "nothing on the screen any more";

    desktop.screenCapture().setCapabilities({.interactive = false});
    auto none = capture.captureRegion({ScreenCaptureDestination::pasteboard, ""}, collect);
    main.runUntilIdle();
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[3].error().kind, ScreenCaptureErrorKind::unavailable);
    EXPECT_EQ(desktop.screenCapture().requests().size(), 4u);
}

}  // namespace
}  // namespace cvn

// Tesseract reads text that ImageMagick draws at test time back as its lines.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Linux/Media/TesseractRecognizer.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A PNG of the lines drawn one under the other, by ImageMagick (by its full path: a stand-in sits before it on PATH).
std::string rendered(const test::TemporaryFolder& folder, const std::vector<std::string>& lines, int pointSize,
                     const std::string& background, const std::string& ink) {
    const auto path = folder / "text.png";
    std::string text;
    for (const auto& line : lines) text += (text.empty() ? "" : "\n") + line;
    std::vector<std::string> arguments{"/usr/bin/convert",
                                       "-background",
                                       background,
                                       "-fill",
                                       ink,
                                       "-font",
                                       "DejaVu-Sans",
                                       "-pointsize",
                                       std::to_string(pointSize),
                                       "-bordercolor",
                                       background,
                                       "-border",
                                       "30",
                                       "label:" + text,
                                       path.string()};
    // label: would read a text that starts with '@' as a file name; none of these does.
    EXPECT_EQ(test::runProgram(arguments), 0);
    return bytesOf(path);
}

TextRecognitionResult recognized(TextRecognitionRequest request) {
    TesseractRecognizer recognizer;
    std::mutex mutex;
    std::optional<TextRecognitionResult> result;
    auto recognition = recognizer.recognize(std::move(request), [&](TextRecognitionResult r) {
        std::lock_guard lock(mutex);
        result = std::move(r);
    });
    const bool arrived = test::eventually(
        [&] {
            std::lock_guard lock(mutex);
            return result.has_value();
        },
        30s);
    if (!arrived) return fail(TextRecognitionError{TextRecognitionErrorKind::failed, "no result in time"});
    std::lock_guard lock(mutex);
    return *result;
}

TEST(TesseractRecognition, ReadsRenderedLinesBackInOrder) {
    test::TemporaryFolder folder;
    const std::vector<std::string> lines{"The quick brown fox", "jumps over the lazy dog", "Invoice 2024-0117"};
    auto result = recognized({rendered(folder, lines, 40, "white", "black"), {"en-US"}});
    ASSERT_TRUE(result) << result.error().description;
    EXPECT_EQ(*result, lines);
}

// Interface text: small, light on a dark ground.
TEST(TesseractRecognition, ReadsSmallLightTextOnADarkGround) {
    test::TemporaryFolder folder;
    const std::vector<std::string> lines{"Open recent files", "Settings and privacy"};
    auto result = recognized({rendered(folder, lines, 15, "#202124", "#e8eaed"), {}});
    ASSERT_TRUE(result) << result.error().description;
    EXPECT_EQ(*result, lines);
}

TEST(TesseractRecognition, ReadsTurkishLettersWithTheTurkishModel) {
    test::TemporaryFolder folder;
    const std::vector<std::string> lines{"Günaydın çocuklar", "Şişli ılık öğle"};
    auto result = recognized({rendered(folder, lines, 40, "white", "black"), {"tr-TR"}});
    ASSERT_TRUE(result) << result.error().description;
    EXPECT_EQ(*result, lines);
}

TEST(TesseractRecognition, AnImageWithoutTextGivesNoLines) {
    test::TemporaryFolder folder;
    const auto path = folder / "blank.png";
    ASSERT_EQ(test::runProgram({"/usr/bin/convert", "-size", "400x200", "xc:#dddddd", path.string()}), 0);
    auto result = recognized({bytesOf(path), {}});
    ASSERT_TRUE(result) << result.error().description;
    EXPECT_TRUE(result->empty());
}

}  // namespace
}  // namespace cvn

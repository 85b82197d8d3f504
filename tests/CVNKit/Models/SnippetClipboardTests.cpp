#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CVNKit/Models/ClipboardConfig.hpp"
#include "CVNKit/Models/SnippetItem.hpp"
#include "ModelTestSupport.hpp"
#include "SectionTestSupport.hpp"

namespace cvn {
namespace {

using test::canonical;
using test::expectEveryKeyRequired;
using test::expectReadFailure;
using test::expectRoundTrip;
using test::readText;
using test::writeJson;
using test::writeText;

const Uuid kSnippetId = *Uuid::parse("6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
const std::vector<std::string> kPasswordApps = {
    "org.keepassxc.KeePassXC",        "bitwarden", "com.bitwarden.desktop", "1password",
    "org.gnome.seahorse.Application", "org.kde.kwalletmanager5",
};

TEST(SnippetItem, WrittenFormIsStrictAndRoundTrips) {
    const SnippetItem shrug{kSnippetId, ";shrug", "Shrug Emoticon", "¯\\_(ツ)_/¯", true};
    EXPECT_EQ(writeText(shrug), R"({"expansion":"¯\\_(ツ)_/¯","id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8",)"
                                R"("isEnabled":true,"title":"Shrug Emoticon","trigger":";shrug"})");
    expectRoundTrip(shrug);
    expectRoundTrip(SnippetItem{kSnippetId, "", "", "{{isoDate}} {{clipboard}}\n", false});
    expectEveryKeyRequired(shrug);
    expectReadFailure<SnippetItem>(R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","trigger":";d","title":"D",)"
                                   R"("expansion":"x"})",
                                   DecodingErrorKind::missingKey, "isEnabled");

    const std::vector<SnippetItem> different = {
        {Uuid::random(), ";shrug", "Shrug Emoticon", "¯\\_(ツ)_/¯", true},
        {kSnippetId, ";Shrug", "Shrug Emoticon", "¯\\_(ツ)_/¯", true},
        {kSnippetId, ";shrug", "Shrug", "¯\\_(ツ)_/¯", true},
        {kSnippetId, ";shrug", "Shrug Emoticon", "¯\\_(ツ)_/¯ ", true},
        {kSnippetId, ";shrug", "Shrug Emoticon", "¯\\_(ツ)_/¯", false},
    };
    for (const auto& other : different) EXPECT_NE(shrug, other) << writeText(other);
}

TEST(ClipboardConfig, DefaultValueAndItsWrittenForm) {
    const ClipboardConfig config;
    EXPECT_TRUE(config.isEnabled);
    EXPECT_EQ(config.maxHistoryItems, 500);
    EXPECT_EQ(config.excludedBundleIDs, kPasswordApps);
    EXPECT_EQ(config.quickPaletteShortcut, (KeyboardShortcutSpec{49, CVNModifierFlags::option, "Space"}));
    EXPECT_EQ(writeText(config),
              canonical(R"({"excludedBundleIDs":["org.keepassxc.KeePassXC","bitwarden","com.bitwarden.desktop",
                  "1password","org.gnome.seahorse.Application","org.kde.kwalletmanager5"],
                  "isEnabled":true,"maxHistoryItems":500,
                  "quickPaletteShortcut":{"keyCode":49,"keyLabel":"Space","modifiers":2,"pressMode":"singlePress"}})"));

    auto back = readText<ClipboardConfig>(writeText(config));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, config);
    EXPECT_EQ(back->excludedBundleIDs, kPasswordApps);
    expectRoundTrip(ClipboardConfig{false, -3, {"Org.Example.App", ""}, {9, CVNModifierFlags::hyper, "V",
                                                                      KeyPressMode::doubleTap}});
}

TEST(ClipboardConfig, EveryKeyIsRequiredAndReadStrictly) {
    expectEveryKeyRequired(ClipboardConfig{});

    const nlohmann::json base = writeJson(ClipboardConfig{});
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> change;
        DecodingErrorKind kind;
        const char* path;
    };
    const std::vector<Case> failures = {
        {"chord without pressMode", [](auto& j) { j["quickPaletteShortcut"].erase("pressMode"); },
         DecodingErrorKind::missingKey, "quickPaletteShortcut.pressMode"},
        {"chord as text", [](auto& j) { j["quickPaletteShortcut"] = "⌥Space"; }, DecodingErrorKind::wrongKind,
         "quickPaletteShortcut"},
        {"fractional limit", [](auto& j) { j["maxHistoryItems"] = 1.5; }, DecodingErrorKind::invalidNumber,
         "maxHistoryItems"},
        {"identifier that is no string", [](auto& j) { j["excludedBundleIDs"][1] = 7; }, DecodingErrorKind::wrongKind,
         "excludedBundleIDs[1]"},
        {"identifiers as one string", [](auto& j) { j["excludedBundleIDs"] = "com.bitwarden.desktop"; },
         DecodingErrorKind::wrongKind, "excludedBundleIDs"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        nlohmann::json j = base;
        f.change(j);
        expectReadFailure<ClipboardConfig>(j.dump(), f.kind, f.path);
    }

    struct Accepted {
        const char* name;
        std::function<void(nlohmann::json&)> change;
        std::function<void(ClipboardConfig&)> expected;
    };
    const std::vector<Accepted> accepted = {
        {"no application excluded", [](auto& j) { j["excludedBundleIDs"] = nlohmann::json::array(); },
         [](auto& c) { c.excludedBundleIDs.clear(); }},
        {"zero limit", [](auto& j) { j["maxHistoryItems"] = 0; }, [](auto& c) { c.maxHistoryItems = 0; }},
        {"negative limit", [](auto& j) { j["maxHistoryItems"] = -10; }, [](auto& c) { c.maxHistoryItems = -10; }},
        {"unknown key", [](auto& j) { j["historyFolder"] = "/tmp"; }, [](auto&) {}},
    };
    for (const auto& a : accepted) {
        SCOPED_TRACE(a.name);
        nlohmann::json j = base;
        a.change(j);
        auto read = readText<ClipboardConfig>(j.dump());
        ASSERT_TRUE(read.ok()) << read.error().message();
        ClipboardConfig expected;
        a.expected(expected);
        EXPECT_EQ(*read, expected);
    }
}

}  // namespace
}  // namespace cvn

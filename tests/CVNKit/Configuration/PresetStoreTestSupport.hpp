#pragma once
// A store over a temporary folder, virtual time, a simulated credential store and a language
// manager of its own, with helpers to read back what it wrote.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Simulated/SimulatedCredentialStore.hpp"
#include "support/TestSupport.hpp"

namespace cvn::test {

inline ActionStep stepOf(ActionKind action) {
    return ActionStep{Uuid::random(), true, std::move(action)};
}

inline TriggerRule ruleNamed(std::string name, std::vector<ActionStep> steps = {}) {
    if (steps.empty()) steps.push_back(stepOf(ActionKind::snapWindow(SnapLayout::leftHalf)));
    TriggerRule rule;
    rule.id = Uuid::random();
    rule.name = std::move(name);
    rule.trigger = TriggerKind::keySequence(";" + rule.name);
    rule.steps = std::move(steps);
    return rule;
}

inline SnippetItem snippetWith(std::string trigger, std::string expansion = "text") {
    return SnippetItem{Uuid::random(), std::move(trigger), "title", std::move(expansion), true};
}

inline WorkspaceSnapshot workspaceNamed(std::string name) {
    WorkspaceSnapshot w;
    w.id = Uuid::random();
    w.name = std::move(name);
    w.createdAt = Date(std::chrono::seconds(1'767'225'600));
    return w;
}

// The document as a file gives it back: without the two secrets.
inline CVNConfiguration withoutSecrets(CVNConfiguration document) {
    document.aiConfig.apiKey.clear();
    document.companionDeckConfig.accessToken.clear();
    return document;
}

inline std::optional<CVNConfiguration> readDocument(const std::filesystem::path& file) {
    auto text = readFile(file);
    if (!text) return std::nullopt;
    auto document = decodeJsonText<CVNConfiguration>(*text);
    if (!document) return std::nullopt;
    return withoutSecrets(std::move(*document));
}

inline std::string readText(const std::filesystem::path& file) {
    auto text = readFile(file);
    return text ? *text : std::string();
}

// Each atomic write puts a new file in place, so the inode tells writes apart.
inline ino_t inodeOf(const std::filesystem::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

inline mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

inline std::vector<std::string> fileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

struct PresetStoreTest : ::testing::Test {
    TemporaryFolder folder;
    ManualExecutor executor;
    sim::SimulatedCredentialStore credentials;
    LanguageManager language{AppLanguage::en};
    MapEnvironment environment{{"HOME", (folder / "home").string()}, {"XDG_DATA_HOME", (folder / "data").string()}};
    std::filesystem::path base = folder / "Corvane";
    std::filesystem::path configFile = base / "config.json";

    std::unique_ptr<PresetStore> makeStore(bool loadImmediately = true) {
        return std::make_unique<PresetStore>(executor, credentials, environment,
                                             PresetStoreOptions{base, loadImmediately, &language});
    }
    void writeConfig(std::string_view text) {
        ASSERT_TRUE(createPrivateDirectories(base).ok());
        ASSERT_TRUE(writeFileAtomically(configFile, text).ok());
    }
    std::optional<std::string> stored(const CredentialItem& item) const {
        auto found = credentials.item(item.key);
        return found ? std::optional(found->secret) : std::nullopt;
    }
};

}  // namespace cvn::test

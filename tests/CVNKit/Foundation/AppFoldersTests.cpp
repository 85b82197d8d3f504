#include <gtest/gtest.h>

#include "CVNKit/Foundation/AppFolders.hpp"

namespace cvn {
namespace {

// Stored files rely on these exact paths.
TEST(AppFolders, LayoutFollowsTheDataHomeAndTheHomeFolder) {
    struct Case {
        MapEnvironment env;
        std::filesystem::path data;
    };
    std::vector<Case> cases = {
        {{{"HOME", "/home/ada"}}, "/home/ada/.local/share/Corvane"},
        {{{"HOME", "/home/ada"}, {"XDG_DATA_HOME", "/data/ada"}}, "/data/ada/Corvane"},
        {{{"HOME", "/home/ada"}, {"XDG_DATA_HOME", "relative/share"}}, "/home/ada/.local/share/Corvane"},
        {{{"HOME", "/home/ada"}, {"XDG_DATA_HOME", ""}}, "/home/ada/.local/share/Corvane"},
    };
    for (const auto& c : cases) {
        AppFolders folders(c.env);
        EXPECT_EQ(folders.dataFolder(), c.data);
        EXPECT_EQ(folders.configurationFile(), c.data / "config.json");
        EXPECT_EQ(folders.backupsFolder(), c.data / "Backups");
        EXPECT_EQ(folders.analyticsFile(), c.data / "analytics.json");
        EXPECT_EQ(folders.historyDatabase(), c.data / "clipboard.sqlite");
        EXPECT_EQ(folders.clipboardImagesFolder(), c.data / "ClipboardImages");
        EXPECT_EQ(folders.syncedFolder(), "/home/ada/Library/Mobile Documents/com~apple~CloudDocs/Corvane");
        EXPECT_EQ(folders.syncFile(),
                  "/home/ada/Library/Mobile Documents/com~apple~CloudDocs/Corvane/Corvane-Sync.cvnpreset");
        EXPECT_EQ(folders.commandLineScript(), "/home/ada/.local/bin/cvn");
    }
}

TEST(AppFolders, AnotherDataOrSyncedFolderKeepsTheLayoutInside) {
    AppFolders folders(MapEnvironment{{"HOME", "/home/ada"}});
    AppFolders moved = folders.withDataFolder("/tmp/store");
    EXPECT_EQ(moved.configurationFile(), "/tmp/store/config.json");
    EXPECT_EQ(moved.backupsFolder(), "/tmp/store/Backups");
    EXPECT_EQ(moved.syncedFolder(), folders.syncedFolder());

    AppFolders synced = folders.withSyncedFolder("/mnt/cloud");
    EXPECT_EQ(synced.syncFile(), "/mnt/cloud/Corvane-Sync.cvnpreset");
    EXPECT_EQ(synced.dataFolder(), folders.dataFolder());

    // A history database elsewhere keeps its images beside it.
    EXPECT_EQ(AppFolders::clipboardImagesFolder("/srv/history/h.sqlite"), "/srv/history/ClipboardImages");
}

TEST(AppFolders, TemporaryFilesGoToTheRuntimeFolderElseInsideTheDataFolder) {
    EXPECT_EQ(
        AppFolders(MapEnvironment{{"HOME", "/home/ada"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}}).temporaryFolder(),
        "/run/user/1000");
    for (const auto& runtime : {"", "relative/run"}) {
        AppFolders folders(MapEnvironment{{"HOME", "/home/ada"}, {"XDG_RUNTIME_DIR", runtime}});
        EXPECT_EQ(folders.temporaryFolder(), "/home/ada/.local/share/Corvane/Temporary") << runtime;
        // It follows a data folder given elsewhere.
        EXPECT_EQ(folders.withDataFolder("/tmp/store").temporaryFolder(), "/tmp/store/Temporary") << runtime;
    }
}

}  // namespace
}  // namespace cvn

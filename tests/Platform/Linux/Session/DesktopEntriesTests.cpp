#include <gtest/gtest.h>

#include "CVNKit/Foundation/Clock.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "Platform/Linux/Session/DesktopEntries.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

void writeEntry(const std::filesystem::path& folder, const std::string& relative, const std::string& text) {
    auto file = folder / "applications" / relative;
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(writeFileAtomically(file, text).ok());
}

struct DesktopEntriesTest : ::testing::Test {
    test::TemporaryFolder home;
    test::TemporaryFolder system;
    MapEnvironment env;

    void SetUp() override {
        env.set("HOME", home.path().string());
        env.set("XDG_DATA_HOME", (home / "data").string());
        env.set("XDG_DATA_DIRS", system.path().string());
        writeEntry(system.path(), "org.gnome.Nautilus.desktop",
                   "[Desktop Entry]\nType=Application\nName=Files\nName[tr]=Dosyalar\nExec=nautilus --new-window %U\n"
                   "StartupWMClass=org.gnome.Nautilus\n");
        writeEntry(system.path(), "firefox-esr.desktop",
                   "[Desktop Entry]\nType=Application\nName=Firefox ESR\nExec=/usr/lib/firefox-esr/firefox-esr %u\n"
                   "StartupWMClass=Firefox-esr\n");
        writeEntry(system.path(), "kde/org.kde.kate.desktop",
                   "[Desktop Entry]\nType=Application\nName=Kate\nExec=\"/opt/kate dir/kate\" -b %U\n");
        writeEntry(system.path(), "gimp.desktop",
                   "[Desktop Entry]\nType=Application\nName=GIMP\nExec=env GTK=1 gimp-2.10 %U\n");
        // A class that neither is nor ends the id: only StartupWMClass ties them.
        writeEntry(system.path(), "org.telegram.desktop.desktop",
                   "[Desktop Entry]\nType=Application\nName=Telegram\nExec=telegram-desktop -- %u\n"
                   "StartupWMClass=TelegramDesktop\n");
        writeEntry(system.path(), "tool.desktop",
                   "[Desktop Entry]\nType=Application\nName=Tool\nExec=python3 /opt/tool.py\n");
        writeEntry(system.path(), "link.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://x.invalid\n");
        // The user's own entry hides the system's.
        writeEntry(home / "data", "firefox-esr.desktop",
                   "[Desktop Entry]\nType=Application\nName=Firefox ESR\nHidden=true\n");
    }
};

TEST_F(DesktopEntriesTest, LoadsEntriesWithIdsAndUserEntriesShadowSystemOnes) {
    auto index = DesktopEntryIndex::load(env);
    EXPECT_TRUE(index.find("org.gnome.Nautilus"));
    EXPECT_TRUE(index.find("kde-org.kde.kate"));
    EXPECT_FALSE(index.find("firefox-esr"));  // hidden by the user
    EXPECT_FALSE(index.find("link"));         // not an application
    EXPECT_EQ(index.find("org.gnome.Nautilus")->displayName("tr"), "Dosyalar");
    EXPECT_EQ(index.find("kde-org.kde.kate")->execProgram(), "/opt/kate dir/kate");
    EXPECT_EQ(index.find("gimp")->execProgram(), "gimp-2.10");
    // Where each was read from, so it can be launched.
    EXPECT_EQ(index.find("kde-org.kde.kate")->file, system / "applications/kde/org.kde.kate.desktop");
}

TEST_F(DesktopEntriesTest, ResolvesWindowsToTheirDesktopEntry) {
    auto index = DesktopEntryIndex::load(env);
    struct Case {
        const char* name;
        WindowHints hints;
        std::optional<ApplicationIdentity> expected;
    };
    std::vector<Case> cases = {
        {"GTK application id",
         {"org.gnome.Nautilus", "nautilus", "Nautilus", {}, {}},
         ApplicationIdentity{"org.gnome.Nautilus", "Files"}},
        {"StartupWMClass",
         {{}, "org.gnome.Nautilus", "org.gnome.Nautilus", {}, {}},
         ApplicationIdentity{"org.gnome.Nautilus", "Files"}},
        {"StartupWMClass unlike the id",
         {{}, "telegram", "TelegramDesktop", {}, {}},
         ApplicationIdentity{"org.telegram.desktop", "Telegram"}},
        {"class is the id", {{}, "gimp-2.10", "Gimp", {}, {}}, ApplicationIdentity{"gimp", "GIMP"}},
        {"Exec match", {{}, "kate", "kate", "/opt/kate dir/kate", {}}, ApplicationIdentity{"kde-org.kde.kate", "Kate"}},
        {"Exec through env", {{}, "x", "X", {}, "gimp-2.10"}, ApplicationIdentity{"gimp", "GIMP"}},
        {"interpreter says nothing",
         {{}, "tool.py", "Tool.py", "/usr/bin/python3", {}},
         ApplicationIdentity{"Tool.py", "Tool.py"}},
        {"unknown window", {{}, "xterm", "XTerm", "/usr/bin/xterm", {}}, ApplicationIdentity{"XTerm", "XTerm"}},
        {"nothing said", {}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(index.resolve(c.hints), c.expected) << c.name;
    EXPECT_EQ(index.resolve(cases[0].hints, "tr")->displayName, "Dosyalar");
}

TEST_F(DesktopEntriesTest, AnApplicationInstalledLaterIsFoundOnceTheReloadIntervalHasPassed) {
    const Duration interval = std::chrono::seconds(30);
    ReloadingDesktopEntries entries(env, interval);
    WindowHints hints;
    hints.executable = "/usr/bin/xclip";
    const Duration now = SystemClock::shared().now(ClockKind::monotonic);
    EXPECT_EQ(entries.resolve(hints, "en", now), std::nullopt);
    writeEntry(home / "data", "xclip.desktop", "[Desktop Entry]\nType=Application\nName=XClip\nExec=xclip\n");
    EXPECT_EQ(entries.resolve(hints, "en", now + interval / 2), std::nullopt);  // read too recently
    EXPECT_EQ(entries.resolve(hints, "en", now + interval), (ApplicationIdentity{"xclip", "XClip"}));
}

TEST(DesktopEntries, LanguageIsTheFirstPreferredOneWithoutItsRegion) {
    EXPECT_EQ(desktopLanguage(MapEnvironment{{"LANG", "tr_TR.UTF-8"}}), "tr");
    EXPECT_EQ(desktopLanguage(MapEnvironment{}), "en");
}

TEST(DesktopEntries, ParsingIgnoresOtherGroupsAndUnescapes) {
    auto entry = parseDesktopEntry(
        "# comment\n[Desktop Entry]\nType=Application\nName=My\\sApp\nName[tr_TR]=Uygulamam\nExec=app\n"
        "[Desktop Action new]\nName=New Window\nExec=app --new\n",
        "my");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "My App");
    EXPECT_EQ(entry->exec, "app");
    EXPECT_EQ(entry->displayName("tr"), "Uygulamam");
    EXPECT_TRUE(entry->categories.empty());
    EXPECT_FALSE(parseDesktopEntry("[Other]\nType=Application\n", "x"));

    auto terminal = parseDesktopEntry("[Desktop Entry]\nType=Application\nName=XTerm\nCategories=System; TerminalEmulator;;\n",
                                      "debian-xterm");
    ASSERT_TRUE(terminal);
    EXPECT_EQ(terminal->categories, (std::vector<std::string>{"System", "TerminalEmulator"}));
}

}  // namespace
}  // namespace cvn::linux_backend

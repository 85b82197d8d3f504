// What the start tells the user: an unreadable configuration (with its path, the reason and the name it is kept
// under) until the first save, and a Wayland session; each once as a notice and a log line, and as the state's list.

#include "AppStateTestSupport.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::AppStateTest;

struct NoticesTest : AppStateTest {
    std::vector<std::pair<std::string, std::string>> logged;
    int noticeAnnouncements = 0;
    ScopedObserver watching;

    std::filesystem::path configFile() const { return folder / "config" / "config.json"; }
    void writeUnreadableConfiguration() {
        ASSERT_TRUE(createPrivateDirectories(folder / "config").ok());
        ASSERT_TRUE(writeFileAtomically(configFile(), R"({"preferences": {"showHUD": "yes"}})").ok());
    }
    void launch(bool wayland) {
        AppStateOptions options;
        options.isWaylandSession = wayland;
        options.log = [this](std::string_view component, std::string_view line) {
            logged.emplace_back(component, line);
        };
        makeState(std::move(options));
        watching = state->observe([this](AppStateField field) {
            if (field == AppStateField::startupNotices) ++noticeAnnouncements;
        });
        state->startServices();
        executor.runUntilIdle();
    }
    const std::vector<test::HUDShow>& shows() const { return panels.hud->shows; }
};

TEST_F(NoticesTest, AnUnreadableConfigurationIsToldOnceAndListedUntilTheFirstSaveKeepsItAside) {
    writeUnreadableConfiguration();
    makeStore();
    ASSERT_TRUE(store->unreadableKeptAs());
    const std::string keptAs = store->unreadableKeptAs()->filename().string();
    launch(false);

    ASSERT_EQ(shows().size(), 1u);
    const test::HUDShow& shown = shows()[0];
    EXPECT_EQ(shown.title, "Configuration could not be read");
    ASSERT_TRUE(shown.subtitle);
    for (const std::string& part : {configFile().string(), std::string("preferences.showHUD"), keptAs})
        EXPECT_NE(shown.subtitle->find(part), std::string::npos) << part << " in " << *shown.subtitle;
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].first, "notice");
    EXPECT_EQ(logged[0].second, "Configuration could not be read: " + *shown.subtitle);
    ASSERT_EQ(state->startupNotices().size(), 1u);

    // Listed in the interface's language.
    edit([](CVNConfiguration& c) { c.preferences.language = AppLanguage::tr; });
    EXPECT_EQ(state->startupNotices().front().title, "Yapılandırma okunamadı");
    EXPECT_EQ(noticeAnnouncements, 0);
    executor.advance(1s);  // the first save
    EXPECT_EQ(noticeAnnouncements, 1);
    EXPECT_TRUE(state->startupNotices().empty());
    EXPECT_TRUE(std::filesystem::exists(configFile().parent_path() / keptAs));
    EXPECT_EQ(shows().size(), 1u) << "told once";
    EXPECT_EQ(logged.size(), 1u);
}

TEST_F(NoticesTest, AWaylandSessionIsToldOnceAndListedForTheWholeRun) {
    launch(true);
    ASSERT_EQ(shows().size(), 1u);
    EXPECT_EQ(shows()[0].title, "Wayland session");
    ASSERT_TRUE(shows()[0].subtitle);
    for (const char* part : {"Wayland-native", "X11 (XWayland)", "CORVANE_INPUT=evdev", "input group"})
        EXPECT_NE(shows()[0].subtitle->find(part), std::string::npos) << part;
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].second, "Wayland session: " + *shows()[0].subtitle);

    edit([](CVNConfiguration& c) { c.preferences.language = AppLanguage::tr; });
    executor.advance(1s);
    ASSERT_EQ(state->startupNotices().size(), 1u);
    EXPECT_EQ(state->startupNotices().front().title, "Wayland oturumu");
    // The log stays English whatever the interface speaks.
    EXPECT_EQ(logged.size(), 1u);
}

TEST_F(NoticesTest, BothAreToldTogetherAndAPlainStartTellsNothing) {
    struct Case {
        const char* name;
        bool unreadable;
        bool wayland;
        std::vector<std::string> titles;
    };
    for (const Case& c : {Case{"a readable file on X11", false, false, {}},
                          Case{"both", true, true, {"Configuration could not be read", "Wayland session"}}}) {
        SCOPED_TRACE(c.name);
        state.reset();
        store.reset();
        logged.clear();
        std::filesystem::remove_all(folder / "config");
        if (c.unreadable) writeUnreadableConfiguration();
        launch(c.wayland);
        std::vector<std::string> titles;
        for (const test::HUDShow& show : shows()) titles.push_back(show.title);
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(logged.size(), c.titles.size());
        EXPECT_EQ(state->startupNotices().size(), c.titles.size());
    }
}

}  // namespace
}  // namespace cvn

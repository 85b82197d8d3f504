// The whole program on a desktop, clicked through as a user does: a first start with no configuration and no window
// manager (the onboarding sheet with its reason, Türkçe, openbox comes, Check Again, Continue Anyway); then, with
// the fixtures, every sidebar section in pro and simple mode, in Turkish and English, light and dark (the desktop's
// setting changed between runs), Watch Me from the dashboard's button and from the tray, a snippet added, the
// panels reached from the tray and by chord, the effects on a test window, and Quit from the tray.
// Program.Accessibility walks the same pages, sheets and panels through AT-SPI for unnamed controls and tabs through
// the settings page. Pictures go to artefacts/whole-program.
//
// Every page is one entry of kPages: what is done on it, and its tabs. A page still being built shows the shell's
// stand-in and is walked all the same.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CVNKit/Configuration/SmartPresets.hpp"
#include "Corvane/App/SidebarSection.hpp"
#include "Corvane/App/Windows/SidebarModel.hpp"
#include "WholeProgramSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::AtspiNode;
using test::AtspiTree;

// What the log may hold in this session, each with why.
const std::vector<test::AllowedLogLine> kAllowedLogLines = {
    {"^$", "blank lines"},
};

class WholeProgramWalk;

// The snippet added on the way; its trigger is no other's prefix, and nothing typed holds the sequence rule's keys.
const SnippetItem kSnippet{Uuid(), ";note", "Walk note", "Noted on the way", true};

// One page of the walk: its section, the string keys of its tabs (each shown and pictured in turn), and what is
// done on it once per session (in the first pass), after its pictures.
struct PageWalk {
    SidebarSection section;
    std::vector<std::string> tabs;
    void (WholeProgramWalk::*steps)() = nullptr;
};

struct Pass {
    AppLanguage language;
    bool dark;
    UIMode mode;
    std::string name() const {
        return std::string(language == AppLanguage::tr ? "tr" : "en") + (dark ? "-dark" : "-light") +
               (mode == UIMode::pro ? "-pro" : "-simple");
    }
};

class WholeProgramWalk : public test::WholeProgramSession {
public:
    std::string window;  // the main window's X id
    std::vector<std::string> unnamed;  // what the accessibility walk found, each with where
    bool checkNames = false;  // the accessibility case: every control named on every page, tab and panel
    std::string picturePrefix;  // before every picture's name

    // Tells the test (by its name) which controls it walks and checks.
    void checkNamesHere(const std::string& where) {
        if (!checkNames) return;
        for (const std::string& control : AtspiTree::unnamedControls(AtspiTree::shown(pid)))
            unnamed.push_back(where + ": " + control);
    }

    // --- the pages' own steps (English, light, pro mode) ---

    // The header's Watch Me opens the recorder's sheet.
    void dashboardSteps() { watchMe(AppLanguage::en, "en-light-dashboard", true); }

    // A snippet added on the Snippets tab (the last tab shown) is listed; the end checks it is stored.
    void clipboardSteps() {
        for (const auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
                 {"clipboard.triggerPlaceholder", kSnippet.trigger},
                 {"clipboard.titlePlaceholder", kSnippet.title},
                 {"clipboard.expandedPlaceholder", kSnippet.expansion}}) {
            ASSERT_TRUE(clickInView(window, "text", t(AppLanguage::en, key))) << tree();
            // The trigger field starts with the prefix: what is there is replaced.
            test::runProgram({"xdotool", "key", "ctrl+a"});
            test::runProgram({"xdotool", "type", "--delay", "20", text});
        }
        ASSERT_TRUE(clickInView(window, "push button", t(AppLanguage::en, "clipboard.add"))) << tree();
        EXPECT_TRUE(test::eventually(
            [&] {
                for (const AtspiNode& node : AtspiTree::shown(pid))
                    if (node.role == "list item" && node.name.rfind(kSnippet.title + ", " + kSnippet.trigger, 0) == 0)
                        return true;
                return false;
            },
            10s))
            << "the snippet is not listed\n" << tree();
        picture(window, picturePrefix + "en-light-pro-clipboard-snippet-added");
    }

    void floatingMenuSteps() {
        for (const char* key : {"floating.radialPreview", "floating.notchToggle", "v2.contextualBarPreview"}) {
            const std::string name = t(AppLanguage::en, key);
            const auto before = visibleWindows();
            ASSERT_TRUE(clickInView(window, "push button", name)) << tree();
            std::string panel;
            EXPECT_TRUE(test::eventually([&] { return !(panel = newWindow(before)).empty(); }, 10s))
                << name << " mapped no panel";
            if (panel.empty()) continue;
            EXPECT_EQ(activeWindow(), window) << name << ": the panel took the focus";
            picture("root", std::string("panel-") + key);
            // The shelf and the bar go with a second press; the radial menu with Escape.
            if (std::string(key) == "floating.radialPreview")
                test::runProgram({"xdotool", "key", "Escape"});
            else
                clickInView(window, "push button", name);
            EXPECT_TRUE(test::eventually([&] { return newWindow(before).empty(); }, 10s)) << name << " stayed";
        }
    }
    // A pack switched on shows its notice, which goes by itself and takes no focus.
    void smartPresetSteps() {
        const SmartPresetPack& pack = SmartPresetCatalog::allPacks().front();
        const std::string name = pack.localizedTitle(AppLanguage::en);
        const auto before = visibleWindows();
        ASSERT_TRUE(clickInView(window, "check box", name)) << tree();
        std::string notice;
        EXPECT_TRUE(test::eventually([&] { return !(notice = newWindow(before)).empty(); }, 20s)) << "no notice";
        EXPECT_EQ(activeWindow(), window) << "the notice took the focus";
        EXPECT_TRUE(test::eventually([&] { return newWindow(before).empty(); }, 20s)) << "the notice stayed";
        activePack = pack.id;
    }
    // Install puts cvn in ~/.local/bin; `cvn snap right` then moves the window in front to the right half.
    void aiEcosystemSteps() {
        ASSERT_TRUE(clickInView(window, "push button", t(AppLanguage::en, "v3.cliInstall"))) << tree();
        const std::filesystem::path cvn = folder / "home" / ".local" / "bin" / "cvn";
        ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(cvn); }, 10s)) << tree();
        activate(testWindowId);
        ASSERT_TRUE(test::eventually([&] { return activeWindow() == testWindowId; }, 10s));
        auto env = environment();
        env.emplace_back("PATH", std::filesystem::path(CVN_CORVANE_PROGRAM).parent_path().string() + ":" +
                                     cvn.parent_path().string() + ":/usr/bin:/bin");
        EXPECT_EQ(test::runProgram({cvn.string(), "snap", "right"}, env), 0);
        EXPECT_TRUE(test::eventually(
            [&] {
                const test::Geometry g = test::geometry(testWindowId);
                return g.x > 900 && g.x < 1000 && g.width > 900 && g.width < 980;
            },
            20s))
            << "x " << test::geometry(testWindowId).x << " width " << test::geometry(testWindowId).width;
        activate(window);
    }

    // Paste on the clipboard page puts a history row into the field of the window worked in last (the test window,
    // active before the main window is brought forward), not into the program's own search field.
    void pasteIntoTheTestWindow() {
        activate(testWindowId);
        ASSERT_TRUE(test::eventually([&] { return activeWindow() == testWindowId; }, 10s));
        activate(window);
        ASSERT_TRUE(test::eventually([&] { return activeWindow() == window; }, 10s));
        ASSERT_NO_FATAL_FAILURE(showPage(AppLanguage::en, SidebarSection::clipboard));
        ASSERT_TRUE(AtspiTree::clickNamed(pid, "check box", t(AppLanguage::en, "clipboard.history"), 10s)) << tree();
        ASSERT_TRUE(clickInView(window, "list item", test::kPastedText, true)) << tree();
        ASSERT_TRUE(clickInView(window, "push button", t(AppLanguage::en, "clipboard.paste"))) << tree();
        auto field = [&] {
            for (const AtspiNode& node : AtspiTree::shown(testWindow->pid()))
                if (node.role == "text" && node.text.find("omega") != std::string::npos) return node.text;
            return std::string();
        };
        EXPECT_TRUE(test::eventually([&] { return field().find(test::kPastedText) != std::string::npos; }, 10s))
            << "the test window's field holds '" << field() << "'\n" << logText();
        EXPECT_EQ(activeWindow(), testWindowId) << "the test window is in front after Paste";
    }

    // Where the test window's focus is, as a path in its tree.
    std::string testWindowFocus() const {
        for (const AtspiNode& node : AtspiTree::shown(testWindow->pid()))
            if (node.focused) return node.path;
        return {};
    }

    std::string testWindowId;  // the test window's X id
    std::string activePack;    // the pack switched on on the way

protected:
    // A window of the program mapped now that was not in `before`.
    std::string newWindow(const std::vector<std::string>& before) const {
        for (const std::string& w : visibleWindows())
            if (std::find(before.begin(), before.end(), w) == before.end()) return w;
        return {};
    }

    void SetUp() override {
        WholeProgramSession::SetUp();
        // Light or dark comes from GSettings, kept in a key file under the program's own config folder.
        extraEnvironment.emplace_back("GSETTINGS_BACKEND", "keyfile");
    }
    void setDark(bool dark) {
        ASSERT_EQ(test::runProgram({"gsettings", "set", "org.gnome.desktop.interface", "color-scheme",
                                    dark ? "prefer-dark" : "default"},
                                   {{"GSETTINGS_BACKEND", "keyfile"}, {"XDG_CONFIG_HOME", (folder / "config").string()}}),
                  0);
    }
    std::string t(AppLanguage language, const std::string& key) const { return words(language).t(key); }

    // The first start: no configuration, no window manager. Ends with the dashboard shown and the program quit
    // from the tray. Pictures of the sheet in both languages carry `scheme` in their names.
    void firstStart(const std::string& scheme) {
        ASSERT_EQ(test::capture("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id"), std::string::npos);
        ASSERT_FALSE(std::filesystem::exists(configFile()));
        start({"--verbose"});
        const std::string windowControl = t(AppLanguage::en, "perm.accessibility");
        ASSERT_TRUE(AtspiTree::await(pid, "push button", t(AppLanguage::en, "onboarding.refresh"), 90s)) << logText();
        ASSERT_TRUE(test::eventually(
            [&] { return showsNamed(windowControl + ": " + t(AppLanguage::en, "perm.missing")); }, 10s))
            << tree();
        EXPECT_TRUE(showsNamed("No window manager answers for the windows of this session.")) << tree();
        sheetPicture("onboarding-en-" + scheme);
        checkNamesHere("onboarding sheet, English");

        // Türkçe relabels the sheet; the segments keep their labels.
        ASSERT_TRUE(AtspiTree::clickNamed(pid, "check box", "T\xC3\xBCrk\xC3\xA7" "e")) << tree();
        const std::string again = t(AppLanguage::tr, "onboarding.refresh");
        ASSERT_TRUE(AtspiTree::await(pid, "push button", again, 20s)) << tree();
        EXPECT_TRUE(showsNamed("English")) << tree();
        sheetPicture("onboarding-tr-" + scheme);
        checkNamesHere("onboarding sheet, Turkish");

        ASSERT_TRUE(startWindowManager());
        ASSERT_TRUE(AtspiTree::clickNamed(pid, "push button", again));
        const std::string granted = t(AppLanguage::tr, "perm.accessibility") + ": " + t(AppLanguage::tr, "perm.granted");
        EXPECT_TRUE(test::eventually([&] { return showsNamed(granted); }, 20s)) << tree();
        EXPECT_TRUE(AtspiTree::find(pid, "push button", again)) << "the sheet stays open";
        ASSERT_TRUE(AtspiTree::clickNamed(pid, "push button", t(AppLanguage::tr, "onboarding.skip")));
        EXPECT_TRUE(test::eventually([&] { return !AtspiTree::find(pid, "push button", again); }, 10s));
        // The dashboard shows.
        EXPECT_TRUE(test::eventually([&] { return pageShows(AppLanguage::tr, SidebarSection::dashboard); }, 20s))
            << tree();
        quitFromTray(AppLanguage::tr);
    }

    // Starts the program with what the first start stored; the main window and the tray icon show.
    void startAgain() {
        start({"--verbose"});
        ASSERT_TRUE(test::eventually([&] { return !(window = mainWindow()).empty() && !trayIcon().empty(); }, 90s))
            << logText();
        ASSERT_TRUE(test::eventually([&] { return logSays("start: running"); }, 20s));
        ASSERT_TRUE(test::eventually([&] { return AtspiTree::application(pid) != nullptr; }, 20s));
    }
    void quitFromTray(AppLanguage language) {
        ASSERT_TRUE(trayChoose(t(language, "menu.quit"))) << tree();
        EXPECT_EQ(waitForExit(30s), 0);
        const auto faults = test::faultyLogLines(logText(), kAllowedLogLines);
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    }

    // The section's page is the one shown: its sidebar row is the selected one.
    bool pageShows(AppLanguage language, SidebarSection section) const {
        const std::string name = title(section, words(language));
        for (const AtspiNode& node : AtspiTree::shown(pid))
            if (node.name == name && node.role == "list item") return node.selected;
        return false;
    }
    // The pin capture's full-screen region selector is mapped.
    bool selectorShows() const {
        for (const std::string& w : visibleWindows())
            if (const test::Geometry g = test::geometry(w); g.width >= 1900 && g.height >= 1000) return true;
        return false;
    }
    static std::vector<std::string> pinWindows() {
        return test::lines(test::capture("xdotool search --onlyvisible --name '^corvane-pin$' 2>/dev/null"));
    }
    void showPage(AppLanguage language, SidebarSection section) {
        if (pageShows(language, section)) return;
        ASSERT_TRUE(AtspiTree::clickNamed(pid, "list item", title(section, words(language)))) << tree();
        ASSERT_TRUE(test::eventually([&] { return pageShows(language, section); }, 10s)) << tree();
    }
    void sheetPicture(const std::string& name) {
        // The sheet is a window of its own; its title is the sheet's.
        for (const std::string& w : visibleWindows())
            if (w != mainWindow() && test::geometry(w).width > 400) picture(w, picturePrefix + name);
    }

    void chooseMode(AppLanguage language, UIMode mode) {
        const std::string key = mode == UIMode::pro ? "mode.pro" : "mode.simple";
        ASSERT_TRUE(AtspiTree::clickNamed(pid, "check box", t(language, key))) << tree();
        const std::string badge = t(language, mode == UIMode::pro ? "mode.proBadge" : "mode.simpleBadge");
        EXPECT_TRUE(test::eventually([&] { return showsNamed(badge); }, 10s)) << tree();
    }
    void chooseLanguage(AppLanguage from, AppLanguage to) {
        if (from == to) return;
        ASSERT_TRUE(AtspiTree::clickNamed(pid, "push button", t(from, "settings.language"))) << tree();
        EXPECT_TRUE(test::eventually([&] { return pageShowsAny(to); }, 20s)) << tree();
    }
    bool pageShowsAny(AppLanguage language) const { return showsNamed(title(SidebarSection::settings, words(language))); }

    // Watch Me from the tray, or from the dashboard's button (the dashboard shown first): the sheet shows, is
    // pictured and is cancelled.
    void watchMe(AppLanguage language, const std::string& suffix, bool fromDashboard = false) {
        if (fromDashboard) {
            ASSERT_NO_FATAL_FAILURE(showPage(language, SidebarSection::dashboard));
            ASSERT_TRUE(clickInView(window, "push button", t(language, "v2.watchMeBtn"))) << tree();
        } else {
            ASSERT_TRUE(trayChoose(t(language, "menu.watchMe"))) << tree();
        }
        const std::string cancel = t(language, "v2.cancel");
        ASSERT_TRUE(AtspiTree::await(pid, "push button", cancel, 20s)) << tree();
        std::this_thread::sleep_for(300ms);
        sheetPicture("watch-me-" + suffix);
        checkNamesHere("Watch Me sheet " + suffix);
        ASSERT_TRUE(AtspiTree::clickNamed(pid, "push button", cancel));
        EXPECT_TRUE(test::eventually([&] { return !AtspiTree::find(pid, "push button", cancel); }, 10s)) << tree();
    }

    // Every section the mode lists: chosen from the sidebar, pictured, each tab too; the first pass also runs the
    // page's own steps.
    void walk(const Pass& pass, bool withSteps);
};

const std::vector<PageWalk>& pages();

void WholeProgramWalk::walk(const Pass& pass, bool withSteps) {
    chooseMode(pass.language, pass.mode);
    const std::vector<SidebarSection> listed = visibleSections(pass.mode);
    // The sidebar's rows stay where they are while the mode and the language do: read once.
    std::map<std::string, AtspiNode> rows;
    for (const AtspiNode& node : AtspiTree::shown(pid))
        if (node.role == "list item") rows[node.name] = node;
    for (const PageWalk& page : pages()) {
        if (std::find(listed.begin(), listed.end(), page.section) == listed.end()) continue;
        const std::string name = title(page.section, words(pass.language));
        ASSERT_TRUE(rows.count(name)) << name << " is not in the sidebar\n" << tree();
        ASSERT_TRUE(AtspiTree::click(rows[name]));
        EXPECT_TRUE(test::eventually([&] { return pageShows(pass.language, page.section); }, 10s))
            << name << " did not show\n" << tree();
        std::this_thread::sleep_for(200ms);  // the page draws once shown
        const std::string section(rawValue(page.section));
        picture(window, picturePrefix + pass.name() + "-" + section);
        checkNamesHere(pass.name() + " " + section);
        for (const std::string& tab : page.tabs) {
            const std::string tabName = t(pass.language, tab);
            EXPECT_TRUE(AtspiTree::clickNamed(pid, "check box", tabName, 10s)) << tabName << "\n" << tree();
            std::this_thread::sleep_for(200ms);
            picture(window, picturePrefix + pass.name() + "-" + section + "-" + tab);
            checkNamesHere(pass.name() + " " + section + " tab " + tab);
        }
        if (withSteps && page.steps) (this->*page.steps)();
    }
}

// The pages, in the sidebar's order. Tabs and steps are added as each page lands.
const std::vector<PageWalk>& pages() {
    static const std::vector<PageWalk> all = {
        {SidebarSection::dashboard, {}, &WholeProgramWalk::dashboardSteps},
        {SidebarSection::trackpadMouse, {}, {}},
        {SidebarSection::keyboard, {}, {}},
        {SidebarSection::windowSnap, {"snap.tabLayouts", "snap.customZones", "snap.snapshots"}, {}},
        {SidebarSection::clipboard, {"clipboard.history", "clipboard.snippets"}, &WholeProgramWalk::clipboardSteps},
        {SidebarSection::floatingMenus, {}, &WholeProgramWalk::floatingMenuSteps},
        {SidebarSection::automations, {}, {}},
        {SidebarSection::smartPresets, {}, &WholeProgramWalk::smartPresetSteps},
        {SidebarSection::aiEcosystem, {}, &WholeProgramWalk::aiEcosystemSteps},
        {SidebarSection::settings, {}, {}},
    };
    return all;
}

class ProgramWholeProgram : public WholeProgramWalk {};

TEST_F(ProgramWholeProgram, EveryPageInBothLanguagesAndAppearancesThePanelsAndTheEffects) {
    std::filesystem::remove_all(std::filesystem::path(CVN_ARTEFACT_DIR) / "whole-program");
    setDark(false);
    firstStart("light");
    if (HasFatalFailure()) return;

    writeFixtureConfiguration(test::freePort());
    writeFixtureHistory();
    const std::string field = testWindowId = openTestWindow();
    ASSERT_FALSE(field.empty());

    // Light: Turkish (the first start's choice) in both modes, then English.
    startAgain();
    if (HasFatalFailure()) return;
    // Each section in both languages and both appearances, simple mode too (Program.Accessibility adds English
    // dark): Turkish light in simple mode, English light in pro mode with the pages' own steps, Turkish dark.
    walk({AppLanguage::tr, false, UIMode::simple}, false);
    chooseLanguage(AppLanguage::tr, AppLanguage::en);
    walk({AppLanguage::en, false, UIMode::pro}, true);

    // A chord rule snaps the test window to the left half of its monitor, its notice shown without the focus.
    activate(field);
    ASSERT_TRUE(test::eventually([&] { return activeWindow() == field; }, 10s));
    test::runProgram({"xdotool", "key", "ctrl+alt+shift+l"});
    EXPECT_TRUE(test::eventually(
        [&] {
            const test::Geometry g = test::geometry(field);
            return g.x < 20 && g.width > 900 && g.width < 980;
        },
        20s))
        << "x " << test::geometry(field).x << " width " << test::geometry(field).width << "\n" << logText();
    EXPECT_EQ(activeWindow(), field) << "the notice takes no focus";
    // A workspace restore (a rule's) puts it where the workspace holds it: the middle quarter of the monitor.
    test::runProgram({"xdotool", "key", "ctrl+alt+shift+k"});
    EXPECT_TRUE(test::eventually(
        [&] {
            const test::Geometry g = test::geometry(field);
            return g.x > 400 && g.x < 560 && g.width > 900 && g.width < 1000;
        },
        20s))
        << "x " << test::geometry(field).x << " width " << test::geometry(field).width << "\n" << logText();

    // The quick palette by its chord takes the keys; Escape gives them back to the test window.
    test::runProgram({"xdotool", "key", "alt+space"});
    EXPECT_TRUE(test::eventually([&] { return activeWindow() != field && !activeWindow().empty(); }, 20s));
    EXPECT_TRUE(AtspiTree::await(pid, "text", t(AppLanguage::en, "palette.placeholder"), 10s) ||
                showsNamed(t(AppLanguage::en, "palette.list")))
        << tree();
    test::runProgram({"xdotool", "key", "Escape"});
    EXPECT_TRUE(test::eventually([&] { return activeWindow() == field; }, 10s));
    // The chord's Alt went to the test window without its Space: its menu bar must not have taken that as a tap.
    EXPECT_TRUE(test::eventually([&] { return testWindowFocus().find("/ text") != std::string::npos; }, 10s))
        << "the test window's focus is on " << testWindowFocus();

    // A pin capture from the tray, cancelled with Escape: its full-screen selector maps and goes.
    auto selector = [&] { return selectorShows(); };
    ASSERT_FALSE(selector());
    ASSERT_TRUE(trayChoose(t(AppLanguage::en, "menu.pinReference"))) << tree();
    EXPECT_TRUE(test::eventually(selector, 30s)) << "the region selector did not map";
    picture("root", "pin-capture-en-light");
    test::runProgram({"xdotool", "key", "Escape"});
    EXPECT_TRUE(test::eventually([&] { return !selector(); }, 20s));

    EXPECT_TRUE(test::eventually([&] { return activeWindow() == field; }, 10s)) << "the focus is given back";
    pasteIntoTheTestWindow();
    watchMe(AppLanguage::en, "en-light-tray");

    quitFromTray(AppLanguage::en);
    if (HasFatalFailure()) return;

    // Dark: the desktop's setting changed, the program started again.
    setDark(true);
    startAgain();
    if (HasFatalFailure()) return;
    chooseLanguage(AppLanguage::en, AppLanguage::tr);
    walk({AppLanguage::tr, true, UIMode::pro}, false);
    watchMe(AppLanguage::tr, "tr-dark");
    quitFromTray(AppLanguage::tr);

    // What was changed on the way is stored, and no secret is.
    const nlohmann::json stored = storedConfiguration();
    ASSERT_FALSE(stored.is_discarded());
    EXPECT_EQ(stored["preferences"].value("language", ""), "tr");
    EXPECT_EQ(stored["preferences"].value("uiMode", ""), "pro");
    EXPECT_TRUE(stored["preferences"].value("hasCompletedOnboarding", false));
    EXPECT_NE(std::find(stored["activeSmartPresetIDs"].begin(), stored["activeSmartPresetIDs"].end(), activePack),
              stored["activeSmartPresetIDs"].end())
        << "the pack switched on is stored";
    const auto snippet = std::find_if(stored["snippets"].begin(), stored["snippets"].end(), [](const auto& s) {
        return s.value("trigger", "") == kSnippet.trigger;
    });
    ASSERT_NE(snippet, stored["snippets"].end()) << "the snippet added is stored";
    EXPECT_EQ(snippet->value("title", ""), kSnippet.title);
    EXPECT_EQ(snippet->value("expansion", ""), kSnippet.expansion);
    EXPECT_TRUE(snippet->value("isEnabled", false));
    EXPECT_TRUE(stored["aiConfig"].value("apiKey", "").empty());
    EXPECT_TRUE(stored["companionDeckConfig"].value("accessToken", "").empty());
}

class ProgramAccessibility : public WholeProgramWalk {
protected:
    // The controls that can take the focus now (enabled ones), by role and name.
    std::set<std::pair<std::string, std::string>> controls() const {
        static const std::set<std::string> roles{"push button", "toggle button", "check box", "combo box",
                                                 "slider", "text", "entry", "spin button", "radio button"};
        std::set<std::pair<std::string, std::string>> out;
        for (const AtspiNode& node : AtspiTree::shown(pid))
            if (roles.count(node.role) && node.enabled) out.emplace(node.role, node.name);
        return out;
    }
};

TEST_F(ProgramAccessibility, EveryControlOfEveryPageSheetAndPanelHasANameAndTabReachesTheSettings) {
    checkNames = true;
    picturePrefix = "a11y-";
    setDark(true);
    firstStart("dark");
    if (HasFatalFailure()) return;
    writeFixtureConfiguration(test::freePort());
    writeFixtureHistory();
    const std::string field = openTestWindow();
    ASSERT_FALSE(field.empty());
    startAgain();
    if (HasFatalFailure()) return;
    chooseLanguage(AppLanguage::tr, AppLanguage::en);
    walk({AppLanguage::en, true, UIMode::pro}, false);
    watchMe(AppLanguage::en, "en-dark", true);

    // Tab from the sidebar reaches every control the settings page adds to the shell.
    ASSERT_TRUE(AtspiTree::clickNamed(pid, "list item", title(SidebarSection::dashboard, english)));
    ASSERT_TRUE(test::eventually([&] { return pageShows(AppLanguage::en, SidebarSection::dashboard); }, 10s));
    const auto shell = controls();
    ASSERT_TRUE(AtspiTree::clickNamed(pid, "list item", title(SidebarSection::settings, english)));
    ASSERT_TRUE(test::eventually([&] { return pageShows(AppLanguage::en, SidebarSection::settings); }, 10s));
    std::this_thread::sleep_for(300ms);
    std::set<std::pair<std::string, std::string>> page;
    for (const auto& control : controls())
        if (!shell.count(control)) page.insert(control);
    ASSERT_FALSE(page.empty()) << tree();
    std::set<std::pair<std::string, std::string>> reached;
    {
        AtspiTree::FocusEvents focus(pid);
        for (int i = 0; i < static_cast<int>(page.size() + shell.size()) + 10; ++i) {
            test::runProgram({"xdotool", "key", "Tab"});
            std::this_thread::sleep_for(60ms);
            focus.pump();
        }
        std::this_thread::sleep_for(300ms);
        focus.pump();
        for (AtspiAccessible* e : focus.gained()) {
            const AtspiNode node = AtspiTree::describe(e);
            reached.emplace(node.role, node.name);
        }
    }
    for (const auto& [role, name] : page)
        EXPECT_TRUE(reached.count({role, name})) << "Tab never reaches " << role << " '" << name << "'";

    // The quick palette takes keys: its controls are named too.
    activate(field);
    test::runProgram({"xdotool", "key", "alt+space"});
    EXPECT_TRUE(test::eventually([&] { return activeWindow() != field && !activeWindow().empty(); }, 20s));
    std::this_thread::sleep_for(500ms);
    checkNamesHere("quick palette");
    picture(activeWindow(), "a11y-quick-palette-en-dark");
    test::runProgram({"xdotool", "key", "Escape"});
    EXPECT_TRUE(test::eventually([&] { return activeWindow() == field; }, 10s));

    // A pin of the test window's middle, dragged out on the region selector: its controls are named, and its
    // close button closes it.
    ASSERT_TRUE(pinWindows().empty());
    ASSERT_TRUE(trayChoose(t(AppLanguage::en, "menu.pinReference"))) << tree();
    ASSERT_TRUE(test::eventually([&] { return selectorShows(); }, 30s)) << "the region selector did not map";
    const test::Geometry g = test::geometry(field);
    auto at = [&](int quarters) {
        return std::vector<std::string>{std::to_string(g.x + g.width * quarters / 4),
                                        std::to_string(g.y + g.height * quarters / 4)};
    };
    test::runProgram({"xdotool", "mousemove", at(1)[0], at(1)[1], "mousedown", "1", "mousemove", at(2)[0], at(2)[1],
                      "mousemove", at(3)[0], at(3)[1], "mouseup", "1"});
    std::vector<std::string> pins;
    ASSERT_TRUE(test::eventually([&] { return (pins = pinWindows()).size() == 1; }, 20s)) << logText();
    const std::string close = t(AppLanguage::en, "v2.pinClose");
    ASSERT_TRUE(AtspiTree::await(pid, "push button", close, 10s)) << tree();
    checkNamesHere("pin");
    picture(pins.front(), "a11y-pin-en-dark");
    ASSERT_TRUE(AtspiTree::clickNamed(pid, "push button", close));
    EXPECT_TRUE(test::eventually([&] { return pinWindows().empty(); }, 10s)) << "the pin stayed";

    quitFromTray(AppLanguage::en);
    EXPECT_TRUE(unnamed.empty()) << "controls without a name:\n" << ::testing::PrintToString(unnamed);
}

}  // namespace
}  // namespace cvn

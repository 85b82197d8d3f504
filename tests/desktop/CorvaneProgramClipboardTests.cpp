// The clipboard page's Paste in the program itself, inside a private X session with openbox and a private session
// bus (an unlocked keyring on it) with the accessibility bus up: the program's widgets are found there (their places
// on the screen), and xdotool clicks them as a person would. With another application's window worked in last, Paste reaches that
// window's text field and not the program's own search field; with none, Paste only copies.
// It runs with and without xcompmgr; pictures go to artefacts/program.
#include <atspi/atspi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Services/Clipboard/ClipboardDatabase.hpp"
#include "CVNKit/Services/Clipboard/ClipboardEntry.hpp"
#include "CorvaneProgramFixture.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

constexpr const char* kEntryText = "pasted from the history";

std::string takeString(gchar* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

struct Found {
    int x = 0, y = 0;  // the centre, in screen coordinates
    std::string text;  // an editable text's contents
};

// A showing object of the program's tree that the predicate accepts, depth first.
std::optional<Found> findShowing(AtspiAccessible* node, const std::function<bool(AtspiRole, const std::string&)>& accept,
                                 int depth = 0) {
    if (!node || depth > 40) return std::nullopt;
    AtspiStateSet* states = atspi_accessible_get_state_set(node);
    const bool showing = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
    if (states) g_object_unref(states);
    if (depth > 1 && !showing) return std::nullopt;
    const AtspiRole role = atspi_accessible_get_role(node, nullptr);
    const std::string name = takeString(atspi_accessible_get_name(node, nullptr));
    if (depth > 1 && accept(role, name)) {
        Found found;
        if (AtspiComponent* component = atspi_accessible_get_component_iface(node)) {
            if (AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
                found.x = rect->x + rect->width / 2;
                found.y = rect->y + rect->height / 2;
                g_free(rect);
            }
            g_object_unref(component);
        }
        if (AtspiText* text = atspi_accessible_get_text_iface(node)) {
            found.text = takeString(atspi_text_get_text(text, 0, -1, nullptr));
            g_object_unref(text);
        }
        return found;
    }
    const int children = atspi_accessible_get_child_count(node, nullptr);
    for (int i = 0; i < children; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        auto found = findShowing(child, accept, depth + 1);
        if (child) g_object_unref(child);
        if (found) return found;
    }
    return std::nullopt;
}

// The tree as text, for a failure's message.
std::string dump(AtspiAccessible* node, int depth = 0) {
    if (!node || depth > 12) return {};
    std::string out = std::string(depth * 2, ' ') + takeString(atspi_accessible_get_role_name(node, nullptr)) + " \"" +
                      takeString(atspi_accessible_get_name(node, nullptr)) + "\"\n";
    const int children = atspi_accessible_get_child_count(node, nullptr);
    for (int i = 0; i < children && i < 40; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        out += dump(child, depth + 1);
        if (child) g_object_unref(child);
    }
    return out;
}

// A picture's name tells the session with a compositing manager from the one without.
std::string picture(const std::string& name) {
    auto pid = Environment::process().get("CVN_COMPOSITOR_PID");
    return test::artefact(name + (pid && !pid->empty() ? "-composited" : "") + ".png");
}

class ProgramClipboard : public test::CorvaneProgram {
protected:
    std::filesystem::path report = folder / "field.txt";

    void SetUp() override {
        CorvaneProgram::SetUp();
        ASSERT_EQ(atspi_init() >= 0, true);
        // The session bus has an unlocked keyring, so nothing prompts; asking for the accessibility bus's address
        // starts that bus, which must be up before the program starts.
        const std::string reply =
            test::capture("gdbus call --session -d org.a11y.Bus -o /org/a11y/bus -m org.a11y.Bus.GetAddress");
        ASSERT_NE(reply.find("unix:"), std::string::npos) << "no accessibility bus: " << reply;
        extraEnvironment = {{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"},
                            {"DBUS_SESSION_BUS_ADDRESS",
                             Environment::process().get("DBUS_SESSION_BUS_ADDRESS").value_or("")}};
        // One text entry in the history the program opens.
        auto database = ClipboardDatabase::open(folder / "data" / "Corvane");
        ASSERT_TRUE(database.ok());
        ClipboardEntry entry(Uuid::random(), ClipboardItemKind::text, kEntryText, std::nullopt, std::nullopt,
                             std::nullopt, {}, std::nullopt, std::nullopt, std::chrono::system_clock::now(), false, {});
        ASSERT_TRUE((*database)->insertOrBump(entry, 0).ok());
        writeConfiguration([](CVNConfiguration& c) {
            c.preferences.language = AppLanguage::en;
            c.preferences.hasCompletedOnboarding = true;
        });
    }

    std::optional<Found> find(const std::function<bool(AtspiRole, const std::string&)>& accept) {
        AtspiAccessible* desktop = atspi_get_desktop(0);
        std::optional<Found> found;
        const int apps = atspi_accessible_get_child_count(desktop, nullptr);
        for (int i = 0; i < apps && !found; ++i) {
            AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
            if (!app) continue;
            if (atspi_accessible_get_process_id(app, nullptr) == static_cast<guint>(pid)) {
                atspi_accessible_clear_cache(app);
                found = findShowing(app, accept);
            }
            g_object_unref(app);
        }
        g_object_unref(desktop);
        return found;
    }
    std::optional<Found> waitFor(const std::function<bool(AtspiRole, const std::string&)>& accept) {
        std::optional<Found> found;
        test::eventually([&] { return (found = find(accept)).has_value() && found->x > 0; }, 20s);
        return found;
    }
    std::string tree() {
        AtspiAccessible* desktop = atspi_get_desktop(0);
        std::string out = dump(desktop);
        g_object_unref(desktop);
        return out;
    }
    static void click(const Found& at) {
        test::runProgram({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"});
    }
    std::optional<Found> searchField() {
        return find([](AtspiRole, const std::string& name) { return name == "Search clipboard history…"; });
    }
    std::string activeWindowPid() const {
        return test::capture("xdotool getactivewindow getwindowpid 2>/dev/null");
    }

    // Brings the main window to the front, opens the clipboard page and selects the entry's row.
    void openPageAndSelectTheEntry() {
        ASSERT_TRUE(test::eventually([&] { return !mainWindow().empty(); }, 30s)) << logText();
        ASSERT_TRUE(test::eventually([&] { return logSays("start: running"); }, 20s));
        // Tall enough that the detail pane's buttons show without scrolling the page.
        test::runProgram({"xdotool", "windowsize", "--sync", mainWindow(), "1200", "1000"});
        test::runProgram({"xdotool", "windowactivate", "--sync", mainWindow()});
        auto sidebarRow = waitFor([](AtspiRole role, const std::string& name) {
            return role == ATSPI_ROLE_LIST_ITEM && name.rfind("Clipboard", 0) == 0;
        });
        ASSERT_TRUE(sidebarRow) << "the sidebar's clipboard row is on the accessibility bus; the tree:\n" << tree();
        click(*sidebarRow);
        auto row = waitFor([](AtspiRole role, const std::string& name) {
            return role == ATSPI_ROLE_LIST_ITEM && name.find(kEntryText) != std::string::npos;
        });
        ASSERT_TRUE(row) << "the entry's row is listed";
        click(*row);
    }
    void clickPaste() {
        auto paste = waitFor([](AtspiRole role, const std::string& name) {
            return role == ATSPI_ROLE_PUSH_BUTTON && name == "Paste";
        });
        ASSERT_TRUE(paste) << "the Paste button shows";
        test::runProgram({"/usr/bin/import", "-window", "root", picture("clipboard-page-before-paste")});
        click(*paste);
    }
};

TEST_F(ProgramClipboard, PasteReachesTheFieldOfTheWindowWorkedInLastAndNotTheProgramsOwnSearchField) {
    start({"--verbose"});
    ASSERT_TRUE(test::eventually([&] { return !mainWindow().empty() && logSays("start: running"); }, 30s))
        << logText();
    test::BackgroundProgram client({CVN_PASTE_TARGET_WINDOW, report.string()}, {{"QT_QPA_PLATFORM", "xcb"}});
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(test::eventually([&] { return test::capture("cat " + report.string()) == "ready"; }, 20s));
    // The user works in the client last: it is activated until it is in front (the program's start may still
    // bring its own window forward).
    ASSERT_TRUE(test::eventually(
        [&] {
            for (const std::string& window :
                 test::lines(test::capture("xdotool search --onlyvisible --pid " + std::to_string(client.pid()))))
                test::runProgram({"xdotool", "windowactivate", "--sync", window});
            return activeWindowPid() == std::to_string(client.pid()) + "\n";
        },
        20s))
        << "the client is the active window";

    ASSERT_NO_FATAL_FAILURE(openPageAndSelectTheEntry());
    ASSERT_NO_FATAL_FAILURE(clickPaste());
    EXPECT_TRUE(test::eventually([&] { return test::capture("cat " + report.string()) == kEntryText; }, 10s))
        << "the client's field holds: " << test::capture("cat " + report.string()) << "\n"
        << logText();
    EXPECT_EQ(activeWindowPid(), std::to_string(client.pid()) + "\n");
    auto search = searchField();
    ASSERT_TRUE(search);
    EXPECT_EQ(search->text, "");
    test::runProgram({"/usr/bin/import", "-window", "root", picture("clipboard-paste-into-client")});
    ::kill(pid, SIGTERM);
    EXPECT_EQ(waitForExit(10s), 0);
}

TEST_F(ProgramClipboard, WithNoOtherWindowPasteOnlyCopies) {
    start({"--verbose"});
    ASSERT_NO_FATAL_FAILURE(openPageAndSelectTheEntry());
    ASSERT_NO_FATAL_FAILURE(clickPaste());
    EXPECT_TRUE(test::eventually(
        [&] { return test::capture("xclip -o -selection clipboard 2>/dev/null") == kEntryText; }, 10s))
        << logText();

    auto search = searchField();
    ASSERT_TRUE(search);
    EXPECT_EQ(search->text, "");
    test::runProgram({"/usr/bin/import", "-window", "root", picture("clipboard-paste-copies-only")});
    ::kill(pid, SIGTERM);
    EXPECT_EQ(waitForExit(10s), 0);
}

}  // namespace
}  // namespace cvn

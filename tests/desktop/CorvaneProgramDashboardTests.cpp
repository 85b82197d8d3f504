// The dashboard of the program itself inside a private X session with openbox, on a session bus with an unlocked
// keyring (tests/desktop/secret-session) whose accessibility bus is up before the program starts: xdotool presses a
// rule's chord and the usage card's "Today" and "All-Time Actions", read through AT-SPI as a screen reader reads
// them, go up by one. It runs with and without xcompmgr; the window's picture after the press goes to
// artefacts/program, named for the case.
#include <atspi/atspi.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "CVNKit/Foundation/Environment.hpp"
#include "CorvaneProgramFixture.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::artefact;

// Takes one reference and gives it back at the end.
struct Ref {
    AtspiAccessible* node = nullptr;
    explicit Ref(AtspiAccessible* taken = nullptr) : node(taken) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& other) noexcept : node(std::exchange(other.node, nullptr)) {}
    ~Ref() {
        if (node) g_object_unref(node);
    }
};

std::string nameOf(AtspiAccessible* node) {
    GError* error = nullptr;
    gchar* name = atspi_accessible_get_name(node, &error);
    if (error) g_error_free(error);
    std::string text = name ? name : "";
    g_free(name);
    return text;
}

// The desktop as the registry has it now: the library learns of applications that come from events, which only a
// turn of the main context delivers.
Ref freshDesktop() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    return Ref(atspi_get_desktop(0));
}

// The application whose process is the program.
Ref applicationOf(pid_t pid) {
    Ref desktop = freshDesktop();
    const gint count = atspi_accessible_get_child_count(desktop.node, nullptr);
    for (gint i = 0; i < count; ++i) {
        Ref app(atspi_accessible_get_child_at_index(desktop.node, i, nullptr));
        if (app.node && atspi_accessible_get_process_id(app.node, nullptr) == static_cast<guint>(pid)) return app;
    }
    return Ref();
}

// The name of the label after the one named `caption`, as a screen reader reads a tile: caption, then value.
std::optional<std::string> valueAfter(AtspiAccessible* node, const std::string& caption, int depth = 0) {
    if (depth > 40) return std::nullopt;
    const gint count = atspi_accessible_get_child_count(node, nullptr);
    for (gint i = 0; i < count; ++i) {
        Ref child(atspi_accessible_get_child_at_index(node, i, nullptr));
        if (!child.node) continue;
        if (nameOf(child.node) == caption && i + 1 < count) {
            Ref next(atspi_accessible_get_child_at_index(node, i + 1, nullptr));
            if (next.node && atspi_accessible_get_role(next.node, nullptr) == ATSPI_ROLE_LABEL) return nameOf(next.node);
        }
        if (auto found = valueAfter(child.node, caption, depth + 1)) return found;
    }
    return std::nullopt;
}

// The tree under a node, one line per node (role and name), for a failure's message.
void dump(AtspiAccessible* node, std::string& out, int depth = 0) {
    if (depth > 40) return;
    gchar* role = atspi_accessible_get_role_name(node, nullptr);
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + (role ? role : "?") + " '" + nameOf(node) + "'\n";
    g_free(role);
    const gint count = atspi_accessible_get_child_count(node, nullptr);
    for (gint i = 0; i < count; ++i) {
        Ref child(atspi_accessible_get_child_at_index(node, i, nullptr));
        if (child.node) dump(child.node, out, depth + 1);
    }
}

class ProgramDashboard : public test::CorvaneProgram {
protected:
    std::filesystem::path fired = folder / "fired";

    void SetUp() override {
        test::CorvaneProgram::SetUp();
        ASSERT_EQ(atspi_init() >= 0, true);
        // The session bus of secret-session (its keyring unlocked, so nothing prompts), with its accessibility bus
        // up before the program starts: the program registers with it only then.
        auto bus = Environment::process().get("DBUS_SESSION_BUS_ADDRESS");
        ASSERT_TRUE(bus && !bus->empty()) << "run inside tests/desktop/secret-session";
        const std::string reply =
            test::capture("gdbus call --session -d org.a11y.Bus -o /org/a11y/bus -m org.a11y.Bus.GetAddress");
        ASSERT_NE(reply.find("unix:"), std::string::npos) << "no accessibility bus: " << reply;
        extraEnvironment = {{"DBUS_SESSION_BUS_ADDRESS", *bus}, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}};
    }
    // A tile's value as the accessibility bus has it now.
    std::optional<std::string> tile(const std::string& caption) {
        Ref app = applicationOf(pid);
        if (!app.node) return std::nullopt;
        atspi_accessible_set_cache_mask(app.node, ATSPI_CACHE_NONE);
        atspi_accessible_clear_cache(app.node);
        return valueAfter(app.node, caption);
    }
    std::string tree() {
        Ref desktop = freshDesktop();
        std::string out;
        GError* error = nullptr;
        const gint count = atspi_accessible_get_child_count(desktop.node, &error);
        out += "applications: " + std::to_string(count) + (error ? std::string(" ") + error->message : "") + "\n";
        for (gint i = 0; i < count; ++i) {
            Ref app(atspi_accessible_get_child_at_index(desktop.node, i, nullptr));
            if (!app.node) continue;
            out += "pid " + std::to_string(atspi_accessible_get_process_id(app.node, nullptr)) + "\n";
            dump(app.node, out);
        }
        return out;
    }
    bool chordFires() { return CorvaneProgram::chordFires(fired); }
};

TEST_F(ProgramDashboard, AChordRuleCountsOnTheDashboardAtOnce) {
    writeConfiguration([&](CVNConfiguration& c) {
        c.rules = {chordRule("Touch a file", fired)};
        c.preferences.language = AppLanguage::en;
        c.preferences.hasCompletedOnboarding = true;
    });
    start({"--verbose"});
    ASSERT_TRUE(test::eventually([&] { return !mainWindow().empty(); }, 30s)) << logText();
    ASSERT_TRUE(test::eventually([&] { return logSays("start: running"); }, 10s));
    const std::string window = mainWindow();
    std::optional<std::string> today, total;
    ASSERT_TRUE(test::eventually(
        [&] {
            today = tile("Today");
            total = tile("All-Time Actions");
            return today && total;
        },
        30s))
        << "the usage card is not on the accessibility bus; it holds (the program is " << pid << "):\n" << tree();
    EXPECT_EQ(*today, "0");
    EXPECT_EQ(*total, "0");

    // The tap starts once the services run: press until the rule fires, which it then did once.
    ASSERT_TRUE(test::eventually([&] { return chordFires(); }, 20s)) << logText();
    EXPECT_TRUE(test::eventually([&] { return tile("Today") == "1"; }, 10s)) << tile("Today").value_or("none");
    EXPECT_EQ(tile("All-Time Actions"), "1");
    EXPECT_EQ(tile("Last 7 Days"), "1");
    auto compositor = Environment::process().get("CVN_COMPOSITOR_PID");
    const std::string name = std::string("dashboard-after-chord") + (compositor && !compositor->empty() ? "-composited" : "");
    EXPECT_EQ(test::runProgram({"/usr/bin/import", "-window", window, artefact(name + ".png")}), 0);
    ::kill(pid, SIGTERM);
    EXPECT_EQ(waitForExit(10s), 0);
}

}  // namespace
}  // namespace cvn

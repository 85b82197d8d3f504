// The window snap page of the program itself inside a private X session (two monitors, openbox, trayer) with the
// accessibility bus up: the test finds the page's controls through AT-SPI by the names a screen reader says, clicks
// them with xdotool as a user would, and watches a plain XCB window of its own. A workspace saved, the window moved
// and the workspace restored puts it back; a zone made in the editor takes the window's next Alt-drag; the
// "Left Half" tile moves the main window.
#include <atspi/atspi.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "CVNKit/Foundation/Environment.hpp"
#include "CorvaneProgramFixture.hpp"
#include "X11WindowFixtures.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::geometry;

// One accessible of the program, found by its name (and role) among those showing now.
class AccessibleTree {
public:
    explicit AccessibleTree(pid_t pid) : pid_(pid) { atspi_init(); }
    void setProcess(pid_t pid) { pid_ = pid; }

    struct Found {
        int x = 0, y = 0, width = 0, height = 0;
        bool valid = false;
        int centreX() const { return x + width / 2; }
        int centreY() const { return y + height / 2; }
    };
    // The first showing accessible of that name, depth first; `press` works its first action, `value` sets it.
    Found find(const std::string& name, std::optional<AtspiRole> role = std::nullopt, bool press = false,
               std::optional<double> value = std::nullopt) {
        Found found;
        AtspiAccessible* desktop = atspi_get_desktop(0);
        const int apps = atspi_accessible_get_child_count(desktop, nullptr);
        for (int i = 0; i < apps && !found.valid; ++i) {
            AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
            if (!app) continue;
            if (static_cast<pid_t>(atspi_accessible_get_process_id(app, nullptr)) == pid_)
                walk(app, name, role, press, value, found, 0);
            g_object_unref(app);
        }
        g_object_unref(desktop);
        return found;
    }

    // "name (pid)" of every application on the bus, for a failure's message.
    std::string applications() {
        std::string out;
        AtspiAccessible* desktop = atspi_get_desktop(0);
        const int apps = atspi_accessible_get_child_count(desktop, nullptr);
        for (int i = 0; i < apps; ++i) {
            AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
            if (!app) continue;
            gchar* name = atspi_accessible_get_name(app, nullptr);
            out += std::string(name ? name : "?") + " (" +
                   std::to_string(atspi_accessible_get_process_id(app, nullptr)) + ", " +
                   std::to_string(atspi_accessible_get_child_count(app, nullptr)) + " children) ";
            g_free(name);
            g_object_unref(app);
        }
        g_object_unref(desktop);
        return out;
    }

private:
    void walk(AtspiAccessible* node, const std::string& name, std::optional<AtspiRole> role, bool press,
              std::optional<double> value, Found& found, int depth) {
        if (found.valid || depth > 40) return;
        AtspiStateSet* states = atspi_accessible_get_state_set(node);
        const bool showing = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
        if (states) g_object_unref(states);
        if (depth > 1 && !showing) return;
        gchar* own = atspi_accessible_get_name(node, nullptr);
        const bool named = own && name == own;
        g_free(own);
        if (named && (!role || atspi_accessible_get_role(node, nullptr) == *role)) {
            if (AtspiComponent* component = atspi_accessible_get_component_iface(node)) {
                if (AtspiRect* r = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
                    found = {r->x, r->y, r->width, r->height, true};
                    g_free(r);
                }
                g_object_unref(component);
            }
            if (press)
                if (AtspiAction* action = atspi_accessible_get_action_iface(node)) {
                    atspi_action_do_action(action, 0, nullptr);
                    g_object_unref(action);
                }
            if (value)
                if (AtspiValue* v = atspi_accessible_get_value_iface(node)) {
                    atspi_value_set_current_value(v, *value, nullptr);
                    g_object_unref(v);
                }
            return;
        }
        const int children = atspi_accessible_get_child_count(node, nullptr);
        for (int i = 0; i < children && !found.valid; ++i) {
            AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
            if (!child) continue;
            walk(child, name, role, press, value, found, depth + 1);
            g_object_unref(child);
        }
    }

    pid_t pid_;
};

class ProgramWindowSnap : public test::CorvaneProgram {
protected:
    std::unique_ptr<linux_backend::XcbConnection> x;
    linux_backend::XWindow plain = 0;
    std::unique_ptr<AccessibleTree> tree;

    void SetUp() override {
        CorvaneProgram::SetUp();
        // The program registers with the accessibility bus through the session's bus (a11y-session --keyring, whose
        // keyring is unlocked). The registry starts on demand: first, since the program registers only with a bus
        // and registry that are up when it starts.
        const auto bus = Environment::process().get("DBUS_SESSION_BUS_ADDRESS");
        ASSERT_TRUE(bus && !bus->empty()) << "run inside tests/desktop/a11y-session --keyring";
        ASSERT_TRUE(test::eventually(
            [] {
                return test::runProgram({"gdbus", "call", "--session", "-d", "org.a11y.Bus", "-o", "/org/a11y/bus",
                                         "-m", "org.a11y.Bus.GetAddress"}) == 0;
            },
            10s));
        tree = std::make_unique<AccessibleTree>(0);
        tree->applications();
        extraEnvironment = {{"DBUS_SESSION_BUS_ADDRESS", *bus}, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}};
        auto opened = linux_backend::XcbConnection::open(Environment::process());
        ASSERT_TRUE(opened) << opened.error().description;
        x = std::move(*opened);
    }
    static std::string id(linux_backend::XWindow window) { return std::to_string(window); }
    bool click(const AccessibleTree::Found& where) {
        if (!where.valid) return false;
        return test::runProgram({"xdotool", "mousemove", std::to_string(where.centreX()), std::to_string(where.centreY()),
                                 "click", "1"}) == 0;
    }
    static bool near(int a, int b, int slack) { return std::abs(a - b) <= slack; }
};

TEST_F(ProgramWindowSnap, SaveMoveRestoreAZoneForTheNextAltDragAndTheLeftHalfTile) {
    writeConfiguration([](CVNConfiguration& c) {
        c.preferences.hasCompletedOnboarding = true;
        c.preferences.uiMode = UIMode::pro;
        c.windowSnapConfig.edgeSnappingEnabled = true;
    });
    test::PlainWindowSpec spec;
    spec.client = {{300, 250}, {500, 360}};
    spec.title = "Snap target";
    plain = test::makePlainWindow(*x, spec);
    ASSERT_TRUE(test::waitManaged(*x, plain));
    start({"--verbose"});
    ASSERT_TRUE(test::eventually([&] { return !mainWindow().empty(); }, 30s)) << logText();
    ASSERT_TRUE(test::eventually([&] { return logSays("start: running"); }, 10s));
    const std::string window = mainWindow();
    tree->setProcess(pid);
    AccessibleTree& tree = *this->tree;

    // The sidebar's row, then the workspaces tab.
    AccessibleTree::Found row;
    ASSERT_TRUE(test::eventually([&] { return (row = tree.find("Window Snapping")).valid; }, 20s))
        << "the program is not on the accessibility bus: " << tree.applications() << " (program " << pid << ")";
    ASSERT_TRUE(click(row));
    AccessibleTree::Found tab;
    ASSERT_TRUE(test::eventually([&] { return (tab = tree.find("Workspace Snapshots")).valid; }, 10s));
    ASSERT_TRUE(click(tab));
    AccessibleTree::Found save;
    ASSERT_TRUE(test::eventually([&] { return (save = tree.find("Save Current Window Layout")).valid; }, 10s));

    // Save, move the window away, restore: it is back where it was saved.
    const test::Geometry saved = geometry(id(plain));
    ASSERT_TRUE(click(save));
    EXPECT_TRUE(test::eventually([&] { return tree.find("Workspace 1, 2 windows captured").valid ||
                                              tree.find("Workspace 1, 1 windows captured").valid; },
                                 10s));
    AccessibleTree::Found saved1 = tree.find("Workspace 1, 2 windows captured");
    if (!saved1.valid) saved1 = tree.find("Workspace 1, 1 windows captured");
    ASSERT_TRUE(saved1.valid) << logText();
    test::runProgram({"xdotool", "windowmove", id(plain), "900", "600"});
    ASSERT_TRUE(test::eventually([&] { return !near(geometry(id(plain)).x, saved.x, 5); }, 5s));
    // The row becomes current with a click on its name; Return is its restore key.
    test::runProgram({"xdotool", "mousemove", std::to_string(saved1.x + 80), std::to_string(saved1.centreY()), "click",
                      "1"});
    test::runProgram({"xdotool", "key", "Return"});
    EXPECT_TRUE(test::eventually(
        [&] {
            const test::Geometry now = geometry(id(plain));
            return near(now.x, saved.x, 2) && near(now.y, saved.y, 2) && near(now.width, saved.width, 2) &&
                   near(now.height, saved.height, 2);
        },
        10s))
        << "at " << geometry(id(plain)).x << "," << geometry(id(plain)).y << " instead of " << saved.x << ","
        << saved.y;
    EXPECT_EQ(test::runProgram({"/usr/bin/import", "-window", "root", test::artefact("window-snap-restored.png")}), 0);

    // A zone over the right half, full height, made in the editor.
    ASSERT_TRUE(click(tree.find("Custom Ultrawide Zones")));
    AccessibleTree::Found add;
    ASSERT_TRUE(test::eventually([&] { return (add = tree.find("Add Zone")).valid; }, 10s));
    ASSERT_TRUE(click(add));
    ASSERT_TRUE(test::eventually([&] { return tree.find("Width", ATSPI_ROLE_SLIDER).valid; }, 10s));
    tree.find("Width", ATSPI_ROLE_SLIDER, false, 50);
    tree.find("X", ATSPI_ROLE_SLIDER, false, 50);
    tree.find("Y", ATSPI_ROLE_SLIDER, false, 0);
    tree.find("Height", ATSPI_ROLE_SLIDER, false, 100);
    ASSERT_TRUE(test::eventually(
        [&] {
            std::ifstream in(configFile());
            nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
            if (json.is_discarded() || json["customSnapZones"].size() != 1) return false;
            const auto& zone = json["customSnapZones"][0];
            return zone["normalizedX"] == 0.5 && zone["normalizedWidth"] == 0.5 && zone["normalizedY"] == 0.0 &&
                   zone["normalizedHeight"] == 1.0;
        },
        10s))
        << "the zone was not saved as made";
    EXPECT_EQ(test::runProgram({"/usr/bin/import", "-window", window, test::artefact("window-snap-zone-editor.png")}), 0);

    // Alt-drag the window (openbox moves it) to the right half of the left monitor: it lands on the zone, inside the
    // outer margin of the usable area (the left monitor has no dock: 0,0 1920×1080, less 8 on every side).
    // The drag is about the focused window: the user brings it forward first (the main window had the focus).
    test::runProgram({"xdotool", "windowactivate", "--sync", id(plain)});
    const test::Geometry before = geometry(id(plain));
    test::runProgram({"xdotool", "mousemove", std::to_string(before.x + before.width / 2),
                      std::to_string(before.y + before.height / 2)});
    test::runProgram({"xdotool", "keydown", "alt", "mousedown", "1"});
    for (int step = 0; step < 20; ++step) {
        test::runProgram({"xdotool", "mousemove_relative", "--", "40", "0"});
        std::this_thread::sleep_for(15ms);
    }
    std::this_thread::sleep_for(200ms);
    test::runProgram({"xdotool", "mouseup", "1", "keyup", "alt"});
    // The usable height: _NET_WORKAREA with two monitors is one rectangle over both, less the dock's strut.
    const std::vector<std::string> area = test::lines(test::capture("xprop -root _NET_WORKAREA"));
    ASSERT_FALSE(area.empty());
    const int usableHeight = std::stoi(area[0].substr(area[0].rfind(',') + 1));
    const int zoneHeight = usableHeight - 2 * 8;
    EXPECT_TRUE(test::eventually(
        [&] {
            // The client area inside openbox's frame (1 at the sides, 20 above, 5 below).
            const test::Geometry now = geometry(id(plain));
            const int frameX = now.x - 1, frameWidth = now.width + 2, frameHeight = now.height + 25;
            return near(frameX, 960, 3) && near(frameWidth, 952, 3) && near(frameHeight, zoneHeight, 3) &&
                   now.y - 20 >= 8 && now.y - 20 <= 8 + 21;
        },
        10s))
        << "the window is at " << geometry(id(plain)).x << "," << geometry(id(plain)).y << " "
        << geometry(id(plain)).width << "x" << geometry(id(plain)).height << " (the zone " << zoneHeight << " high)";
    EXPECT_EQ(test::runProgram({"/usr/bin/import", "-window", "root", test::artefact("window-snap-zone-drag.png")}), 0);

    // The "Left Half" tile moves the main window itself to the left half of its monitor.
    test::runProgram({"xdotool", "windowactivate", "--sync", window});
    ASSERT_TRUE(click(tree.find("Layouts & Settings")));
    AccessibleTree::Found tile;
    ASSERT_TRUE(test::eventually([&] { return (tile = tree.find("Left Half", ATSPI_ROLE_PUSH_BUTTON)).valid; }, 10s));
    tree.find("Left Half", ATSPI_ROLE_PUSH_BUTTON, true);
    EXPECT_TRUE(test::eventually(
        [&] {
            const test::Geometry now = geometry(window);
            return near(now.x, 8, 3) && now.width <= 960 && now.width >= 940 && now.x + now.width <= 960;
        },
        10s))
        << "the main window is at " << geometry(window).x << "," << geometry(window).y << " " << geometry(window).width
        << "x" << geometry(window).height;
    EXPECT_EQ(test::runProgram({"/usr/bin/import", "-window", "root", test::artefact("window-snap-left-half.png")}), 0);
    ::kill(pid, SIGTERM);
    EXPECT_EQ(waitForExit(10s), 0);
}

}  // namespace
}  // namespace cvn

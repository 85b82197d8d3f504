#pragma once
// What the whole-program walk stands on: the program itself in the session of x-session --wm-later and
// a11y-session --keyring (a keyring and the accessibility bus on the session bus the program is given); its fixtures (a
// configuration with rules of several kinds, snippets, two workspaces, custom zones and the deck on a free port; a
// clipboard history with text, image, colour and file rows; a Qt test window with a text field); its texts in both
// languages; the tray menu; pictures under artefacts/whole-program; and the log, read line by line.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "AtspiTree.hpp"
#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Services/Clipboard/ClipboardDatabase.hpp"
#include "CorvaneProgramFixture.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestSupport.hpp"

namespace cvn::test {

// A log line the walk tolerates, and why it cannot be helped in this session.
struct AllowedLogLine {
    std::string pattern;  // ECMAScript regular expression, searched in the line
    std::string reason;
};

// Lines of the program's log that fail the run: its own error lines, and anything not written by its log (Qt's
// warnings and the like), unless an allowed pattern matches.
inline std::vector<std::string> faultyLogLines(const std::string& log, const std::vector<AllowedLogLine>& allowed) {
    static const std::regex own(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (debug|info |warn |error) )");
    std::vector<std::string> out;
    for (const std::string& line : lines(log)) {
        std::smatch match;
        const bool ours = std::regex_search(line, match, own);
        if (ours && match[1] != "error") continue;
        const bool excused = std::any_of(allowed.begin(), allowed.end(), [&](const AllowedLogLine& a) {
            return std::regex_search(line, std::regex(a.pattern));
        });
        if (!excused) out.push_back(line);
    }
    return out;
}

// A TCP port nobody listens on now.
inline std::uint16_t freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The text row of the fixture history, pasted into the test window on the way.
inline constexpr const char* kPastedText = "pasted from the walk";

class WholeProgramSession : public CorvaneProgram {
protected:
    LanguageManager english{AppLanguage::en};
    LanguageManager turkish{AppLanguage::tr};
    std::unique_ptr<BackgroundProgram> testWindow;
    std::filesystem::path testWindowReport = folder / "test-window.txt";

    void SetUp() override {
        CorvaneProgram::SetUp();
        // The session's own bus: the program registers with its accessibility bus and keeps keys in its keyring.
        extraEnvironment.emplace_back("DBUS_SESSION_BUS_ADDRESS",
                                      Environment::process().get("DBUS_SESSION_BUS_ADDRESS").value_or(""));
        extraEnvironment.emplace_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }
    void TearDown() override {
        testWindow.reset();
        CorvaneProgram::TearDown();
    }

    const LanguageManager& words(AppLanguage language) const {
        return language == AppLanguage::tr ? turkish : english;
    }

    // The window manager (and trayer) that x-session --wm-later holds back until asked; true once both answer.
    static bool startWindowManager() {
        auto fifo = Environment::process().get("CVN_START_WM");
        if (!fifo || fifo->empty()) return false;
        std::ofstream(*fifo) << "start\n";
        return eventually(
            [] {
                return capture("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos &&
                       capture("xprop -root _NET_WORKAREA").find("1052") != std::string::npos;
            },
            30s);
    }

    // --- fixtures ---

    // Rules of several trigger kinds, snippets, two workspaces (one of the test window), custom zones and the
    // deck on a free port, added to what is stored (the first start's choices stay).
    void writeFixtureConfiguration(std::uint16_t deckPort) {
        writeConfiguration([&](CVNConfiguration& c) {
            auto chord = [](std::uint16_t key, const char* label) {
                return TriggerKind::keyboardShortcut(KeyboardShortcutSpec{
                    key, CVNModifierFlags::command | CVNModifierFlags::option | CVNModifierFlags::shift, label,
                    KeyPressMode::singlePress});
            };
            auto rule = [](std::string name, TriggerKind trigger, ActionKind action, bool hud) {
                TriggerRule r;
                r.id = Uuid::random();
                r.name = std::move(name);
                r.trigger = std::move(trigger);
                r.context = AppContext::global();
                r.showHUDFeedback = hud;
                r.steps.push_back(ActionStep{Uuid::random(), true, std::move(action)});
                return r;
            };
            c.rules.push_back(rule("Snap left (walk)", chord(37, "L"), ActionKind::snapWindow(SnapLayout::leftHalf),
                                   true));
            c.rules.push_back(rule("Restore Desk (walk)", chord(40, "K"), ActionKind::restoreWorkspace("Desk"), false));
            c.rules.push_back(rule("Middle click (walk)", TriggerKind::mouseButton(MouseButtonType::button6, {}),
                                   ActionKind::showHUD("Button 6"), false));
            c.rules.push_back(rule("Sequence (walk)", TriggerKind::keySequence("wlk"), ActionKind::typeText("walked"),
                                   false));
            c.rules.push_back(rule("Every hour (walk)",
                                   TriggerKind::automationEvent(AutomationEventType::periodicTimer, 3600),
                                   ActionKind::showHUD("Hourly"), false));
            c.snippets.push_back(SnippetItem{Uuid::random(), ";sig", "Signature", "Kind regards", true});
            c.snippets.push_back(SnippetItem{Uuid::random(), ";addr", "Address", "1 Walk Street", false});
            WorkspaceSnapshot desk;
            desk.id = Uuid::random();
            desk.name = "Desk";
            desk.windows.push_back(SavedWindowLayout{Uuid::random(), "accessible-test-window", "accessible-test-window",
                                                     "Accessible test window", "LEFT", 0.25, 0.25, 0.5, 0.5});
            WorkspaceSnapshot empty;
            empty.id = Uuid::random();
            empty.name = "Empty";
            empty.autoRestoreOnDisplayCount = 3;
            c.workspaceSnapshots = {desk, empty};
            c.customSnapZones = {CustomSnapZone{Uuid::random(), "Left third", std::nullopt, 0, 0, 1.0 / 3, 1},
                                 CustomSnapZone{Uuid::random(), "Centre", std::nullopt, 0.2, 0.1, 0.6, 0.8}};
            c.companionDeckConfig.isEnabled = true;
            c.companionDeckConfig.port = deckPort;
        });
    }

    // Text, image, colour and file rows in the history.
    void writeFixtureHistory() {
        const std::filesystem::path data = folder / "data" / "Corvane";
        auto database = ClipboardDatabase::open(data);
        ASSERT_TRUE(database.ok()) << database.error().description;
        const std::filesystem::path image = data / ClipboardDatabase::kImagesFolderName / "walk.png";
        QImage picture(64, 40, QImage::Format_RGB32);
        picture.fill(QColor(0x4f, 0x46, 0xe5));
        ASSERT_TRUE(picture.save(QString::fromStdString(image.string())));
        const Date now = std::chrono::time_point_cast<Duration>(std::chrono::system_clock::now());
        auto entry = [&](ClipboardItemKind kind, std::string text, std::optional<std::string> imagePath,
                         std::optional<std::string> colour, std::vector<std::string> files) {
            return ClipboardEntry(Uuid::random(), kind, std::move(text), std::nullopt, std::move(imagePath),
                                  std::move(colour), std::move(files), "org.example.Walk", "Walk", now, false, {});
        };
        const std::filesystem::path report = folder / "home" / "report.txt";
        std::ofstream(report) << "report\n";
        for (const ClipboardEntry& e :
             {entry(ClipboardItemKind::text, kPastedText, std::nullopt, std::nullopt, {}),
              entry(ClipboardItemKind::image, "Image 64 × 40", image.string(), std::nullopt, {}),
              entry(ClipboardItemKind::color, "#4F46E5", std::nullopt, "#4F46E5", {}),
              entry(ClipboardItemKind::files, "report.txt", std::nullopt, std::nullopt, {report.string()})})
            ASSERT_TRUE((*database)->insertOrBump(e, 0).ok());
    }

    // The test window, its text field focused; its X window id once mapped.
    std::string openTestWindow() {
        testWindow = std::make_unique<BackgroundProgram>(
            std::vector<std::string>{CVN_ACCESSIBLE_TEST_WINDOW, testWindowReport.string()},
            std::vector<std::pair<std::string, std::string>>{{"QT_QPA_PLATFORM", "xcb"},
                                                             {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}});
        std::string window;
        eventually(
            [&] {
                window = capture("xdotool search --onlyvisible --name '^Accessible test window$' 2>/dev/null");
                if (!window.empty()) window = lines(window).front();
                return !window.empty();
            },
            30s);
        return window;
    }
    static std::string activeWindow() {
        auto out = lines(capture("xdotool getactivewindow 2>/dev/null"));
        return out.empty() ? std::string() : out.front();
    }
    static void activate(const std::string& window) {
        runProgram({"xdotool", "windowactivate", "--sync", window});
    }

    // --- the tray ---

    // Opens the tray menu and clicks the row with this title.
    bool trayChoose(const std::string& title) {
        std::string icon;
        if (!eventually([&] { return !(icon = trayIcon()).empty(); }, 20s)) {
            ADD_FAILURE() << "no tray icon";
            return false;
        }
        auto item = AtspiTree::popupItem(
            pid, title, [&] { runProgram({"xdotool", "mousemove", "--window", icon, "10", "10", "click", "1"}); });
        if (!item) return false;
        return AtspiTree::click(*item);
    }

    // Clicks a control of the main window, scrolling its page with the wheel until the control is inside the
    // window (the program may reverse the wheel: the direction is learnt from how the control moves).
    // With `part`, the first control whose name holds the name is taken.
    bool clickInView(const std::string& window, const std::string& role, const std::string& name, bool part = false) {
        const Geometry w = geometry(window);
        std::string towards = "5";
        std::optional<int> last;
        for (int step = 0; step < 40; ++step) {
            std::optional<AtspiNode> node;
            eventually(
                [&] {
                    for (const AtspiNode& n : AtspiTree::shown(pid))
                        if (n.role == role && (part ? n.name.find(name) != std::string::npos : n.name == name)) {
                            node = n;
                            return true;
                        }
                    return false;
                },
                10s);
            if (!node) return false;
            const int y = node->y + node->height / 2;
            // Above the status bar along the window's foot.
            const bool below = y > w.y + w.height - 60;
            if (!below && y > w.y + 60) return AtspiTree::click(*node);
            if (last && (below ? y >= *last : y <= *last)) towards = towards == "5" ? "4" : "5";
            last = y;
            const std::string button = below ? towards : (towards == "5" ? "4" : "5");
            // Over the page's scroll bar at the right edge, where no slider or picker takes the wheel.
            runProgram({"xdotool", "mousemove", std::to_string(w.x + w.width - 6), std::to_string(w.y + w.height / 2),
                        "click", "--repeat", "4", "--delay", "30", button});
            std::this_thread::sleep_for(150ms);
        }
        ADD_FAILURE() << role << " '" << name << "' stays outside the window " << w.x << "," << w.y << " " << w.width
                      << "x" << w.height;
        return false;
    }

    // --- pictures ---

    // The main window's picture, artefacts/whole-program/<name>.png.
    std::string picture(const std::string& window, const std::string& name) {
        std::filesystem::path dir = std::filesystem::path(CVN_ARTEFACT_DIR) / "whole-program";
        std::filesystem::create_directories(dir);
        const std::string file = (dir / (name + ".png")).string();
        runProgram({"/usr/bin/import", "-window", window, file});
        return file;
    }

    // --- what the program shows ---

    bool showsNamed(const std::string& text) const {
        for (const AtspiNode& node : AtspiTree::shown(pid))
            if (node.name == text) return true;
        return false;
    }
    std::string tree() const {
        std::string out;
        for (const AtspiNode& node : AtspiTree::shown(pid)) out += node.path + "\n";
        return out;
    }
    nlohmann::json storedConfiguration() const {
        std::ifstream in(configFile());
        return nlohmann::json::parse(in, nullptr, false);
    }
};

}  // namespace cvn::test

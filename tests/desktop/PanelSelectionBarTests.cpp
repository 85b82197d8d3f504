// The selection bar and the AI card for real, in a private X session with openbox and an accessibility bus: the
// state with every Linux backend (the X11 input tap, AT-SPI, Qt's clipboard) and the program's panels, over a Qt
// line edit of another process. A double click on a word (xdotool) opens the bar above the pointer while the line
// edit's window stays the active one; "+Snippet" saves the word, and typing the new trigger into the line edit
// expands it with no main window; AI Fix with the offline answer opens the card, and Paste replaces the
// selection. The bar's hints (xprop) and root grabs go to artefacts/panels, with xcompmgr and without.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QToolButton>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Services/Text/AITextService.hpp"
#include "CVNKit/Services/Text/SelectedTextReader.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/Panels/AiResultCardView.hpp"
#include "Corvane/Panels/SelectionBarView.hpp"
#include "Corvane/Qt/QtMainExecutor.hpp"
#include "Corvane/Qt/QtPanelFactory.hpp"
#include "Corvane/Qt/QtPasteboard.hpp"
#include "Corvane/QtTestSupport.hpp"
#include "PanelDesktopSupport.hpp"
#include "Platform/Linux/Common/LinuxPorts.hpp"
#include "Platform/Linux/X11/X11Accessibility.hpp"
#include "Platform/Linux/X11/X11ScreenImage.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"
#include "XSessionSupport.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using linux_backend::XcbConnection;
using linux_backend::XWindow;
using test::processEventsUntil;
using test::run;

struct Session {
    QtMainExecutor executor;
    test::TemporaryFolder folder;
    MapEnvironment env;
    LanguageManager language{AppLanguage::en};
    std::unique_ptr<linux_backend::LinuxPorts> ports;
    std::unique_ptr<QtPanelFactory> panels;
    std::unique_ptr<PresetStore> store;
    std::shared_ptr<AppState> state;
    std::unique_ptr<XcbConnection> x;
    std::unique_ptr<test::BackgroundProgram> testWindow;
    XWindow window = 0;

    ~Session() {
        state.reset();
        testWindow.reset();
    }
};

Session* session = nullptr;

template <class View>
View& viewOf() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* view = dynamic_cast<View*>(widget)) return *view;
    ADD_FAILURE() << "no such panel";
    std::abort();
}

std::optional<XWindow> activeWindow() {
    return session->x->activeWindow();
}

// The focused element's text, through the same accessibility port the bar reads.
std::optional<std::string> focusedText() {
    Accessibility& accessibility = session->ports->ports().accessibility;
    auto focused = accessibility.attribute(accessibility.systemWideElement(), AXNames::focusedUIElement);
    if (!focused || !focused->element()) return std::nullopt;
    auto value = accessibility.attribute(*focused->element(), AXNames::value);
    if (!value) return std::nullopt;
    return value->string();
}

void click(const QWidget& widget) {
    const QPoint centre = widget.mapToGlobal(widget.rect().center());
    run("xdotool mousemove " + std::to_string(centre.x()) + " " + std::to_string(centre.y()) + " click 1");
}

QToolButton* actionButton(const std::string& title) {
    for (QToolButton* button : viewOf<SelectionBarView>().actionButtons())
        if (button->text().toStdString() == title) return button;
    return nullptr;
}

class PanelSelectionBar : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        test::qtApp();
        session = new Session;
        auto display = Environment::process().get("DISPLAY");
        ASSERT_TRUE(display) << "run inside tests/desktop/x-session and a11y-session";
        Session& s = *session;
        s.env.set("DISPLAY", *display);
        // No session bus for the ports' own services: secrets stay in memory rather than asking a keyring. The
        // accessibility library finds the session's bus itself.
        s.env.set("HOME", (s.folder / "home").string());
        s.env.set("XDG_DATA_HOME", (s.folder / "data").string());
        s.env.set("SHELL", "/bin/sh");
        s.env.set("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/corvane/system_bus_socket");
        linux_backend::LinuxPortsOptions options;
        options.makePasteboard = [&s]() -> std::unique_ptr<Pasteboard> {
            return QtPasteboard::create(s.executor, s.env, {std::string("com.corvane.app"), std::string("Corvane")});
        };
        s.ports = std::make_unique<linux_backend::LinuxPorts>(s.executor, s.env, std::move(options));
        ASSERT_EQ(s.ports->inputBackend(), linux_backend::kX11BackendName) << s.ports->inputBackendReason();
        s.panels = std::make_unique<QtPanelFactory>(s.executor, s.ports->ports().displays, s.env);
        s.store = std::make_unique<PresetStore>(s.executor, s.ports->ports().credentialStore, s.env,
                                                PresetStoreOptions{s.folder / "config", true, &s.language});
        s.store->modify([](CVNConfiguration& c) {
            c.rules.clear();
            c.snippets.clear();
            c.textSelectionBarConfig.isEnabled = true;
            c.textSelectionBarConfig.enabledActions = {TextSelectionActionKind::copy,
                                                       TextSelectionActionKind::aiFixGrammar,
                                                       TextSelectionActionKind::saveSnippet};
            c.aiConfig.isEnabled = false;  // the offline answer
        });
        AppStateOptions appOptions;
        appOptions.dataFolder = s.folder / "data" / "Corvane";
        appOptions.cloudFolder = s.folder / "cloud";
        s.state = AppState::create(*s.store, s.ports->ports(), s.executor, *s.panels, s.language, std::move(appOptions),
                                   s.env);
        s.state->startServices();
        ASSERT_TRUE(processEventsUntil([&] { return s.state->isEventTapRunning(); })) << "the X11 tap starts";
        auto x = XcbConnection::open(Environment::process());
        ASSERT_TRUE(x.ok());
        s.x = std::move(*x);

        const std::filesystem::path report = s.folder / "report";
        s.testWindow = std::make_unique<test::BackgroundProgram>(
            std::vector<std::string>{CVN_ACCESSIBLE_TEST_WINDOW, report.string()},
            std::vector<std::pair<std::string, std::string>>{{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}});
        ASSERT_TRUE(s.testWindow->started());
        ASSERT_TRUE(processEventsUntil([&] {
            const std::string found = run("xdotool search --name '^Accessible test window$' 2>/dev/null");
            if (found.empty()) return false;
            s.window = static_cast<XWindow>(std::stoul(found));
            return true;
        }));
        run("xdotool windowmove " + std::to_string(s.window) + " 300 400");
        test::requestActivation(*s.x, s.window);
        ASSERT_TRUE(processEventsUntil([&] { return activeWindow() == s.window; }));
        ASSERT_TRUE(processEventsUntil([] { return focusedText().has_value(); }, 20s)) << "AT-SPI reads the field";
        if (test::composited()) {
            ASSERT_TRUE(processEventsUntil([] { return session->panels->windowSystem().isCompositing(); }));
        }
        typeIntoField("locate the field");
        ASSERT_GT(firstWord().y() - static_cast<int>(linux_backend::readClientArea(*s.x, s.window)->minY()), 0)
            << "the field's height in the window";
    }
    static void TearDownTestSuite() {
        delete session;
        session = nullptr;
    }

protected:
    void SetUp() override {
        test::requestActivation(*session->x, session->window);
        ASSERT_TRUE(processEventsUntil([&] { return activeWindow() == session->window; }));
    }
    static const char* mode() { return test::composited() ? "composited" : "plain"; }
    // The line edit's first word, as the window shows it: its left end inside the field, at the height found once
    // by double clicks down the window until the field's first word is the selection.
    static QPoint firstWord() {
        auto client = linux_backend::readClientArea(*session->x, session->window);
        EXPECT_TRUE(client);
        const int x = static_cast<int>(client->minX()) + 30, top = static_cast<int>(client->minY());
        static int found = 0;
        for (int dy = 30; !found && dy < 120; dy += 5) {
            run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(top + dy) +
                " click --repeat 2 --delay 80 1");
            processEventsUntil([] { return false; }, 300ms);
            const Ports& ports = session->ports->ports();
            if (SelectedTextReader::readFocusedSelection(ports.workspace, ports.accessibility, {}) == "locate")
                found = dy;
            run("xdotool key Escape");
        }
        return QPoint(x, top + found);
    }
    // Sets the field's text and selection through the keyboard: all of it replaced by `text`.
    static void typeIntoField(const std::string& text) {
        run("xdotool key ctrl+a");
        ASSERT_EQ(test::runProgram({"xdotool", "type", "--delay", "30", text}), 0);
        ASSERT_TRUE(processEventsUntil([&] { return focusedText() == text; }, 10s)) << focusedText().value_or("-");
    }
    static void doubleClickFirstWord() {
        const QPoint at = firstWord();
        run("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()));
        processEventsUntil([] { return false; }, 200ms);
        run("xdotool click --repeat 2 --delay 80 1");
        ASSERT_TRUE(processEventsUntil([] { return viewOf<SelectionBarView>().isVisible(); }, 10s))
            << "the double click opens the bar";
    }
};

TEST_F(PanelSelectionBar, ADoubleClickOpensTheBarAboveThePointerAndTheFieldKeepsTheFocus) {
    typeIntoField("hello wonderful world");
    doubleClickFirstWord();
    SelectionBarView& bar = viewOf<SelectionBarView>();
    const QPoint pointer = firstWord();
    EXPECT_TRUE(processEventsUntil([&] { return bar.geometry().bottom() + 1 == pointer.y() - 24; }, 5s))
        << bar.geometry().bottom() << " vs " << pointer.y();
    EXPECT_EQ(activeWindow(), session->window) << "the line edit's window stays active";
    const std::string hints =
        run("xprop -id " + std::to_string(bar.winId()) + " _NET_WM_STATE _NET_WM_DESKTOP WM_HINTS");
    std::printf("%s", hints.c_str());
    EXPECT_NE(hints.find("_NET_WM_STATE_ABOVE"), std::string::npos);
    EXPECT_NE(hints.find("_NET_WM_DESKTOP(CARDINAL) = 4294967295"), std::string::npos);
    processEventsUntil([] { return false; }, 300ms);
    const std::string picture =
        test::saveRootCrop(*session->x, bar.geometry(), std::string("selection-bar-desktop-") + mode(), 60);
    std::printf("picture: %s\n", picture.c_str());
    run("xdotool key Escape");
}

TEST_F(PanelSelectionBar, ASavedSnippetExpandsWhenItsTriggerIsTypedWithNoMainWindow) {
    typeIntoField("greetings from corvane");
    doubleClickFirstWord();
    QToolButton* save = actionButton("+Snippet");
    ASSERT_TRUE(save);
    click(*save);
    ASSERT_TRUE(processEventsUntil([] { return !session->store->configuration().snippets.empty(); }, 5s));
    const SnippetItem snippet = session->store->configuration().snippets.back();
    EXPECT_EQ(snippet.expansion, "greetings");
    EXPECT_EQ(activeWindow(), session->window);
    // The sync follows the store by itself; then the trigger typed at the field's end expands.
    processEventsUntil([] { return false; }, 500ms);
    run("xdotool key End");
    ASSERT_EQ(test::runProgram({"xdotool", "type", "--delay", "40", " " + snippet.trigger}), 0);
    EXPECT_TRUE(processEventsUntil([] { return focusedText() == "greetings from corvane greetings"; }, 10s))
        << focusedText().value_or("-");
}

TEST_F(PanelSelectionBar, AIFixOpensTheCardAndPasteReplacesTheSelection) {
    typeIntoField("helo there friend");
    doubleClickFirstWord();
    QToolButton* fix = actionButton("AI Fix Text");
    ASSERT_TRUE(fix);
    click(*fix);
    AiResultCardView& card = viewOf<AiResultCardView>();
    ASSERT_TRUE(processEventsUntil([&] { return card.isVisible() && card.pasteButton().isEnabled(); }, 10s));
    const std::string answer = AITextService::runOfflineSmartHeuristic(AITaskKind::fixGrammar, "helo", AppLanguage::en);
    EXPECT_EQ(card.resultText().toPlainText().toStdString(), answer);
    EXPECT_EQ(activeWindow(), session->window) << "the card takes no focus";
    const std::string hints = run("xprop -id " + std::to_string(card.winId()) + " _NET_WM_STATE _NET_WM_DESKTOP");
    EXPECT_NE(hints.find("_NET_WM_STATE_ABOVE"), std::string::npos);
    processEventsUntil([] { return false; }, 300ms);
    const std::string picture =
        test::saveRootCrop(*session->x, card.geometry(), std::string("ai-card-desktop-") + mode(), 60);
    std::printf("picture: %s\n", picture.c_str());
    click(card.pasteButton());
    ASSERT_TRUE(processEventsUntil([&] { return !card.isVisible(); }, 5s));
    EXPECT_TRUE(processEventsUntil([&] { return focusedText() == answer + " there friend"; }, 10s))
        << focusedText().value_or("-");
}

}  // namespace
}  // namespace cvn

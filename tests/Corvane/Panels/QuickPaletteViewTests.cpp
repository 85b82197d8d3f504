// The quick palette's panel offscreen on two screens, drawn from its twin on the simulated desktop: placement, the
// keys, the application-wide filter's Escape, presses and deactivation, runs by Return, Alt+Return and clicks,
// accessible names and symbols, and pictures with mixed rows in both languages and schemes, with a compositor and
// without (artefacts/panels/palette-…).
#include "Corvane/Panels/QuickPaletteView.hpp"

#include <gtest/gtest.h>

#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "CVNKit/Configuration/Localization.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/App/FocusGiveBack.hpp"
#include "Corvane/App/Panels/PaletteFixtures.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/Panels/PanelWidgetsSupport.hpp"

namespace cvn {
namespace {

using test::paletteEntry;
using test::paletteRule;
using test::paletteSnippet;
using test::paletteWorkspace;

constexpr Rect kStartFrame{{300, 200}, {700, 500}};

// The palette as the program makes it: the twin and its widget.
class MadePalette final : public QuickPaletteController {
public:
    MadePalette(Executor& executor, const ScreenProvider& screens, std::weak_ptr<AppState> state,
                PanelWindowSystem& windowSystem, PanelStack& stack)
        : twin(executor, screens, std::move(state)), view(twin, windowSystem, stack) {}
    void show() override { twin.show(); }
    bool isPanelVisible() const override { return twin.isPanelVisible(); }
    void removeDismissMonitors() override { twin.removeDismissMonitors(); }
    void orderOut() override { twin.orderOut(); }

    QuickPalette twin;
    QuickPaletteView view;
};

// A window of the program's own beside the palette, that notes the presses it gets.
class OwnWindow final : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class KeyCounter final : public QObject {
public:
    int escapes = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) ++escapes;
        return false;
    }
};

struct QuickPaletteViewTest : test::AppStateTest {
    test::FixedDisplays displays;
    std::unique_ptr<QtScreenProvider> screens;
    test::FakePanelWindowSystem windowSystem;
    PanelStack stack;
    MadePalette* made = nullptr;
    ProcessId editor = 0;
    ProcessId corvane = 0;
    AccessibilityElement window;

    void SetUp() override {
        test::qtApp();
        ASSERT_EQ(QGuiApplication::screens().size(), 2) << "runs on the two-screen offscreen configuration";
        screens = std::make_unique<QtScreenProvider>(displays);
        panels.paletteMaker = [this](std::weak_ptr<AppState> state) {
            auto palette = std::make_unique<MadePalette>(executor, *screens, std::move(state), windowSystem, stack);
            made = palette.get();
            return palette;
        };
        editor = desktop.launch({ApplicationIdentity{"org.example.Editor", "Editor"}});
        corvane = desktop.launch({ApplicationIdentity{"com.corvane.app", "Corvane"}});
        window = desktop.openWindow(editor, {"Notes", kStartFrame});
        desktop.bringToFront(editor);
        makeStore();
        edit([](CVNConfiguration& c) {
            c.rules.clear();
            c.snippets.clear();
            c.workspaceSnapshots.clear();
        });
        makeState();
        executor.runUntilIdle();
        QCursor::setPos(2000, 300);
    }
    void TearDown() override {
        if (made) made->twin.orderOut();
        executor.runUntilIdle();
        test::AppStateTest::TearDown();
    }
    QuickPalette& twin() { return made->twin; }
    QuickPaletteView& view() { return made->view; }
    void show() {
        twin().show();
        desktop.bringToFront(corvane);
        executor.runUntilIdle();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view()));
    }
    void type(const QString& text) { QTest::keyClicks(&view().searchField(), text); }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&view().searchField(), k, modifiers);
        executor.runUntilIdle();
    }
    bool inFront(ProcessId pid) {
        auto front = desktop.workspace().frontmostApplication();
        return front && front->processIdentifier == pid;
    }
    std::size_t localWatchers() const { return made->view.dismissFilter().watcherCount(); }
};

TEST_F(QuickPaletteViewTest, ItOpensOnScreenBUnderThePointerAndTakesTheKeys) {
    show();
    EXPECT_EQ(view().geometry(), QRect(2080, 250, 640, 420));
    EXPECT_TRUE(view().isVisible());
    EXPECT_FALSE(view().windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(view().testAttribute(Qt::WA_ShowWithoutActivating));
    ASSERT_TRUE(test::processEventsUntil([&] { return view().isActiveWindow(); }));
    EXPECT_TRUE(view().searchField().hasFocus());
    ASSERT_FALSE(windowSystem.prepared.empty());
    EXPECT_EQ(windowSystem.prepared.back().hints,
              (PanelWindowHints{.type = PanelWindowType::utility, .aboveOthers = true, .allDesktops = true}));
    EXPECT_EQ(view().countLabel().text(), "24 results");
}

TEST_F(QuickPaletteViewTest, TypingFiltersAndDownAndUpStopAtTheEnds) {
    show();
    type("max");
    EXPECT_EQ(twin().query(), "max");
    EXPECT_EQ(view().resultList().model()->rowCount(), 2);
    EXPECT_EQ(view().countLabel().text(), "2 results");
    for (int i = 0; i < 5; ++i) key(Qt::Key_Backspace);
    EXPECT_EQ(view().resultList().model()->rowCount(), 24);
    for (int i = 0; i < 30; ++i) key(Qt::Key_Down);
    EXPECT_EQ(twin().selectedIndex(), 23u);
    // The highlighted row is kept in view.
    const QRect last = view().resultList().visualRect(view().resultList().model()->index(23, 0));
    EXPECT_TRUE(view().resultList().viewport()->rect().contains(last.center()));
    for (int i = 0; i < 30; ++i) key(Qt::Key_Up);
    EXPECT_EQ(twin().selectedIndex(), 0u);
    type("zzz");
    EXPECT_EQ(view().countLabel().text(), "0 results");
    key(Qt::Key_Down);
    EXPECT_EQ(twin().selectedIndex(), 0u);
    key(Qt::Key_Return);
    EXPECT_TRUE(view().isVisible()) << "nothing to run";
}

TEST_F(QuickPaletteViewTest, EscapeIsTakenBeforeAnyViewClosesItAndGivesFocusBack) {
    show();
    KeyCounter counter;
    view().searchField().installEventFilter(&counter);
    EXPECT_EQ(localWatchers(), 1u);
    EXPECT_TRUE(view().dismissFilter().isFiltering());
    key(Qt::Key_Escape);
    EXPECT_EQ(counter.escapes, 0) << "the field never saw it";
    EXPECT_FALSE(view().isVisible());
    EXPECT_EQ(localWatchers(), 0u);
    EXPECT_FALSE(view().dismissFilter().isFiltering());
    EXPECT_TRUE(inFront(editor));
}

TEST_F(QuickPaletteViewTest, APressInAnotherOwnWindowClosesItAndStillReachesThatWindow) {
    OwnWindow other;
    other.setGeometry(100, 100, 300, 200);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    show();
    QTest::mouseClick(&view().searchField(), Qt::LeftButton);
    EXPECT_TRUE(view().isVisible()) << "a press on the panel leaves it open";
    QTest::mouseClick(&other, Qt::LeftButton, {}, QPoint(20, 20));
    executor.runUntilIdle();
    EXPECT_EQ(other.presses, 1);
    EXPECT_FALSE(view().isVisible());
    EXPECT_EQ(localWatchers(), 0u);
    EXPECT_TRUE(inFront(corvane)) << "a click elsewhere leaves the focus where it went";
}

TEST_F(QuickPaletteViewTest, LosingTheFocusClosesIt) {
    show();
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&view(), &deactivate);
    executor.runUntilIdle();
    EXPECT_FALSE(view().isVisible());
    EXPECT_EQ(localWatchers(), 0u);
    EXPECT_EQ(state->pressWatchers().count(), 0u);
}

TEST_F(QuickPaletteViewTest, TheCloseButtonClosesItAndGivesFocusBack) {
    show();
    QTest::mouseClick(&view().closeButton(), Qt::LeftButton);
    executor.runUntilIdle();
    EXPECT_FALSE(view().isVisible());
    EXPECT_TRUE(inFront(editor));
}

TEST_F(QuickPaletteViewTest, ReturnRunsTheRowAndAltReturnRunsAHistoryEntryAsPlainText) {
    ClipboardEntry rich = paletteEntry("bold words", ClipboardItemKind::rtf, "Writer");
    rich.rtfData = std::vector<std::uint8_t>{'{', '\\', 'r', 't', 'f', '1', ' ', 'b', '}'};
    state->setClipboardEntries({rich});
    for (const bool alt : {true, false}) {
        SCOPED_TRACE(alt ? "Alt+Return" : "Return");
        show();
        type("bold");
        key(Qt::Key_Return, alt ? Qt::AltModifier : Qt::NoModifier);
        EXPECT_FALSE(view().isVisible());
        EXPECT_EQ(desktop.pasteboard().string(), std::optional<std::string>("bold words"));
        EXPECT_EQ(desktop.pasteboard().data(PasteboardTypes::richText).has_value(), !alt);
    }
}

TEST_F(QuickPaletteViewTest, AClickOnARowRunsThatRow) {
    show();
    type("half");
    // Top Half, Left Half, …: the second row.
    const QModelIndex second = view().resultList().model()->index(1, 0);
    ASSERT_EQ(twin().results()[1].title, "Left Half");
    QTest::mouseClick(view().resultList().viewport(), Qt::LeftButton, {},
                      view().resultList().visualRect(second).center());
    executor.runUntilIdle();
    EXPECT_FALSE(view().isVisible());
    const std::optional<Rect> frame = desktop.windowFrame(window);
    ASSERT_TRUE(frame);
    EXPECT_LT(frame->origin.x, 20);
    EXPECT_LE(frame->size.width, 720);
}

TEST_F(QuickPaletteViewTest, EveryControlHasAnAccessibleNameAndEveryRowsSymbolShows) {
    test::PaletteFixture every;
    every.rules = {paletteRule("Shortcut", TriggerKind::keySequence(";s"),
                               {ActionKind::sendShortcut({40, CVNModifierFlags::command, "K", {}})}),
                   paletteRule("Empty", TriggerKind::keySequence(";e"))};
    every.workspaces = {paletteWorkspace("Desk", 2)};
    every.snippets = {paletteSnippet(";s", "Sig", "x")};
    for (ClipboardItemKind kind : allCases<ClipboardItemKind>()) every.clipboard.push_back(paletteEntry("x", kind));
    std::vector<QuickPaletteItem> items = every.items();
    // Every action a rule's first step can hold.
    for (SnapLayout layout : allCases<SnapLayout>())
        items.push_back({"", "", "", std::string(ActionKind::snapWindow(layout).sfSymbol()), {}, {}, {}});
    for (SystemCommand command : allCases<SystemCommand>())
        items.push_back({"", "", "", std::string(ActionKind::systemCommand(command).sfSymbol()), {}, {}, {}});
    for (const QuickPaletteItem& item : items)
        EXPECT_NE(SymbolIcons::resolve(item.sfSymbol).source, SymbolIcons::Source::missing) << item.sfSymbol;

    show();
    for (QWidget* control : std::vector<QWidget*>{&view().searchField(), &view().closeButton(), &view().resultList(),
                                                   &view().countLabel(), &view().hintLabel()})
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
    for (QWidget* child : view().findChildren<QWidget*>()) {
        if (qobject_cast<QAbstractButton*>(child) || qobject_cast<QLineEdit*>(child) ||
            qobject_cast<QAbstractItemView*>(child) || qobject_cast<KeycapBadge*>(child) ||
            qobject_cast<CVNLogoView*>(child)) {
            EXPECT_FALSE(child->accessibleName().isEmpty()) << child->metaObject()->className();
        }
    }
    EXPECT_EQ(view().closeButton().accessibleName(), "Close the palette");
    language.setLanguage(AppLanguage::tr);
    show();
    EXPECT_EQ(view().closeButton().accessibleName(), "Paleti kapat");
    EXPECT_EQ(view().searchField().placeholderText(), "Kural, pencere, pano, snippet ve aksiyon ara…");
    EXPECT_EQ(view().countLabel().text(), "24 sonuç");
}

TEST_F(QuickPaletteViewTest, WithoutACompositorItIsAnOpaqueCardCutToItsShape) {
    show();
    const QImage plain = view().render({.translucent = false, .scheme = ColorScheme::dark});
    EXPECT_TRUE(test::onlyOpaqueOrClear(plain));
    EXPECT_EQ(qAlpha(plain.pixel(0, 0)), 0) << "the rounded corner stays out";
    EXPECT_EQ(qAlpha(plain.pixel(320, 210)), 255);
    EXPECT_FALSE(view().isShaped());
    windowSystem.setCompositing(false);
    EXPECT_TRUE(view().isShaped());
    EXPECT_FALSE(view().mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(view().mask().contains(QPoint(320, 210)));
    windowSystem.setCompositing(true);
}

// Mixed rows: rules with chords, a workspace, a snippet, history entries of several kinds, layouts, commands.
TEST_F(QuickPaletteViewTest, Pictures) {
    const KeyboardShortcutSpec ctrlAltD{2, CVNModifierFlags::command | CVNModifierFlags::option, "D", {}};
    edit([&](CVNConfiguration& c) {
        c.rules = {paletteRule("Deploy staging", TriggerKind::keyboardShortcut(ctrlAltD),
                               {ActionKind::shellScript("make deploy", "/bin/sh")}),
                   paletteRule("Toplantı notları", TriggerKind::keySequence(";tn"),
                               {ActionKind::launchApp("org.gnome.TextEditor", "Text Editor", {})})};
        c.workspaceSnapshots = {paletteWorkspace("Coding desk", 3)};
        c.snippets = {paletteSnippet(";imza", "İmza — Saygılarımla", "Saygılarımla,\n{{date}}")};
    });
    ClipboardEntry pinned = paletteEntry("ssh deploy@staging.example.org", ClipboardItemKind::text, "Terminal", true);
    state->setClipboardEntries({pinned, paletteEntry("#6366F1", ClipboardItemKind::color, "Inkscape"),
                                paletteEntry("Screenshot 14:02", ClipboardItemKind::image, "Screenshot"),
                                paletteEntry("Çarşamba toplantısı\nsaat 14:00", ClipboardItemKind::rtf, "Writer")});
    executor.runUntilIdle();
    const std::pair<const char*, const char*> queries[] = {{"open", ""}, {"mixed", "s"}, {"layouts", "half"}};
    for (AppLanguage lang : {AppLanguage::en, AppLanguage::tr}) {
        language.setLanguage(lang);
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            test::applyPanelScheme(view(), scheme);
            for (bool composited : {true, false}) {
                windowSystem.setCompositing(composited);
                for (const auto& [name, query] : queries) {
                    show();
                    type(query);
                    key(Qt::Key_Down);
                    const std::string suffix = std::string(name) + "-" + (lang == AppLanguage::tr ? "tr" : "en") +
                                               "-" + test::schemeName(scheme) + "-" +
                                               (composited ? "composited" : "plain");
                    const QImage picture = view().grab().toImage();
                    EXPECT_EQ(picture.size(), QSize(640, 420));
                    // The footer's hint is whole in either language, even at the first paint after a change.
                    const auto* hints = view().findChild<QLabel*>("palette-hints");
                    ASSERT_NE(hints, nullptr);
                    EXPECT_GE(hints->width(), hints->sizeHint().width()) << suffix;
                    test::saveImage(picture, "palette-" + suffix);
                    test::saveImage(test::over(picture, test::backdrop(picture.size(), scheme)),
                                    "palette-" + suffix + "-over");
                    twin().orderOut();
                    executor.runUntilIdle();
                }
            }
        }
    }
    windowSystem.setCompositing(true);
}

}  // namespace
}  // namespace cvn

// The rule editor sheet opened from a window of the test's own: the fields as typed and as stored, edits that reach
// their rule by id whatever the store did meanwhile, the not-found view that can be closed, the three ways out, and
// pictures of the editor, a test run and the not-found view in both languages and schemes.
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "AuthoringTestSupport.hpp"
#include "Corvane/App/Authoring/RuleEditorModel.hpp"
#include "Corvane/Authoring/PipelineStepRow.hpp"
#include "Corvane/Authoring/RuleEditorView.hpp"
#include "Corvane/Authoring/ShortcutRecorderView.hpp"
#include "Corvane/Authoring/TriggerPickerSection.hpp"
#include "Corvane/Authoring/VisualPipelineEditorView.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/SegmentedControl.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::processEventsUntil;
// The suite bears the sheet's name; inside it the sheet is Sheet.
using Sheet = cvn::RuleEditorView;

struct RuleEditorView : test::AuthoringTest {
    TriggerRule a = test::ruleWithSteps("A", {ActionKind::delay(100)});
    TriggerRule b = test::ruleWithSteps(
        "B", {ActionKind::typeText("first"), ActionKind::typeText("second"), ActionKind::delay(300)});
    std::unique_ptr<QWidget> window;
    QPointer<Sheet> sheet;

    // The test window, and the sheet opened over it on the rule.
    // A second sheet of one test replaces the rules in the same store.
    Sheet& open(std::vector<TriggerRule> rules, Uuid id, ColorScheme scheme = ColorScheme::light) {
        if (state)
            edit([&](CVNConfiguration& c) { c.rules = std::move(rules); });
        else
            withRules(std::move(rules));
        window = std::make_unique<QWidget>();
        window->setWindowTitle("Test window");
        window->resize(900, 760);
        test::applyPageScheme(*window, scheme);
        window->show();
        sheet = new Sheet(RuleEditorModel::create(*state, id), window.get());
        test::applyPageScheme(*sheet, scheme);
        sheet->open();
        QApplication::setActiveWindow(sheet);
        return *sheet;
    }
    void TearDown() override {
        delete sheet.data();
        window.reset();
        executor.advance(10s);
        test::AuthoringTest::TearDown();
    }
    const TriggerRule& stored(const Uuid& id) const {
        for (const TriggerRule& rule : store->configuration().rules)
            if (rule.id == id) return rule;
        throw std::runtime_error("no rule with that id");
    }
    static void type(QLineEdit* field, const QString& text) {
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    // Ends a field's editing as the focus leaving it does.
    void leave(QLineEdit* field) {
        sheet->doneButton()->setFocus();
        if (field->hasFocus()) emit field->editingFinished();
    }
};

TEST_F(RuleEditorView, AWindowModalSheetOfFixedSizeOverItsWindow) {
    Sheet& view = open({a, b}, b.id);
    EXPECT_EQ(view.windowModality(), Qt::WindowModal);
    EXPECT_EQ(view.size(), QSize(720, 640));
    EXPECT_EQ(view.minimumSize(), view.maximumSize());
    EXPECT_EQ(view.parentWidget(), window.get());
    EXPECT_TRUE(view.showsEditor());
    EXPECT_EQ(view.titleLabel()->text(), "Edit Rule & Action Pipeline");
    EXPECT_EQ(view.doneButton()->text(), "Done");
    EXPECT_EQ(view.nameField()->text(), "B");
    EXPECT_EQ(view.nameField()->placeholderText(), "Rule Name");
    EXPECT_TRUE(view.showHUDToggle()->isChecked());
    EXPECT_EQ(view.scopeControl()->currentIndex(), 0);
    EXPECT_FALSE(view.bundleField()->isVisibleTo(&view));
    EXPECT_EQ(view.pipeline()->rows().size(), 3u);
    for (QPushButton* button : view.findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->autoDefault()) << button->text().toStdString();
        EXPECT_FALSE(button->isDefault()) << button->text().toStdString();
    }
}

TEST_F(RuleEditorView, TheApplicationsAreStoredAsTypedAndShownAsAListOnceTheTypingEnds) {
    Sheet& view = open({a, b}, b.id);
    QTest::mouseClick(view.scopeControl()->segment(1), Qt::LeftButton);
    EXPECT_EQ(stored(b.id).context.scope, AppContext::Scope::specificApps);
    ASSERT_TRUE(view.bundleField()->isVisibleTo(&view));
    type(view.bundleField(), " com.a , ,com.b,, ");
    EXPECT_EQ(stored(b.id).context.bundleIdentifiers, (std::vector<std::string>{"com.a", "com.b"}));
    EXPECT_EQ(view.bundleField()->text(), " com.a , ,com.b,, ") << "typing is not disturbed";
    leave(view.bundleField());
    EXPECT_EQ(view.bundleField()->text(), "com.a, com.b");

    // Specific → Global → Specific keeps the list.
    QTest::mouseClick(view.scopeControl()->segment(0), Qt::LeftButton);
    EXPECT_FALSE(view.bundleField()->isVisibleTo(&view));
    EXPECT_EQ(stored(b.id).context.bundleIdentifiers, (std::vector<std::string>{"com.a", "com.b"}));
    QTest::mouseClick(view.scopeControl()->segment(1), Qt::LeftButton);
    EXPECT_TRUE(view.bundleField()->isVisibleTo(&view));
    EXPECT_EQ(view.bundleField()->text(), "com.a, com.b");

    view.bundleField()->selectAll();
    type(view.bundleField(), ", , ,");
    EXPECT_TRUE(stored(b.id).context.bundleIdentifiers.empty());
    leave(view.bundleField());
    EXPECT_EQ(view.bundleField()->text(), "");
}

TEST_F(RuleEditorView, AClearedTitleStoresNoneAndBlanksAreStoredAsTyped) {
    Sheet& view = open({a, b}, b.id);
    type(view.titlePatternField(), "  ");
    EXPECT_EQ(stored(b.id).context.windowTitleRegex, std::optional<std::string>("  "));
    EXPECT_EQ(view.titlePatternField()->text(), "  ");
    QTest::keyClick(view.titlePatternField(), Qt::Key_Backspace);
    QTest::keyClick(view.titlePatternField(), Qt::Key_Backspace);
    EXPECT_EQ(stored(b.id).context.windowTitleRegex, std::nullopt);
    type(view.titlePatternField(), "^Inbox (");
    EXPECT_EQ(stored(b.id).context.windowTitleRegex, std::optional<std::string>("^Inbox ("));
}

TEST_F(RuleEditorView, TypingKeepsTheCursorAndReturnClosesNothing) {
    Sheet& view = open({a, b}, b.id);
    view.nameField()->setFocus();
    view.nameField()->setCursorPosition(0);
    QTest::keyClicks(view.nameField(), "Rule ");
    EXPECT_EQ(stored(b.id).name, "Rule B");
    EXPECT_EQ(view.nameField()->cursorPosition(), 5);
    QTest::keyClick(view.nameField(), Qt::Key_Return);
    EXPECT_TRUE(view.isVisible());
    QTest::mouseClick(view.showHUDToggle(), Qt::LeftButton, {}, {8, view.showHUDToggle()->height() / 2});
    EXPECT_FALSE(stored(b.id).showHUDFeedback);
    EXPECT_EQ(stored(a.id), a);
}

TEST_F(RuleEditorView, EditsReachTheirRuleAndStepByIdWhateverTheStoreDidMeanwhile) {
    // B first: the place the sheet first drew it at is 0, which another rule takes below.
    Sheet& view = open({b, a}, b.id);
    // Through the store, with the sheet open: a rule comes before B (a preset pack), A goes (a sync pull).
    const TriggerRule arrived = test::ruleWithSteps("Arrived", {ActionKind::delay(5), ActionKind::delay(6)});
    edit([&](CVNConfiguration& c) { c.rules.insert(c.rules.begin(), arrived); });
    edit([&](CVNConfiguration& c) { std::erase_if(c.rules, [&](const TriggerRule& r) { return r.id == a.id; }); });
    ASSERT_EQ(store->configuration().rules[0].id, arrived.id);
    ASSERT_EQ(store->configuration().rules[1].id, b.id);

    view.nameField()->setFocus();
    view.nameField()->end(false);
    QTest::keyClicks(view.nameField(), "x");
    EXPECT_EQ(stored(b.id).name, "Bx");
    EXPECT_EQ(stored(arrived.id), arrived);

    PipelineStepRow* first = view.pipeline()->rowFor(b.steps[0].id);
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(first->moveDownButton(), Qt::LeftButton);
    const std::vector<ActionStep>& steps = stored(b.id).steps;
    EXPECT_EQ(steps[0].id, b.steps[1].id);
    EXPECT_EQ(steps[1].id, b.steps[0].id);
    EXPECT_EQ(steps[2].id, b.steps[2].id);
    EXPECT_EQ(stored(arrived.id), arrived);

    // B goes: the sheet says so, and Done closes it.
    edit([&](CVNConfiguration& c) { std::erase_if(c.rules, [&](const TriggerRule& r) { return r.id == b.id; }); });
    EXPECT_FALSE(view.showsEditor());
    EXPECT_EQ(view.notFoundLabel()->text(), "Rule not found");
    ASSERT_TRUE(view.notFoundDoneButton()->isVisible());
    EXPECT_EQ(view.notFoundDoneButton()->text(), "Done");
    QTest::mouseClick(view.notFoundDoneButton(), Qt::LeftButton);
    EXPECT_FALSE(view.isVisible());
    EXPECT_TRUE(view.model().isClosed());
    EXPECT_EQ(store->configuration().rules.size(), 1u);
}

TEST_F(RuleEditorView, ASheetOnARuleThatIsGoneClosesWithEscapeAndWithTheWindow) {
    for (const char* way : {"escape", "window"}) {
        SCOPED_TRACE(way);
        Sheet& view = open({a}, Uuid::random());
        EXPECT_FALSE(view.showsEditor());
        if (std::string_view(way) == "escape")
            QTest::keyClick(&view, Qt::Key_Escape);
        else
            view.close();
        EXPECT_FALSE(view.isVisible());
        EXPECT_TRUE(view.model().isClosed());
        delete sheet.data();
        window.reset();
    }
}

TEST_F(RuleEditorView, DoneEscapeAndTheWindowsCloseEachEndARecording) {
    b.trigger = TriggerKind::keyboardShortcut(
        {3, CVNModifierFlags::control | CVNModifierFlags::option, "F", KeyPressMode::singlePress});
    for (const char* way : {"done", "escape", "window"}) {
        SCOPED_TRACE(way);
        Sheet& view = open({a, b}, b.id);
        ShortcutRecorderView* recorder = view.triggerPicker()->recorder();
        ASSERT_NE(recorder, nullptr);
        QTest::mouseClick(recorder, Qt::LeftButton);
        ASSERT_TRUE(state->shortcutCaptures().isCapturing());
        const std::string_view chosen(way);
        if (chosen == "done") {
            QTest::mouseClick(view.doneButton(), Qt::LeftButton);
        } else if (chosen == "escape") {
            // Escape to the listening recorder only stops it; the sheet stays.
            test::sendKey(*recorder, test::kScanEscape, Qt::Key_Escape);
            EXPECT_FALSE(state->shortcutCaptures().isCapturing());
            EXPECT_TRUE(view.isVisible());
            QTest::mouseClick(recorder, Qt::LeftButton);
            ASSERT_TRUE(state->shortcutCaptures().isCapturing());
            view.nameField()->setFocus();
            QTest::keyClick(view.nameField(), Qt::Key_Escape);
        } else {
            view.close();
        }
        EXPECT_FALSE(view.isVisible());
        EXPECT_FALSE(state->shortcutCaptures().isCapturing());
        EXPECT_EQ(stored(b.id).trigger, b.trigger);
        delete sheet.data();
        window.reset();
    }
}

TEST_F(RuleEditorView, TheTestRunGoesOnWhenTheSheetCloses) {
    b.steps = {{Uuid::random(), true, ActionKind::showHUD("one")},
               {Uuid::random(), true, ActionKind::delay(500)},
               {Uuid::random(), true, ActionKind::showHUD("two")}};
    Sheet& view = open({a, b}, b.id);
    QTest::mouseClick(view.pipeline()->testButton(), Qt::LeftButton);
    executor.runUntilIdle();
    EXPECT_EQ(view.pipeline()->testButton()->text(), "Running…");
    QTest::mouseClick(view.doneButton(), Qt::LeftButton);
    delete sheet.data();
    executor.advance(600ms);
    ASSERT_EQ(panels.hud->shows.size(), 2u);
    EXPECT_EQ(panels.hud->shows[1].title, "two");
}

TEST_F(RuleEditorView, EveryInputControlHasAName) {
    b.trigger = TriggerKind::keyboardShortcut({3, CVNModifierFlags::command, "F", KeyPressMode::singlePress});
    b.context.scope = AppContext::Scope::specificApps;
    b.steps = {};
    for (auto action : {ActionKind::typeText("t"), ActionKind::shellScript("ls", "/bin/zsh"),
                        ActionKind::appleScript("beep"), ActionKind::openURL("https://www.debian.org"),
                        ActionKind::delay(250), ActionKind::setVariable("env", "prod")})
        b.steps.push_back({Uuid::random(), true, action});
    Sheet& view = open({a, b}, b.id);
    int named = 0;
    for (QWidget* control : view.findChildren<QWidget*>()) {
        const bool input = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
                           qobject_cast<QAbstractSlider*>(control) || qobject_cast<SegmentedControl*>(control);
        if (!input || !control->isVisibleTo(&view)) continue;
        EXPECT_FALSE(control->accessibleName().isEmpty())
            << control->metaObject()->className() << " " << control->objectName().toStdString();
        ++named;
    }
    EXPECT_GT(named, 30);
    EXPECT_EQ(view.scopeControl()->accessibleName(), "Scope");
    EXPECT_EQ(view.nameField()->accessibleName(), "Rule Name");
    EXPECT_EQ(view.showHUDToggle()->accessibleName(), "Show Glass HUD Feedback on Trigger");
}

// ---- Pictures ----

std::vector<ActionStep> everyInlineKind() {
    std::vector<ActionStep> steps;
    for (auto action :
         {ActionKind::typeText("Hello from Corvane"), ActionKind::shellScript("echo 'CVN ran'", "/bin/zsh"),
          ActionKind::appleScript("beep"), ActionKind::openURL("https://www.debian.org"), ActionKind::delay(275),
          ActionKind::setVariable("env", "prod"), ActionKind::snapWindow(SnapLayout::leftHalf)})
        steps.push_back({Uuid::random(), true, action});
    return steps;
}

struct Look {
    AppLanguage language;
    ColorScheme scheme;
};
constexpr Look kLooks[] = {{AppLanguage::en, ColorScheme::light},
                           {AppLanguage::en, ColorScheme::dark},
                           {AppLanguage::tr, ColorScheme::light},
                           {AppLanguage::tr, ColorScheme::dark}};

std::string lookName(const std::string& base, const Look& look) {
    return base + "-" + test::languageName(look.language) + "-" + test::schemeName(look.scheme);
}

// The sheet as shown, and once more tall enough for its whole column.
void savePictures(Sheet& view, const std::string& name) {
    // The layouts the last changes asked for are done first, as the event loop does before it paints.
    QCoreApplication::processEvents();
    test::saveArtefact(view, "authoring", name);
    if (!view.showsEditor()) return;
    const int whole =
        view.scrollArea()->widget()->sizeHint().height() + view.height() - view.scrollArea()->viewport()->height();
    view.setFixedSize(RuleEditorModel::kWidth, std::max(whole, RuleEditorModel::kHeight));
    QCoreApplication::processEvents();
    test::saveArtefact(view, "authoring", name + "-whole");
    view.setFixedSize(RuleEditorModel::kWidth, RuleEditorModel::kHeight);
}

TEST_F(RuleEditorView, PicturesOfTheEditorWithEveryInlineKind) {
    for (const Look& look : kLooks) {
        b.trigger = TriggerKind::keyboardShortcut(
            {38, CVNModifierFlags::command | CVNModifierFlags::option, "J", KeyPressMode::singlePress});
        b.context.scope = AppContext::Scope::specificApps;
        b.context.bundleIdentifiers = {"firefox", "org.gnome.Nautilus"};
        b.steps = everyInlineKind();
        b.steps[3].isEnabled = false;
        Sheet& view = open({a, b}, b.id, look.scheme);
        setLanguage(look.language);
        EXPECT_EQ(view.pipeline()->rows().size(), 7u);
        savePictures(view, lookName("editor", look));
        delete sheet.data();
        window.reset();
    }
}

TEST_F(RuleEditorView, PicturesOfATestRun) {
    for (const Look& look : kLooks) {
        b.steps = {{Uuid::random(), true, ActionKind::showHUD("Done!")},
                   {Uuid::random(), false, ActionKind::typeText("skipped")},
                   {Uuid::random(), true, ActionKind::delay(1000)},
                   {Uuid::random(), true, ActionKind::typeText("after the wait")}};
        Sheet& view = open({a, b}, b.id, look.scheme);
        setLanguage(look.language);
        QTest::mouseClick(view.pipeline()->testButton(), Qt::LeftButton);
        executor.runUntilIdle();
        const auto rows = view.pipeline()->rows();
        EXPECT_TRUE(rows[0]->marker()->showsCheckMark());
        EXPECT_FALSE(rows[1]->marker()->showsCheckMark());
        EXPECT_TRUE(rows[2]->marker()->showsCheckMark());
        EXPECT_FALSE(rows[3]->marker()->showsCheckMark());
        EXPECT_FALSE(view.pipeline()->testButton()->isEnabled());
        view.scrollArea()->ensureWidgetVisible(view.pipeline());
        savePictures(view, lookName("editor-running", look));
        delete sheet.data();
        window.reset();
        executor.advance(2s);
    }
}

TEST_F(RuleEditorView, PicturesOfTheNotFoundView) {
    for (const Look& look : kLooks) {
        Sheet& view = open({a, b}, b.id, look.scheme);
        setLanguage(look.language);
        edit([&](CVNConfiguration& c) { c.rules.pop_back(); });
        EXPECT_FALSE(view.showsEditor());
        savePictures(view, lookName("editor-not-found", look));
        delete sheet.data();
        window.reset();
    }
}

}  // namespace
}  // namespace cvn

// The step pipeline card on the simulated desktop: steps added from the menu, switched, moved, deleted and edited by
// the row that shows them, the test run's marks, the delay slider, and the names and symbols a person meets.
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "AuthoringTestSupport.hpp"
#include "Corvane/App/Authoring/RuleEditorModel.hpp"
#include "Corvane/Authoring/PipelineStepRow.hpp"
#include "Corvane/Authoring/StepInlineEditor.hpp"
#include "Corvane/Authoring/VisualPipelineEditorView.hpp"
#include "Corvane/Kit/HelpComponents.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::processEventsUntil;
using InlineKind = PipelineEditorModel::InlineKind;

struct PipelineEditor : test::AuthoringTest {
    std::shared_ptr<RuleEditorModel> model;
    VisualPipelineEditorView* card = nullptr;
    std::unique_ptr<test::PageHost> host;

    void open(std::vector<ActionKind> actions = {}, ColorScheme scheme = ColorScheme::light) {
        TriggerRule rule = test::ruleWithSteps("Edited", std::move(actions));
        rule.id = ruleID;
        withRules({rule});
        model = RuleEditorModel::create(*state, ruleID);
        showCard(scheme);
    }
    void showCard(ColorScheme scheme) {
        host.reset();
        card = new VisualPipelineEditorView(model->pipeline());
        host = std::make_unique<test::PageHost>(card, scheme);
        host->setFixedWidth(680);
        host->show();
    }
    void TearDown() override {
        host.reset();
        model.reset();
        // A run still going ends before the state does.
        executor.advance(10s);
        test::AuthoringTest::TearDown();
    }
    std::vector<ActionStep> steps() const { return store->configuration().rules.at(0).steps; }
    static QAction* find(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions())
            if (action->text() == text) return action;
        ADD_FAILURE() << "no menu item " << text.toStdString();
        return nullptr;
    }
    void add(const QString& entry) { find(card->addStepMenu(), entry)->trigger(); }
    PipelineStepRow& row(std::size_t index) const { return *card->rows().at(index); }
    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
};

TEST_F(PipelineEditor, AnEmptyListSaysSoAndCannotBeTested) {
    open();
    EXPECT_TRUE(card->emptyLabel()->isVisible());
    EXPECT_EQ(card->emptyLabel()->text(), "No action steps yet. Click '+ Add Step' to build a sequence.");
    EXPECT_FALSE(card->testButton()->isEnabled());
    EXPECT_TRUE(card->rows().empty());
    add("Type Text");
    EXPECT_FALSE(card->emptyLabel()->isVisible());
    EXPECT_TRUE(card->testButton()->isEnabled());
    test::saveArtefact(*host, "authoring", "pipeline-one-step");
}

TEST_F(PipelineEditor, ThreeStepsWithTheMiddleOneOffTestMarksTheFirstAndTheThird) {
    open();
    add("Show HUD Banner");
    add("Delay (250 ms)");
    add("Type Text");
    ASSERT_EQ(card->rows().size(), 3u);
    click(row(1).enabledSwitch());
    EXPECT_FALSE(steps()[1].isEnabled);
    EXPECT_TRUE(steps()[0].isEnabled);
    EXPECT_FALSE(row(1).enabledSwitch()->value());

    click(card->testButton());
    EXPECT_EQ(card->testButton()->text(), "Running…");
    EXPECT_FALSE(card->testButton()->isEnabled());
    ASSERT_TRUE(processEventsUntil([&] {
        executor.advance(50ms);
        return card->testButton()->isEnabled();
    }));
    EXPECT_EQ(card->testButton()->text(), "Test Pipeline");
    EXPECT_TRUE(row(0).marker()->showsCheckMark());
    EXPECT_FALSE(row(1).marker()->showsCheckMark());
    EXPECT_EQ(row(1).marker()->number(), 2u);
    EXPECT_TRUE(row(2).marker()->showsCheckMark());
    EXPECT_EQ(panels.hud->shows.size(), 1u);
    test::saveArtefact(*host, "authoring", "pipeline-tested-middle-off");
}

TEST_F(PipelineEditor, OneStepCannotMoveAndTheMiddleOfThreeMovesBothWays) {
    open({ActionKind::delay(100)});
    EXPECT_FALSE(row(0).moveUpButton()->isEnabled());
    EXPECT_FALSE(row(0).moveDownButton()->isEnabled());
    add("Delay (250 ms)");
    add("Set Variable");
    EXPECT_FALSE(row(0).moveUpButton()->isEnabled());
    EXPECT_TRUE(row(0).moveDownButton()->isEnabled());
    EXPECT_TRUE(row(1).moveUpButton()->isEnabled());
    EXPECT_TRUE(row(1).moveDownButton()->isEnabled());
    EXPECT_TRUE(row(2).moveUpButton()->isEnabled());
    EXPECT_FALSE(row(2).moveDownButton()->isEnabled());

    const std::vector<ActionStep> before = steps();
    PipelineStepRow* middle = &row(1);
    click(middle->moveUpButton());
    EXPECT_EQ(steps()[0].id, before[1].id);
    EXPECT_EQ(steps()[1].id, before[0].id);
    // The row went with its step and keeps showing it.
    EXPECT_EQ(&row(0), middle);
    EXPECT_EQ(middle->marker()->number(), 1u);
    click(middle->moveDownButton());
    click(middle->moveDownButton());
    EXPECT_EQ(steps()[2].id, before[1].id);
    EXPECT_FALSE(middle->moveDownButton()->isEnabled());

    click(row(0).deleteButton());
    ASSERT_EQ(steps().size(), 2u);
    EXPECT_EQ(steps()[0].id, before[2].id);
    EXPECT_TRUE(processEventsUntil([&] { return card->rows().size() == 2u; }));
}

TEST_F(PipelineEditor, TheBranchAddsOneRowWithNoInlineFields) {
    open();
    add("If / Else Dark Mode Branch");
    ASSERT_EQ(card->rows().size(), 1u);
    EXPECT_EQ(row(0).summary(), "If / Else Branch");
    EXPECT_EQ(row(0).inlineEditor()->kind(), InlineKind::none);
    EXPECT_FALSE(row(0).inlineEditor()->isVisibleTo(&row(0)));
    EXPECT_TRUE(row(0).inlineEditor()->textFields().empty());
    ASSERT_EQ(steps().size(), 1u);
    EXPECT_TRUE(steps()[0].action.is<ActionKind::Conditional>());
}

TEST_F(PipelineEditor, AStoredDelayOf275ShowsAsStoredAndTheSliderWritesMultiplesOfFifty) {
    open({ActionKind::delay(275)});
    StepInlineEditor& editor = *row(0).inlineEditor();
    ASSERT_NE(editor.delaySlider(), nullptr);
    EXPECT_EQ(editor.delayLabel()->text(), "Delay: 275 ms");
    EXPECT_EQ(editor.delaySlider()->value(), 275);
    EXPECT_EQ(row(0).summary(), "Wait 275 ms");

    auto delay = [&] { return steps()[0].action.as<ActionKind::Delay>()->milliseconds; };
    editor.delaySlider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(delay(), 300);
    EXPECT_EQ(editor.delayLabel()->text(), "Delay: 300 ms");
    edit([](CVNConfiguration& c) { c.rules[0].steps[0].action = ActionKind::delay(275); });
    EXPECT_EQ(editor.delaySlider()->value(), 275);
    editor.delaySlider()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(delay(), 250);

    // Wherever the hand puts it, the slider writes a multiple of 50 within 50 to 3000.
    for (int position : {50, 51, 74, 76, 1234, 2999, 3000}) {
        SCOPED_TRACE(position);
        editor.delaySlider()->setValue(position);
        EXPECT_EQ(delay() % 50, 0);
        EXPECT_GE(delay(), 50);
        EXPECT_LE(delay(), 3000);
        EXPECT_EQ(editor.delayLabel()->text(), QString("Delay: %1 ms").arg(delay()));
    }
    editor.delaySlider()->setValue(1234);
    EXPECT_EQ(delay(), 1250);
}

TEST_F(PipelineEditor, EditingTheVariableLeavesItsValueAndTypingKeepsTheCursor) {
    open();
    add("Set Variable");
    StepInlineEditor& editor = *row(0).inlineEditor();
    ASSERT_EQ(editor.textFields().size(), 2u);
    QLineEdit* name = editor.textFields()[0];
    QLineEdit* value = editor.textFields()[1];
    EXPECT_EQ(name->placeholderText(), "Variable");
    EXPECT_EQ(value->placeholderText(), "Value");
    EXPECT_EQ(name->text(), "env");
    QApplication::setActiveWindow(host.get());
    name->setFocus();
    name->setCursorPosition(1);
    QTest::keyClicks(name, "XY");
    EXPECT_EQ(steps()[0].action, ActionKind::setVariable("eXYnv", "prod"));
    EXPECT_EQ(name->text(), "eXYnv");
    EXPECT_EQ(name->cursorPosition(), 3);
    EXPECT_EQ(value->text(), "prod");
    EXPECT_EQ(row(0).summary(), "Set $eXYnv = prod");
}

TEST_F(PipelineEditor, EditingAShellCommandKeepsItsShell) {
    open();
    add("Shell Script (zsh)");
    QLineEdit* command = row(0).inlineEditor()->textFields().at(0);
    EXPECT_EQ(command->placeholderText(), "zsh command");
    EXPECT_EQ(command->font(), kitFont(11, FontWeight::regular, true));
    command->selectAll();
    QTest::keyClicks(command, "touch /tmp/x");
    EXPECT_EQ(steps()[0].action, ActionKind::shellScript("touch /tmp/x", "/bin/zsh"));
}

TEST_F(PipelineEditor, TheMenuHoldsTheTemplatesAndTheTwoSubmenus) {
    open();
    QStringList entries;
    for (QAction* action : card->addStepMenu()->actions()) entries << action->text();
    EXPECT_EQ(entries, (QStringList{"System Command", "Snap Window", "Send Shortcut (Ctrl+C)", "Type Text",
                                    "Shell Script (zsh)", "AppleScript", "Open URL", "Show HUD Banner",
                                    "Delay (250 ms)", "Set Variable", "If / Else Dark Mode Branch"}));
    QMenu* commands = find(card->addStepMenu(), "System Command")->menu();
    QMenu* layouts = find(card->addStepMenu(), "Snap Window")->menu();
    ASSERT_TRUE(commands && layouts);
    EXPECT_EQ(commands->actions().size(), 23);
    EXPECT_EQ(layouts->actions().size(), 19);
    // An ampersand of a name reads as one, not as the mark of a menu key.
    QAction* ocr = find(commands, "Capture && Copy Text (OCR)");
    ASSERT_NE(ocr, nullptr);
    EXPECT_EQ(ocr->iconText(), "Capture & Copy Text (OCR)");
    find(commands, "Toggle Dark Mode")->trigger();
    find(layouts, "Left Half")->trigger();
    add("Send Shortcut (Ctrl+C)");
    EXPECT_EQ(steps()[0].action, ActionKind::systemCommand(SystemCommand::toggleDarkMode));
    EXPECT_EQ(steps()[1].action, ActionKind::snapWindow(SnapLayout::leftHalf));
    EXPECT_EQ(row(2).summary(), "Shortcut: Ctrl+C");
    EXPECT_EQ(card->addStepButton()->text(), "+ Add Step");
}

TEST_F(PipelineEditor, PicturesOfTheOpenMenuWithItsCommandsInBothLanguagesAndSchemes) {
    open({ActionKind::delay(250)});
    for (AppLanguage language : {AppLanguage::en, AppLanguage::tr}) {
        setLanguage(language);
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            showCard(scheme);
            host->setFixedSize(680, 560);
            const std::string suffix = std::string(test::languageName(language)) + "-" + test::schemeName(scheme);
            for (const char* entry : {"System Command", "Snap Window"}) {
                const QImage picture =
                    test::openMenuPicture(*card->addStepButton(), *host, find(card->addStepMenu(), entry));
                const std::string name = entry == std::string_view("Snap Window") ? "snap" : "commands";
                const std::string path =
                    std::string(CVN_ARTEFACT_DIR) + "/authoring/pipeline-menu-" + name + "-" + suffix + ".png";
                EXPECT_TRUE(picture.save(QString::fromStdString(path)));
            }
        }
    }
}

TEST_F(PipelineEditor, TheLanguageChangesTheTitleTheTestButtonAndTheMenuButNotTheLiterals) {
    open();
    setLanguage(AppLanguage::tr);
    EXPECT_EQ(card->titleLabel()->text(), "Görsel Aksiyon Akışı");
    EXPECT_EQ(card->testButton()->text(), "Akışı Test Et");
    EXPECT_EQ(card->addStepButton()->text(), "+ Adım Ekle");
    EXPECT_EQ(card->emptyLabel()->text(), "No action steps yet. Click '+ Add Step' to build a sequence.");
    EXPECT_EQ(card->addStepMenu()->actions().at(3)->text(), "Type Text");
}

TEST_F(PipelineEditor, EverySymbolItNamesIsDrawnAndEveryControlHasAName) {
    open();
    for (const PipelineOps::TemplateEntry& entry : PipelineOps::templates()) {
        if (entry.action) find(card->addStepMenu(), QString::fromStdString(entry.title))->trigger();
        for (const PipelineOps::TemplateItem& item : entry.items)
            EXPECT_TRUE(SymbolIcons::has(item.action.sfSymbol())) << item.label;
    }
    for (std::string_view symbol :
         {PipelineEditorModel::kTitleSymbol, PipelineEditorModel::kTestSymbol, PipelineEditorModel::kReachedSymbol,
          PipelineEditorModel::kMoveUpSymbol, PipelineEditorModel::kMoveDownSymbol, PipelineEditorModel::kDeleteSymbol})
        EXPECT_TRUE(SymbolIcons::has(symbol)) << symbol;
    ASSERT_EQ(card->rows().size(), 9u);
    for (PipelineStepRow* shown : card->rows()) EXPECT_TRUE(SymbolIcons::has(shown->symbol()->name()));
    for (QWidget* control : card->findChildren<QWidget*>()) {
        const bool input = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
                           qobject_cast<QAbstractSlider*>(control);
        if (input && control->isVisibleTo(card)) {
            EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
        }
    }
    EXPECT_EQ(row(0).moveDownButton()->accessibleName(), "Move Step 1 Down");
    EXPECT_EQ(row(1).enabledSwitch()->accessibleName(), "Step 2 On");
    EXPECT_EQ(row(2).deleteButton()->accessibleName(), "Delete Step 3");
}

}  // namespace
}  // namespace cvn

#pragma once
// The rule editor's step pipeline card as plain data (Corvane/Authoring/VisualPipelineEditorView draws it): the
// header with the test button and the add-step menu, one row per step of the rule's top level (marker, switch,
// symbol, summary, the move and delete buttons, the inline fields of the six kinds that have them), or the
// empty-state text.
//
// It keeps no copy of the steps: rows are built from the rule in the document whenever they are asked for, and every
// gesture names its step by id and goes through RuleEdits. The test run belongs to the owner (the rule editor), who
// hands in its state and is called to start one.
//
// Threads: the main executor, for every member.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Foundation/Uuid.hpp"
#include "Corvane/App/Authoring/PipelineOps.hpp"
#include "Corvane/App/Authoring/RuleEdits.hpp"

namespace cvn {

class AppState;

// The owner's test run: the steps it has reached so far and whether it is still going.
struct PipelineRun {
    std::unordered_set<Uuid> executedStepIDs;
    bool isTesting = false;
};

class PipelineEditorModel {
public:
    static constexpr std::string_view kTitleSymbol = "arrow.triangle.branch";
    static constexpr std::string_view kTestSymbol = "play.fill";
    static constexpr std::string_view kReachedSymbol = "checkmark.circle.fill";
    static constexpr std::string_view kMoveUpSymbol = "chevron.up";
    static constexpr std::string_view kMoveDownSymbol = "chevron.down";
    static constexpr std::string_view kDeleteSymbol = "trash";
    // English in every interface language, as the template labels and the placeholders are.
    static constexpr std::string_view kEmptyText = "No action steps yet. Click '+ Add Step' to build a sequence.";

    enum class InlineKind { none, typeText, shellScript, appleScript, openURL, delay, setVariable };

    // One text field under a row.
    struct TextField {
        PipelineOps::Field field;
        std::string placeholder;  // also what a screen reader calls the field
        std::string text;
        bool monospaced = false;
        bool operator==(const TextField&) const = default;
    };
    // The delay's label and slider.
    struct DelayControl {
        std::string label;                                         // "Delay: 275 ms": the stored value, unchanged
        std::int64_t sliderPosition = PipelineOps::kDelayMinimum;  // the stored value within the slider's range
        bool operator==(const DelayControl&) const = default;
    };

    struct Row {
        Uuid id;
        std::size_t number = 1;  // the place from 1, shown until the test run reaches the step
        bool reached = false;    // the current or last test run reached it: a check mark instead of the number
        bool isEnabled = true;
        std::string symbol;
        std::string summary;
        bool canMoveUp = false;
        bool canMoveDown = false;
        InlineKind inlineKind = InlineKind::none;
        std::vector<TextField> textFields;  // in their order; empty but for the text kinds
        std::optional<DelayControl> delay;
        // What a screen reader calls the row's controls ("Step 2 On", "Move Step 2 Up" …).
        std::string switchName, moveUpName, moveDownName, deleteName, sliderName;
        bool operator==(const Row&) const = default;
    };

    // The state must outlive the model, and `run` too; `onTestPipeline` starts the owner's run.
    PipelineEditorModel(AppState& state, Uuid ruleID, const PipelineRun& run, std::function<void()> onTestPipeline);
    ~PipelineEditorModel();
    PipelineEditorModel(const PipelineEditorModel&) = delete;
    PipelineEditorModel& operator=(const PipelineEditorModel&) = delete;

    // The header's texts in the interface language.
    std::string title() const;
    std::string testButtonText() const;
    bool isTestEnabled() const;
    std::string addStepTitle() const;
    const std::vector<PipelineOps::TemplateEntry>& templates() const { return PipelineOps::templates(); }

    // The rows in list order; none for a rule that is gone or has no steps.
    std::vector<Row> rows() const;
    bool isEmpty() const;
    // The row of one step; none when the step is not at the top level of the rule.
    std::optional<Row> row(const Uuid& stepID) const;

    void addStep(const ActionKind& action);
    void moveUp(const Uuid& stepID);
    void moveDown(const Uuid& stepID);
    void remove(const Uuid& stepID);
    void setEnabled(const Uuid& stepID, bool enabled);
    void editText(const Uuid& stepID, PipelineOps::Field field, std::string text);
    // The slider of a delay step moved to a position in milliseconds (PipelineOps::delayForSlider).
    void slideDelay(const Uuid& stepID, std::int64_t position);
    void testPipeline();

    // The owner tells of a change of its run.
    void runChanged();
    // Told after anything shown may have changed: the rule's steps, the run, the interface language.
    [[nodiscard]] ScopedObserver observeChanges(std::function<void()> observer);

    static InlineKind inlineKindOf(const ActionKind& action);

private:
    Row makeRow(const std::vector<ActionStep>& steps, std::size_t index) const;

    AppState& state_;
    RuleEdits edits_;
    const PipelineRun& run_;
    std::function<void()> onTestPipeline_;
    ObserverList<> observers_;
    ScopedObserver storeObserver_;
    ScopedObserver languageObserver_;
};

}  // namespace cvn

#pragma once
// The selection bar's controller and twin: a capsule of text actions just above text the user selected in another
// application. A double click or a drag that ends a selection (SelectionGestureClassifier, on the state's
// monotonic clock) starts a lookup 70 ms later; when the focused element holds usable selected text (never in a
// password field, never in this program) the bar opens beside the pointer (BarPlacement) and hides itself 7 s
// after its latest show. A press outside it, a typed character, its close button and every action hide it; a press
// on it, or within 4 of its edge, is the bar's own and changes nothing. It never takes the focus: the window that
// holds the selection stays active, and it is remembered at the show for the AI card's paste. Its widget is
// Corvane/Panels/SelectionBarView.
//
// Threads: the main executor.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Models/AppLanguage.hpp"
#include "CVNKit/Models/SnippetItem.hpp"
#include "CVNKit/Models/TextSelectionBarConfig.hpp"
#include "Corvane/App/PanelControllers.hpp"
#include "Corvane/App/Panels/PanelTwin.hpp"
#include "Corvane/App/Panels/SelectionGestureClassifier.hpp"

namespace cvn {

class AppState;
class FocusGiveBack;

class SelectionActionBar final : public SelectionActionBarController, public PanelTwin {
public:
    static constexpr Duration kLookupDelay = std::chrono::milliseconds(70);
    static constexpr Duration kAutoHide = std::chrono::seconds(7);
    static constexpr double kOwnPressMargin = 4;

    struct Button {
        TextSelectionActionKind kind;
        std::string title;
        std::string symbol;
        bool operator==(const Button&) const = default;
    };
    // The content's size for these buttons (the widget's metrics); an estimate until the widget sets it.
    using Measure = std::function<Size(const std::vector<Button>& buttons)>;

    // The executor and the screens must outlive the bar.
    SelectionActionBar(Executor& executor, const ScreenProvider& screens, std::weak_ptr<AppState> appState);
    ~SelectionActionBar() override;

    void handleMouseDown(Point eventPoint) override;
    void handleMouseUp(Point eventPoint) override;
    void hide() override;

    void setMeasure(Measure measure) { measure_ = std::move(measure); }
    // A button of the widget.
    void perform(TextSelectionActionKind kind);
    // The close button.
    void close() { hide(); }

    const std::vector<Button>& buttons() const { return buttons_; }
    const std::string& text() const { return text_; }
    std::string closeName() const;
    bool isLookupPending() const { return lookupPending_; }
    const SelectionGestureClassifier& gestures() const { return gestures_; }

    // A trigger suffix no snippet uses: a random free one of 10–99, else of 100–999, else the first free above.
    static std::string freeTriggerSuffix(const std::vector<SnippetItem>& snippets, std::mt19937& random);
    // The subtitle of the copy notice: the character count and " ch".
    static std::string countSubtitle(std::string_view text);

private:
    void lookUp(Point eventPoint);
    void show(std::string text, Point eventPoint, const std::vector<TextSelectionActionKind>& actions);
    bool holds(Point eventPoint) const;

    std::weak_ptr<AppState> appState_;
    Measure measure_;
    SelectionGestureClassifier gestures_;
    std::unique_ptr<FocusGiveBack> focus_;
    std::vector<Button> buttons_;
    std::string text_;
    AppLanguage language_ = AppLanguage::en;
    bool lookupPending_ = false;
    ScopedCancellable lookup_;
    ScopedCancellable autoHide_;
    std::mt19937 random_{std::random_device{}()};
};

}  // namespace cvn

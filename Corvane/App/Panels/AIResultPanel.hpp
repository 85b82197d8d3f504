#pragma once
// The AI card's controller and twin: a 420 × 250 card near a point (the selection bar's), with the task's title, a
// progress line while the service works, then the answer, selectable and scrolling. It never takes the focus, so
// the window that held the selection stays active. Its widget is Corvane/Panels/AiResultCardView.
//
// A run sets the title, clears the text and shows the card at once; the answer arrives later (never cancelled;
// closing the card does not stop it), and only the newest run's answer counts (AiResultModel). Paste writes the
// answer to the pasteboard as plain text, hides the card, and, once the window that held the selection is active
// again (Corvane/App/FocusGiveBack), posts the program's ⌘V (Ctrl+V by the modifier map, with Shift in a
// terminal) 0.08 s later. Copy writes it, says so in a notice and hides the card. Both do nothing while loading or without an answer.
//
// Threads: the main executor.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Task.hpp"
#include "CVNKit/Models/AIConfig.hpp"
#include "CVNKit/Models/AppLanguage.hpp"
#include "Corvane/App/PanelControllers.hpp"
#include "Corvane/App/Panels/AiResultModel.hpp"
#include "Corvane/App/Panels/PanelTwin.hpp"

namespace cvn {

class AppState;
class FocusGiveBack;
enum class AITaskKind;

class AIResultPanel final : public AIResultPanelController, public PanelTwin {
public:
    static constexpr Duration kPasteDelay = std::chrono::milliseconds(80);
    // The answer to a task; the service by default, a test's own otherwise.
    using Performer = std::function<Task<std::string>(AITaskKind, std::string, AIConfig, AppLanguage)>;

    struct Texts {
        std::string paste;
        std::string copy;
        std::string loading;
        std::string closeName;
        std::string resultName;
        bool operator==(const Texts&) const = default;
    };

    // The executor and the screens must outlive the card.
    AIResultPanel(Executor& executor, const ScreenProvider& screens, std::weak_ptr<AppState> appState,
                  Performer performer = {});
    ~AIResultPanel() override;

    void run(AITaskKind task, const std::string& text, std::optional<Point> nearWindowSystemPoint,
             const AccessibilityElement& pasteTarget) override;

    const AiResultModel& model() const { return model_; }
    void paste();
    void copy();
    void close();
    // The user dragged the card (desktop space).
    void userMoved(const Rect& desktopFrame);
    Texts texts() const;
    const FocusGiveBack* focusGiveBack() const { return focus_.get(); }

private:
    static Task<> await(std::weak_ptr<AIResultPanel*> self, Task<std::string> answer, std::uint64_t generation);
    void writeResult(AppState& state);

    std::weak_ptr<AppState> appState_;
    Performer performer_;
    AiResultModel model_;
    std::unique_ptr<FocusGiveBack> focus_;
    ScopedCancellable pasteChord_;
    std::shared_ptr<AIResultPanel*> self_ = std::make_shared<AIResultPanel*>(this);
};

}  // namespace cvn

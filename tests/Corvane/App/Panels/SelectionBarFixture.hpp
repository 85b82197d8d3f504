#pragma once
// The selection bar, the AI card and the app bar on the simulated desktop: an editor in front whose text field
// holds a selection, two screens (A 1440 × 900 with a 25 tall strip out of its usable frame at the top, B to its
// right), virtual time, and a stand-in AI service whose answers come after the delays a test gives.
#include <chrono>
#include <deque>
#include <memory>
#include <string>

#include "CVNKit/Foundation/Task.hpp"
#include "CVNKit/Services/Text/AITextService.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/App/Panels/AIResultPanel.hpp"
#include "Corvane/App/Panels/PanelTestSupport.hpp"
#include "Corvane/App/Panels/SelectionActionBar.hpp"

namespace cvn::test {

using namespace std::chrono_literals;

struct FakeAnswer {
    Duration delay;
    std::string text;
};

inline Task<std::string> fakeAnswer(Duration delay, std::string text) {
    bool slept = co_await sleepFor(delay, ClockKind::continuous);
    static_cast<void>(slept);
    co_return text;
}

struct SelectionBarTest : AppStateTest {
    FakeScreens screens = twoScreens();
    std::unique_ptr<SelectionActionBar> bar;
    AIResultPanel* card = nullptr;
    std::deque<FakeAnswer> answers;
    std::vector<std::string> asked;
    ProcessId editor = 0;
    AccessibilityElement window;

    void SetUp() override {
        panels.aiPanelMaker = [this](std::weak_ptr<AppState> state) {
            auto made = std::make_unique<AIResultPanel>(
                executor, screens, std::move(state),
                [this](AITaskKind, std::string text, AIConfig, AppLanguage) -> Task<std::string> {
                    asked.push_back(text);
                    FakeAnswer answer = answers.empty() ? FakeAnswer{0ms, "answer"} : answers.front();
                    if (!answers.empty()) answers.pop_front();
                    return fakeAnswer(answer.delay, answer.text);
                });
            card = made.get();
            return made;
        };
        editor = desktop.launch({ApplicationIdentity{"org.example.Editor", "Editor"}});
        window = desktop.openWindow(editor, {"Notes", {{100, 100}, {800, 600}}});
        desktop.bringToFront(editor);
        makeStore();
        edit([](CVNConfiguration& c) {
            c.textSelectionBarConfig.isEnabled = true;
            c.snippets.clear();
        });
        makeState();
        bar = std::make_unique<SelectionActionBar>(executor, screens, state);
        executor.runUntilIdle();
    }
    void TearDown() override {
        bar.reset();
        AppStateTest::TearDown();
    }
    void select(const std::string& text) {
        desktop.focus(editor, sim::SimulatedFocus{std::string(AXNames::textFieldRole), text, text});
        executor.runUntilIdle();
    }
    // A drag from `from` to `to`, event space.
    void drag(Point from, Point to) {
        bar->handleMouseDown(from);
        bar->handleMouseUp(to);
    }
    // A selection of `text` made by a drag ending at `at`, and the lookup's wait.
    void showBar(const std::string& text, Point at = {700, 500}) {
        select(text);
        drag({at.x - 40, at.y}, at);
        executor.advance(SelectionActionBar::kLookupDelay);
        executor.runUntilIdle();
    }
    // The bar's frame in event space (A is the primary at the desktop's origin).
    Rect barFrame() const { return bar->panel().frame(); }
};

}  // namespace cvn::test

#include "CVNKit/Input/KeyboardEngine.hpp"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Foundation/Task.hpp"

namespace cvn {

namespace KeyboardMatcher {

namespace {

constexpr KeyPressMode kPressModes[] = {KeyPressMode::singlePress, KeyPressMode::doubleTap, KeyPressMode::longPress};

// The first rule at `positions` whose context applies.
const TriggerRule* firstApplying(const std::vector<std::uint32_t>& positions, const RuleSet& rules,
                                 const RuleSet::ContextTest& applies) {
    const std::optional<std::uint32_t> position = applies.first(positions);
    return position ? &rules[*position] : nullptr;
}

}  // namespace

std::vector<const TriggerRule*> matchRules(std::uint16_t keyCode, CVNModifierFlags modifiers, const RuleSet& rules,
                                           const ContextSnapshot& context) {
    const RuleSet::ContextTest applies = rules.contextTest(context);
    std::vector<std::uint32_t> positions;
    for (bool appSpecific : {true, false}) {
        for (KeyPressMode mode : kPressModes) {
            const RuleSet::Bucket& bucket = rules.chordRules(keyCode, modifiers, mode);
            for (std::uint32_t position : appSpecific ? bucket.appSpecific : bucket.global)
                if (applies(position)) positions.push_back(position);
        }
        if (!positions.empty()) break;
    }
    std::sort(positions.begin(), positions.end());
    std::vector<const TriggerRule*> matched;
    matched.reserve(positions.size());
    for (std::uint32_t position : positions) matched.push_back(&rules[position]);
    return matched;
}

PressModeRules pressModeRules(std::uint16_t keyCode, CVNModifierFlags modifiers, const RuleSet& rules,
                              const ContextSnapshot& context) {
    const RuleSet::Bucket* buckets[3];
    bool anyRule = false;
    for (std::size_t i = 0; i < 3; ++i) {
        buckets[i] = &rules.chordRules(keyCode, modifiers, kPressModes[i]);
        anyRule = anyRule || !buckets[i]->empty();
    }
    PressModeRules found;
    if (!anyRule) return found;
    const RuleSet::ContextTest applies = rules.contextTest(context);
    // App-specific rules first: if any applies, the global ones play no part.
    for (bool appSpecific : {true, false}) {
        const TriggerRule** slots[3] = {&found.singlePress, &found.doubleTap, &found.longPress};
        for (std::size_t i = 0; i < 3; ++i)
            *slots[i] =
                firstApplying(appSpecific ? buckets[i]->appSpecificFor(context) : buckets[i]->global, rules, applies);
        if (!found.empty()) break;
    }
    return found;
}

std::vector<InterestItem> interest(const RuleSet& rules) {
    std::vector<InterestItem> items;
    for (const TriggerRule& rule : rules.rules()) {
        const auto* shortcut = rule.trigger.as<TriggerKind::KeyboardShortcut>();
        if (!rule.isEnabled || !shortcut) continue;
        InterestItem item = InterestItem::chord(shortcut->shortcut.keyCode, shortcut->shortcut.modifiers);
        if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
    }
    return items;
}

}  // namespace KeyboardMatcher

// The engine's state, shared with its delayed fires, which hold it weakly: once the engine is gone they find
// nothing and fire nothing. Every map is keyed by the key code alone, whatever the modifiers.
struct KeyboardEngine::Core {
    struct PendingTap {
        TriggerRule rule;
        TaskHandle task{};
        std::uint64_t id = 0;
    };
    struct LongPress {
        TriggerRule rule;
        TaskHandle task{};
        std::uint64_t id = 0;
        bool didFire = false;
    };
    struct State {
        std::unordered_map<std::uint16_t, Duration> lastTapTime;  // monotonic time of a double-tap chord's first press
        std::unordered_map<std::uint16_t, PendingTap> pendingSingleTap;
        std::unordered_map<std::uint16_t, LongPress> activeLongPress;
        bool isRecordingShortcut = false;
        std::uint64_t nextId = 1;  // tells a task its own entry from a newer one on the same key
    };
    using DueHandler = void (Core::*)(std::uint16_t keyCode, std::uint64_t id);

    Core(Executor& e, TriggerHandler handler) : executor(e), onTrigger(std::move(handler)) {}

    Duration now() const { return executor.clock().now(ClockKind::monotonic); }
    void fire(const TriggerRule& rule) const {
        if (onTrigger) onTrigger(rule);
    }

    // Stores `entry` for the key under a fresh id, in place of (and cancelling) an older one, then starts the task
    // that calls `handler` at `due`. A key up or a newer press that took the entry meanwhile keeps the task off.
    template <class Entry>
    static void schedule(const std::shared_ptr<Core>& core, std::unordered_map<std::uint16_t, Entry> State::*entries,
                         std::uint16_t keyCode, Entry entry, Duration due, DueHandler handler);
    // Delayed work: sleeps until `due` on the monotonic clock, then asks the engine, if it is still there.
    static Task<> whenDue(std::weak_ptr<Core> weakCore, Duration due, std::uint16_t keyCode, std::uint64_t id,
                          DueHandler handler);
    void singlePressDue(std::uint16_t keyCode, std::uint64_t id);
    void longPressDue(std::uint16_t keyCode, std::uint64_t id);

    Executor& executor;
    const TriggerHandler onTrigger;
    Guarded<State> state;
};

template <class Entry>
void KeyboardEngine::Core::schedule(const std::shared_ptr<Core>& core,
                                    std::unordered_map<std::uint16_t, Entry> State::*entries, std::uint16_t keyCode,
                                    Entry entry, Duration due, DueHandler handler) {
    auto [id, replaced] = core->state.withLock([&](State& s) {
        auto& map = s.*entries;
        entry.id = s.nextId++;
        const std::uint64_t entryId = entry.id;
        TaskHandle old;
        if (auto found = map.find(keyCode); found != map.end()) old = found->second.task;
        map[keyCode] = std::move(entry);
        return std::pair(entryId, old);
    });
    replaced.cancel();
    TaskHandle task = spawn(core->executor, &Core::whenDue, std::weak_ptr<Core>(core), due, keyCode, id, handler);
    bool stored = core->state.withLock([&, entryId = id](State& s) {
        auto& map = s.*entries;
        auto found = map.find(keyCode);
        if (found == map.end() || found->second.id != entryId) return false;
        found->second.task = task;
        return true;
    });
    if (!stored) task.cancel();
}

Task<> KeyboardEngine::Core::whenDue(std::weak_ptr<Core> weakCore, Duration due, std::uint16_t keyCode,
                                     std::uint64_t id, DueHandler handler) {
    Duration wait = Duration::zero();
    if (auto core = weakCore.lock()) wait = due - core->now();
    bool slept = co_await sleepFor(wait, ClockKind::monotonic);
    if (!slept) co_return;
    auto core = weakCore.lock();
    if (!core) co_return;
    ((*core).*handler)(keyCode, id);
}

void KeyboardEngine::Core::singlePressDue(std::uint16_t keyCode, std::uint64_t id) {
    std::optional<PendingTap> taken;
    bool recording = false;
    state.withLock([&](State& s) {
        auto pending = s.pendingSingleTap.find(keyCode);
        if (pending == s.pendingSingleTap.end() || pending->second.id != id) return;  // cancelled or replaced
        s.lastTapTime.erase(keyCode);
        taken = std::move(pending->second);
        s.pendingSingleTap.erase(pending);
        recording = s.isRecordingShortcut;
    });
    if (taken && !recording) fire(taken->rule);
}

void KeyboardEngine::Core::longPressDue(std::uint16_t keyCode, std::uint64_t id) {
    std::optional<TriggerRule> rule;
    TaskHandle pendingSingle;
    state.withLock([&](State& s) {
        auto entry = s.activeLongPress.find(keyCode);
        if (entry == s.activeLongPress.end() || entry->second.id != id || entry->second.didFire) return;
        if (s.isRecordingShortcut) return;
        entry->second.didFire = true;
        if (auto pending = s.pendingSingleTap.find(keyCode); pending != s.pendingSingleTap.end()) {
            pendingSingle = pending->second.task;
            s.pendingSingleTap.erase(pending);
        }
        rule = entry->second.rule;
    });
    pendingSingle.cancel();
    if (rule) fire(*rule);
}

KeyboardEngine::KeyboardEngine(Executor& executor, TriggerHandler onTrigger)
    : core_(std::make_shared<Core>(executor, std::move(onTrigger))) {}

KeyboardEngine::~KeyboardEngine() {
    std::vector<TaskHandle> tasks;
    core_->state.withLock([&](Core::State& s) {
        for (auto& [key, pending] : s.pendingSingleTap) tasks.push_back(pending.task);
        for (auto& [key, press] : s.activeLongPress) tasks.push_back(press.task);
        s.pendingSingleTap.clear();
        s.activeLongPress.clear();
    });
    for (const TaskHandle& task : tasks) task.cancel();
}

void KeyboardEngine::setRecordingMode(bool recording) {
    core_->state.withLock([&](Core::State& s) { s.isRecordingShortcut = recording; });
}

bool KeyboardEngine::isRecording() const {
    return core_->state.withLock([](const Core::State& s) { return s.isRecordingShortcut; });
}

bool KeyboardEngine::handleKeyEvent(InputEventType type, std::uint16_t keyCode, CVNModifierFlags modifiers,
                                    bool isAutoRepeat, const RuleSet& rules, const ContextSnapshot& context) {
    Core& core = *core_;

    // A key up ends its key's long press by key code alone, before any chord matching: releasing the modifiers
    // first must neither leave the press timing nor let it fire later. Its key up is swallowed exactly when the
    // long press fired (its key down was swallowed too).
    if (type == InputEventType::keyUp) {
        auto press = core.state.withLock([&](Core::State& s) -> std::optional<std::pair<TaskHandle, bool>> {
            auto entry = s.activeLongPress.find(keyCode);
            if (entry == s.activeLongPress.end()) return std::nullopt;
            std::pair taken(entry->second.task, entry->second.didFire);
            s.activeLongPress.erase(entry);
            return taken;
        });
        if (!press) return false;
        press->first.cancel();
        return press->second;
    }

    // Only a key down fires or is swallowed: a flags-changed event needs no matching.
    if (type != InputEventType::keyDown) return false;
    if (core.state.withLock([](const Core::State& s) { return s.isRecordingShortcut; })) return false;

    const KeyboardMatcher::PressModeRules matched = KeyboardMatcher::pressModeRules(keyCode, modifiers, rules, context);
    if (matched.empty()) return false;
    if (isAutoRepeat) return true;

    // The first rule of each press mode; later ones of the same mode on the chord are ignored.
    const TriggerRule* single = matched.singlePress;
    const TriggerRule* doubleTap = matched.doubleTap;
    const TriggerRule* longPress = matched.longPress;

    const Duration now = core.now();

    if (longPress) {
        Core::schedule(core_, &Core::State::activeLongPress, keyCode, Core::LongPress{.rule = *longPress},
                       now + kLongPressDuration, &Core::longPressDue);
    }

    if (!doubleTap) {
        if (single) {
            core.fire(*single);
            return true;
        }
        return longPress != nullptr;
    }

    auto secondPress = core.state.withLock([&](Core::State& s) -> std::optional<TaskHandle> {
        auto last = s.lastTapTime.find(keyCode);
        if (last != s.lastTapTime.end() && now - last->second <= kDoubleTapWindow) {
            s.lastTapTime.erase(last);
            TaskHandle pendingTask;
            if (auto pending = s.pendingSingleTap.find(keyCode); pending != s.pendingSingleTap.end()) {
                pendingTask = pending->second.task;
                s.pendingSingleTap.erase(pending);
            }
            return pendingTask;
        }
        s.lastTapTime[keyCode] = now;
        return std::nullopt;
    });
    if (secondPress) {
        secondPress->cancel();
        core.fire(*doubleTap);
        return true;
    }

    if (single) {
        Core::schedule(core_, &Core::State::pendingSingleTap, keyCode, Core::PendingTap{.rule = *single},
                       now + kSinglePressDelay, &Core::singlePressDue);
    }
    // The first press of a double-tap chord is swallowed, with or without a single-press rule waiting.
    return true;
}

}  // namespace cvn

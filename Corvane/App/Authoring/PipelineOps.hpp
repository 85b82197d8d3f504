#pragma once
// A rule's step pipeline as plain data: the add-step menu (the ready-made steps and the two submenus of system
// commands and snap layouts), the operations on a list of steps, each naming its step by id, and the rule of the
// delay slider. Every operation answers whether it changed the list; a step id that is not in the list changes
// nothing. Only the top level of the list is addressed: the steps inside an if/else step are not rows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/Uuid.hpp"
#include "CVNKit/Models/ActionKind.hpp"

namespace cvn::PipelineOps {

// ---- The add-step menu ----

// One item of a submenu.
struct TemplateItem {
    std::string label;
    ActionKind action;
    bool operator==(const TemplateItem&) const = default;
};

// One entry of the menu: a submenu with its items, or a ready-made step of its own (`action`, no items).
struct TemplateEntry {
    std::string title;
    std::vector<TemplateItem> items;
    std::optional<ActionKind> action;
    bool isSubmenu() const { return !items.empty(); }
    bool operator==(const TemplateEntry&) const = default;
};

inline constexpr std::string_view kSystemCommandMenu = "System Command";
inline constexpr std::string_view kSnapWindowMenu = "Snap Window";
// The address the "Open URL" step starts with.
inline constexpr std::string_view kDefaultURL = "https://www.debian.org";
inline constexpr std::string_view kDefaultShell = "/bin/zsh";

// The eleven entries in their order: the System Command and Snap Window submenus (every case in declaration order,
// each by its display name), then the nine ready-made steps. The chord of "Send Shortcut" reads with its Linux
// names ("Send Shortcut (Ctrl+C)").
const std::vector<TemplateEntry>& templates();

// A new enabled step holding the action, with a fresh id; the steps inside an if/else action get fresh ids too, so
// two steps made from one template share no id at any depth.
ActionStep makeStep(const ActionKind& action);

// ---- Operations on a list, by step id ----

// The step's place in the list; none when it is not there.
std::optional<std::size_t> indexOf(const std::vector<ActionStep>& steps, const Uuid& stepID);

void append(std::vector<ActionStep>& steps, ActionStep step);
// Swaps the step with the one before / after it; nothing for the first / last.
bool moveUp(std::vector<ActionStep>& steps, const Uuid& stepID);
bool moveDown(std::vector<ActionStep>& steps, const Uuid& stepID);
bool remove(std::vector<ActionStep>& steps, const Uuid& stepID);
bool setEnabled(std::vector<ActionStep>& steps, const Uuid& stepID, bool enabled);

// The one value of a payload that a step's inline fields edit.
enum class Field {
    typedText,          // typeText
    shellCommand,       // shellScript: the command; the shell stays
    appleScriptSource,  // appleScript
    url,                // openURL, stored as entered
    variableName,       // setVariable: the name; the value stays
    variableValue,      // setVariable: the value; the name stays
};

// Changes that one value when the action is of the kind that holds it; any other action, and an unchanged value,
// change nothing.
bool setText(ActionKind& action, Field field, std::string text);
bool setText(std::vector<ActionStep>& steps, const Uuid& stepID, Field field, std::string text);
// A delay step's milliseconds, stored as given; nothing for any other action.
bool setDelay(ActionKind& action, std::int64_t milliseconds);
bool setDelay(std::vector<ActionStep>& steps, const Uuid& stepID, std::int64_t milliseconds);

// ---- The delay slider ----

inline constexpr std::int64_t kDelayMinimum = 50, kDelayMaximum = 3000, kDelayStep = 50;

// What the slider writes when it is moved to `position` (milliseconds) from the stored value: the nearest multiple
// of 50 within 50 to 3000, a position half way between two going to the one nearer the stored value (so one step of
// the slider from a stored 275 writes 250 or 300).
std::int64_t delayForSlider(std::int64_t position, std::int64_t stored);

}  // namespace cvn::PipelineOps

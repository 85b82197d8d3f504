#pragma once
// The selection bar's two operations: reading the text selected in the frontmost application, and turning one of
// the bar's actions and that text into what the bar does next. Both hold no state.

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "CVNKit/Models/AppLanguage.hpp"
#include "CVNKit/Models/SnippetItem.hpp"
#include "CVNKit/Models/TaggedUnion.hpp"
#include "CVNKit/Models/TextSelectionBarConfig.hpp"
#include "CVNKit/Platform/Accessibility.hpp"
#include "CVNKit/Platform/Workspace.hpp"
#include "CVNKit/Services/Text/AITextService.hpp"

namespace cvn {

// What the bar does with an action's outcome.
class SelectionActionResult : public TaggedUnion<SelectionActionResult> {
    friend class TaggedUnion<SelectionActionResult>;

public:
    // Put the text on the pasteboard as plain text.
    struct Copied {
        std::string text;
        bool operator==(const Copied&) const = default;
    };
    // Open the URL in the default browser.
    struct OpenURL {
        std::string url;
        bool operator==(const OpenURL&) const = default;
    };
    // Put the new text on the pasteboard as plain text.
    struct TransformedText {
        std::string text;
        bool operator==(const TransformedText&) const = default;
    };
    // Append the snippet to the configuration's snippets.
    struct CreatedSnippet {
        SnippetItem snippet;
        bool operator==(const CreatedSnippet&) const = default;
    };
    // Run the task on the text and show its answer.
    struct RunAITask {
        AITaskKind task = AITaskKind::summarize;
        std::string text;
        bool operator==(const RunAITask&) const = default;
    };
    using Value = std::variant<Copied, OpenURL, TransformedText, CreatedSnippet, RunAITask>;

    SelectionActionResult(Value v) : value_(std::move(v)) {}
    template <class Case>
    requires std::is_constructible_v<Value, Case> SelectionActionResult(Case c) : value_(std::move(c)) {}

    bool operator==(const SelectionActionResult&) const = default;

private:
    Value value_;
};

namespace SelectedTextReader {

inline constexpr std::size_t minimumLength = 2;
inline constexpr std::size_t maximumLength = 2000;

// The focused element's selected text, trimmed, when it holds 2 to 2,000 user-perceived characters. Nothing in this
// program's own windows, in an excluded application (compared without case), in a password field, or when the
// focused element or its selection cannot be read. Main thread only.
std::optional<std::string> readFocusedSelection(Workspace& workspace, Accessibility& accessibility,
                                                const std::vector<std::string>& excludedBundleIDs);

// The outcome of an action on the text. `language` chooses the translation's target; without a suffix, a snippet's
// trigger ends in a random number from 10 to 99. Callable from any thread.
SelectionActionResult evaluateAction(TextSelectionActionKind action, std::string_view text, AppLanguage language,
                                     std::optional<std::string> snippetTriggerSuffix = std::nullopt);

// The public pages the bar opens; the text is a strict query value ("a&b" stays one value).
std::string webSearchURL(std::string_view text);
std::string translationURL(std::string_view text, AppLanguage language);

// "UPPER" → "lower" → "Title" → "UPPER"; text without cased letters stays as it is.
std::string toggledCase(std::string_view text);

}  // namespace SelectedTextReader

}  // namespace cvn

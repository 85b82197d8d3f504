#pragma once
// Snippet expansion: a snippet's text with its placeholders filled in, and that text put into the frontmost
// application in place of the trigger the user has just typed.
//
// Placeholders, written exactly so (case-sensitive, double braces), filled in this order:
//   {{date}}       the locale's medium date style       {{isoDate}}    yyyy-MM-dd, whatever the locale
//   {{time}}       HH:mm in the locale                  {{uuid}}       one new UUID, the same at every occurrence
//   {{clipboard}}  the pasteboard's text, or nothing
// The clipboard text goes in last, so placeholders inside it stay as they are.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "CVNKit/Foundation/Date.hpp"

namespace cvn {

class Environment;
class Executor;
class InputTap;
class KeySequenceDetector;
class LocalCalendar;
class Pasteboard;
class Workspace;
struct SnippetItem;

namespace SnippetExpander {

inline constexpr std::string_view kDatePlaceholder = "{{date}}";
inline constexpr std::string_view kISODatePlaceholder = "{{isoDate}}";
inline constexpr std::string_view kTimePlaceholder = "{{time}}";
inline constexpr std::string_view kUuidPlaceholder = "{{uuid}}";
inline constexpr std::string_view kClipboardPlaceholder = "{{clipboard}}";

// How long after the paste the typed-abbreviation detector stays deaf to what is typed.
inline constexpr std::chrono::milliseconds kSuppressionTime{250};

using UuidProvider = std::function<std::string()>;
// The upper-case text of a new random UUID.
std::string randomUuid();

// Where dates are written: the locale (an ICU id or language tag; nothing: the neutral POSIX form) and the calendar
// whose time zone applies, which must outlive the record.
struct DateFormatting {
    std::optional<std::string> locale;
    const LocalCalendar* calendar = nullptr;

    // The user's date locale from the environment, in the system's time zone.
    static DateFormatting current(const Environment& environment);
};

// The text with its placeholders filled in. The provider is called once, and only when {{uuid}} occurs; a date
// placeholder that does not occur is not formatted. Pure apart from the provider; callable from any thread.
std::string expand(std::string_view text, Date date, const std::optional<std::string>& clipboardText,
                   const DateFormatting& formatting, const UuidProvider& uuidProvider = randomUuid);

// The snippet's trigger was just typed: fills in its expansion (the pasteboard's text for {{clipboard}}), erases
// the trigger with one backspace per user-perceived character, and pastes the text with the pasteboard restored
// afterwards (the paste chord of the application in front, see AppActions::postPaste). The detector ignores keystrokes from before the backspaces until kSuppressionTime after the paste.
// Main thread. The ports, the executor and the detector must outlive the scheduled restore and the end of the
// suppression.
void performExpansion(const SnippetItem& snippet, KeySequenceDetector& detector, InputTap& input,
                      Pasteboard& pasteboard, Workspace& workspace, Executor& mainExecutor,
                      const DateFormatting& formatting);

}  // namespace SnippetExpander

}  // namespace cvn

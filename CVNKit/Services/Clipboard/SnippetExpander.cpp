#include "CVNKit/Services/Clipboard/SnippetExpander.hpp"

#include <utility>

#include "CVNKit/Actions/AppActions.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/LocalCalendar.hpp"
#include "CVNKit/Foundation/Unicode.hpp"
#include "CVNKit/Foundation/Uuid.hpp"
#include "CVNKit/Input/KeySequenceDetector.hpp"
#include "CVNKit/Models/SnippetItem.hpp"
#include "CVNKit/Platform/Pasteboard.hpp"

namespace cvn::SnippetExpander {

namespace {

constexpr std::string_view kPosixLocale = "en_US_POSIX";

// Every occurrence, searched literally from left to right; what is put in is not searched again.
void replaceAll(std::string& text, std::string_view placeholder, std::string_view value) {
    std::string out;
    std::size_t from = 0;
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, from)) {
        out.append(text, from, at - from);
        out.append(value);
        from = at + placeholder.size();
    }
    out.append(text, from);
    text = std::move(out);
}

bool contains(const std::string& text, std::string_view placeholder) {
    return text.find(placeholder) != std::string::npos;
}

}  // namespace

std::string randomUuid() {
    return Uuid::random().string();
}

DateFormatting DateFormatting::current(const Environment& environment) {
    return {environment.dateLocale(), &LocalCalendar::system()};
}

std::string expand(std::string_view text, Date date, const std::optional<std::string>& clipboardText,
                   const DateFormatting& formatting, const UuidProvider& uuidProvider) {
    std::string result(text);
    const LocalCalendar& calendar = formatting.calendar ? *formatting.calendar : LocalCalendar::system();
    std::string_view locale = formatting.locale ? std::string_view(*formatting.locale) : kPosixLocale;

    if (contains(result, kDatePlaceholder)) replaceAll(result, kDatePlaceholder, calendar.mediumDate(date, locale));
    if (contains(result, kISODatePlaceholder))
        replaceAll(result, kISODatePlaceholder, calendar.formatted(date, "yyyy-MM-dd", kPosixLocale));
    if (contains(result, kTimePlaceholder))
        replaceAll(result, kTimePlaceholder, calendar.formatted(date, "HH:mm", locale));
    if (contains(result, kUuidPlaceholder)) replaceAll(result, kUuidPlaceholder, uuidProvider ? uuidProvider() : "");
    if (contains(result, kClipboardPlaceholder)) replaceAll(result, kClipboardPlaceholder, clipboardText.value_or(""));
    return result;
}

void performExpansion(const SnippetItem& snippet, KeySequenceDetector& detector, InputTap& input,
                      Pasteboard& pasteboard, Workspace& workspace, Executor& mainExecutor,
                      const DateFormatting& formatting) {
    CVN_ASSERT_CURRENT(mainExecutor);
    std::string text = expand(snippet.expansion, mainExecutor.clock().wallNow(), pasteboard.string(), formatting);
    auto backspaces = static_cast<int>(unicode::graphemeCount(snippet.trigger));

    // Our own backspaces and paste must not be read as typing, nor whatever the user types meanwhile.
    detector.setSuppressed(true);
    AppActions::sendBackspaces(input, backspaces);
    AppActions::pasteString(input, pasteboard, workspace, mainExecutor, std::move(text), true);
    mainExecutor.postAfter(kSuppressionTime, ClockKind::monotonic, [&detector] { detector.setSuppressed(false); });
}

}  // namespace cvn::SnippetExpander

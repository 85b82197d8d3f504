#include "CVNKit/Services/Text/SelectedTextReader.hpp"

#include "CVNKit/Foundation/SecureRandom.hpp"
#include "CVNKit/Foundation/Unicode.hpp"
#include "CVNKit/Foundation/UrlComponents.hpp"
#include "CVNKit/Foundation/Uuid.hpp"
#include "CVNKit/Services/Text/TextTransforms.hpp"

namespace cvn {

namespace {

constexpr std::string_view kSearchHost = "www.google.com";
constexpr std::string_view kTranslationHost = "translate.google.com";

AccessibilityElement focusedElementOf(Accessibility& accessibility, const AccessibilityElement& owner) {
    auto focused = accessibility.attribute(owner, AXNames::focusedUIElement);
    if (!focused) return {};
    return focused->element().value_or(AccessibilityElement{});
}

// A password field, or a field whose role cannot be read and so might be one.
bool mayBeSecure(Accessibility& accessibility, const AccessibilityElement& element) {
    auto role = accessibility.attribute(element, AXNames::role);
    if (!role) return true;
    if (role->string() == AXNames::secureTextFieldRole) return true;
    auto subrole = accessibility.attribute(element, AXNames::subrole);
    return subrole && subrole->string() == AXNames::secureTextFieldRole;
}

std::string pageURL(std::string_view host, std::string_view path, std::vector<UrlQueryItem> query) {
    UrlComponents url;
    url.setScheme("https");
    url.setHost(std::string(host));
    url.setPath(path);
    url.setQueryItems(std::move(query));
    if (auto text = url.string()) return *text;
    // A text no URL can carry (a NUL, broken UTF-8): the page itself.
    return "https://" + std::string(host);
}

SnippetItem snippetOf(std::string_view text, std::optional<std::string> suffix) {
    std::string tail = suffix ? std::move(*suffix) : std::to_string(10 + secureRandomBelow(90));
    std::string title = unicode::graphemePrefix(text, 28);
    for (auto& c : title)
        if (c == '\n') c = ' ';
    if (title.empty()) title = "Snippet";
    return SnippetItem{Uuid::random(), ";clip" + tail, std::move(title), std::string(text), true};
}

}  // namespace

namespace SelectedTextReader {

std::optional<std::string> readFocusedSelection(Workspace& workspace, Accessibility& accessibility,
                                                const std::vector<std::string>& excludedBundleIDs) {
    auto front = workspace.frontmostApplication();
    if (front && front->identity.bundleIdentifier) {
        const std::string& id = *front->identity.bundleIdentifier;
        if (id == workspace.ownIdentity().bundleIdentifier) return std::nullopt;
        for (const auto& excluded : excludedBundleIDs)
            if (unicode::caseInsensitiveEqual(excluded, id)) return std::nullopt;
    }

    AccessibilityElement focused = focusedElementOf(accessibility, accessibility.systemWideElement());
    if (focused.isNull()) {
        auto again = workspace.frontmostApplication();
        if (!again) return std::nullopt;
        focused = focusedElementOf(accessibility, accessibility.applicationElement(again->processIdentifier));
        if (focused.isNull()) return std::nullopt;
    }
    if (mayBeSecure(accessibility, focused)) return std::nullopt;

    auto selected = accessibility.attribute(focused, AXNames::selectedText);
    if (!selected) return std::nullopt;
    auto text = selected->string();
    if (!text) return std::nullopt;
    std::string trimmed = unicode::trimmedWhiteSpace(*text);
    std::size_t length = unicode::graphemeCount(trimmed);
    if (length < minimumLength || length > maximumLength) return std::nullopt;
    return trimmed;
}

std::string webSearchURL(std::string_view text) {
    return pageURL(kSearchHost, "/search", {{"q", std::string(text)}});
}

std::string translationURL(std::string_view text, AppLanguage language) {
    return pageURL(kTranslationHost, "/",
                   {{"sl", "auto"},
                    {"tl", language == AppLanguage::tr ? "tr" : "en"},
                    {"text", std::string(text)},
                    {"op", "translate"}});
}

std::string toggledCase(std::string_view text) {
    std::string upper = unicode::uppercased(text);
    std::string lower = unicode::lowercased(text);
    const bool isUpper = unicode::canonicallyEqual(text, upper);
    const bool isLower = unicode::canonicallyEqual(text, lower);
    if (isUpper && !isLower) return lower;
    if (isLower && !isUpper) return TextTransforms::apply(TextTransformKind::titleCase, text);
    return upper;
}

SelectionActionResult evaluateAction(TextSelectionActionKind action, std::string_view text, AppLanguage language,
                                     std::optional<std::string> snippetTriggerSuffix) {
    using R = SelectionActionResult;
    switch (action) {
        case TextSelectionActionKind::copy:
            return R::Copied{std::string(text)};
        case TextSelectionActionKind::searchWeb:
            return R::OpenURL{webSearchURL(text)};
        case TextSelectionActionKind::translate:
            return R::OpenURL{translationURL(text, language)};
        case TextSelectionActionKind::aiSummarize:
        case TextSelectionActionKind::aiFixGrammar:
        case TextSelectionActionKind::aiExplainCode:
        case TextSelectionActionKind::aiFormalEmail:
            return R::RunAITask{*aiTask(action), std::string(text)};
        case TextSelectionActionKind::jsonFormat:
            return R::TransformedText{TextTransforms::apply(TextTransformKind::jsonPrettyPrint, text)};
        case TextSelectionActionKind::toggleCase:
            return R::TransformedText{toggledCase(text)};
        case TextSelectionActionKind::saveSnippet:
            return R::CreatedSnippet{snippetOf(text, std::move(snippetTriggerSuffix))};
    }
    return R::Copied{std::string(text)};
}

}  // namespace SelectedTextReader

}  // namespace cvn

#pragma once
// The actions of the floating bar over selected text, and its section ("textSelectionBarConfig").

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Models/AppLanguage.hpp"

namespace cvn {

enum class TextSelectionActionKind {
    copy,
    searchWeb,
    translate,
    aiSummarize,
    aiFixGrammar,
    aiExplainCode,
    aiFormalEmail,
    jsonFormat,
    toggleCase,
    saveSnippet,
};

template <>
struct RawValues<TextSelectionActionKind> {
    static constexpr std::string_view typeName = "TextSelectionActionKind";
    static constexpr std::array table = {
        std::pair{TextSelectionActionKind::copy, std::string_view("copy")},
        std::pair{TextSelectionActionKind::searchWeb, std::string_view("searchWeb")},
        std::pair{TextSelectionActionKind::translate, std::string_view("translate")},
        std::pair{TextSelectionActionKind::aiSummarize, std::string_view("aiSummarize")},
        std::pair{TextSelectionActionKind::aiFixGrammar, std::string_view("aiFixGrammar")},
        std::pair{TextSelectionActionKind::aiExplainCode, std::string_view("aiExplainCode")},
        std::pair{TextSelectionActionKind::aiFormalEmail, std::string_view("aiFormalEmail")},
        std::pair{TextSelectionActionKind::jsonFormat, std::string_view("jsonFormat")},
        std::pair{TextSelectionActionKind::toggleCase, std::string_view("toggleCase")},
        std::pair{TextSelectionActionKind::saveSnippet, std::string_view("saveSnippet")},
    };
};

// The four that hand the text to the AI service (summarize, fixGrammar, explainCode, formalEmail).
constexpr bool isAIAction(TextSelectionActionKind kind) {
    switch (kind) {
        case TextSelectionActionKind::aiSummarize:
        case TextSelectionActionKind::aiFixGrammar:
        case TextSelectionActionKind::aiExplainCode:
        case TextSelectionActionKind::aiFormalEmail: return true;
        default: return false;
    }
}

// The symbol image of the action's button.
constexpr std::string_view sfSymbol(TextSelectionActionKind kind) {
    switch (kind) {
        case TextSelectionActionKind::copy: return "doc.on.doc";
        case TextSelectionActionKind::searchWeb: return "magnifyingglass";
        case TextSelectionActionKind::translate: return "character.book.closed";
        case TextSelectionActionKind::aiSummarize: return "sparkles";
        case TextSelectionActionKind::aiFixGrammar: return "text.badge.checkmark";
        case TextSelectionActionKind::aiExplainCode: return "chevron.left.forwardslash.chevron.right";
        case TextSelectionActionKind::aiFormalEmail: return "envelope.fill";
        case TextSelectionActionKind::jsonFormat: return "curlybraces";
        case TextSelectionActionKind::toggleCase: return "textformat.size";
        case TextSelectionActionKind::saveSnippet: return "plus.square.on.square";
    }
    return "";
}

// The button title: Turkish for tr, else English.
constexpr std::string_view localizedTitle(TextSelectionActionKind kind, AppLanguage language) {
    switch (kind) {
        case TextSelectionActionKind::copy: return localized(language, "Copy", "Kopyala");
        case TextSelectionActionKind::searchWeb: return localized(language, "Search Web", "Web'de Ara");
        case TextSelectionActionKind::translate: return localized(language, "Translate", "Çevir");
        case TextSelectionActionKind::aiSummarize: return localized(language, "AI Summarize", "AI Özetle");
        case TextSelectionActionKind::aiFixGrammar: return localized(language, "AI Fix Text", "AI Düzelt");
        case TextSelectionActionKind::aiExplainCode: return localized(language, "AI Explain Code", "AI Kodu Açıkla");
        case TextSelectionActionKind::aiFormalEmail: return localized(language, "AI Draft Email", "AI E-posta");
        case TextSelectionActionKind::jsonFormat: return "JSON";
        case TextSelectionActionKind::toggleCase: return localized(language, "Case", "Büyük/Küçük");
        case TextSelectionActionKind::saveSnippet: return "+Snippet";
    }
    return "";
}

struct TextSelectionBarConfig {
    // Every action but aiExplainCode, aiFormalEmail and toggleCase, in table order.
    static constexpr std::array<TextSelectionActionKind, 7> defaultActions = {
        TextSelectionActionKind::copy,         TextSelectionActionKind::searchWeb,
        TextSelectionActionKind::translate,    TextSelectionActionKind::aiSummarize,
        TextSelectionActionKind::aiFixGrammar, TextSelectionActionKind::jsonFormat,
        TextSelectionActionKind::saveSnippet,
    };
    // The clipboard section's password applications.
    static const std::vector<std::string>& defaultExcludedBundleIDs();

    bool isEnabled = true;
    std::vector<TextSelectionActionKind> enabledActions{defaultActions.begin(), defaultActions.end()};  // bar order
    std::vector<std::string> excludedBundleIDs = defaultExcludedBundleIDs();  // never shown in these

    bool operator==(const TextSelectionBarConfig&) const = default;
};

// Tolerant: absent or null keys take their defaults; an unknown action fails the read.
template <>
struct JsonCoder<TextSelectionBarConfig> {
    static void encode(Encoder& e, const TextSelectionBarConfig& v);
    static TextSelectionBarConfig decode(Decoder& d);
};

}  // namespace cvn

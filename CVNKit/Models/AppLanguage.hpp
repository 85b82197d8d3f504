#pragma once
// The interface language: chooses the string table and every English or Turkish model text.

#include <array>
#include <string_view>
#include <utility>

#include "CVNKit/Foundation/RawValues.hpp"

namespace cvn {

enum class AppLanguage { en, tr };

template <>
struct RawValues<AppLanguage> {
    static constexpr std::string_view typeName = "AppLanguage";
    static constexpr std::array table = {
        std::pair{AppLanguage::en, std::string_view("en")},
        std::pair{AppLanguage::tr, std::string_view("tr")},
    };
};

// The language's own name, the same in both interface languages.
constexpr std::string_view displayName(AppLanguage language) {
    return language == AppLanguage::tr ? "Türkçe" : "English";
}

// Picks the text of the given language.
constexpr std::string_view localized(AppLanguage language, std::string_view en, std::string_view tr) {
    return language == AppLanguage::tr ? tr : en;
}

}  // namespace cvn

#include "CVNKit/Models/ModifierFlags.hpp"

namespace cvn {

std::vector<std::string_view> CVNModifierFlags::symbolTokens() const {
    // Display order is fixed, whatever order the bits were added in.
    static constexpr struct {
        CVNModifierFlags member;
        std::string_view token;
    } kTokens[] = {
        {control, "⌃"}, {option, "⌥"}, {shift, "⇧"}, {command, "⌘"}, {function, "fn"},
    };
    std::vector<std::string_view> tokens;
    for (const auto& [member, token] : kTokens)
        if (contains(member)) tokens.push_back(token);
    return tokens;
}

std::string CVNModifierFlags::displayString() const {
    std::string text;
    for (std::string_view token : symbolTokens()) text += token;
    return text;
}

}  // namespace cvn

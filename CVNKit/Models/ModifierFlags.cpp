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
    // The names of the keys the Linux backends' modifier map holds for each stored modifier.
    static constexpr struct {
        CVNModifierFlags member;
        std::string_view name;
    } kLinuxNames[] = {
        {control, "Super"}, {command, "Ctrl"}, {option, "Alt"}, {shift, "Shift"},
    };
    std::string text;
    for (const auto& [member, name] : kLinuxNames)
        if (contains(member)) (text += name) += '+';
    return text;
}

}  // namespace cvn

#include "CVNKit/Services/Companion/CompanionDeckCommands.hpp"

#include <algorithm>

#include "CVNKit/Foundation/UrlComponents.hpp"

namespace cvn::CompanionDeckCommands {

const std::array<CompanionDeckTile, 12>& builtInTiles() {
    static const std::array<CompanionDeckTile, 12> tiles = {{
        {"snap:left", "◧", "Left Half", "Sol Yarı", "#6366f1"},
        {"snap:right", "◨", "Right Half", "Sağ Yarı", "#06b6d4"},
        {"snap:max", "⬜", "Maximize", "Tam Ekran", "#8b5cf6"},
        {"tile:auto", "⊞", "Auto-Tile", "Ekranı Döşe", "#10b981"},
        {"dimmer:toggle", "◐", "Focus Dimmer", "Odak Modu", "#f59e0b"},
        {"cmd:toggleDarkMode", "🌗", "Dark Mode", "Koyu Mod", "#ec4899"},
        {"cmd:screenshotOCR", "🔍", "OCR Capture", "OCR Yakala", "#06b6d4"},
        {"cmd:pinScreenReference", "📌", "Pin Ref", "Ref Sabitle", "#6366f1"},
        {"cmd:openQuickPalette", "⌘", "Quick Palette", "Hızlı Palet", "#8b5cf6"},
        {"cmd:playPause", "⏯", "Play/Pause", "Oynat/Duraklat", "#10b981"},
        {"cmd:volumeDown", "🔉", "Vol -", "Ses Kıs", "#f59e0b"},
        {"cmd:volumeUp", "🔊", "Vol +", "Ses Aç", "#f43f5e"},
    }};
    return tiles;
}

std::string ruleCommand(std::string_view ruleName) {
    std::string command(ruleVerb);
    command += ':';
    command += ruleName;
    return command;
}

bool isOffered(std::string_view command, const std::vector<std::string>& ruleNames) {
    const auto& tiles = builtInTiles();
    if (std::any_of(tiles.begin(), tiles.end(), [&](const CompanionDeckTile& t) { return t.command == command; })) {
        return true;
    }
    const std::string prefix = ruleCommand("");
    if (!command.starts_with(prefix)) return false;
    const std::string_view name = command.substr(prefix.size());
    return std::find(ruleNames.begin(), ruleNames.end(), name) != ruleNames.end();
}

std::optional<std::string> url(std::string_view command) {
    const auto start = command.find_first_not_of(':');
    if (start == std::string_view::npos) return std::nullopt;
    command.remove_prefix(start);
    const auto colon = command.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view verb = command.substr(0, colon);
    const std::string argument(command.substr(colon + 1));
    if (argument.empty()) return std::nullopt;

    struct Route {
        std::string_view verb, host, item;
    };
    static constexpr std::array<Route, 5> routes = {{
        {"snap", "snap", "layout"},
        {"tile", "tile", ""},
        {"dimmer", "dimmer", "state"},
        {"cmd", "command", "name"},
        {"rule", "rule", "name"},
    }};
    const auto route = std::find_if(routes.begin(), routes.end(), [&](const Route& r) { return r.verb == verb; });
    if (route == routes.end()) return std::nullopt;
    UrlComponents components;
    components.setScheme("corvane");
    components.setHost(std::string(route->host));
    if (!route->item.empty()) components.setQueryItems(std::vector<UrlQueryItem>{{std::string(route->item), argument}});
    return components.string();
}

}  // namespace cvn::CompanionDeckCommands

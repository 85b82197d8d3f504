#include "CVNKit/Actions/CVNURLRouter.hpp"

#include <utility>
#include <vector>

#include "CVNKit/Foundation/Unicode.hpp"

namespace cvn::CVNURLRouter {

namespace {

template <class E, std::size_t N>
std::optional<E> fromAliases(std::string_view word, const std::array<std::pair<std::string_view, E>, N>& aliases) {
    // Raw names first, in declaration order: "maximize" is its own case even though "max" is an alias.
    for (E value : allCases<E>())
        if (unicode::lowercased(rawValue(value)) == word) return value;
    for (const auto& [alias, value] : aliases)
        if (alias == word) return value;
    return std::nullopt;
}

// `word` is already lower-cased.
std::optional<SnapLayout> parseSnapLayout(std::string_view word) {
    using enum SnapLayout;
    static constexpr std::array aliases = {
        std::pair{std::string_view("left"), leftHalf},
        std::pair{std::string_view("right"), rightHalf},
        std::pair{std::string_view("top"), topHalf},
        std::pair{std::string_view("bottom"), bottomHalf},
        std::pair{std::string_view("max"), almostMaximize},
        std::pair{std::string_view("full"), almostMaximize},
        std::pair{std::string_view("center"), center70},
        std::pair{std::string_view("70"), center70},
        std::pair{std::string_view("topleft"), topLeftQuarter},
        std::pair{std::string_view("topright"), topRightQuarter},
        std::pair{std::string_view("bottomleft"), bottomLeftQuarter},
        std::pair{std::string_view("bottomright"), bottomRightQuarter},
        std::pair{std::string_view("next"), nextDisplay},
        std::pair{std::string_view("prev"), previousDisplay},
        std::pair{std::string_view("previous"), previousDisplay},
        std::pair{std::string_view("restore"), restorePrevious},
        std::pair{std::string_view("undo"), restorePrevious},
    };
    return fromAliases(word, aliases);
}

// `word` is already lower-cased.
std::optional<SystemCommand> parseSystemCommand(std::string_view word) {
    using enum SystemCommand;
    static constexpr std::array aliases = {
        std::pair{std::string_view("palette"), openQuickPalette},
        std::pair{std::string_view("quickpalette"), openQuickPalette},
        std::pair{std::string_view("clipboard"), openClipboardHistory},
        std::pair{std::string_view("clips"), openClipboardHistory},
        std::pair{std::string_view("radial"), showRadialMenu},
        std::pair{std::string_view("ocr"), screenshotOCR},
        std::pair{std::string_view("darkmode"), toggleDarkMode},
        std::pair{std::string_view("dark"), toggleDarkMode},
        std::pair{std::string_view("pin"), pinScreenReference},
        std::pair{std::string_view("pinref"), pinScreenReference},
        std::pair{std::string_view("tile"), tileCurrentDisplay},
        std::pair{std::string_view("dimmer"), toggleFocusDimmer},
        std::pair{std::string_view("focus"), toggleFocusDimmer},
        std::pair{std::string_view("voice"), toggleVoiceCommand},
        std::pair{std::string_view("dictate"), toggleVoiceCommand},
        std::pair{std::string_view("playpause"), playPause},
        std::pair{std::string_view("play"), playPause},
        std::pair{std::string_view("next"), nextTrack},
        std::pair{std::string_view("prev"), previousTrack},
        std::pair{std::string_view("previous"), previousTrack},
        std::pair{std::string_view("volup"), volumeUp},
        std::pair{std::string_view("voldown"), volumeDown},
        std::pair{std::string_view("mute"), volumeMute},
    };
    return fromAliases(word, aliases);
}

std::optional<TilingLayoutMode> parseTilingMode(std::string_view word) {
    if (word == "master" || word == "masterstack" || word == "master-stack") return TilingLayoutMode::masterStack;
    if (word == "columns" || word == "equal" || word == "equalcolumns") return TilingLayoutMode::equalColumns;
    if (word == "grid" || word == "2x2") return TilingLayoutMode::grid;
    return std::nullopt;
}

std::optional<bool> parseDimmerState(std::string_view word) {
    if (word == "on" || word == "true" || word == "1") return true;
    if (word == "off" || word == "false" || word == "0") return false;
    return std::nullopt;
}

// The value of the first item whose lower-cased name is `name`; an item without a value counts as empty.
std::optional<std::string> queryValue(const std::vector<UrlQueryItem>& items, std::string_view name) {
    for (const auto& item : items)
        if (unicode::lowercased(item.name) == name) return item.value.value_or("");
    return std::nullopt;
}

std::optional<std::string> trimmedName(const std::vector<UrlQueryItem>& items) {
    std::string name = unicode::trimmedWhiteSpace(queryValue(items, "name").value_or(""));
    if (name.empty()) return std::nullopt;
    return name;
}

}  // namespace

std::optional<CVNExternalCommand> parse(std::string_view url) {
    const auto components = UrlComponents::parse(url);
    if (!components) return std::nullopt;
    return parse(*components);
}

std::optional<CVNExternalCommand> parse(const UrlComponents& url) {
    if (!url.scheme() || unicode::lowercased(*url.scheme()) != "corvane") return std::nullopt;
    // Written without "//" the URL has no host, which names no command.
    const std::string host = unicode::lowercased(url.host().value_or(""));
    const std::vector<UrlQueryItem> items = url.queryItems().value_or(std::vector<UrlQueryItem>{});
    auto lowerValue = [&](std::string_view name, std::string_view absent) {
        return unicode::lowercased(queryValue(items, name).value_or(std::string(absent)));
    };

    if (host == "snap") {
        if (auto layout = parseSnapLayout(lowerValue("layout", ""))) return CVNExternalCommand::snap(*layout);
        return std::nullopt;
    }
    if (host == "tile") return CVNExternalCommand::tile(parseTilingMode(lowerValue("mode", "")));
    if (host == "dimmer" || host == "focus-dimmer" || host == "focus")
        return CVNExternalCommand::focusDimmer(parseDimmerState(lowerValue("state", "toggle")));
    if (host == "rule" || host == "run") {
        if (auto name = trimmedName(items)) return CVNExternalCommand::runRule(std::move(*name));
        return std::nullopt;
    }
    if (host == "workspace") {
        if (auto name = trimmedName(items)) return CVNExternalCommand::restoreWorkspace(std::move(*name));
        return std::nullopt;
    }
    if (host == "command" || host == "cmd") {
        if (auto command = parseSystemCommand(lowerValue("name", "")))
            return CVNExternalCommand::systemCommand(*command);
        return std::nullopt;
    }
    return std::nullopt;
}

std::string rejection(std::string_view url) {
    const auto components = UrlComponents::parse(url);
    if (!components) return "not a URL";
    if (parse(*components)) return {};
    if (!components->scheme() || unicode::lowercased(*components->scheme()) != "corvane") return "not a corvane:// URL";
    const std::string host = unicode::lowercased(components->host().value_or(""));
    const std::vector<UrlQueryItem> items = components->queryItems().value_or(std::vector<UrlQueryItem>{});
    auto quoted = [](std::string_view text) { return "\"" + std::string(text) + "\""; };
    if (host == "snap") return "no layout " + quoted(queryValue(items, "layout").value_or(""));
    if (host == "rule" || host == "run") return "no rule name";
    if (host == "workspace") return "no workspace name";
    if (host == "command" || host == "cmd") return "no command named " + quoted(queryValue(items, "name").value_or(""));
    if (host.empty()) return "no command (the URL has no host)";
    return "no command " + quoted(components->host().value_or(""));
}

}  // namespace cvn::CVNURLRouter

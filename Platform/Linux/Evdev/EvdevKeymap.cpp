#include "Platform/Linux/Evdev/EvdevKeymap.hpp"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "CVNKit/Foundation/Environment.hpp"
#include "Platform/Linux/Keys/KeyCodeTable.hpp"

namespace cvn::linux_backend {
namespace {

constexpr std::uint32_t kXkbOffset = 8;  // xkb keycodes are evdev codes + 8

// KEY="value" lines of a shell-style configuration file.
std::map<std::string, std::string> readShellAssignments(const std::filesystem::path& path) {
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        auto equals = line.find('=', start);
        if (equals == std::string::npos) continue;
        std::string key = line.substr(start, equals - start);
        std::string value = line.substr(equals + 1);
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        values[key] = value;
    }
    return values;
}

std::optional<std::vector<char32_t>> decodeUtf8(std::string_view text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
        if (length == 0 || i + length > text.size()) return std::nullopt;
        char32_t cp = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (next & 0x3F);
        }
        out.push_back(cp);
        i += length;
    }
    return out;
}

}  // namespace

XkbNames XkbNames::fromSystem(const Environment& environment, const std::filesystem::path& keyboardFile) {
    XkbNames names;
    auto file = readShellAssignments(keyboardFile);
    auto pick = [&](const char* variable, const char* fileKey) {
        if (auto value = environment.get(variable)) return *value;
        if (fileKey) {
            auto found = file.find(fileKey);
            if (found != file.end()) return found->second;
        }
        return std::string();
    };
    names.rules = pick("XKB_DEFAULT_RULES", nullptr);
    names.model = pick("XKB_DEFAULT_MODEL", "XKBMODEL");
    names.layout = pick("XKB_DEFAULT_LAYOUT", "XKBLAYOUT");
    names.variant = pick("XKB_DEFAULT_VARIANT", "XKBVARIANT");
    names.options = pick("XKB_DEFAULT_OPTIONS", "XKBOPTIONS");
    return names;
}

std::string EvdevKeymap::localeFrom(const Environment& environment) {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (auto value = environment.get(variable)) return *value;
    return "C";
}

std::shared_ptr<const EvdevKeymap> EvdevKeymap::compile(const XkbNames& names, const std::string& locale) {
    std::shared_ptr<EvdevKeymap> keymap(new EvdevKeymap());
    // The names are given whole: xkbcommon must not read the process environment behind them.
    keymap->context_ = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (!keymap->context_) return nullptr;
    auto orNull = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
    xkb_rule_names rmlvo{orNull(names.rules), orNull(names.model), orNull(names.layout), orNull(names.variant),
                         orNull(names.options)};
    keymap->keymap_ = xkb_keymap_new_from_names(keymap->context_, &rmlvo, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap->keymap_) return nullptr;
    keymap->capsLockIndex_ = xkb_keymap_mod_get_index(keymap->keymap_, XKB_MOD_NAME_CAPS);
    if (!locale.empty())
        keymap->compose_ =
            xkb_compose_table_new_from_locale(keymap->context_, locale.c_str(), XKB_COMPOSE_COMPILE_NO_FLAGS);
    keymap->indexStrokes();
    return keymap;
}

EvdevKeymap::~EvdevKeymap() {
    if (compose_) xkb_compose_table_unref(compose_);
    if (keymap_) xkb_keymap_unref(keymap_);
    if (context_) xkb_context_unref(context_);
}

void EvdevKeymap::indexStrokes() {
    // Modifier keys a level may need: shift, and the third level through the right Alt key.
    const xkb_mod_index_t shiftIndex = xkb_keymap_mod_get_index(keymap_, XKB_MOD_NAME_SHIFT);
    const xkb_mod_index_t levelThreeIndex = xkb_keymap_mod_get_index(keymap_, "Mod5");
    std::map<char32_t, Stroke> best;
    const xkb_keycode_t min = xkb_keymap_min_keycode(keymap_);
    const xkb_keycode_t max = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap_), 255 + kXkbOffset);
    for (xkb_keycode_t key = std::max<xkb_keycode_t>(min, kXkbOffset); key <= max; ++key) {
        const auto evdev = static_cast<std::uint16_t>(key - kXkbOffset);
        // Keypad keys type the same digits as the main block; the main block is what a user types with.
        if (isNumericPadEvdev(evdev)) continue;
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap_, key, 0);
        for (xkb_level_index_t level = 0; level < levels; ++level) {
            const xkb_keysym_t* syms = nullptr;
            if (xkb_keymap_key_get_syms_by_level(keymap_, key, 0, level, &syms) != 1) continue;
            const char32_t character = xkb_keysym_to_utf32(syms[0]);
            if (character == 0) continue;
            xkb_mod_mask_t masks[8];
            const std::size_t count = xkb_keymap_key_get_mods_for_level(keymap_, key, 0, level, masks, 8);
            for (std::size_t m = 0; m < count; ++m) {
                Stroke stroke{evdev, {}};
                xkb_mod_mask_t rest = masks[m];
                if (shiftIndex != XKB_MOD_INVALID && (rest & (1u << shiftIndex))) {
                    stroke.modifierKeys.push_back(KEY_LEFTSHIFT);
                    rest &= ~(1u << shiftIndex);
                }
                if (levelThreeIndex != XKB_MOD_INVALID && (rest & (1u << levelThreeIndex))) {
                    stroke.modifierKeys.push_back(KEY_RIGHTALT);
                    rest &= ~(1u << levelThreeIndex);
                }
                if (rest != 0) continue;  // needs a lock or another modifier: not a plain stroke
                auto found = best.find(character);
                if (found == best.end() || stroke.modifierKeys.size() < found->second.modifierKeys.size())
                    best[character] = stroke;
                break;
            }
        }
    }
    // A new line is typed with Return, as a user would, not with a linefeed key.
    if (best.count(U'\r')) best[U'\n'] = best[U'\r'];
    strokes_.assign(best.begin(), best.end());
}

std::optional<EvdevKeymap::Stroke> EvdevKeymap::strokeFor(char32_t character) const {
    auto found = std::lower_bound(strokes_.begin(), strokes_.end(), character,
                                  [](const auto& entry, char32_t c) { return entry.first < c; });
    if (found == strokes_.end() || found->first != character) return std::nullopt;
    return found->second;
}

std::optional<std::vector<EvdevKeymap::Stroke>> EvdevKeymap::strokesFor(std::string_view utf8) const {
    auto characters = decodeUtf8(utf8);
    if (!characters) return std::nullopt;
    std::vector<Stroke> strokes;
    for (char32_t c : *characters) {
        auto stroke = strokeFor(c);
        if (!stroke) return std::nullopt;
        strokes.push_back(std::move(*stroke));
    }
    return strokes;
}

EvdevKeyboardState::EvdevKeyboardState(std::shared_ptr<const EvdevKeymap> keymap) : keymap_(std::move(keymap)) {
    if (!keymap_) return;
    state_ = xkb_state_new(keymap_->keymap_);
    view_ = xkb_state_new(keymap_->keymap_);
    if (keymap_->compose_) compose_ = xkb_compose_state_new(keymap_->compose_, XKB_COMPOSE_STATE_NO_FLAGS);
}

EvdevKeyboardState::~EvdevKeyboardState() {
    if (compose_) xkb_compose_state_unref(compose_);
    if (view_) xkb_state_unref(view_);
    if (state_) xkb_state_unref(state_);
}

std::string EvdevKeyboardState::textOf(std::uint16_t evdevCode, bool capsLockOn, bool compose) {
    if (!state_ || !view_) return {};
    const xkb_keycode_t key = evdevCode + kXkbOffset;
    const xkb_mod_index_t lockIndex = keymap_->capsLockIndex_;
    xkb_mod_mask_t locked = xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED);
    if (lockIndex != XKB_MOD_INVALID) {
        if (capsLockOn)
            locked |= 1u << lockIndex;
        else
            locked &= ~(1u << lockIndex);
    }
    xkb_state_update_mask(view_, xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
                          xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED), locked,
                          xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_DEPRESSED),
                          xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_LATCHED),
                          xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_LOCKED));
    char buffer[64];
    if (compose && compose_) {
        const xkb_keysym_t sym = xkb_state_key_get_one_sym(view_, key);
        if (sym != XKB_KEY_NoSymbol && xkb_compose_state_feed(compose_, sym) == XKB_COMPOSE_FEED_ACCEPTED) {
            switch (xkb_compose_state_get_status(compose_)) {
                case XKB_COMPOSE_COMPOSING:
                    return {};
                case XKB_COMPOSE_CANCELLED:
                    xkb_compose_state_reset(compose_);
                    return {};
                case XKB_COMPOSE_COMPOSED: {
                    int length = xkb_compose_state_get_utf8(compose_, buffer, sizeof buffer);
                    xkb_compose_state_reset(compose_);
                    if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer)
                        return std::string(buffer, length);
                    return {};
                }
                case XKB_COMPOSE_NOTHING:
                    break;
            }
        }
    }
    int length = xkb_state_key_get_utf8(view_, key, buffer, sizeof buffer);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return {};
    return std::string(buffer, length);
}

std::string EvdevKeyboardState::press(std::uint16_t evdevCode, bool capsLockOn) {
    std::string text = textOf(evdevCode, capsLockOn, true);
    if (state_ && evdevCode != KEY_CAPSLOCK) xkb_state_update_key(state_, evdevCode + kXkbOffset, XKB_KEY_DOWN);
    return text;
}

std::string EvdevKeyboardState::repeat(std::uint16_t evdevCode, bool capsLockOn) {
    if (compose_ && xkb_compose_state_get_status(compose_) == XKB_COMPOSE_COMPOSING) return {};
    return textOf(evdevCode, capsLockOn, false);
}

std::string EvdevKeyboardState::release(std::uint16_t evdevCode, bool capsLockOn) {
    std::string text = textOf(evdevCode, capsLockOn, false);
    if (state_ && evdevCode != KEY_CAPSLOCK) xkb_state_update_key(state_, evdevCode + kXkbOffset, XKB_KEY_UP);
    return text;
}

}  // namespace cvn::linux_backend

#include "Platform/Linux/X11/XkbTypedText.hpp"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace cvn::linux_backend {

namespace {
constexpr const char* kDomain = "CVNX11";
}

class XkbTypedText::Keymap {
public:
    explicit Keymap(xkb_keymap* keymap) : keymap(keymap) {}
    ~Keymap() { xkb_keymap_unref(keymap); }
    Keymap(const Keymap&) = delete;
    Keymap& operator=(const Keymap&) = delete;
    xkb_keymap* const keymap;
};

Result<std::unique_ptr<XkbTypedText>> XkbTypedText::create(xcb_connection_t* connection, const std::string& locale) {
    std::unique_ptr<XkbTypedText> text(new XkbTypedText());
    text->connection_ = connection;
    text->deviceId_ = xkb_x11_get_core_keyboard_device_id(connection);
    if (text->deviceId_ < 0) return fail(kDomain, 20, "The X server names no core keyboard.");
    text->context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!text->context_) return fail(kDomain, 21, "Cannot make an xkbcommon context.");
    if (!text->reloadKeymap()) return fail(kDomain, 22, "Cannot read the keyboard map of the X server.");
    text->composeTable_ =
        xkb_compose_table_new_from_locale(text->context_, locale.c_str(), XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (text->composeTable_) text->compose_ = xkb_compose_state_new(text->composeTable_, XKB_COMPOSE_STATE_NO_FLAGS);
    return text;
}

XkbTypedText::~XkbTypedText() {
    if (compose_) xkb_compose_state_unref(compose_);
    if (composeTable_) xkb_compose_table_unref(composeTable_);
    if (state_) xkb_state_unref(state_);
    keymap_.reset();
    if (context_) xkb_context_unref(context_);
}

std::shared_ptr<XkbTypedText::Keymap> XkbTypedText::fetchKeymap() const {
    xkb_keymap* keymap =
        xkb_x11_keymap_new_from_device(context_, connection_, deviceId_, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) return nullptr;
    return std::make_shared<Keymap>(keymap);
}

void XkbTypedText::useKeymap(const std::shared_ptr<Keymap>& keymap) {
    if (!keymap) return;
    xkb_state* state = xkb_state_new(keymap->keymap);
    if (!state) return;
    if (state_) xkb_state_unref(state_);
    state_ = state;
    keymap_ = keymap;
    xkb_state_update_mask(state_, mask_.base, mask_.latched, mask_.locked, static_cast<xkb_layout_index_t>(mask_.baseGroup),
                          static_cast<xkb_layout_index_t>(mask_.latchedGroup), mask_.lockedGroup);
}

bool XkbTypedText::reloadKeymap() {
    auto keymap = fetchKeymap();
    if (!keymap) return false;
    xkb_state* state = xkb_x11_state_new_from_device(keymap->keymap, connection_, deviceId_);
    if (!state) return false;
    if (state_) xkb_state_unref(state_);
    state_ = state;
    keymap_ = std::move(keymap);
    return true;
}

void XkbTypedText::updateState(std::uint8_t baseMods, std::uint8_t latchedMods, std::uint8_t lockedMods,
                               std::int16_t baseGroup, std::int16_t latchedGroup, std::uint8_t lockedGroup) {
    mask_ = Mask{baseMods, latchedMods, lockedMods, baseGroup, latchedGroup, lockedGroup};
    if (!state_) return;
    xkb_state_update_mask(state_, baseMods, latchedMods, lockedMods, static_cast<xkb_layout_index_t>(baseGroup),
                          static_cast<xkb_layout_index_t>(latchedGroup), lockedGroup);
}

std::string XkbTypedText::keyText(std::uint8_t keycode, bool isPress) {
    if (!state_) return {};
    char buffer[64];
    if (isPress && compose_) {
        const xkb_keysym_t keysym = xkb_state_key_get_one_sym(state_, keycode);
        if (xkb_compose_state_feed(compose_, keysym) == XKB_COMPOSE_FEED_ACCEPTED) {
            switch (xkb_compose_state_get_status(compose_)) {
                case XKB_COMPOSE_COMPOSING:
                    return {};
                case XKB_COMPOSE_COMPOSED: {
                    int length = xkb_compose_state_get_utf8(compose_, buffer, sizeof buffer);
                    xkb_compose_state_reset(compose_);
                    if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer)
                        return std::string(buffer, static_cast<std::size_t>(length));
                    return {};
                }
                case XKB_COMPOSE_CANCELLED:
                    xkb_compose_state_reset(compose_);
                    return {};
                case XKB_COMPOSE_NOTHING:
                    break;
            }
        }
    }
    int length = xkb_state_key_get_utf8(state_, keycode, buffer, sizeof buffer);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

bool XkbTypedText::isCapsLockLocked() const {
    return state_ && xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_CAPS, XKB_STATE_MODS_LOCKED) > 0;
}

}  // namespace cvn::linux_backend

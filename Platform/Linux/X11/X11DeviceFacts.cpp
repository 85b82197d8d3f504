#include "Platform/Linux/X11/X11DeviceFacts.hpp"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <optional>
#include <string>

#include "Platform/Linux/X11/XcbConnection.hpp"

namespace cvn::linux_backend {

XModifierMasks readXModifierMasks(xcb_connection_t* c) {
    XModifierMasks masks;
    const xcb_setup_t* setup = xcb_get_setup(c);
    auto mapCookie = xcb_get_modifier_mapping(c);
    auto symsCookie = xcb_get_keyboard_mapping(c, setup->min_keycode,
                                               static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1));
    XcbReply<xcb_get_modifier_mapping_reply_t> map(xcb_get_modifier_mapping_reply(c, mapCookie, nullptr));
    XcbReply<xcb_get_keyboard_mapping_reply_t> syms(xcb_get_keyboard_mapping_reply(c, symsCookie, nullptr));
    if (!map || !syms) return masks;
    const xcb_keycode_t* modKeys = xcb_get_modifier_mapping_keycodes(map.get());
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(syms.get());
    const int perKey = syms->keysyms_per_keycode;
    const int keysymCount = xcb_get_keyboard_mapping_keysyms_length(syms.get());
    auto keyHas = [&](xcb_keycode_t keycode, std::initializer_list<xcb_keysym_t> wanted) {
        if (keycode < setup->min_keycode) return false;
        int base = (keycode - setup->min_keycode) * perKey;
        for (int level = 0; level < perKey && base + level < keysymCount; ++level)
            for (xcb_keysym_t w : wanted)
                if (keysyms[base + level] == w) return true;
        return false;
    };
    std::optional<std::uint16_t> alt, super, numLock;
    for (int index = 3; index < 8; ++index) {  // Mod1…Mod5
        const auto bit = static_cast<std::uint16_t>(1u << index);
        for (int k = 0; k < map->keycodes_per_modifier; ++k) {
            xcb_keycode_t keycode = modKeys[index * map->keycodes_per_modifier + k];
            if (!keycode) continue;
            if (!alt && keyHas(keycode, {0xffe9, 0xffea})) alt = bit;                   // Alt_L, Alt_R
            if (!super && keyHas(keycode, {0xffeb, 0xffec})) super = bit;               // Super_L, Super_R
            if (!numLock && keyHas(keycode, {0xff7f})) numLock = bit;                   // Num_Lock
        }
    }
    if (alt) masks.alt = *alt;
    if (super) masks.super = *super;
    if (numLock) masks.numLock = *numLock;
    return masks;
}

X11DeviceFacts X11DeviceFacts::read(xcb_connection_t* c) {
    X11DeviceFacts facts;
    XcbReply<xcb_input_xi_query_device_reply_t> reply(
        xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr));
    if (!reply) return facts;
    for (auto it = xcb_input_xi_query_device_infos_iterator(reply.get()); it.rem; xcb_input_xi_device_info_next(&it)) {
        const xcb_input_xi_device_info_t* info = it.data;
        std::string name(xcb_input_xi_device_info_name(info), xcb_input_xi_device_info_name_length(info));
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
        if (lower.find("xtest") != std::string::npos) facts.xtestDevices.insert(info->deviceid);
        if (lower.find("touchpad") != std::string::npos || lower.find("trackpad") != std::string::npos)
            facts.touchpads.insert(info->deviceid);
        for (auto cls = xcb_input_xi_device_info_classes_iterator(info); cls.rem; xcb_input_device_class_next(&cls)) {
            if (cls.data->type != XCB_INPUT_DEVICE_CLASS_TYPE_SCROLL) continue;
            const auto* scroll = reinterpret_cast<const xcb_input_scroll_class_t*>(cls.data);
            ScrollValuatorLines::Valuator valuator;
            valuator.axis = scroll->scroll_type == XCB_INPUT_SCROLL_TYPE_HORIZONTAL
                                ? ScrollValuatorLines::Axis::horizontal
                                : ScrollValuatorLines::Axis::vertical;
            valuator.increment = fromFp3232(scroll->increment);
            facts.scrollValuators[info->deviceid][scroll->number] = valuator;
        }
    }
    return facts;
}

}  // namespace cvn::linux_backend

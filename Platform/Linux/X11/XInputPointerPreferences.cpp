#include "Platform/Linux/X11/XInputPointerPreferences.hpp"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "Platform/Linux/X11/XcbConnection.hpp"

namespace cvn::linux_backend {

namespace {

Failure<Error> failure(PointerPreferencesErrorCode code, std::string description) {
    return fail(XInputPointerPreferences::kErrorDomain, static_cast<std::int64_t>(code), std::move(description));
}

// Takes the X error a checked request left, if any, and says what failed.
Status check(xcb_connection_t* c, xcb_void_cookie_t cookie, std::string_view what) {
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    if (!error) return {};
    int code = error->error_code;
    std::free(error);
    return failure(PointerPreferencesErrorCode::xRequestFailed,
                   std::string(what) + " failed (X error " + std::to_string(code) + ").");
}

std::optional<std::vector<std::uint8_t>> readFlags(XcbConnection& x, std::uint16_t device, std::string_view name) {
    XAtom property = x.atom(name);
    if (!property) return std::nullopt;
    xcb_connection_t* c = x.raw();
    xcb_generic_error_t* error = nullptr;
    XcbReply<xcb_input_xi_get_property_reply_t> reply(xcb_input_xi_get_property_reply(
        c, xcb_input_xi_get_property(c, device, 0, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), &error));
    std::free(error);  // a device unplugged meanwhile: nothing to read
    if (!reply || reply->type != XCB_ATOM_INTEGER || reply->format != 8) return std::nullopt;
    auto* data = static_cast<const std::uint8_t*>(xcb_input_xi_get_property_items(reply.get()));
    return std::vector<std::uint8_t>(data, data + reply->num_items);
}

// The kept profile of a device: by id and name, else by name (a device plugged in again may get another id).
const PointerProfile* keptFor(const std::vector<PointerProfile>& kept, const PointerProfile& device) {
    for (const auto& k : kept)
        if (k.deviceId == device.deviceId && k.deviceName == device.deviceName) return &k;
    for (const auto& k : kept)
        if (k.deviceName == device.deviceName) return &k;
    return nullptr;
}

// Flags with the device's own count: a kept set from a driver with more or fewer profiles is cut or padded.
std::vector<std::uint8_t> sized(std::vector<std::uint8_t> flags, std::size_t count) {
    flags.resize(count, 0);
    return flags;
}

std::vector<std::uint8_t> only(std::size_t profile, std::size_t count) {
    std::vector<std::uint8_t> flags(count, 0);
    if (profile < count) flags[profile] = 1;
    return flags;
}

constexpr std::size_t kAdaptive = 0, kFlat = 1;

}  // namespace

namespace PointerOriginals {

std::string encode(const std::vector<PointerProfile>& profiles) {
    std::string text;
    for (const auto& p : profiles) {
        text += std::to_string(p.deviceId) + '\t';
        for (std::size_t i = 0; i < p.enabled.size(); ++i) text += (i ? "," : "") + std::to_string(p.enabled[i]);
        std::string name = p.deviceName;
        std::replace_if(
            name.begin(), name.end(), [](char ch) { return ch == '\n' || ch == '\t'; }, ' ');
        text += '\t' + name + '\n';
    }
    return text;
}

std::vector<PointerProfile> decode(std::string_view text) {
    std::vector<PointerProfile> profiles;
    while (!text.empty()) {
        std::string_view line = text.substr(0, text.find('\n'));
        text.remove_prefix(std::min(text.size(), line.size() + 1));
        auto tab1 = line.find('\t');
        auto tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos) continue;
        PointerProfile p;
        std::string_view id = line.substr(0, tab1), flags = line.substr(tab1 + 1, tab2 - tab1 - 1);
        auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), p.deviceId);
        if (error != std::errc{} || end != id.data() + id.size()) continue;
        bool readable = !flags.empty();
        while (readable && !flags.empty()) {
            std::string_view item = flags.substr(0, flags.find(','));
            flags.remove_prefix(std::min(flags.size(), item.size() + 1));
            unsigned value = 0;
            auto [itemEnd, itemError] = std::from_chars(item.data(), item.data() + item.size(), value);
            readable = itemError == std::errc{} && itemEnd == item.data() + item.size() && value <= 1;
            p.enabled.push_back(static_cast<std::uint8_t>(value));
        }
        p.deviceName = std::string(line.substr(tab2 + 1));
        if (readable && p.enabled.size() >= 2 && !p.deviceName.empty()) profiles.push_back(std::move(p));
    }
    return profiles;
}

}  // namespace PointerOriginals

Result<std::unique_ptr<XInputPointerPreferences>> XInputPointerPreferences::open(const Environment& environment) {
    auto opened = XcbConnection::open(environment);
    if (!opened) return failure(PointerPreferencesErrorCode::noDisplay, opened.error().description);
    std::unique_ptr<XInputPointerPreferences> preferences(new XInputPointerPreferences(std::move(*opened)));
    if (Status ready = preferences->setUp(); !ready) return fail(ready.error());
    return preferences;
}

XInputPointerPreferences::XInputPointerPreferences(std::unique_ptr<XcbConnection> connection)
    : connection_(std::move(connection)) {}

XInputPointerPreferences::~XInputPointerPreferences() = default;

Status XInputPointerPreferences::setUp() {
    xcb_connection_t* c = connection_->raw();
    xcb_generic_error_t* error = nullptr;
    XcbReply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), &error));
    std::free(error);
    if (!version || version->major_version < 2)
        return failure(PointerPreferencesErrorCode::noXInput2, "The X server does not offer XInput 2.");

    // A window of this connection to own the selection with; never mapped.
    ownerWindow_ = xcb_generate_id(c);
    Status created = check(c,
                           xcb_create_window_checked(c, 0, ownerWindow_, connection_->root(), -1, -1, 1, 1, 0,
                                                     XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr),
                           "Creating the owner window");
    if (!created) return created;

    std::vector<PointerProfile> kept = keptOriginals();
    if (kept.empty() || ownerAlive()) return {};
    // Kept profiles with nobody holding them: an instance went without putting them back.
    auto devices = this->devices();
    if (!devices) return fail(devices.error());
    std::vector<PointerProfile> unwritten;
    for (const auto& k : kept) {
        auto device = std::find_if(devices->begin(), devices->end(), [&](const PointerDevice& d) {
            return d.adjustable && d.profile.deviceId == k.deviceId && d.profile.deviceName == k.deviceName;
        });
        if (device == devices->end())
            device = std::find_if(devices->begin(), devices->end(), [&](const PointerDevice& d) {
                return d.adjustable && d.profile.deviceName == k.deviceName;
            });
        if (device == devices->end()) continue;  // gone from the session: nothing to give back
        PointerProfile target = device->profile;
        target.enabled = sized(k.enabled, target.enabled.size());
        if (target.enabled == device->profile.enabled) continue;
        if (writeProfile(target))
            ++restoredAtOpen_;
        else
            unwritten.push_back(k);
    }
    return keep(unwritten);
}

Result<std::vector<PointerDevice>> XInputPointerPreferences::devices() {
    xcb_connection_t* c = connection_->raw();
    xcb_generic_error_t* error = nullptr;
    XcbReply<xcb_input_xi_query_device_reply_t> reply(
        xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), &error));
    if (!reply) {
        int code = error ? error->error_code : 0;
        std::free(error);
        return failure(PointerPreferencesErrorCode::xRequestFailed,
                       "The input devices cannot be listed (X error " + std::to_string(code) + ").");
    }
    std::vector<PointerDevice> devices;
    for (auto it = xcb_input_xi_query_device_infos_iterator(reply.get()); it.rem; xcb_input_xi_device_info_next(&it)) {
        if (it.data->type != XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER) continue;
        PointerDevice device;
        device.profile.deviceId = it.data->deviceid;
        device.profile.deviceName.assign(xcb_input_xi_device_info_name(it.data), it.data->name_len);
        auto enabled = readFlags(*connection_, it.data->deviceid, kProfileProperty);
        auto available = readFlags(*connection_, it.data->deviceid, kAvailableProperty);
        device.adjustable =
            enabled && enabled->size() >= 2 && (!available || (available->size() > kFlat && (*available)[kFlat]));
        if (device.adjustable) device.profile.enabled = std::move(*enabled);
        devices.push_back(std::move(device));
    }
    return devices;
}

std::vector<PointerProfile> XInputPointerPreferences::keptOriginals() {
    auto text = connection_->property8(connection_->root(), kOriginalsProperty, "UTF8_STRING");
    return text ? PointerOriginals::decode(*text) : std::vector<PointerProfile>{};
}

Status XInputPointerPreferences::keep(const std::vector<PointerProfile>& profiles) {
    xcb_connection_t* c = connection_->raw();
    XAtom property = connection_->atom(kOriginalsProperty);
    if (profiles.empty())
        return check(c, xcb_delete_property_checked(c, connection_->root(), property),
                     "Removing the kept pointer profiles");
    std::string text = PointerOriginals::encode(profiles);
    return check(c,
                 xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, connection_->root(), property,
                                             connection_->atom("UTF8_STRING"), 8,
                                             static_cast<std::uint32_t>(text.size()), text.data()),
                 "Keeping the pointer profiles on the root window");
}

Status XInputPointerPreferences::writeProfile(const PointerProfile& profile) {
    xcb_connection_t* c = connection_->raw();
    // XCB copies the items padded to four bytes: the buffer must hold the padding too.
    std::vector<std::uint8_t> items = profile.enabled;
    items.resize((items.size() + 3) / 4 * 4, 0);
    return check(c,
                 xcb_input_xi_change_property_checked(c, profile.deviceId, XCB_PROP_MODE_REPLACE, 8,
                                                      connection_->atom(kProfileProperty), XCB_ATOM_INTEGER,
                                                      static_cast<std::uint32_t>(profile.enabled.size()), items.data()),
                 "Setting the acceleration profile of \"" + profile.deviceName + "\"");
}

bool XInputPointerPreferences::ownerAlive() {
    xcb_connection_t* c = connection_->raw();
    XcbReply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, connection_->atom(kOwnerSelection)), nullptr));
    // Unanswered counts as alive: better to leave profiles kept than to undo a running instance's override.
    return !reply || reply->owner != XCB_WINDOW_NONE;
}

Status XInputPointerPreferences::takeOwnership() {
    xcb_connection_t* c = connection_->raw();
    XAtom selection = connection_->atom(kOwnerSelection);
    if (Status set = check(c, xcb_set_selection_owner_checked(c, ownerWindow_, selection, XCB_CURRENT_TIME),
                           "Taking the pointer profiles' selection");
        !set)
        return set;
    XcbReply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    if (!reply || reply->owner != ownerWindow_)
        return failure(PointerPreferencesErrorCode::xRequestFailed, "The pointer profiles' selection was not taken.");
    return {};
}

void XInputPointerPreferences::releaseOwnership() {
    xcb_connection_t* c = connection_->raw();
    XAtom selection = connection_->atom(kOwnerSelection);
    XcbReply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    if (reply && reply->owner == ownerWindow_)
        (void)check(c, xcb_set_selection_owner_checked(c, XCB_WINDOW_NONE, selection, XCB_CURRENT_TIME),
                    "Releasing the pointer profiles' selection");
}

std::optional<bool> XInputPointerPreferences::linearPointer() {
    auto devices = this->devices();
    if (!devices) return std::nullopt;
    std::optional<bool> linear;
    for (const auto& d : *devices)
        if (d.adjustable) linear = linear.value_or(true) && d.profile.isFlat();
    return linear;
}

Status XInputPointerPreferences::setLinearPointer(bool linear) {
    auto devices = this->devices();
    if (!devices) return fail(devices.error());
    std::vector<PointerProfile> kept = keptOriginals();
    std::vector<std::string> failed;
    Status firstFailure;
    auto note = [&](const Status& written, const PointerProfile& profile) {
        if (written) return;
        if (firstFailure) firstFailure = written;
        failed.push_back(profile.deviceName);
    };

    if (linear) {
        bool any = false, added = false;
        for (const auto& d : *devices) {
            if (!d.adjustable) continue;
            any = true;
            if (!keptFor(kept, d.profile)) {
                kept.push_back(d.profile);
                added = true;
            }
        }
        if (!any)
            return failure(PointerPreferencesErrorCode::notAdjustable,
                           "No pointer device offers an adjustable acceleration profile.");
        // Kept before anything changes, so a crash from here on still leaves the user's profiles behind.
        if (added)
            if (Status k = keep(kept); !k) return k;
        if (Status owned = takeOwnership(); !owned) return owned;
        for (const auto& d : *devices) {
            if (!d.adjustable || d.profile.isFlat()) continue;
            PointerProfile target = d.profile;
            target.enabled = only(kFlat, target.enabled.size());
            note(writeProfile(target), d.profile);
        }
    } else {
        std::vector<PointerProfile> unwritten;
        for (const auto& d : *devices) {
            if (!d.adjustable) continue;
            const PointerProfile* original = keptFor(kept, d.profile);
            PointerProfile target = d.profile;
            if (original)
                target.enabled = sized(original->enabled, target.enabled.size());
            else if (d.profile.isFlat())
                target.enabled = only(kAdaptive, target.enabled.size());
            if (target.enabled == d.profile.enabled) continue;
            Status written = writeProfile(target);
            note(written, d.profile);
            if (!written && original) unwritten.push_back(*original);
        }
        // Profiles of devices that left the session go with the rest.
        if (Status k = keep(unwritten); !k) return k;
        if (unwritten.empty()) releaseOwnership();
    }
    if (failed.empty()) return {};
    std::string names;
    for (const auto& name : failed) names += (names.empty() ? "\"" : ", \"") + name + "\"";
    return failure(PointerPreferencesErrorCode::xRequestFailed,
                   "The acceleration profile of " + names + " could not be set: " + firstFailure.error().description);
}

}  // namespace cvn::linux_backend

#include "Platform/Linux/Session/LogindSession.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <vector>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "Platform/Linux/Session/DBusClient.hpp"
#include "Platform/Linux/Session/SystemControlsFailure.hpp"

namespace cvn::linux_backend {

namespace {

constexpr const char* kLogind = "org.freedesktop.login1";

std::optional<std::uint32_t> readNumber(const std::filesystem::path& file) {
    auto text = readFile(file);
    if (!text) return std::nullopt;
    std::string_view s(*text);
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.remove_suffix(1);
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return value;
}

}  // namespace

LogindSession::LogindSession(const Environment& environment, std::filesystem::path backlights,
                             LockAnswerWait lockWait)
    : busAddress_(systemBusAddress(environment)),
      sessionBusAddress_(sessionBusAddress(environment)),
      session_(environment.get("XDG_SESSION_ID").value_or("auto")),
      backlights_(std::move(backlights)),
      lockWait_(std::move(lockWait)) {}

std::optional<BacklightDevice> LogindSession::firstBacklight() const {
    std::error_code error;
    std::vector<std::filesystem::path> devices;
    for (std::filesystem::directory_iterator it(backlights_, error), end; !error && it != end; it.increment(error))
        devices.push_back(it->path());
    std::sort(devices.begin(), devices.end());
    for (const auto& device : devices) {
        auto level = readNumber(device / "brightness");
        auto maximum = readNumber(device / "max_brightness");
        if (level && maximum && *maximum > 0) return BacklightDevice{device.filename().string(), *level, *maximum};
    }
    return std::nullopt;
}

Status LogindSession::lock() const {
    auto bus = DBusClient::connect(busAddress_, "the system bus");
    if (!bus) return systemControlsFailure(bus.error());
    auto reply = (*bus)->call(kLogind, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "LockSession",
                              g_variant_new("(s)", session_.c_str()), nullptr);
    if (!reply) return systemControlsFailure(reply.error());
    const Duration deadline = lockWait_.clock->now(ClockKind::monotonic) + lockWait_.wait;
    for (;;) {
        if (saysLocked(**bus)) return {};
        if (lockWait_.clock->now(ClockKind::monotonic) >= deadline) break;
        lockWait_.pause(lockWait_.interval);
    }
    return systemControlsFailure(SystemControlsErrorCode::failed, "No screen locker answered");
}

bool LogindSession::saysLocked(DBusClient& systemBus) const {
    auto path = systemBus.call(kLogind, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "GetSession",
                               g_variant_new("(s)", session_.c_str()), G_VARIANT_TYPE("(o)"));
    if (path) {
        const gchar* sessionPath = nullptr;
        g_variant_get(path->get(), "(&o)", &sessionPath);
        auto hint = systemBus.property(kLogind, sessionPath, "org.freedesktop.login1.Session", "LockedHint");
        if (hint && g_variant_is_of_type(hint->get(), G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(hint->get()))
            return true;
    }
    if (!sessionBusAddress_) return false;
    auto sessionBus = DBusClient::connect(sessionBusAddress_, "the session bus");
    if (!sessionBus) return false;
    auto active = (*sessionBus)->call("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                      "org.freedesktop.ScreenSaver", "GetActive", nullptr, G_VARIANT_TYPE("(b)"),
                                      500, false);
    if (!active) return false;
    gboolean on = FALSE;
    g_variant_get(active->get(), "(b)", &on);
    return on;
}

Status LogindSession::stepBrightness(bool up) const {
    auto device = firstBacklight();
    if (!device)
        return systemControlsFailure(SystemControlsErrorCode::unavailable, "There is no backlight to dim or brighten.");
    const std::uint32_t step = std::max<std::uint32_t>(1, device->maximum / 16);
    const std::uint32_t level = std::min(device->brightness, device->maximum);
    const std::uint32_t target =
        up ? std::min(device->maximum, level + std::min(step, device->maximum - level)) : level - std::min(step, level);
    auto bus = DBusClient::connect(busAddress_, "the system bus");
    if (!bus) return systemControlsFailure(bus.error());
    auto path = (*bus)->call(kLogind, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "GetSession",
                             g_variant_new("(s)", session_.c_str()), G_VARIANT_TYPE("(o)"));
    if (!path) return systemControlsFailure(path.error());
    const gchar* sessionPath = nullptr;
    g_variant_get(path->get(), "(&o)", &sessionPath);
    auto reply = (*bus)->call(kLogind, sessionPath, "org.freedesktop.login1.Session", "SetBrightness",
                              g_variant_new("(ssu)", "backlight", device->name.c_str(), target), nullptr);
    if (!reply) return systemControlsFailure(reply.error());
    return {};
}

}  // namespace cvn::linux_backend

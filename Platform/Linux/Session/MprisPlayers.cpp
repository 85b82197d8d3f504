#include "Platform/Linux/Session/MprisPlayers.hpp"

#include <algorithm>
#include <cstring>

#include "Platform/Linux/Session/DBusClient.hpp"
#include "Platform/Linux/Session/SystemControlsFailure.hpp"

namespace cvn::linux_backend {

namespace {

constexpr const char* kPrefix = "org.mpris.MediaPlayer2.";
constexpr const char* kPath = "/org/mpris/MediaPlayer2";
constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";

Result<std::vector<std::string>> listPlayers(DBusClient& bus) {
    auto reply = bus.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames", nullptr,
                          G_VARIANT_TYPE("(as)"));
    if (!reply) return systemControlsFailure(reply.error());
    std::vector<std::string> names;
    GVariantIter* iter = nullptr;
    g_variant_get(reply->get(), "(as)", &iter);
    const gchar* name = nullptr;
    while (g_variant_iter_next(iter, "&s", &name))
        if (std::strncmp(name, kPrefix, std::strlen(kPrefix)) == 0) names.emplace_back(name);
    g_variant_iter_free(iter);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

Result<std::vector<std::string>> MprisPlayers::players() const {
    auto bus = DBusClient::connect(busAddress_, "the session bus");
    if (!bus) return systemControlsFailure(bus.error());
    return listPlayers(**bus);
}

Status MprisPlayers::send(Command command) const {
    auto bus = DBusClient::connect(busAddress_, "the session bus");
    if (!bus) return systemControlsFailure(bus.error());
    auto names = listPlayers(**bus);
    if (!names) return fail(names.error());
    if (names->empty())
        return systemControlsFailure(SystemControlsErrorCode::unavailable, "No media player is running.");

    std::string target = names->front();
    for (const std::string& name : *names) {
        auto status = (*bus)->property(name, kPath, kPlayer, "PlaybackStatus", 1000);
        if (status && g_variant_is_of_type(status->get(), G_VARIANT_TYPE_STRING) &&
            std::strcmp(g_variant_get_string(status->get(), nullptr), "Playing") == 0) {
            target = name;
            break;
        }
    }
    const char* method = command == Command::playPause ? "PlayPause" : command == Command::next ? "Next" : "Previous";
    auto reply = (*bus)->call(target, kPath, kPlayer, method, nullptr, nullptr);
    if (!reply) return systemControlsFailure(reply.error());
    return {};
}

}  // namespace cvn::linux_backend

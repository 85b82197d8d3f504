#include "Platform/Linux/Session/GioLauncher.hpp"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <algorithm>
#include <string>

#include "CVNKit/Platform/Workspace.hpp"
#include "Platform/Linux/Session/DBusClient.hpp"

namespace cvn::linux_backend {

namespace {

Failure<Error> failure(WorkspaceErrorCode code, std::string description) {
    return fail(kWorkspaceErrorDomain, static_cast<std::int64_t>(code), std::move(description));
}

std::string messageOf(GError* error) {
    std::string message = error ? error->message : "unknown error";
    g_clear_error(&error);
    return message;
}

}  // namespace

Status GioLauncher::launchDesktopEntry(const std::filesystem::path& file) {
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(file.c_str());
    // GIO also turns down an entry whose program is not installed.
    if (!info)
        return failure(WorkspaceErrorCode::notInstalled,
                       file.string() + " is no application that can be started (or its program is not installed).");
    keepSharedSessionBusHarmless();
    GError* error = nullptr;
    const bool launched = g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error);
    g_object_unref(info);
    if (!launched)
        return failure(WorkspaceErrorCode::refused,
                       "The application of " + file.string() + " could not be started: " + messageOf(error));
    return {};
}

Status GioLauncher::openURL(std::string_view url) {
    const std::string text(url);
    // Absolute URLs only (a scheme first, so never something a handler reads as an option), and none of the
    // spaces and control characters a URL never holds unescaped (GLib's own check lets them through).
    const bool unescaped = std::any_of(text.begin(), text.end(),
                                       [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
    if (text.empty() || unescaped || !g_uri_is_valid(text.c_str(), G_URI_FLAGS_NONE, nullptr))
        return failure(WorkspaceErrorCode::invalidURL, "\"" + text + "\" is not a URL that can be opened.");
    keepSharedSessionBusHarmless();
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(text.c_str(), nullptr, &error))
        return failure(WorkspaceErrorCode::refused, "Nothing could open " + text + ": " + messageOf(error));
    return {};
}

}  // namespace cvn::linux_backend

#include <algorithm>
#include <cctype>
#include <utility>

#include "Platform/Simulated/SimulatedDesktopImpl.hpp"

namespace cvn::sim {

using desktop_detail::workspaceError;

// --- The workspace port ---------------------------------------------------------------------------------------

std::optional<RunningApplication> SimulatedDesktop::frontmostApplication() {
    return update([&](State& s, Outbox&) -> std::optional<RunningApplication> {
        App* front = s.frontmost ? s.app(*s.frontmost) : nullptr;
        record(s, {.port = "Workspace",
                   .operation = "frontmostApplication",
                   .pid = s.frontmost,
                   .succeeded = front != nullptr});
        if (!front) return std::nullopt;
        return describeLocked(s, *front);
    });
}

std::vector<RunningApplication> SimulatedDesktop::runningApplications() {
    return update([&](State& s, Outbox&) {
        record(s, {.port = "Workspace", .operation = "runningApplications", .succeeded = true});
        std::vector<RunningApplication> list;
        for (const auto& app : s.apps) list.push_back(describeLocked(s, app));
        return list;
    });
}

template <class F>
Status SimulatedDesktop::applicationRequest(std::string operation, ProcessId pid, std::string argument, F act) {
    return update([&](State& s, Outbox& out) {
        DesktopCall call{
            .port = "Workspace", .operation = std::move(operation), .pid = pid, .argument = std::move(argument)};
        if (!s.app(pid))
            return logged(s, call,
                          Status(fail(workspaceError(WorkspaceErrorCode::noSuchApplication,
                                                     "No running application has that process id."))));
        act(s, out);
        return logged(s, call, Status());
    });
}

Status SimulatedDesktop::unhide(ProcessId pid) {
    return applicationRequest("unhide", pid, "", [&](State& s, Outbox&) { s.app(pid)->hidden = false; });
}

Status SimulatedDesktop::activate(ProcessId pid, ActivationOptions options) {
    return applicationRequest("activate", pid,
                              options == ActivationOptions::allWindows ? "allWindows" : "frontWindowOnly",
                              [&](State& s, Outbox& out) { activateLocked(s, out, pid, options); });
}

Status SimulatedDesktop::hide(ProcessId pid) {
    return applicationRequest("hide", pid, "", [&](State& s, Outbox& out) { hideLocked(s, out, pid); });
}

Status SimulatedDesktop::terminate(ProcessId pid) {
    return applicationRequest("terminate", pid, "", [&](State& s, Outbox& out) {
        if (!s.app(pid)->spec.refusesToQuit) endLocked(s, out, pid);
    });
}

std::optional<InstalledApplication> SimulatedDesktop::applicationForIdentifier(std::string_view bundleIdentifier) {
    return update([&](State& s, Outbox&) -> std::optional<InstalledApplication> {
        auto it = s.installed.find(bundleIdentifier);
        record(s, {.port = "Workspace",
                   .operation = "applicationForIdentifier",
                   .name = std::string(bundleIdentifier),
                   .succeeded = it != s.installed.end()});
        if (it == s.installed.end()) return std::nullopt;
        return it->second.first;
    });
}

Status SimulatedDesktop::launchApplication(const InstalledApplication& application, LaunchOptions options) {
    return update([&](State& s, Outbox& out) {
        DesktopCall call{.port = "Workspace",
                         .operation = "launchApplication",
                         .name = application.bundleIdentifier,
                         .argument = options.activates ? "activates" : ""};
        auto it = s.installed.find(application.bundleIdentifier);
        if (it == s.installed.end() || it->second.first.location != application.location)
            return logged(
                s, call,
                Status(fail(workspaceError(WorkspaceErrorCode::notInstalled, "No application is installed there."))));
        std::optional<ProcessId> pid;
        for (const auto& app : s.apps)
            if (!app.terminated && app.spec.identity.bundleIdentifier == application.bundleIdentifier) {
                pid = app.pid;
                break;
            }
        if (!pid) pid = launchLocked(s, out, it->second.second);
        call.pid = pid;
        if (options.activates) activateLocked(s, out, *pid, ActivationOptions::allWindows);
        return logged(s, call, Status());
    });
}

Status SimulatedDesktop::openURL(std::string_view url) {
    return update([&](State& s, Outbox&) {
        DesktopCall call{.port = "Workspace", .operation = "openURL", .name = std::string(url)};
        auto colon = url.find(':');
        bool schemeOk =
            colon != std::string_view::npos && colon > 0 &&
            std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon),
                        [](char c) {
                            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
                        }) &&
            std::isalpha(static_cast<unsigned char>(url.front())) &&
            url.find_first_of(" \t\r\n") == std::string_view::npos;
        if (!schemeOk)
            return logged(s, call, Status(fail(workspaceError(WorkspaceErrorCode::invalidURL, "Not a URL."))));
        s.urls.emplace_back(url);
        return logged(s, call, Status());
    });
}

std::optional<bool> SimulatedDesktop::darkAppearance() {
    return update([&](State& s, Outbox&) -> std::optional<bool> {
        record(s, {.port = "Workspace",
                   .operation = "isDarkAppearance",
                   .argument = s.dark ? "true" : "false",
                   .succeeded = true});
        return s.dark;
    });
}

Status SimulatedDesktop::toggleDarkAppearance() {
    return update([&](State& s, Outbox&) {
        s.dark = !s.dark;
        record(s, {.port = "Workspace",
                   .operation = "toggleDarkAppearance",
                   .argument = s.dark ? "true" : "false",
                   .succeeded = true});
        return Status();
    });
}

}  // namespace cvn::sim

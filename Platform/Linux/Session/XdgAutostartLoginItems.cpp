#include "Platform/Linux/Session/XdgAutostartLoginItems.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <system_error>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Files.hpp"

namespace cvn::linux_backend {

namespace {
constexpr const char* kDomain = "CVNLoginItems";

// Autostart entries may be switched off without being removed.
bool entryIsSwitchedOff(const std::string& content) {
    std::istringstream lines(content);
    std::string line;
    bool inMainGroup = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] == '[') {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup) continue;
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return true;
    }
    return false;
}
}  // namespace

XdgAutostartLoginItems::XdgAutostartLoginItems(const Environment& environment,
                                               std::optional<std::filesystem::path> executable)
    : configHome_(environment.configHome()), executable_(std::move(executable)) {}

std::filesystem::path XdgAutostartLoginItems::entryPath() const {
    return configHome_ / "autostart" / (std::string(kDesktopEntryId) + ".desktop");
}

std::optional<std::filesystem::path> XdgAutostartLoginItems::currentExecutable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return path;
}

std::string XdgAutostartLoginItems::quoteExecArgument(const std::string& argument) {
    // Desktop entries quote with double quotes and escape " ` $ \ inside; "%" is a field code.
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '\\') {
            quoted += "\\\\\\\\";  // an escaped backslash, escaped again by the string rule
            continue;
        }
        if (c == '"' || c == '`' || c == '$') quoted += "\\\\";
        if (c == '%') quoted += '%';
        if (c == '\n' || c == '\r') continue;
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

LoginItemStatus XdgAutostartLoginItems::status() {
    auto content = readFile(entryPath());
    if (content.ok()) return entryIsSwitchedOff(*content) ? LoginItemStatus::notRegistered : LoginItemStatus::enabled;
    if (!executable_) return LoginItemStatus::notFound;
    return LoginItemStatus::notRegistered;
}

Status XdgAutostartLoginItems::registerItem() {
    if (!executable_) return fail(kDomain, 1, "The program's own path is unknown, so it cannot start at login.");
    auto folder = entryPath().parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return fail(kDomain, error.value(), "Cannot create " + folder.string() + ": " + error.message());
    std::string entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Corvane\n"
        "Exec=" + quoteExecArgument(executable_->string()) + "\n"
        "Icon=" + std::string(kDesktopEntryId) + "\n"
        "Terminal=false\n"
        "X-GNOME-Autostart-enabled=true\n";
    // The entry names no secret: the usual 0644 of desktop entries.
    if (auto written = writeFileAtomically(entryPath(), entry, 0644); !written) return written;
    return {};
}

Status XdgAutostartLoginItems::unregisterItem() {
    if (::unlink(entryPath().c_str()) != 0 && errno != ENOENT)
        return fail(kDomain, errno, "Cannot remove " + entryPath().string() + ": " + std::strerror(errno));
    return {};
}

}  // namespace cvn::linux_backend

#pragma once
// Login item as an XDG autostart entry: $XDG_CONFIG_HOME/autostart/com.corvane.app.desktop.

#include <filesystem>
#include <optional>
#include <string>

#include "CVNKit/Platform/LoginItems.hpp"

namespace cvn {
class Environment;
}

namespace cvn::linux_backend {

class XdgAutostartLoginItems final : public LoginItems {
public:
    static constexpr const char* kDesktopEntryId = "com.corvane.app";

    // `executable` is the program to start (normally /proc/self/exe resolved); without one
    // the item cannot be registered and reports "not found".
    XdgAutostartLoginItems(const Environment& environment, std::optional<std::filesystem::path> executable);

    LoginItemStatus status() override;
    Status registerItem() override;
    Status unregisterItem() override;

    std::filesystem::path entryPath() const;
    // The running program's own path.
    static std::optional<std::filesystem::path> currentExecutable();
    // One argument quoted for an Exec line of a desktop entry.
    static std::string quoteExecArgument(const std::string& argument);

private:
    std::filesystem::path configHome_;
    std::optional<std::filesystem::path> executable_;
};

}  // namespace cvn::linux_backend

#pragma once
// The desktop entries of installed applications, and the one resolver that turns a window's
// hints into the application's identity (its desktop-entry id, the stand-in for a bundle id).

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/Date.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "Platform/Linux/Session/WindowHints.hpp"

namespace cvn::linux_backend {

struct DesktopEntry {
    std::string id;  // "org.gnome.Nautilus" for …/applications/org.gnome.Nautilus.desktop
    std::string name;
    std::map<std::string, std::string> localizedNames;  // "tr" → "Dosyalar"
    std::string exec;
    std::optional<std::string> startupWMClass;
    std::vector<std::string> categories;  // "System", "TerminalEmulator", …
    bool noDisplay = false;
    std::filesystem::path file;  // where it was read from; empty for an entry made in memory

    // The program the Exec line starts (its first word, quotes removed), or nothing.
    std::optional<std::string> execProgram() const;
    // Name[<language>] when present, else Name.
    std::string displayName(std::string_view language) const;
};

// Parses one .desktop file's text; nothing for a file that is hidden, not an application, or
// has no [Desktop Entry] group.
std::optional<DesktopEntry> parseDesktopEntry(std::string_view text, std::string id);

struct ApplicationIdentity {
    std::string bundleIdentifier;
    std::string displayName;
    std::vector<std::string> categories{};  // its desktop entry's; none without one
    bool operator==(const ApplicationIdentity&) const = default;
};

class DesktopEntryIndex {
public:
    // $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS (default /usr/local/share:/usr/share);
    // an earlier folder's entry wins over a later one with the same id.
    static DesktopEntryIndex load(const Environment& environment);
    static DesktopEntryIndex fromEntries(std::vector<DesktopEntry> entries);

    const DesktopEntry* find(std::string_view id) const;
    const std::vector<DesktopEntry>& entries() const { return entries_; }

    // The desktop-entry id and name of the window's application; the WM_CLASS class when no
    // entry fits; nothing when the window says nothing at all.
    std::optional<ApplicationIdentity> resolve(const WindowHints& hints, std::string_view language = "en") const;

private:
    std::vector<DesktopEntry> entries_;
};

// The index of one session's folders, read again when a window's application is not among the entries (an
// application installed while the program runs), at most once per interval. Not thread-safe.
class ReloadingDesktopEntries {
public:
    // Reads the entries now; keeps XDG_DATA_HOME and XDG_DATA_DIRS as they are, for reading them again.
    ReloadingDesktopEntries(const Environment& environment, Duration reloadInterval);

    // As DesktopEntryIndex::resolve; `now` is monotonic time.
    std::optional<ApplicationIdentity> resolve(const WindowHints& hints, std::string_view language, Duration now);
    // The entry of that id, reading the folders again when it is not among them: asked for by name (a user's
    // action, not every window), so one installed since the last reading is found at once.
    const DesktopEntry* find(std::string_view id, Duration now);

private:
    MapEnvironment folders_;
    Duration reloadInterval_;
    DesktopEntryIndex index_;
    Duration loadedAt_;
};

// The language names of desktop entries are looked up in: the first preferred language without its region.
std::string desktopLanguage(const Environment& environment);

}  // namespace cvn::linux_backend

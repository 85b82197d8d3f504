#include "Platform/Linux/Session/DesktopEntries.hpp"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "CVNKit/Foundation/Clock.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Foundation/Unicode.hpp"

namespace cvn::linux_backend {

namespace {

std::string trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return std::string(s);
}

// The string escapes of desktop entries: \s \n \t \r \\.
std::string unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char c = s[++i];
            out += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Programs that start other programs: their name says nothing about the application.
bool isLauncher(std::string_view program) {
    for (std::string_view launcher : {"sh", "bash", "dash", "zsh", "env", "flatpak", "snap", "perl", "ruby", "node",
                                      "java", "electron", "wine", "mono", "gjs", "xdg-open"})
        if (program == launcher) return true;
    return program.starts_with("python");
}

std::string baseName(std::string_view path) {
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::optional<std::string> DesktopEntry::execProgram() const {
    std::string_view line = exec;
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (line.empty()) return std::nullopt;
    std::string program;
    if (line.front() == '"') {
        for (std::size_t i = 1; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                program += line[++i];
            } else if (line[i] == '"') {
                break;
            } else {
                program += line[i];
            }
        }
    } else {
        program = std::string(line.substr(0, line.find(' ')));
    }
    // "env FOO=1 program" starts program.
    if (program == "env" || program == "/usr/bin/env") {
        std::istringstream words{std::string(line)};
        std::string word;
        words >> word;
        while (words >> word)
            if (word.find('=') == std::string::npos) return word;
        return std::nullopt;
    }
    if (program.empty()) return std::nullopt;
    return program;
}

std::string DesktopEntry::displayName(std::string_view language) const {
    auto it = localizedNames.find(std::string(language));
    return it != localizedNames.end() ? it->second : name;
}

std::optional<DesktopEntry> parseDesktopEntry(std::string_view text, std::string id) {
    DesktopEntry entry;
    entry.id = std::move(id);
    bool inMain = false, sawMain = false, isApplication = false, hidden = false;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        if (t[0] == '[') {
            inMain = t == "[Desktop Entry]";
            sawMain = sawMain || inMain;
            continue;
        }
        if (!inMain) continue;
        auto eq = t.find('=');
        if (eq == std::string::npos) continue;
        std::string key = trim(std::string_view(t).substr(0, eq));
        std::string value = unescape(trim(std::string_view(t).substr(eq + 1)));
        if (key == "Type") {
            isApplication = value == "Application";
        } else if (key == "Name") {
            entry.name = value;
        } else if (key.starts_with("Name[") && key.back() == ']') {
            std::string locale = key.substr(5, key.size() - 6);
            entry.localizedNames[locale] = value;
            // "tr_TR" also serves "tr" unless a plain "tr" is given.
            auto cut = locale.find_first_of("_@.");
            if (cut != std::string::npos) entry.localizedNames.try_emplace(locale.substr(0, cut), value);
        } else if (key == "Exec") {
            entry.exec = value;
        } else if (key == "StartupWMClass") {
            entry.startupWMClass = value;
        } else if (key == "Categories") {
            // A list closed by a semicolon; an empty part names nothing.
            std::istringstream parts(value);
            for (std::string part; std::getline(parts, part, ';');)
                if (!trim(part).empty()) entry.categories.push_back(trim(part));
        } else if (key == "NoDisplay") {
            entry.noDisplay = value == "true";
        } else if (key == "Hidden") {
            hidden = value == "true";
        }
    }
    if (!sawMain || !isApplication || hidden) return std::nullopt;
    return entry;
}

DesktopEntryIndex DesktopEntryIndex::fromEntries(std::vector<DesktopEntry> entries) {
    DesktopEntryIndex index;
    index.entries_ = std::move(entries);
    return index;
}

DesktopEntryIndex DesktopEntryIndex::load(const Environment& environment) {
    std::vector<std::filesystem::path> roots{environment.dataHome()};
    std::string dirs = environment.get("XDG_DATA_DIRS").value_or("/usr/local/share:/usr/share");
    std::istringstream parts(dirs);
    for (std::string dir; std::getline(parts, dir, ':');)
        if (!dir.empty() && dir.front() == '/') roots.emplace_back(dir);

    std::vector<DesktopEntry> entries;
    std::set<std::string> seen;  // ids shadowed by an earlier folder, hidden ones included
    for (const auto& root : roots) {
        auto applications = root / "applications";
        std::error_code error;
        std::filesystem::recursive_directory_iterator it(applications, error), end;
        std::vector<std::filesystem::path> files;
        for (; !error && it != end; it.increment(error))
            if (it->path().extension() == ".desktop") files.push_back(it->path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            std::string relative = std::filesystem::relative(file, applications, error).string();
            if (error) continue;
            std::replace(relative.begin(), relative.end(), '/', '-');
            std::string id = relative.substr(0, relative.size() - std::string(".desktop").size());
            if (!seen.insert(id).second) continue;
            auto text = readFile(file);
            if (!text) continue;
            if (auto entry = parseDesktopEntry(*text, id)) {
                entry->file = file;
                entries.push_back(std::move(*entry));
            }
        }
    }
    return fromEntries(std::move(entries));
}

const DesktopEntry* DesktopEntryIndex::find(std::string_view id) const {
    for (const auto& e : entries_)
        if (e.id == id) return &e;
    return nullptr;
}

std::optional<ApplicationIdentity> DesktopEntryIndex::resolve(const WindowHints& hints,
                                                              std::string_view language) const {
    auto identity = [&](const DesktopEntry& e) {
        return ApplicationIdentity{e.id, e.displayName(language).empty() ? e.id : e.displayName(language),
                                   e.categories};
    };
    // 1. GTK applications name their desktop entry.
    if (hints.gtkApplicationId)
        if (const auto* e = find(*hints.gtkApplicationId)) return identity(*e);
    // 2. An entry that declares the window's class.
    for (const auto* wm : {&hints.wmClass, &hints.wmClassInstance}) {
        if (!*wm) continue;
        for (const auto& e : entries_)
            if (e.startupWMClass && *e.startupWMClass == **wm) return identity(e);
    }
    // 3. An entry named like the class ("firefox", "org.gnome.Nautilus"), case aside.
    for (const auto* wm : {&hints.wmClass, &hints.wmClassInstance}) {
        if (!*wm) continue;
        for (const auto& e : entries_)
            if (unicode::caseInsensitiveEqual(e.id, **wm)) return identity(e);
        // Reverse-domain ids end with the class: "org.gnome.Nautilus" for class "Nautilus".
        for (const auto& e : entries_) {
            auto dot = e.id.rfind('.');
            if (dot != std::string::npos && unicode::caseInsensitiveEqual(std::string_view(e.id).substr(dot + 1), **wm))
                return identity(e);
        }
    }
    // 4. An entry that starts the window's program.
    std::vector<std::string> programs;
    if (hints.executable) programs.push_back(baseName(*hints.executable));
    if (hints.commandName) programs.push_back(baseName(*hints.commandName));
    for (const auto& program : programs) {
        if (program.empty() || isLauncher(program)) continue;
        for (const auto& e : entries_)
            if (auto p = e.execProgram(); p && baseName(*p) == program) return identity(e);
    }
    // 5. The class itself.
    if (hints.wmClass && !hints.wmClass->empty()) return ApplicationIdentity{*hints.wmClass, *hints.wmClass};
    if (hints.gtkApplicationId) return ApplicationIdentity{*hints.gtkApplicationId, *hints.gtkApplicationId};
    if (hints.wmClassInstance && !hints.wmClassInstance->empty())
        return ApplicationIdentity{*hints.wmClassInstance, *hints.wmClassInstance};
    return std::nullopt;
}

ReloadingDesktopEntries::ReloadingDesktopEntries(const Environment& environment, Duration reloadInterval)
    : reloadInterval_(reloadInterval) {
    folders_.set("XDG_DATA_HOME", environment.dataHome().string());
    if (auto dirs = environment.get("XDG_DATA_DIRS")) folders_.set("XDG_DATA_DIRS", *dirs);
    index_ = DesktopEntryIndex::load(folders_);
    loadedAt_ = SystemClock::shared().now(ClockKind::monotonic);
}

std::optional<ApplicationIdentity> ReloadingDesktopEntries::resolve(const WindowHints& hints, std::string_view language,
                                                                    Duration now) {
    std::optional<ApplicationIdentity> identity = index_.resolve(hints, language);
    // No entry answered (nothing, or only the class itself): one installed since the last reading may.
    bool named = identity && index_.find(identity->bundleIdentifier);
    if (!named && now - loadedAt_ >= reloadInterval_) {
        index_ = DesktopEntryIndex::load(folders_);
        loadedAt_ = now;
        identity = index_.resolve(hints, language);
    }
    return identity;
}

const DesktopEntry* ReloadingDesktopEntries::find(std::string_view id, Duration now) {
    if (const DesktopEntry* entry = index_.find(id)) return entry;
    index_ = DesktopEntryIndex::load(folders_);
    loadedAt_ = now;
    return index_.find(id);
}

std::string desktopLanguage(const Environment& environment) {
    auto languages = environment.preferredLanguages();
    if (languages.empty()) return "en";
    const std::string& tag = languages.front();
    return tag.substr(0, tag.find('-'));
}

}  // namespace cvn::linux_backend

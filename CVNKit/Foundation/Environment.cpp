#include "CVNKit/Foundation/Environment.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace cvn {

namespace {

class ProcessEnvironment final : public Environment {
public:
    std::optional<std::string> get(std::string_view name) const override {
        const char* value = std::getenv(std::string(name).c_str());
        if (value == nullptr || *value == '\0') return std::nullopt;
        return std::string(value);
    }

protected:
    std::filesystem::path fallbackHome() const override {
        std::string buffer(16384, '\0');
        passwd entry{};
        passwd* result = nullptr;
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
            return result->pw_dir;
        return "/";
    }
};

std::optional<std::filesystem::path> absolutePath(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    std::filesystem::path path(*value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

// "tr_TR.UTF-8@euro" -> "tr-TR"; "C" and "POSIX" name no language.
std::optional<std::string> languageTag(std::string_view entry) {
    auto end = entry.find_first_of(".@");
    std::string tag(entry.substr(0, end));
    if (tag.empty() || tag == "C" || tag == "POSIX") return std::nullopt;
    for (auto& c : tag)
        if (c == '_') c = '-';
    return tag;
}

}  // namespace

const Environment& Environment::process() {
    static const ProcessEnvironment environment;
    return environment;
}

std::filesystem::path Environment::home() const {
    if (auto value = absolutePath(get("HOME"))) return *value;
    return fallbackHome();
}

std::filesystem::path Environment::dataHome() const {
    if (auto value = absolutePath(get("XDG_DATA_HOME"))) return *value;
    return home() / ".local" / "share";
}

std::filesystem::path Environment::configHome() const {
    if (auto value = absolutePath(get("XDG_CONFIG_HOME"))) return *value;
    return home() / ".config";
}

std::optional<std::filesystem::path> Environment::runtimeDir() const { return absolutePath(get("XDG_RUNTIME_DIR")); }

std::vector<std::string> Environment::preferredLanguages() const {
    std::vector<std::string> result;
    auto add = [&](std::string_view entry) {
        if (auto tag = languageTag(entry)) result.push_back(std::move(*tag));
    };
    if (auto language = get("LANGUAGE")) {
        std::string_view rest(*language);
        while (!rest.empty()) {
            auto colon = rest.find(':');
            add(rest.substr(0, colon));
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (auto value = get(name)) add(*value);
    return result;
}

std::optional<std::string> Environment::dateLocale() const {
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"})
        if (auto value = get(name)) return languageTag(*value);
    return std::nullopt;
}

std::optional<std::string> Environment::numberLocale() const {
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"})
        if (auto value = get(name)) return languageTag(*value);
    return std::nullopt;
}

std::optional<std::string> MapEnvironment::get(std::string_view name) const {
    auto it = values_.find(name);
    if (it == values_.end() || it->second.empty()) return std::nullopt;
    return it->second;
}

}  // namespace cvn

#pragma once
// The one reader of environment variables. Components take an Environment so tests never
// touch the process environment.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cvn {

class Environment {
public:
    virtual ~Environment() = default;

    // The value of a variable; an empty value counts as unset.
    virtual std::optional<std::string> get(std::string_view name) const = 0;

    // The real process environment.
    static const Environment& process();

    std::filesystem::path home() const;
    // $XDG_DATA_HOME when absolute, else ~/.local/share.
    std::filesystem::path dataHome() const;
    // $XDG_CONFIG_HOME when absolute, else ~/.config.
    std::filesystem::path configHome() const;
    // $XDG_RUNTIME_DIR when absolute; there is no fallback that would be private.
    std::optional<std::filesystem::path> runtimeDir() const;

    // The user's language order as tags such as "tr-TR": the entries of LANGUAGE, then
    // LC_ALL, LC_MESSAGES and LANG; encodings and modifiers dropped, "C" and "POSIX" skipped.
    std::vector<std::string> preferredLanguages() const;
    // The locale dates are written in, as a tag such as "tr-TR": the first of LC_ALL, LC_TIME and LANG that is set
    // decides, as the C library reads them; nothing when that is "C" or "POSIX", or none is set.
    std::optional<std::string> dateLocale() const;
    // The locale numbers are written in, the same way from LC_ALL, LC_NUMERIC and LANG.
    std::optional<std::string> numberLocale() const;

protected:
    // Home folder when HOME is unset; the process environment asks the password database.
    virtual std::filesystem::path fallbackHome() const { return "/"; }
};

// A fixed set of variables, for tests and for child processes.
class MapEnvironment final : public Environment {
public:
    MapEnvironment() = default;
    MapEnvironment(std::initializer_list<std::pair<const std::string, std::string>> values) : values_(values) {}

    std::optional<std::string> get(std::string_view name) const override;
    void set(std::string name, std::string value) { values_[std::move(name)] = std::move(value); }
    void unset(const std::string& name) { values_.erase(name); }

private:
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace cvn

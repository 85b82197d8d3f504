#pragma once
// Interface texts: the English and Turkish string tables, the lookup with its fallback, and the
// language manager that holds the current interface language and tells observers when it changes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Models/AppLanguage.hpp"

namespace cvn {

// One row of a string table: a dotted key ("nav.dashboard") and its text in the table's language.
struct StringEntry {
    std::string_view key;
    std::string_view value;
};

// Hashing that lets a dictionary be searched with a string_view without building a string.
struct StringKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

// Key to text. Keys compare exactly (case-sensitive).
using StringDictionary = std::unordered_map<std::string, std::string, StringKeyHash, std::equal_to<>>;

// An English and a Turkish dictionary and the lookup over them. The dictionaries never change after
// construction; copies share them.
class StringTables {
public:
    StringTables(StringDictionary english, StringDictionary turkish);

    // Dictionaries from ordered rows; where a key repeats, its first row counts.
    static StringTables fromEntries(std::span<const StringEntry> english, std::span<const StringEntry> turkish);

    // The tables compiled into the framework, built once per process on first use.
    static const StringTables& builtIn();

    // The Turkish text when the language is Turkish and the Turkish table holds the key; otherwise the
    // English text when the English table holds it; otherwise the key itself.
    std::string string(std::string_view key, AppLanguage language) const;

    const StringDictionary& english() const { return *english_; }
    const StringDictionary& turkish() const { return *turkish_; }

private:
    StringTables(std::shared_ptr<const StringDictionary> english, std::shared_ptr<const StringDictionary> turkish);

    std::shared_ptr<const StringDictionary> english_;
    std::shared_ptr<const StringDictionary> turkish_;
};

// The built-in tables and their lookup.
namespace L10n {

// Both tables hold this many rows, with the same keys in the same order.
inline constexpr std::size_t entryCount = 397;

// The rows in table order.
std::span<const StringEntry> englishTable();
std::span<const StringEntry> turkishTable();

// The rows as dictionaries, built once per process on first use.
const StringDictionary& enStrings();
const StringDictionary& trStrings();

// The lookup with fallback over the built-in tables (see StringTables::string).
std::string string(std::string_view key, AppLanguage language);

}  // namespace L10n

// Identifies one registered observer of a LanguageManager; a default token identifies none.
using LanguageObserverToken = ObserverToken;

// The current interface language and the lookup in it. Views register an observer and draw their
// texts again when it is called. Meant for the main thread; reading the language and adding or
// removing observers are nevertheless safe from any thread, and observers are never called under
// the manager's lock, so an observer may read or set the language or change the observer list.
class LanguageManager {
public:
    // Called with the new language after it has changed.
    using Observer = std::function<void(AppLanguage)>;

    explicit LanguageManager(AppLanguage language, StringTables tables = StringTables::builtIn());
    LanguageManager(const LanguageManager&) = delete;
    LanguageManager& operator=(const LanguageManager&) = delete;

    // The process-wide instance, created on first use with the system's preferred language.
    static LanguageManager& shared();

    AppLanguage language() const;
    // Observers are told only when the value differs from the current one.
    void setLanguage(AppLanguage language);

    // The text of the key in the current language, with the fallback of StringTables::string.
    std::string t(std::string_view key) const;

    // Observers are called in the order they were added. One added during a notification is first
    // called at the next change; one removed during a notification is not called again. An empty
    // function registers nothing and gives the default token.
    [[nodiscard]] LanguageObserverToken addObserver(Observer observer);
    // False when the token names no registered observer (already removed, or never added).
    bool removeObserver(LanguageObserverToken token);
    // The same registration, removed when the result goes (the manager may go first).
    [[nodiscard]] ScopedObserver addScopedObserver(Observer observer) {
        return observers_.addScoped(std::move(observer));
    }

    const StringTables& tables() const { return tables_; }

private:
    const StringTables tables_;
    Guarded<AppLanguage> language_;
    ObserverList<AppLanguage> observers_;
};

}  // namespace cvn

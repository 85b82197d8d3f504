#include "CVNKit/Configuration/Localization.hpp"

#include <utility>

#include "CVNKit/Models/UserPreferences.hpp"

namespace cvn {

namespace {

StringDictionary dictionaryFrom(std::span<const StringEntry> entries) {
    StringDictionary dictionary;
    dictionary.reserve(entries.size());
    for (const auto& entry : entries) {
        dictionary.emplace(std::string(entry.key), std::string(entry.value));
    }
    return dictionary;
}

// Function-local statics: each is built once, also when first used from two threads at a time.
const std::shared_ptr<const StringDictionary>& builtInEnglish() {
    static const auto dictionary = std::make_shared<const StringDictionary>(dictionaryFrom(L10n::englishTable()));
    return dictionary;
}

const std::shared_ptr<const StringDictionary>& builtInTurkish() {
    static const auto dictionary = std::make_shared<const StringDictionary>(dictionaryFrom(L10n::turkishTable()));
    return dictionary;
}

}  // namespace

StringTables::StringTables(StringDictionary english, StringDictionary turkish)
    : english_(std::make_shared<const StringDictionary>(std::move(english))),
      turkish_(std::make_shared<const StringDictionary>(std::move(turkish))) {}

StringTables::StringTables(std::shared_ptr<const StringDictionary> english,
                           std::shared_ptr<const StringDictionary> turkish)
    : english_(std::move(english)), turkish_(std::move(turkish)) {}

StringTables StringTables::fromEntries(std::span<const StringEntry> english, std::span<const StringEntry> turkish) {
    return StringTables(dictionaryFrom(english), dictionaryFrom(turkish));
}

const StringTables& StringTables::builtIn() {
    static const StringTables tables(builtInEnglish(), builtInTurkish());
    return tables;
}

std::string StringTables::string(std::string_view key, AppLanguage language) const {
    if (language == AppLanguage::tr) {
        if (auto found = turkish_->find(key); found != turkish_->end()) return found->second;
    }
    if (auto found = english_->find(key); found != english_->end()) return found->second;
    return std::string(key);
}

const StringDictionary& L10n::enStrings() { return *builtInEnglish(); }

const StringDictionary& L10n::trStrings() { return *builtInTurkish(); }

std::string L10n::string(std::string_view key, AppLanguage language) {
    return StringTables::builtIn().string(key, language);
}

LanguageManager::LanguageManager(AppLanguage language, StringTables tables)
    : tables_(std::move(tables)), language_(language) {}

LanguageManager& LanguageManager::shared() {
    // Never destroyed: views and engines may still read it while the process exits.
    static LanguageManager* const instance = new LanguageManager(UserPreferences::defaultSystemLanguage());
    return *instance;
}

AppLanguage LanguageManager::language() const {
    return language_.withLock([](AppLanguage current) { return current; });
}

void LanguageManager::setLanguage(AppLanguage language) {
    const bool changed = language_.withLock([language](AppLanguage& current) {
        if (current == language) return false;
        current = language;
        return true;
    });
    if (changed) observers_.notify(language);
}

std::string LanguageManager::t(std::string_view key) const { return tables_.string(key, language()); }

LanguageObserverToken LanguageManager::addObserver(Observer observer) { return observers_.add(std::move(observer)); }

bool LanguageManager::removeObserver(LanguageObserverToken token) { return observers_.remove(token); }

}  // namespace cvn

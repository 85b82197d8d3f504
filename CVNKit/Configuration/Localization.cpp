#include "CVNKit/Configuration/Localization.hpp"

#include <atomic>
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

struct LanguageManager::ObserverSlot {
    ObserverSlot(std::uint64_t id, Observer observer) : id(id), observer(std::move(observer)) {}

    const std::uint64_t id;
    const Observer observer;
    // Cleared on removal, so a notification already under way skips it.
    std::atomic<bool> active{true};
};

LanguageManager::LanguageManager(AppLanguage language, StringTables tables)
    : tables_(std::move(tables)), state_(State{.language = language, .lastObserverID = 0, .observers = {}}) {}

LanguageManager::~LanguageManager() = default;

LanguageManager& LanguageManager::shared() {
    // Never destroyed: views and engines may still read it while the process exits.
    static LanguageManager* const instance = new LanguageManager(UserPreferences::defaultSystemLanguage());
    return *instance;
}

AppLanguage LanguageManager::language() const {
    return state_.withLock([](const State& state) { return state.language; });
}

void LanguageManager::setLanguage(AppLanguage language) {
    auto toNotify = state_.withLock([language](State& state) {
        std::vector<std::shared_ptr<ObserverSlot>> observers;
        if (state.language == language) return observers;
        state.language = language;
        observers = state.observers;
        return observers;
    });
    for (const auto& slot : toNotify) {
        if (slot->active.load(std::memory_order_acquire)) slot->observer(language);
    }
}

std::string LanguageManager::t(std::string_view key) const { return tables_.string(key, language()); }

LanguageObserverToken LanguageManager::addObserver(Observer observer) {
    if (!observer) return {};
    return state_.withLock([&observer](State& state) {
        const std::uint64_t id = ++state.lastObserverID;
        state.observers.push_back(std::make_shared<ObserverSlot>(id, std::move(observer)));
        return LanguageObserverToken{id};
    });
}

bool LanguageManager::removeObserver(LanguageObserverToken token) {
    if (!token) return false;
    return state_.withLock([token](State& state) {
        for (auto it = state.observers.begin(); it != state.observers.end(); ++it) {
            if ((*it)->id != token.id) continue;
            (*it)->active.store(false, std::memory_order_release);
            state.observers.erase(it);
            return true;
        }
        return false;
    });
}

}  // namespace cvn

#include "CVNKit/Configuration/ConfigurationSecrets.hpp"

namespace cvn {

std::string& ConfigurationSecrets::field(CVNConfiguration& document, ConfigurationSecret secret) {
    return secret == ConfigurationSecret::aiApiKey ? document.aiConfig.apiKey
                                                   : document.companionDeckConfig.accessToken;
}

const std::string& ConfigurationSecrets::field(const CVNConfiguration& document, ConfigurationSecret secret) {
    return secret == ConfigurationSecret::aiApiKey ? document.aiConfig.apiKey
                                                   : document.companionDeckConfig.accessToken;
}

CredentialItem ConfigurationSecrets::item(ConfigurationSecret secret) {
    return secret == ConfigurationSecret::aiApiKey ? CredentialItems::aiApiKey()
                                                   : CredentialItems::companionDeckAccessCode();
}

void ConfigurationSecrets::settleOne(Slot& slot, ConfigurationSecret secret, CVNConfiguration& document,
                                     SettleOutcome& outcome) {
    std::string& value = field(document, secret);
    const CredentialItem credential = item(secret);
    auto read = store_.read(credential.key);
    if (!read.ok()) {
        // Unknown: whatever the keyring holds stays as it is, and so does the document, unless
        // this session saw a stored value (a document read from a file would otherwise show a
        // freshly made deck code, or a stale key, in place of the real one).
        slot.knowledge = Knowledge::unknown;
        if (slot.lastStored) value = *slot.lastStored;
        slot.baseline = value;
        slot.unsaved = false;
        outcome.unknown.push_back(secret);
        if (!outcome.error) outcome.error = read.error();
        return;
    }
    slot.unsaved = false;
    if (const auto& stored = *read) {
        value = *stored;
        slot.knowledge = Knowledge::stored;
        slot.storedValue = *stored;
        slot.lastStored = stored->empty() ? std::nullopt : std::optional(*stored);
        slot.baseline = value;
        return;
    }
    slot.baseline = value;
    slot.storedValue.clear();
    slot.knowledge = Knowledge::absent;
    slot.lastStored.reset();
    if (value.empty()) return;
    auto written = store_.write(credential, value);
    if (!written.ok()) {
        slot.unsaved = true;  // record tries again: the keyring is known to hold nothing to lose
        if (!outcome.error) outcome.error = written.error();
        return;
    }
    slot.knowledge = Knowledge::stored;
    slot.storedValue = value;
    slot.lastStored = value;
    outcome.moved = true;
}

ConfigurationSecrets::SettleOutcome ConfigurationSecrets::settle(CVNConfiguration& document) {
    SettleOutcome outcome;
    for (ConfigurationSecret secret : all) settleOne(slot(secret), secret, document, outcome);
    lastError_ = outcome.error;
    return outcome;
}

ConfigurationSecrets::SettleOutcome ConfigurationSecrets::settleUnknown(CVNConfiguration& document) {
    SettleOutcome outcome;
    bool tried = false;
    for (ConfigurationSecret secret : all) {
        Slot& s = slot(secret);
        if (s.knowledge != Knowledge::unknown) continue;
        if (s.baseline && field(document, secret) != *s.baseline) continue;  // changed since: record's to write
        tried = true;
        settleOne(s, secret, document, outcome);
    }
    if (tried) lastError_ = outcome.error;
    return outcome;
}

Status ConfigurationSecrets::record(const CVNConfiguration& document) {
    std::optional<Error> firstError;
    bool used = false;
    for (ConfigurationSecret secret : all) {
        Slot& s = slot(secret);
        const std::string& value = field(document, secret);
        bool changed = false;
        switch (s.knowledge) {
            case Knowledge::unknown:
                changed = s.baseline && value != *s.baseline;
                break;
            case Knowledge::absent:
                changed = !value.empty();
                break;
            case Knowledge::stored:
                changed = value != s.storedValue;
                break;
        }
        if (!changed) continue;
        used = true;
        const CredentialItem credential = item(secret);
        Status done = value.empty() ? store_.remove(credential.key) : store_.write(credential, value);
        if (!done.ok()) {
            s.unsaved = true;
            if (!firstError) firstError = done.error();
            continue;
        }
        s.knowledge = value.empty() ? Knowledge::absent : Knowledge::stored;
        s.storedValue = value;
        s.lastStored = value.empty() ? std::nullopt : std::optional(value);
        s.baseline = value;
        s.unsaved = false;
    }
    if (used) lastError_ = firstError;
    if (firstError) return fail(*firstError);
    return {};
}

ConfigurationSecrets::State ConfigurationSecrets::state() const {
    State state;
    state.persists = store_.persistsSecrets();
    for (ConfigurationSecret secret : all) {
        if (slot(secret).knowledge == Knowledge::unknown) state.unknown.push_back(secret);
        if (slot(secret).unsaved) state.unsaved.push_back(secret);
    }
    state.lastError = lastError_;
    return state;
}

bool ConfigurationSecrets::isStored(ConfigurationSecret secret) const {
    const Slot& s = slot(secret);
    return s.knowledge == Knowledge::stored && !s.storedValue.empty();
}

bool ConfigurationSecrets::isKnown(ConfigurationSecret secret) const {
    return slot(secret).knowledge != Knowledge::unknown;
}

}  // namespace cvn

#pragma once
// The document's two secrets, the AI provider key (aiConfig.apiKey) and the companion deck access
// code (companionDeckConfig.accessToken), live in the credential store and never in a file: the
// document's writer leaves them out, and these operations carry them between the store and the
// live document.
//
// A read that fails leaves a secret unknown, and an unknown secret is never emptied, overwritten
// or removed on the strength of a document: only a value the user changed since it was settled is
// written. What the credential store holds is remembered from the last successful call, so a
// change of some other field costs no keyring call. Used on the main executor only.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Models/CVNConfiguration.hpp"
#include "CVNKit/Platform/CredentialStore.hpp"

namespace cvn {

enum class ConfigurationSecret { aiApiKey, companionDeckAccessCode };

class ConfigurationSecrets {
public:
    static constexpr std::array<ConfigurationSecret, 2> all = {ConfigurationSecret::aiApiKey,
                                                               ConfigurationSecret::companionDeckAccessCode};

    struct SettleOutcome {
        // A value the document carried was written into the credential store, which had none.
        bool moved = false;
        // Secrets whose read failed: the document keeps what it held for them.
        std::vector<ConfigurationSecret> unknown;
        // The first failure, read or write.
        std::optional<Error> error;
    };

    // What the interface shows beside the secrets.
    struct State {
        bool persists = true;                      // false: kept in memory for this session only ("not saved")
        std::vector<ConfigurationSecret> unknown;  // not readable at the last attempt
        std::vector<ConfigurationSecret> unsaved;  // the document's value has not reached the credential store
        std::optional<Error> lastError;            // of the last call that used the credential store
        bool operator==(const State&) const = default;
    };

    // The credential store must outlive this object.
    explicit ConfigurationSecrets(CredentialStore& store) : store_(store) {}

    // Settles each secret of a document read from a file or built fresh, AI key first:
    //   the credential store holds a value → the document takes it;
    //   it holds none → a non-empty value of the document is written into it ("moved");
    //   the read fails → the secret is unknown; the document keeps its value, or takes the value
    //   last known to be stored, and nothing is written.
    SettleOutcome settle(CVNConfiguration& document);

    // Settles again only the secrets left unknown whose value the document has kept since: for a
    // retry once the keyring can be read.
    SettleOutcome settleUnknown(CVNConfiguration& document);

    // Writes each secret that changed: one whose value differs from what the credential store is
    // known to hold, or, for an unknown secret, one the document changed since it was settled.
    // An empty value removes the item. Errors are returned and kept in state(); a failed write
    // is tried again at the next call.
    Status record(const CVNConfiguration& document);

    State state() const;
    // The credential store holds a value for the secret, as far as the last successful call showed.
    bool isStored(ConfigurationSecret secret) const;
    bool isKnown(ConfigurationSecret secret) const;

    static std::string& field(CVNConfiguration& document, ConfigurationSecret secret);
    static const std::string& field(const CVNConfiguration& document, ConfigurationSecret secret);
    static CredentialItem item(ConfigurationSecret secret);

private:
    enum class Knowledge { unknown, absent, stored };
    struct Slot {
        Knowledge knowledge = Knowledge::unknown;
        std::string storedValue;                // when stored
        std::optional<std::string> lastStored;  // the value last known to be stored, if any; kept while unknown
        std::optional<std::string> baseline;    // the document's value when last settled or written
        bool unsaved = false;                   // the last attempt to write the document's value failed
    };

    void settleOne(Slot& slot, ConfigurationSecret secret, CVNConfiguration& document, SettleOutcome& outcome);
    Slot& slot(ConfigurationSecret secret) { return slots_[static_cast<std::size_t>(secret)]; }
    const Slot& slot(ConfigurationSecret secret) const { return slots_[static_cast<std::size_t>(secret)]; }

    CredentialStore& store_;
    std::array<Slot, 2> slots_{};
    std::optional<Error> lastError_;
};

}  // namespace cvn

#pragma once
// Checks a JSON release manifest for a newer version. Downloads and installs nothing.

#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Foundation/JsonCoding.hpp"

namespace cvn {

struct SemanticVersion {
    std::int64_t major = 0;
    std::int64_t minor = 0;
    std::int64_t patch = 0;

    auto operator<=>(const SemanticVersion&) const = default;

    // "v1.2" → 1.2.0; components that are not whole numbers (3-beta, rc1, or too large
    // for 64 bits) are skipped; no version when no number is left.
    static std::optional<SemanticVersion> parse(std::string_view text);
};

struct ReleaseManifest {
    std::string version;
    std::string downloadURL;
    std::optional<std::string> notesTR;
    std::optional<std::string> notesEN;

    bool operator==(const ReleaseManifest&) const = default;
};

template <>
struct JsonCoder<ReleaseManifest> {
    static void encode(Encoder& e, const ReleaseManifest& v);
    static ReleaseManifest decode(Decoder& d);
};

class UpdateCheckerStatus {
public:
    struct UpToDate {
        std::string currentVersion;
        bool operator==(const UpToDate&) const = default;
    };
    struct UpdateAvailable {
        ReleaseManifest manifest;
        bool operator==(const UpdateAvailable&) const = default;
    };
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    struct Checking {
        bool operator==(const Checking&) const = default;
    };
    // The check could not tell: no network, a bad answer, an unreadable manifest.
    struct Failed {
        std::string reason;
        bool operator==(const Failed&) const = default;
    };
    using Value = std::variant<UpToDate, UpdateAvailable, Idle, Checking, Failed>;

    UpdateCheckerStatus() : value(Idle{}) {}
    UpdateCheckerStatus(Value v) : value(std::move(v)) {}

    static UpdateCheckerStatus upToDate(std::string version) { return {UpToDate{std::move(version)}}; }
    static UpdateCheckerStatus updateAvailable(ReleaseManifest m) { return {UpdateAvailable{std::move(m)}}; }
    static UpdateCheckerStatus idle() { return {Idle{}}; }
    static UpdateCheckerStatus checking() { return {Checking{}}; }
    static UpdateCheckerStatus failed(std::string reason) { return {Failed{std::move(reason)}}; }

    template <class Case>
    bool is() const {
        return std::holds_alternative<Case>(value);
    }
    template <class Case>
    const Case* get() const {
        return std::get_if<Case>(&value);
    }

    Value value;
    bool operator==(const UpdateCheckerStatus&) const = default;
};

namespace UpdateCheckerRules {
// Decodes the manifest and compares versions. Fails on bytes that are no manifest, or on a
// manifest whose download link is not https (the link is shown to the user to open).
Result<UpdateCheckerStatus, Error> evaluateManifest(std::string_view data, std::string_view currentVersion);
}  // namespace UpdateCheckerRules

}  // namespace cvn

#pragma once
// Checks a JSON release manifest for a newer version. Downloads and installs nothing.

#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Foundation/Task.hpp"
#include "CVNKit/Models/TaggedUnion.hpp"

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

class UpdateCheckerStatus : public TaggedUnion<UpdateCheckerStatus> {
    friend class TaggedUnion<UpdateCheckerStatus>;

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

    UpdateCheckerStatus() : value_(Idle{}) {}
    UpdateCheckerStatus(Value v) : value_(std::move(v)) {}

    static UpdateCheckerStatus upToDate(std::string version) { return {UpToDate{std::move(version)}}; }
    static UpdateCheckerStatus updateAvailable(ReleaseManifest m) { return {UpdateAvailable{std::move(m)}}; }
    static UpdateCheckerStatus idle() { return {Idle{}}; }
    static UpdateCheckerStatus checking() { return {Checking{}}; }
    static UpdateCheckerStatus failed(std::string reason) { return {Failed{std::move(reason)}}; }

    bool operator==(const UpdateCheckerStatus&) const = default;

private:
    Value value_;
};

class Executor;
class HttpClient;

// Observable: observers are told when `status` or the default feed changes to a new value.
// Used on the main executor.
class UpdateChecker : public std::enable_shared_from_this<UpdateChecker> {
public:
    static constexpr std::string_view kDefaultFeedURL = "https://updates.corvane.app/latest.json";
    static constexpr std::chrono::seconds kTimeout{6};

    // No current version: the program's own (from the build).
    static std::shared_ptr<UpdateChecker> create(HttpClient& http, Executor& mainExecutor,
                                                 std::optional<std::string> currentVersionString = std::nullopt,
                                                 std::string defaultFeedURLString = std::string(kDefaultFeedURL),
                                                 Duration timeout = kTimeout);

    const std::string& currentVersionString() const { return currentVersion_; }
    UpdateCheckerStatus status() const;
    std::string defaultFeedURLString() const;
    void setDefaultFeedURLString(std::string url);

    [[nodiscard]] ObserverToken addObserver(std::function<void()> observer) { return observers_.add(std::move(observer)); }
    bool removeObserver(ObserverToken token) { return observers_.remove(token); }
    [[nodiscard]] ScopedObserver addScopedObserver(std::function<void()> observer) {
        return observers_.addScoped(std::move(observer));
    }

    // Starts a check; the outcome is left in `status`. Checks are not coordinated: the last to end wins.
    void checkForUpdates(std::optional<std::string> feedURL = std::nullopt);

private:
    UpdateChecker(HttpClient& http, Executor& mainExecutor, std::string currentVersion, std::string feed,
                  Duration timeout);
    void setStatus(UpdateCheckerStatus status);
    static Task<> runCheck(std::weak_ptr<UpdateChecker> weak, std::string url);

    HttpClient& http_;
    Executor& executor_;
    const std::string currentVersion_;
    const Duration timeout_;
    struct State {
        UpdateCheckerStatus status;
        std::string defaultFeed;
    };
    Guarded<State> state_;
    ObserverList<> observers_;
};

namespace UpdateCheckerRules {
// Decodes the manifest and compares versions. Fails on bytes that are no manifest. The link is
// offered to the user to open: a newer release whose link is not https comes with an empty
// downloadURL (no link to show).
Result<UpdateCheckerStatus, Error> evaluateManifest(std::string_view data, std::string_view currentVersion);
}  // namespace UpdateCheckerRules

}  // namespace cvn

// A process killed while it saves never leaves a half-written config.json.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>

#include "CVNKit/Configuration/PresetStore.hpp"
#include "PresetStoreTestSupport.hpp"

namespace cvn {
namespace {

constexpr std::int64_t kRoundSpan = 1'000'000;

// Saves version after version until killed; writes one byte to `started` after the first save.
[[noreturn]] void saveUntilKilled(const std::filesystem::path& base, const CVNConfiguration& document,
                                  std::int64_t round, int started) {
    ManualExecutor executor;
    sim::SimulatedCredentialStore credentials;
    LanguageManager language(AppLanguage::en);
    MapEnvironment environment;
    PresetStore store(executor, credentials, environment,
                      PresetStoreOptions{base, /*loadImmediately=*/false, &language});
    for (std::int64_t k = 1; k < kRoundSpan; ++k) {
        CVNConfiguration next = document;
        next.schemaVersion = round * kRoundSpan + k;
        store.setConfiguration(std::move(next));
        if (!store.saveNow().ok()) _exit(3);
        if (k == 1 && ::write(started, "s", 1) != 1) _exit(4);
    }
    _exit(0);
}

bool hasTemporaryFile(const std::filesystem::path& folder) {
    for (const auto& name : test::fileNames(folder))
        if (name.starts_with(".config.json.tmp-")) return true;
    return false;
}

// Polls until a write has made its temporary file, or the deadline passes.
bool waitForTemporaryFile(const std::filesystem::path& folder, std::chrono::seconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end)
        if (hasTemporaryFile(folder)) return true;
    return false;
}

bool waitReadable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1;
}

TEST(PresetStoreCrash, AProcessKilledMidSaveLeavesConfigJsonWholeAndOneOfTheSavedDocuments) {
    test::TemporaryFolder folder;
    const auto base = folder / "Corvane";
    const auto file = base / "config.json";

    // Made before the children are forked, so parent and children share its ids.
    CVNConfiguration document = CVNConfiguration::fresh();
    {
        ManualExecutor executor;
        sim::SimulatedCredentialStore credentials;
        LanguageManager language(AppLanguage::en);
        PresetStore store(executor, credentials, MapEnvironment{}, PresetStoreOptions{base, true, &language});
        CVNConfiguration first = document;
        first.schemaVersion = 0;
        store.setConfiguration(first);
        ASSERT_TRUE(store.saveNow().ok());
    }

    std::random_device entropy;
    const unsigned seed = entropy();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> killDelayMicros(0, 20000);

    constexpr int kRounds = 100;
    std::set<std::int64_t> seen;
    int midWrite = 0;  // kills that left a temporary file behind: between its creation and the rename
    for (int round = 1; round <= kRounds; ++round) {
        int started[2];
        ASSERT_EQ(::pipe2(started, O_CLOEXEC), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(started[0]);
            saveUntilKilled(base, document, round, started[1]);
        }
        ::close(started[1]);
        const bool saving = waitReadable(started[0], 20000);
        ::close(started[0]);
        if (saving) {
            // Every other round waits for a write in progress; the rest pick any moment of a save.
            if (round % 2 == 0) (void)waitForTemporaryFile(base, std::chrono::seconds(5));
            ::usleep(static_cast<useconds_t>(round % 2 == 0 ? killDelayMicros(random) % 300 : killDelayMicros(random)));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(saving) << "round " << round << ": the child never saved (status " << status << ")";
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the child ended by itself, status " << status;

        if (hasTemporaryFile(base)) ++midWrite;
        auto read = test::readDocument(file);
        ASSERT_TRUE(read) << "round " << round << ": config.json does not read";
        const std::int64_t version = read->schemaVersion;
        EXPECT_EQ(version / kRoundSpan, round) << "not a document this round saved";
        CVNConfiguration expected = document;
        expected.schemaVersion = version;
        ASSERT_EQ(*read, test::withoutSecrets(expected)) << "round " << round;
        seen.insert(version);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kRounds));
    EXPECT_GT(midWrite, 0) << "no kill landed inside a write";
    RecordProperty("killsInsideAWrite", midWrite);

    // The next start reads the last document and clears what the interrupted writes left.
    ManualExecutor executor;
    sim::SimulatedCredentialStore credentials;
    LanguageManager language(AppLanguage::en);
    PresetStore store(executor, credentials, MapEnvironment{}, PresetStoreOptions{base, true, &language});
    EXPECT_FALSE(store.loadError());
    EXPECT_TRUE(store.preservedFiles().empty());
    EXPECT_EQ(store.configuration().schemaVersion / kRoundSpan, kRounds);
    for (const auto& name : test::fileNames(base)) EXPECT_FALSE(name.starts_with(".config.json.tmp-")) << name;
}

}  // namespace
}  // namespace cvn

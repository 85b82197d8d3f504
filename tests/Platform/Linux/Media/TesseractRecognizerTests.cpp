#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CVNKit/Foundation/BackgroundPool.hpp"
#include "Platform/Linux/Media/TesseractRecognizer.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

TEST(TesseractLanguages, TagsMapToTheInstalledModelsInTheirOrder) {
    const std::vector<std::string> both{"eng", "tur"};
    struct Case {
        std::vector<std::string> tags;
        std::vector<std::string> installed;
        std::optional<std::string> models;
    };
    const std::vector<Case> cases = {
        {{}, both, "eng+tur"},
        {{}, {"tur"}, "tur"},
        {{}, {}, std::nullopt},
        {{"en-US"}, both, "eng"},
        {{"tr-TR", "en-GB"}, both, "tur+eng"},
        {{"TR_tr", "tr", "en"}, both, "tur+eng"},  // case and '_' do not matter; each model once
        {{"de-DE", "tr"}, both, "tur"},            // a tag without a model is passed over
        {{"de-DE"}, both, std::nullopt},
        {{"tr-TR"}, {"eng"}, std::nullopt},  // the model is not installed
        {{"english"}, both, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.tags) + " / " + testing::PrintToString(c.installed));
        EXPECT_EQ(TesseractLanguages::modelsFor(c.tags, c.installed), c.models);
    }
}

// What one recognition delivered, from the pool's thread.
struct Delivery {
    std::mutex mutex;
    std::vector<TextRecognitionResult> results;
    std::thread::id thread;

    TextRecognizer::Completion completion() {
        return [this](TextRecognitionResult r) {
            std::lock_guard lock(mutex);
            results.push_back(std::move(r));
            thread = std::this_thread::get_id();
        };
    }
    bool arrived() {
        std::lock_guard lock(mutex);
        return !results.empty();
    }
    TextRecognitionErrorKind errorKind() {
        std::lock_guard lock(mutex);
        return results.front().error().kind;
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return results.size();
    }
};

TEST(TesseractRecognizer, CapabilitiesNameTheInstalledLanguages) {
    TesseractRecognizer installed;
    EXPECT_EQ(installed.capabilities(), (TextRecognizerCapabilities{true, {"en-US", "tr-TR"}}));
    test::TemporaryFolder empty;
    TesseractRecognizer none(empty.path());
    EXPECT_FALSE(none.capabilities().available);
}

TEST(TesseractRecognizer, FailuresArriveOnThePoolWithTheirKind) {
    test::TemporaryFolder empty;
    struct Case {
        const char* what;
        std::filesystem::path models;
        TextRecognitionRequest request;
        TextRecognitionErrorKind kind;
    };
    const std::vector<Case> cases = {
        {"bytes that are no image",
         TesseractRecognizer::kDefaultDataFolder,
         {"not an image", {}},
         TextRecognitionErrorKind::invalidImage},
        {"no bytes", TesseractRecognizer::kDefaultDataFolder, {"", {}}, TextRecognitionErrorKind::invalidImage},
        {"a language without a model",
         TesseractRecognizer::kDefaultDataFolder,
         {"png", {"ja-JP"}},
         TextRecognitionErrorKind::unsupportedLanguage},
        {"no models at all", empty.path(), {"png", {}}, TextRecognitionErrorKind::unavailable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TesseractRecognizer recognizer(c.models);
        Delivery delivery;
        auto recognition = recognizer.recognize(c.request, delivery.completion());
        ASSERT_TRUE(test::eventually([&] { return delivery.arrived(); }, 10s));
        EXPECT_EQ(delivery.errorKind(), c.kind);
        EXPECT_NE(delivery.thread, std::this_thread::get_id());
    }
}

// Holds the pool's only thread until released, so what is given to it waits.
struct BusyPool {
    BackgroundPool pool{"cvn.test.ocr", 1};
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;

    BusyPool() {
        pool.run([this] {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return open; });
        });
    }
    ~BusyPool() { release(); }
    // Returns once every job given before it has run (the one thread takes them in order).
    void drain() {
        std::mutex doneMutex;
        std::condition_variable doneSignal;
        bool done = false;
        pool.run([&] {
            std::lock_guard lock(doneMutex);
            done = true;
            doneSignal.notify_all();
        });
        std::unique_lock lock(doneMutex);
        doneSignal.wait(lock, [&] { return done; });
    }
    void release() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        released.notify_all();
    }
};

TEST(TesseractRecognizer, CancellingDeliversCancelledOnce) {
    BusyPool busy;
    TesseractRecognizer recognizer(TesseractRecognizer::kDefaultDataFolder, &busy.pool);
    Delivery delivery;
    auto recognition = recognizer.recognize({"not an image", {}}, delivery.completion());
    recognition->cancel();
    recognition->cancel();
    EXPECT_FALSE(delivery.arrived()) << "never inside the call";
    busy.release();
    ASSERT_TRUE(test::eventually([&] { return delivery.arrived(); }, 10s));
    EXPECT_EQ(delivery.errorKind(), TextRecognitionErrorKind::cancelled);
    busy.drain();
    EXPECT_EQ(delivery.count(), 1u);
}

TEST(TesseractRecognizer, DestroyingTheRecognizerCancelsWhatIsUnderWay) {
    BusyPool busy;
    Delivery delivery;
    {
        TesseractRecognizer recognizer(TesseractRecognizer::kDefaultDataFolder, &busy.pool);
        auto recognition = recognizer.recognize({"not an image", {}}, delivery.completion());
    }
    busy.release();
    ASSERT_TRUE(test::eventually([&] { return delivery.arrived(); }, 10s));
    EXPECT_EQ(delivery.errorKind(), TextRecognitionErrorKind::cancelled);
}

}  // namespace
}  // namespace cvn

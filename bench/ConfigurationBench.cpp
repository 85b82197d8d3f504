// Reading and writing a whole configuration document with many rules, as the store does on
// every load and save, next to a plain parse and dump of the same bytes by nlohmann and a
// plain parse by simdjson (the reader behind the coding layer). A save through the store goes
// beside the library's dump of the same document written to a file the same atomic way.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "BenchSupport.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Models/CVNConfiguration.hpp"

namespace {

cvn::CVNConfiguration sample(std::size_t ruleCount) {
    cvn::CVNConfiguration document = cvn::CVNConfiguration::fresh();
    document.rules.clear();
    for (std::size_t i = 0; i < ruleCount; ++i) {
        cvn::TriggerRule rule = cvn::CVNConfiguration::starterRules()[i % 4];
        rule.id = cvn::Uuid::random();
        rule.name = "Rule " + std::to_string(i);
        rule.steps.push_back(
            {cvn::Uuid::random(), true, cvn::ActionKind::showHUD("Done", "rule " + std::to_string(i))});
        rule.steps.push_back(
            {cvn::Uuid::random(), true,
             cvn::ActionKind::conditional(cvn::ConditionKind::isDarkMode(true),
                                          {{cvn::Uuid::random(), true, cvn::ActionKind::delay(50)}}, {})});
        document.rules.push_back(std::move(rule));
    }
    return document;
}

std::string sampleText(std::int64_t ruleCount) {
    return *cvn::encodeJsonText(sample(static_cast<std::size_t>(ruleCount)), cvn::JsonTextStyle::pretty);
}

void perRule(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---- Save ----------------------------------------------------------------------------------

void encodeConfiguration(benchmark::State& state) {
    const auto document = sample(static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto text = cvn::encodeJsonText(document, cvn::JsonTextStyle::pretty);
        bytes = text->size();
        benchmark::DoNotOptimize(text);
    }
    perRule(state, bytes);
}
BENCHMARK(encodeConfiguration)->Arg(0)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The library's own dump of a tree that holds the same document.
void plainNlohmannDump(benchmark::State& state) {
    const auto tree = nlohmann::json::parse(sampleText(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto text = tree.dump(2);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    perRule(state, bytes);
}
BENCHMARK(plainNlohmannDump)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

bench::BenchFolder& folder() {
    static bench::BenchFolder instance("configuration");
    return instance;
}

// What a change of the configuration costs once its delay has passed: the document encoded and
// config.json written atomically.
void saveThroughStore(benchmark::State& state) {
    cvn::ManualExecutor executor;
    bench::NoCredentials credentials;
    cvn::PresetStoreOptions options;
    options.baseDirectory = folder().path() / ("store-" + std::to_string(state.range(0)));
    options.loadImmediately = false;
    cvn::PresetStore store(executor, credentials, cvn::Environment::process(), options);
    store.setConfiguration(sample(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state)
        if (!store.saveNow()) return state.SkipWithError("save failed");
    const auto size = std::filesystem::file_size(store.configFile());
    perRule(state, size);
}
BENCHMARK(saveThroughStore)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The floor: the library's dump of a tree that holds the same document, written the same way.
void plainDumpAndAtomicWrite(benchmark::State& state) {
    const auto tree = nlohmann::json::parse(sampleText(state.range(0)));
    const auto file = folder().path() / ("dump-" + std::to_string(state.range(0))) / "config.json";
    std::filesystem::create_directories(file.parent_path());
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto text = tree.dump(2);
        bytes = text.size();
        if (!cvn::writeFileAtomically(file, text, 0600)) return state.SkipWithError("write failed");
    }
    perRule(state, bytes);
}
BENCHMARK(plainDumpAndAtomicWrite)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// What every edit of the store pays before it commits: the walk that finds a number the writer
// would refuse.
void checkNumbersBeforeAnEdit(benchmark::State& state) {
    const auto document = sample(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto found = cvn::findUnwritableNumber(document);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(checkNumbersBeforeAnEdit)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// ---- Load ----------------------------------------------------------------------------------

void decodeConfiguration(benchmark::State& state) {
    const auto text = sampleText(state.range(0));
    for (auto _ : state) {
        auto document = cvn::decodeJsonText<cvn::CVNConfiguration>(text);
        benchmark::DoNotOptimize(document);
    }
    perRule(state, text.size());
}
BENCHMARK(decodeConfiguration)->Arg(0)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The earlier way, which the coding layer still offers: nlohmann's tree, then the coding layer.
void decodeThroughNlohmannTree(benchmark::State& state) {
    const auto text = sampleText(state.range(0));
    for (auto _ : state) {
        auto document = cvn::decodeJson<cvn::CVNConfiguration>(nlohmann::json::parse(text));
        benchmark::DoNotOptimize(document);
    }
    perRule(state, text.size());
}
BENCHMARK(decodeThroughNlohmannTree)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// nlohmann's own parse of the same bytes into a tree.
void plainNlohmannParse(benchmark::State& state) {
    const auto text = sampleText(state.range(0));
    for (auto _ : state) {
        auto tree = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(tree);
    }
    perRule(state, text.size());
}
BENCHMARK(plainNlohmannParse)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// simdjson's own parse of the same bytes, one parser kept across loads.
void simdjsonParse(benchmark::State& state) {
    const auto text = sampleText(state.range(0));
    const simdjson::padded_string padded(text);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        auto error = parser.parse(padded).get(root);
        if (error) state.SkipWithError(simdjson::error_message(error));
        benchmark::DoNotOptimize(root);
    }
    perRule(state, text.size());
}
BENCHMARK(simdjsonParse)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// simdjson's parse plus a walk that visits every value of the tree: the least a load through it
// can cost.
std::size_t visit(simdjson::dom::element element) {
    std::size_t n = 1;
    switch (element.type()) {
        case simdjson::dom::element_type::OBJECT:
            for (auto field : simdjson::dom::object(element)) n += field.key.size() + visit(field.value);
            break;
        case simdjson::dom::element_type::ARRAY:
            for (auto child : simdjson::dom::array(element)) n += visit(child);
            break;
        case simdjson::dom::element_type::STRING:
            n += std::string(std::string_view(element)).size();
            break;
        default:
            break;
    }
    return n;
}

void simdjsonParseAndVisit(benchmark::State& state) {
    const auto text = sampleText(state.range(0));
    const simdjson::padded_string padded(text);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (auto error = parser.parse(padded).get(root)) state.SkipWithError(simdjson::error_message(error));
        benchmark::DoNotOptimize(visit(root));
    }
    perRule(state, text.size());
}
BENCHMARK(simdjsonParseAndVisit)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

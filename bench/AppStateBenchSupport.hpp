#pragma once
// What the program's benchmarks share: the application state on the simulated desktop with the rules given, its
// services started, its files in a private folder of its own.
#include <filesystem>
#include <memory>
#include <vector>

#include "BenchSupport.hpp"
#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/App/QuietPanels.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"

namespace bench {

struct LaunchedState {
    BenchFolder folder;
    cvn::ManualExecutor executor;
    cvn::sim::SimulatedDesktop desktop{executor};
    cvn::LanguageManager language{cvn::AppLanguage::en};
    cvn::MapEnvironment environment;
    std::unique_ptr<cvn::PresetStore> store;
    cvn::QuietPanelFactory panels;
    std::shared_ptr<cvn::AppState> state;

    LaunchedState(std::string_view name, std::vector<cvn::TriggerRule> rules) : folder(name) {
        const std::filesystem::path& root = folder.path();
        environment.set("HOME", (root / "home").string());
        environment.set("XDG_DATA_HOME", (root / "data").string());
        store = std::make_unique<cvn::PresetStore>(executor, desktop.credentialStore(), environment,
                                                   cvn::PresetStoreOptions{root / "config", true, &language});
        store->modify([&](cvn::CVNConfiguration& c) { c.rules = std::move(rules); });
        cvn::AppStateOptions options;
        options.dataFolder = root / "data";
        options.cloudFolder = root / "cloud";
        state = cvn::AppState::create(*store, desktop.ports(), executor, panels, language, std::move(options),
                                      environment, executor.clock());
        state->startServices();
        executor.runUntilIdle();
    }
    ~LaunchedState() {
        state.reset();
        executor.runUntilIdle();
        store.reset();
    }
};

}  // namespace bench

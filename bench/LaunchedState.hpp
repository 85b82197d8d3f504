#pragma once
// The application state after launching on the simulated desktop and virtual time, the configuration first changed
// as a benchmark needs it (its rules), the engines synced once; its files in a private folder of its own.

#include <functional>
#include <memory>
#include <string_view>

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
    LaunchedState(std::string_view name, const std::function<void(cvn::CVNConfiguration&)>& setUp) : folder(name) {
        environment.set("HOME", (folder.path() / "home").string());
        environment.set("XDG_DATA_HOME", (folder.path() / "data").string());
        store = std::make_unique<cvn::PresetStore>(executor, desktop.credentialStore(), environment,
                                                   cvn::PresetStoreOptions{folder.path() / "config", true, &language});
        store->modify(setUp);
        cvn::AppStateOptions options;
        options.dataFolder = folder.path() / "data";
        std::filesystem::create_directories(folder.path() / "cloud");
        options.cloudFolder = folder.path() / "cloud";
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
    LaunchedState(const LaunchedState&) = delete;
    LaunchedState& operator=(const LaunchedState&) = delete;

    BenchFolder folder;
    cvn::ManualExecutor executor;
    cvn::sim::SimulatedDesktop desktop{executor};
    cvn::LanguageManager language{cvn::AppLanguage::en};
    cvn::MapEnvironment environment;
    std::unique_ptr<cvn::PresetStore> store;
    cvn::QuietPanelFactory panels;
    std::shared_ptr<cvn::AppState> state;
};

}  // namespace bench

#pragma once
// The application state on the simulated desktop (as the unit tier has it) under a QApplication, with the launch
// sequence run, for the program's Qt shell: the binding, the main window and the tray.
#include "Corvane/App/AppDelegate.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/QtTestSupport.hpp"

namespace cvn::test {

struct ShellTest : AppStateTest {
    QApplication& app = qtApp();
    std::unique_ptr<AppDelegate> delegate;
    int opens = 0;
    int terminations = 0;

    MenuBarController& launch() {
        if (!state) makeState();
        delegate = std::make_unique<AppDelegate>(state);
        delegate->applicationDidFinishLaunching([this] { ++opens; }, [this] { ++terminations; });
        executor.runUntilIdle();
        return *delegate->menuBarController();
    }
    void TearDown() override {
        delegate.reset();
        AppStateTest::TearDown();
    }
};

}  // namespace cvn::test

#pragma once
// The application state on the simulated desktop (as the unit tier has it) under a QApplication, with the launch
// sequence at hand, for the program's Qt shell: the binding, the main window and the tray.
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/QtTestSupport.hpp"

namespace cvn::test {

struct ShellTest : LaunchedAppStateTest {
    QApplication& app = qtApp();
};

}  // namespace cvn::test

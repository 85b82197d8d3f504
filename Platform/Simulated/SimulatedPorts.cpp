#include "Platform/Simulated/SimulatedPorts.hpp"

namespace cvn::sim {

SimulatedPorts::SimulatedPorts(Executor& mainExecutor, SimulatedTapMode tapMode)
    : input_(tapMode),
      workspace_(mainExecutor),
      ports_{
          .inputTap = input_,
          .workspace = workspace_,
          .multitouchDevices = multitouch_,
          .permissions = permissions_,
          .pointerPreferences = pointerPreferences_,
          .powerSource = powerSource_,
          .credentialStore = credentials_,
          .loginItems = loginItems_,
          .httpClient = http_,
      } {}

}  // namespace cvn::sim

#include "CVNKit/Actions/PowerStateHelper.hpp"

#include "CVNKit/Platform/PowerSource.hpp"

namespace cvn::PowerStateHelper {

bool isOnBattery(PowerSource& source) { return source.isOnBattery().value_or(false); }

}  // namespace cvn::PowerStateHelper

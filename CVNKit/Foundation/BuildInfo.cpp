#include "CVNKit/Foundation/BuildInfo.hpp"

#ifndef CVN_VERSION_STRING
#error "CVN_VERSION_STRING comes from the build"
#endif

namespace cvn {

std::string_view buildVersionString() { return CVN_VERSION_STRING; }

}  // namespace cvn

#pragma once
// Facts fixed when the program was built.

#include <string_view>

namespace cvn {

// The program's version, from the build ("0.1.0").
std::string_view buildVersionString();

}  // namespace cvn

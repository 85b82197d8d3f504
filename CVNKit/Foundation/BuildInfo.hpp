#pragma once
// Facts fixed when the program was built.

#include <string_view>

namespace cvn {

// The program's version, from the build ("0.1.0").
std::string_view buildVersionString();
// The CPU architecture the program was built for, as the kernel names it ("x86_64", "aarch64").
std::string_view buildArchitecture();

}  // namespace cvn

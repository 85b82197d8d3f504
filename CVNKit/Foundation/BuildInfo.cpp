#include "CVNKit/Foundation/BuildInfo.hpp"

#ifndef CVN_VERSION_STRING
#error "CVN_VERSION_STRING comes from the build"
#endif

namespace cvn {

std::string_view buildVersionString() { return CVN_VERSION_STRING; }

std::string_view buildArchitecture() {
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "aarch64";
#elif defined(__i386__)
    return "i686";
#elif defined(__arm__)
    return "armv7l";
#elif defined(__riscv) && __riscv_xlen == 64
    return "riscv64";
#else
    return "unknown";
#endif
}

}  // namespace cvn

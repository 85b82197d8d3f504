#pragma once
// The system controls' failures, as the Linux backends behind them report them.

#include <string>

#include "CVNKit/Platform/SystemControls.hpp"
#include "Platform/Linux/Session/DBusClient.hpp"

namespace cvn::linux_backend {

inline Failure<Error> systemControlsFailure(SystemControlsErrorCode code, std::string description) {
    return fail(kSystemControlsErrorDomain, static_cast<std::int64_t>(code), std::move(description));
}

// A bus error: unavailable when the service is not there, failed when it answered no.
inline Failure<Error> systemControlsFailure(const Error& busError) {
    return fail(inPortDomain(busError, kSystemControlsErrorDomain,
                             static_cast<std::int64_t>(SystemControlsErrorCode::unavailable),
                             static_cast<std::int64_t>(SystemControlsErrorCode::failed)));
}

}  // namespace cvn::linux_backend

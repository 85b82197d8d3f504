#include "CVNKit/Input/ContextMatchFunction.hpp"

#include "CVNKit/Input/ContextMatcher.hpp"

namespace cvn {

bool defaultContextMatch(const AppContext& context, const ContextSnapshot& snapshot) {
    return ContextMatcher::matches(context, snapshot);
}

}  // namespace cvn

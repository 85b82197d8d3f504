#pragma once
// How the typed-sequence detector and the automation monitor ask whether a rule's context applies where the user
// is now. Both take the test as a function so tests can hand in their own.

#include <functional>

#include "CVNKit/Models/AppContext.hpp"

namespace cvn {

// Pure and quick: the detector calls it on the event tap's thread for every candidate rule.
using ContextMatchFunction = std::function<bool(const AppContext& context, const ContextSnapshot& snapshot)>;

// The input layer's one context matcher (ContextMatcher::matches).
bool defaultContextMatch(const AppContext& context, const ContextSnapshot& snapshot);

}  // namespace cvn

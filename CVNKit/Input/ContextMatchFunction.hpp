#pragma once
// How the typed-sequence detector and the automation monitor ask whether a rule's context applies where the user
// is now. Both take the test as a function so the one context matcher of the input layer can be handed in.

#include <functional>

#include "CVNKit/Models/AppContext.hpp"

namespace cvn {

// Pure and quick: the detector calls it on the event tap's thread for every candidate rule.
using ContextMatchFunction = std::function<bool(const AppContext& context, const ContextSnapshot& snapshot)>;

// Stand-in until ContextMatcher is in this tree; the defaults below are then replaced by ContextMatcher::matches.
// It tests the application (exclusions first, then the scope, identifiers compared ignoring case) and the display;
// it does not evaluate window-title patterns, so a context with a non-empty pattern never matches here.
bool basicContextMatch(const AppContext& context, const ContextSnapshot& snapshot);

}  // namespace cvn

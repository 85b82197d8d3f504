#include "CVNKit/Input/ContextMatchFunction.hpp"

#include <algorithm>

#include "CVNKit/Foundation/Unicode.hpp"

namespace cvn {

namespace {
bool containsIgnoringCase(const std::vector<std::string>& list, const std::string& value) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& entry) { return unicode::caseInsensitiveEqual(entry, value); });
}
}  // namespace

bool basicContextMatch(const AppContext& context, const ContextSnapshot& snapshot) {
    const bool specific = context.scope == AppContext::Scope::specificApps;
    if (snapshot.activeBundleID) {
        if (containsIgnoringCase(context.excludedBundleIdentifiers, *snapshot.activeBundleID)) return false;
        if (specific && !containsIgnoringCase(context.bundleIdentifiers, *snapshot.activeBundleID)) return false;
    } else if (specific) {
        return false;
    }
    if (context.displayUUID && !context.displayUUID->empty() && snapshot.displayUUID != context.displayUUID)
        return false;
    if (context.windowTitleRegex && !context.windowTitleRegex->empty()) return false;
    return true;
}

}  // namespace cvn

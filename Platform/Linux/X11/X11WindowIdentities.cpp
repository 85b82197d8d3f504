#include "Platform/Linux/X11/X11WindowIdentities.hpp"

#include <utility>

namespace cvn::linux_backend {

X11WindowIdentities::X11WindowIdentities(const Environment& environment, Duration entryReloadInterval,
                                         std::filesystem::path procRoot)
    : entries_(environment, entryReloadInterval),
      language_(desktopLanguage(environment)),
      procRoot_(std::move(procRoot)) {}

WindowOwner X11WindowIdentities::describe(XcbConnection& x, XWindow window, Duration now) {
    WindowOwner owner;
    owner.identity = entries_.resolve(x.windowHints(window, procRoot_), language_, now);
    owner.pid = x.windowPid(window);
    if (owner.identity) {
        owner.appKey = "app:" + owner.identity->bundleIdentifier;
    } else if (owner.pid) {
        owner.appKey = "pid:" + std::to_string(*owner.pid);
    } else {
        owner.appKey = "window:" + std::to_string(window);
    }
    return owner;
}

const DesktopEntry* X11WindowIdentities::entry(std::string_view id, Duration now) {
    return entries_.find(id, now);
}

}  // namespace cvn::linux_backend

#pragma once
// Chooses a command from the menu bar of the application in front, by the titles along its menu path, through the
// Accessibility interface: it works for any application that exposes its menus there, and only while the session
// holds the Accessibility permission.
//
// Threads: the main thread; each Accessibility call waits for the application to answer.

#include <string>
#include <vector>

namespace cvn {

class Accessibility;
class Workspace;

namespace AXMenuActions {

// `path` names a menu of the bar, then items of the menus each entry opens, outermost first; titles match ignoring
// case and the first match at each level is taken. Only the last item is pressed. True when it was found and the
// press succeeded; false for an empty path, no application in front, no menu bar (no permission), a title not
// found, an item without a menu under it, or a refused press.
bool triggerMenuItem(Accessibility& accessibility, Workspace& workspace, const std::vector<std::string>& path);

}  // namespace AXMenuActions

}  // namespace cvn

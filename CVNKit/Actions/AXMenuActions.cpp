#include "CVNKit/Actions/AXMenuActions.hpp"

#include <optional>

#include "CVNKit/Foundation/Unicode.hpp"
#include "CVNKit/Platform/Accessibility.hpp"
#include "CVNKit/Platform/Workspace.hpp"

namespace cvn::AXMenuActions {

namespace {

std::optional<std::vector<AccessibilityElement>> children(Accessibility& accessibility,
                                                          const AccessibilityElement& element) {
    auto value = accessibility.attribute(element, AXNames::children);
    if (!value) return std::nullopt;
    return value->elements();
}

// A title that cannot be read, or is not text, counts as empty.
std::string titleOf(Accessibility& accessibility, const AccessibilityElement& element) {
    auto value = accessibility.attribute(element, AXNames::title);
    if (!value) return {};
    return value->string().value_or(std::string{});
}

}  // namespace

bool triggerMenuItem(Accessibility& accessibility, Workspace& workspace, const std::vector<std::string>& path) {
    if (path.empty()) return false;
    auto front = workspace.frontmostApplication();
    if (!front) return false;
    auto application = accessibility.applicationElement(front->processIdentifier);

    auto bar = accessibility.attribute(application, AXNames::menuBar);
    if (!bar) return false;
    auto current = bar->element();
    if (!current || current->isNull()) return false;

    for (std::size_t i = 0; i < path.size(); ++i) {
        auto items = children(accessibility, *current);
        if (!items) return false;
        const AccessibilityElement* match = nullptr;
        for (const auto& item : *items) {
            if (unicode::caseInsensitiveEqual(titleOf(accessibility, item), path[i])) {
                match = &item;
                break;
            }
        }
        if (!match) return false;
        if (i + 1 == path.size()) return accessibility.performAction(*match, AXNames::press).ok();

        auto menus = children(accessibility, *match);
        if (!menus || menus->empty()) return false;
        current = menus->front();
    }
    return false;
}

}  // namespace cvn::AXMenuActions

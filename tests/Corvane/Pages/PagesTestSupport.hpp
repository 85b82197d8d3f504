#pragma once
// The window snap page on the launched state, as the router builds it, with a window of the test's own to snap and
// save; and what the page's tests read back of it.
#include <QTest>
#include <set>
#include <string>

#include "CVNKit/Configuration/PresetStore.hpp"
#include "Corvane/App/Pages/WindowSnapPageModel.hpp"
#include "Corvane/Kit/PillButton.hpp"
#include "Corvane/Kit/SegmentedControl.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/PageTestSupport.hpp"
#include "Corvane/Pages/WindowSnapView.hpp"

namespace cvn::test {

struct SnapPageTest : PageFixture<WindowSnapPageModel, WindowSnapView> {
    void chooseTab(WindowSnapPageModel::Tab tab) {
        page->tabPicker()->segment(static_cast<int>(tab))->click();
        settleEvents();
    }
    void settle() {
        executor.runUntilIdle();
        settleEvents();
    }
    // An application's window in front, the one a tile or a save finds.
    AccessibilityElement frontWindow(Rect frame) {
        setPermissions(true, true);
        const ProcessId editor = desktop.launch({ApplicationIdentity{"org.example.Editor", "Editor"}});
        desktop.bringToFront(editor);
        AccessibilityElement window = desktop.openWindow(editor, {"Notes", frame});
        executor.runUntilIdle();
        return window;
    }
    // Every symbol the shown page names (its symbol views and the symbols of its pill buttons), beside those given.
    std::set<std::string> symbolsShown(std::set<std::string> more = {}) const {
        for (auto* symbol : page->findChildren<SymbolView*>())
            if (symbol->isVisibleTo(page.get())) more.insert(symbol->name());
        for (auto* pill : page->findChildren<PillButton*>())
            if (pill->isVisibleTo(page.get()) && !pill->symbol().empty()) more.insert(pill->symbol());
        return more;
    }
    static bool inTable(const std::string& name) {
        for (std::string_view known : SymbolIcons::names())
            if (known == name) return true;
        return false;
    }
};

}  // namespace cvn::test

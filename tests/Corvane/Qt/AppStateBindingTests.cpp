// The binding: one Qt signal per announced field and one per configuration change.
#include <QSignalSpy>

#include "CVNKit/Configuration/PresetStore.hpp"
#include "Corvane/Qt/AppStateBinding.hpp"
#include "ShellTestSupport.hpp"

namespace cvn {
namespace {

using test::ShellTest;

std::vector<AppStateField> fields(const QSignalSpy& spy) {
    std::vector<AppStateField> out;
    for (const QList<QVariant>& call : spy) out.push_back(call.at(0).value<AppStateField>());
    return out;
}

TEST_F(ShellTest, EachRealChangeOfAFieldIsOneSignal) {
    makeState();
    AppStateBinding binding(*state);
    QSignalSpy changed(&binding, &AppStateBinding::fieldChanged);
    QSignalSpy configuration(&binding, &AppStateBinding::configurationChanged);

    state->setSelectedSection(SidebarSection::clipboard);
    state->setSelectedSection(SidebarSection::clipboard);
    state->setEventTapRunning(true);
    state->setPermissionStatus({true, false});
    state->setPermissionStatus({true, false});
    state->setShowMacroRecorderSheet(true);
    state->setOnOpenMainWindow([] {});
    EXPECT_EQ(fields(changed),
              (std::vector<AppStateField>{AppStateField::selectedSection, AppStateField::isEventTapRunning,
                                          AppStateField::permissionStatus, AppStateField::showMacroRecorderSheet,
                                          AppStateField::onOpenMainWindow}));
    EXPECT_EQ(configuration.count(), 0);

    edit([](CVNConfiguration& c) { c.preferences.isEngineEnabled = false; });
    EXPECT_EQ(configuration.count(), 1);
}

TEST_F(ShellTest, ABindingThatIsGoneHearsNothing) {
    makeState();
    const std::size_t stateObservers = state->observerCount();
    const std::size_t storeObservers = store->observerCount();
    auto binding = std::make_unique<AppStateBinding>(*state);
    EXPECT_EQ(state->observerCount(), stateObservers + 1);
    EXPECT_EQ(store->observerCount(), storeObservers + 1);

    // Gone, it leaves nothing behind that an announcement could call into.
    binding.reset();
    EXPECT_EQ(state->observerCount(), stateObservers);
    EXPECT_EQ(store->observerCount(), storeObservers);

    // The announcements still reach a binding that is there.
    AppStateBinding other(*state);
    QSignalSpy changed(&other, &AppStateBinding::fieldChanged);
    QSignalSpy configuration(&other, &AppStateBinding::configurationChanged);
    state->setSelectedSection(SidebarSection::settings);
    edit([](CVNConfiguration& c) { c.preferences.showHUD = false; });
    EXPECT_EQ(fields(changed), std::vector<AppStateField>{AppStateField::selectedSection});
    EXPECT_EQ(configuration.count(), 1);
}

}  // namespace
}  // namespace cvn

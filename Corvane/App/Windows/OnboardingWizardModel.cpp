#include "Corvane/App/Windows/OnboardingWizardModel.hpp"

#include <utility>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Input/PermissionsChecker.hpp"
#include "Corvane/App/AppState.hpp"

namespace cvn {

OnboardingWizardModel::OnboardingWizardModel(AppState& state, std::function<void()> dismiss)
    : state_(state), dismiss_(std::move(dismiss)) {
    stateObserver_ = state_.observe([this](AppStateField field) {
        if (field == AppStateField::permissionStatus || field == AppStateField::isEventTapRunning)
            observers_.notify();
    });
    storeObserver_ = state_.store().addScopedObserver([this] { observers_.notify(); });
}

OnboardingWizardModel::~OnboardingWizardModel() = default;

std::string OnboardingWizardModel::title() const {
    return state_.language().t("onboarding.title");
}
std::string OnboardingWizardModel::subtitle() const {
    return state_.language().t("onboarding.subtitle");
}
std::string OnboardingWizardModel::grantTitle() const {
    return state_.language().t("perm.grant");
}

std::vector<OnboardingPermissionRow> OnboardingWizardModel::rows() const {
    const LanguageManager& l10n = state_.language();
    Permissions& permissions = state_.ports().permissions;
    const PermissionStatus& status = state_.permissionStatus();
    const bool pages = permissions.hasSettingsPages();
    using Kind = OnboardingPermissionRow::Kind;

    auto gating = [&](Kind kind, const char* key, bool granted, Status why) {
        OnboardingPermissionRow row{kind,
                                    l10n.t(key),
                                    l10n.t(std::string(key) + "Desc"),
                                    granted,
                                    l10n.t(granted ? "perm.granted" : "perm.missing"),
                                    {},
                                    true,
                                    !granted && pages};
        // The shown answer is the state's; the reason is asked now, and said only for what is missing.
        if (!granted) row.reason = why.ok() ? std::string() : why.error().description;
        return row;
    };
    auto informing = [&](Kind kind, const char* key, const std::string& missingText, Status why) {
        const bool granted = why.ok();
        return OnboardingPermissionRow{kind,
                                       l10n.t(key),
                                       granted ? l10n.t(std::string(key) + "Desc") : missingText,
                                       granted,
                                       l10n.t(granted ? "perm.available" : "perm.unavailable"),
                                       granted ? std::string() : why.error().description,
                                       false,
                                       false};
    };
    Status secrets = state_.store().secretsPersist()
                         ? Status{}
                         : Status(fail("CVNPresetStore", 1, l10n.t("perm.secretsMissing")));
    return {
        gating(Kind::windowControl, "perm.accessibility", status.accessibilityGranted,
               permissions.accessibilityStatus()),
        gating(Kind::inputWatching, "perm.inputMonitoring", status.inputMonitoringGranted,
               permissions.inputMonitoringStatus()),
        informing(Kind::touchDevices, "perm.touch", l10n.t("perm.touchJoinInput"), permissions.touchDevicesStatus()),
        informing(Kind::accessibilityBus, "perm.atspi", l10n.t("perm.atspiDesc"), permissions.accessibilityBusStatus()),
        informing(Kind::secretService, "perm.secrets", l10n.t("perm.secretsMissing"), secrets),
    };
}

void OnboardingWizardModel::grant(OnboardingPermissionRow::Kind kind) {
    Permissions& permissions = state_.ports().permissions;
    if (kind == OnboardingPermissionRow::Kind::windowControl) {
        (void)PermissionsChecker::promptAccessibilityIfNeeded(permissions);
        (void)PermissionsChecker::openAccessibilitySettings(permissions);
    } else if (kind == OnboardingPermissionRow::Kind::inputWatching) {
        (void)PermissionsChecker::requestInputMonitoring(permissions);
        (void)PermissionsChecker::openInputMonitoringSettings(permissions);
    }
}

std::vector<std::string> OnboardingWizardModel::languageTitles() {
    return {"English", "T\xC3\xBCrk\xC3\xA7" "e"};
}

int OnboardingWizardModel::languageIndex() const {
    return state_.store().configuration().preferences.language == AppLanguage::tr ? 1 : 0;
}

void OnboardingWizardModel::chooseLanguage(int index) {
    if (index != 0 && index != 1) return;
    const AppLanguage language = index == 1 ? AppLanguage::tr : AppLanguage::en;
    state_.store().modify([language](CVNConfiguration& c) { c.preferences.language = language; });
}

std::vector<OnboardingWizardModel::Button> OnboardingWizardModel::buttons() const {
    std::vector<Button> shown{Button::checkAgain};
    if (!state_.permissionStatus().allGranted()) shown.push_back(Button::relaunch);
    shown.push_back(Button::continueAnyway);
    shown.push_back(Button::startUsing);
    return shown;
}

std::string OnboardingWizardModel::buttonTitle(Button button) const {
    switch (button) {
    case Button::checkAgain: return state_.language().t("onboarding.refresh");
    case Button::relaunch: return state_.language().t("onboarding.relaunch");
    case Button::continueAnyway: return state_.language().t("onboarding.skip");
    case Button::startUsing: return state_.language().t("onboarding.continue");
    }
    return {};
}

void OnboardingWizardModel::markCompleted() {
    state_.store().modify([](CVNConfiguration& c) { c.preferences.hasCompletedOnboarding = true; });
}

void OnboardingWizardModel::press(Button button) {
    switch (button) {
    case Button::checkAgain:
        state_.refreshPermissionsAndRestartTapIfReady();
        return;
    case Button::relaunch:
        relaunch();
        return;
    case Button::continueAnyway:
        markCompleted();
        if (dismiss_) dismiss_();
        return;
    case Button::startUsing:
        markCompleted();
        state_.refreshPermissionsAndRestartTapIfReady();
        if (dismiss_) dismiss_();
        return;
    }
}

// The new instance reads the configuration as it starts: the flag must be on disk first.
void OnboardingWizardModel::relaunch() {
    markCompleted();
    const LanguageManager& l10n = state_.language();
    std::optional<std::string> line;
    if (Status saved = state_.store().saveNow(); !saved) {
        line = l10n.t("onboarding.saveFailed") + " " + saved.error().description;
    } else if (Status relaunched = state_.relaunchApp(); !relaunched) {
        line = l10n.t("onboarding.relaunchFailed") + " " + relaunched.error().description;
    }
    errorLine_ = std::move(line);
    observers_.notify();
}

ScopedObserver OnboardingWizardModel::observeChanges(std::function<void()> observer) {
    return observers_.addScoped(std::move(observer));
}

}  // namespace cvn

#pragma once
// The first-run sheet as plain data: the welcome, the permission rows (the two that gate the input layer, then three
// that only inform: touch devices, the accessibility bus, the Secret Service), the language picker and the four ways
// on. The sheet (Corvane/Windows/OnboardingWizardView) draws it and keeps nothing of its own.
//
// Every way out but "Check Again" marks onboarding as completed. "Relaunch App" saves at once before the new
// instance starts, so the flag is on disk whatever the delayed save would have done; a failed save or start shows as
// an error line and the sheet stays open.
//
// Threads: the main executor, for every member.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"

namespace cvn {

class AppState;

struct OnboardingPermissionRow {
    enum class Kind { windowControl, inputWatching, touchDevices, accessibilityBus, secretService };
    Kind kind = Kind::windowControl;
    std::string title;
    // What it is needed for; for a missing informing row, what to do about it.
    std::string description;
    bool granted = false;
    // "Granted"/"Required" for the two that gate; "Available"/"Not Available" for the rest.
    std::string statusText;
    // Why the answer is what it is (the backend's own words); empty when granted.
    std::string reason;
    // Whether the row gates the input layer (amber when missing) or only informs.
    bool gates = true;
    // The grant button: only for a missing gating row, and only where the desktop has settings pages.
    bool showsGrantButton = false;
    bool operator==(const OnboardingPermissionRow&) const = default;
};

class OnboardingWizardModel {
public:
    enum class Button { checkAgain, relaunch, continueAnyway, startUsing };
    static constexpr int kWidth = 580;
    static constexpr int kLogoSize = 72;
    static constexpr int kLanguagePickerWidth = 220;

    // `dismiss` closes the sheet (the window clears its flag).
    OnboardingWizardModel(AppState& state, std::function<void()> dismiss);
    ~OnboardingWizardModel();
    OnboardingWizardModel(const OnboardingWizardModel&) = delete;
    OnboardingWizardModel& operator=(const OnboardingWizardModel&) = delete;

    std::string title() const;
    std::string subtitle() const;
    std::vector<OnboardingPermissionRow> rows() const;
    // The grant button's text.
    std::string grantTitle() const;
    // The row's system request, then its settings page.
    void grant(OnboardingPermissionRow::Kind kind);

    // "English", "Türkçe": the same in both languages.
    static std::vector<std::string> languageTitles();
    int languageIndex() const;
    void chooseLanguage(int index);

    // Left to right; Relaunch only while a gating permission is missing.
    std::vector<Button> buttons() const;
    std::string buttonTitle(Button button) const;
    void press(Button button);

    // The last failed relaunch, in the current language; none otherwise.
    const std::optional<std::string>& errorLine() const { return errorLine_; }

    // The permissions, the configuration (the language, the flag), the error line.
    [[nodiscard]] ScopedObserver observeChanges(std::function<void()> observer);

private:
    void markCompleted();
    void relaunch();

    AppState& state_;
    std::function<void()> dismiss_;
    std::optional<std::string> errorLine_;
    ObserverList<> observers_;
    ScopedObserver stateObserver_;
    ScopedObserver storeObserver_;
};

}  // namespace cvn

#include "CVNKit/Input/ConflictDetector.hpp"

#include <set>

#include "CVNKit/Foundation/Unicode.hpp"

namespace cvn::ConflictDetector {

namespace {

// Stored key codes are key positions; under the Linux modifier map command is Control, option is Alt and control
// is Super, so the table's chords are matched in those stored modifiers and its texts name the Linux keys.
constexpr std::uint16_t kKeyTab = 48;
constexpr std::uint16_t kKeyF4 = 118;
constexpr std::uint16_t kKeyL = 37;
constexpr std::uint16_t kKeyT = 17;
constexpr std::uint16_t kKeyLeftSuper = 59;   // the left "control" position
constexpr std::uint16_t kKeyRightSuper = 62;  // the right one
constexpr std::uint16_t kKeyPrint = 105;      // Print shares the F13 position
constexpr std::uint16_t kKeyLeftArrow = 123;
constexpr std::uint16_t kKeyUpArrow = 126;

struct Texts {
    const char* title;
    const char* explanation;
    const char* suggestedFix;
};
struct SystemText {
    Texts en;
    Texts tr;
};

constexpr SystemText kAltTab = {
    {"Alt+Tab Window Switcher Conflict", "Alt+Tab is the window switcher of Linux desktops.",
     "Use Hyper+Tab or a chord your desktop leaves free."},
    {"Alt+Tab Pencere Değiştirici Çakışması", "Alt+Tab, Linux masaüstlerinin pencere değiştiricisidir.",
     "Hyper+Tab ya da masaüstünüzün boş bıraktığı bir kısayol kullanın."},
};
constexpr SystemText kAltF4 = {
    {"Alt+F4 Close Window Conflict", "Alt+F4 closes the focused window on Linux desktops.",
     "Use Hyper+F4 or another chord."},
    {"Alt+F4 Pencere Kapatma Çakışması", "Alt+F4, Linux masaüstlerinde odaktaki pencereyi kapatır.",
     "Hyper+F4 ya da başka bir kısayol kullanın."},
};
constexpr SystemText kSuper = {
    {"Super Key Conflict",
     "The Super key alone opens the desktop's overview or application menu (GNOME Activities, the KDE launcher).",
     "Bind the rule to the Super key with another key, or use the Hyper key."},
    {"Super Tuşu Çakışması",
     "Super tuşu tek başına masaüstünün genel görünümünü ya da uygulama menüsünü açar (GNOME Etkinlikler, KDE "
     "başlatıcısı).",
     "Kuralı Super tuşuyla başka bir tuşa bağlayın ya da Hyper tuşunu kullanın."},
};
constexpr SystemText kSuperL = {
    {"Super+L Lock Screen Conflict", "Super+L locks the screen on GNOME, KDE and most Linux desktops.",
     "Use Hyper+L or another letter."},
    {"Super+L Ekran Kilidi Çakışması", "Super+L, GNOME, KDE ve çoğu Linux masaüstünde ekranı kilitler.",
     "Hyper+L ya da başka bir harf kullanın."},
};
constexpr SystemText kCtrlAltT = {
    {"Ctrl+Alt+T Terminal Shortcut Conflict",
     "Ctrl+Alt+T opens a terminal on GNOME, Ubuntu and many other Linux desktops.",
     "Use Hyper+T, or change the terminal shortcut in your desktop's keyboard settings."},
    {"Ctrl+Alt+T Uçbirim Kısayolu Çakışması",
     "Ctrl+Alt+T, GNOME, Ubuntu ve diğer birçok Linux masaüstünde uçbirim açar.",
     "Hyper+T kullanın ya da uçbirim kısayolunu masaüstünüzün klavye ayarlarından değiştirin."},
};
constexpr SystemText kCtrlAltArrow = {
    {"Ctrl+Alt+Arrow Workspace Switching Conflict",
     "Ctrl+Alt with an arrow switches workspaces on many Linux desktops.", "Use Hyper with an arrow instead."},
    {"Ctrl+Alt+Ok Çalışma Alanı Geçişi Çakışması",
     "Ctrl+Alt ile bir ok tuşu, birçok Linux masaüstünde çalışma alanları arasında geçiş yapar.",
     "Bunun yerine Hyper ile bir ok tuşu kullanın."},
};
constexpr SystemText kPrint = {
    {"Print Screenshot Conflict", "The Print key takes screenshots on Linux desktops, alone or with modifiers.",
     "Use another key for this rule."},
    {"Print Ekran Görüntüsü Çakışması",
     "Print tuşu, Linux masaüstlerinde tek başına ya da değiştirici tuşlarla ekran görüntüsü alır.",
     "Bu kural için başka bir tuş kullanın."},
};
constexpr SystemText kFourFingerSwipe = {
    {"4-Finger Desktop Gesture Overlap",
     "KDE Plasma and other Linux desktops may use 4-finger swipes for the overview and for switching workspaces.",
     "Turn those touchpad gestures off in your desktop's settings, or use a 3-finger gesture."},
    {"4 Parmak Masaüstü Hareketi Çakışması",
     "KDE Plasma ve diğer Linux masaüstleri 4 parmakla kaydırmayı genel görünüm ve çalışma alanı geçişi için "
     "kullanabilir.",
     "Bu dokunmatik yüzey hareketlerini masaüstü ayarlarınızdan kapatın ya da 3 parmak hareketi kullanın."},
};
constexpr SystemText kThreeFingerVertical = {
    {"Activities Overview Gesture Overlap",
     "GNOME opens the Activities overview and the app grid with 3-finger vertical swipes.",
     "Use a 4-finger gesture, or scope this rule to specific apps."},
    {"Etkinlikler Görünümü Hareketi Çakışması",
     "GNOME, 3 parmakla dikey kaydırmayla Etkinlikler görünümünü ve uygulama ızgarasını açar.",
     "4 parmak hareketi kullanın ya da bu kuralı belirli uygulamalarla sınırlayın."},
};
constexpr SystemText kPinch = {
    {"Pinch-to-Zoom Overlap", "Apps such as Firefox, image viewers and document viewers zoom with a 2-finger pinch.",
     "Consider scoping this rule to specific apps or using a 3-finger gesture."},
    {"İki Parmakla Yakınlaştırma Çakışması",
     "Firefox, resim ve belge görüntüleyiciler gibi uygulamalar 2 parmakla kıstırınca yakınlaştırır.",
     "Bu kuralı belirli uygulamalarla sınırlamayı ya da 3 parmak hareketi kullanmayı düşünün."},
};
constexpr SystemText kThreeFingerHorizontal = {
    {"Workspace Swipe Overlap", "GNOME switches workspaces with 3-finger horizontal swipes.",
     "Use a 4-finger swipe, or scope this rule to specific apps."},
    {"Çalışma Alanı Kaydırma Çakışması", "GNOME, 3 parmakla yatay kaydırmayla çalışma alanları arasında geçer.",
     "4 parmakla kaydırma kullanın ya da bu kuralı belirli uygulamalarla sınırlayın."},
};

// Every row, for the walk over all texts.
constexpr const SystemText* kSystemTexts[] = {
    &kAltTab,
    &kAltF4,
    &kSuper,
    &kSuperL,
    &kCtrlAltT,
    &kCtrlAltArrow,
    &kPrint,
    &kFourFingerSwipe,
    &kThreeFingerVertical,
    &kPinch,
    &kThreeFingerHorizontal,
};

const SystemText* shortcutTextFor(const KeyboardShortcutSpec& chord) {
    const CVNModifierFlags m = chord.modifiers;
    const CVNModifierFlags ctrlAlt = CVNModifierFlags::command | CVNModifierFlags::option;
    switch (chord.keyCode) {
        case kKeyTab:
            return m == CVNModifierFlags::option ? &kAltTab : nullptr;
        case kKeyF4:
            return m == CVNModifierFlags::option ? &kAltF4 : nullptr;
        case kKeyL:
            return m == CVNModifierFlags::control ? &kSuperL : nullptr;
        case kKeyT:
            return m == ctrlAlt ? &kCtrlAltT : nullptr;
        case kKeyLeftSuper:
        case kKeyRightSuper:
            // The key itself, with no other modifier than its own.
            return m == CVNModifierFlags{} || m == CVNModifierFlags::control ? &kSuper : nullptr;
        case kKeyPrint:
            return &kPrint;
        default:
            if (chord.keyCode >= kKeyLeftArrow && chord.keyCode <= kKeyUpArrow && m == ctrlAlt) return &kCtrlAltArrow;
            return nullptr;
    }
}

const SystemText* systemTextFor(const TriggerKind& trigger) {
    // The press mode does not matter.
    if (const auto* chord = trigger.as<TriggerKind::KeyboardShortcut>()) return shortcutTextFor(chord->shortcut);
    const auto* gesture = trigger.as<TriggerKind::TrackpadGesture>();
    if (!gesture) return nullptr;
    switch (gesture->gesture) {
        case TrackpadGestureType::fourFingerSwipeLeft:
        case TrackpadGestureType::fourFingerSwipeRight:
        case TrackpadGestureType::fourFingerSwipeUp:
        case TrackpadGestureType::fourFingerSwipeDown:
            return &kFourFingerSwipe;
        case TrackpadGestureType::threeFingerSwipeUp:
        case TrackpadGestureType::threeFingerSwipeDown:
            return &kThreeFingerVertical;
        case TrackpadGestureType::pinchIn:
        case TrackpadGestureType::pinchOut:
            return &kPinch;
        case TrackpadGestureType::threeFingerSwipeLeft:
        case TrackpadGestureType::threeFingerSwipeRight:
            return &kThreeFingerHorizontal;
        default:
            return nullptr;
    }
}

}  // namespace

std::vector<std::string_view> systemConflictTexts() {
    std::vector<std::string_view> texts;
    for (const SystemText* row : kSystemTexts)
        for (const Texts* text : {&row->en, &row->tr})
            texts.insert(texts.end(), {text->title, text->explanation, text->suggestedFix});
    return texts;
}

std::optional<ConflictWarning> checkSystemConflict(const TriggerRule& rule, AppLanguage language) {
    const SystemText* row = systemTextFor(rule.trigger);
    if (!row) return std::nullopt;
    const Texts& text = language == AppLanguage::tr ? row->tr : row->en;
    return ConflictWarning{.id = "sys-" + rule.id.string(),
                           .ruleID = rule.id,
                           .severity = ConflictWarning::Severity::systemOverlap,
                           .title = text.title,
                           .explanation = text.explanation,
                           .suggestedFix = text.suggestedFix};
}

bool contextsOverlap(const AppContext& a, const AppContext& b) {
    using Scope = AppContext::Scope;
    if (a.scope == Scope::global && b.scope == Scope::global) return true;
    if (a.scope != b.scope) return false;
    std::set<std::string> lowered;
    for (const auto& id : a.bundleIdentifiers) lowered.insert(unicode::lowercased(id));
    for (const auto& id : b.bundleIdentifiers)
        if (lowered.count(unicode::lowercased(id))) return true;
    return false;
}

std::vector<ConflictWarning> detectConflicts(const std::vector<TriggerRule>& rules, AppLanguage language) {
    std::vector<const TriggerRule*> enabled;
    for (const auto& rule : rules)
        if (rule.isEnabled) enabled.push_back(&rule);

    std::vector<ConflictWarning> warnings;
    for (const TriggerRule* rule : enabled)
        if (auto warning = checkSystemConflict(*rule, language)) warnings.push_back(std::move(*warning));

    for (std::size_t i = 0; i < enabled.size(); ++i) {
        const TriggerRule& a = *enabled[i];
        for (std::size_t j = i + 1; j < enabled.size(); ++j) {
            const TriggerRule& b = *enabled[j];
            if (!(a.trigger == b.trigger) || !contextsOverlap(a.context, b.context)) continue;
            const bool turkish = language == AppLanguage::tr;
            warnings.push_back(ConflictWarning{
                .id = "dup-" + a.id.string() + "-" + b.id.string(),
                .ruleID = b.id,
                .severity = ConflictWarning::Severity::duplicateRule,
                .title = (turkish ? "Yinelenen Tetikleyici: " : "Duplicate Trigger: ") + b.trigger.summaryTitle(),
                .explanation = turkish ? "\"" + b.name + "\", \"" + a.name +
                                             "\" ile aynı tetikleyiciyi ve çakışan uygulama kapsamını kullanıyor."
                                       : "\"" + b.name + "\" uses the same trigger and overlapping app scope as \"" +
                                             a.name + "\".",
                .suggestedFix = turkish ? "Kurallardan birini belirli uygulamalarla sınırlayın ya da yineleneni devre "
                                          "dışı bırakın."
                                        : "Scope one rule to specific apps or disable the duplicate.",
            });
        }
    }
    return warnings;
}

}  // namespace cvn::ConflictDetector

#include "CVNKit/Models/InputKinds.hpp"

#include <iterator>

namespace cvn {

namespace {

struct TrackpadInfo {
    int fingers;
    std::string_view symbol;
    std::string_view english;
    std::string_view turkish;
};

struct NameInfo {
    std::string_view english;
    std::string_view turkish;
};

// Each table is in case order.
constexpr TrackpadInfo kTrackpad[] = {
    {2, "arrow.left.circle", "2-Finger Swipe Left", "2 Parmak Sola Kaydırıldı"},
    {2, "arrow.right.circle", "2-Finger Swipe Right", "2 Parmak Sağa Kaydırıldı"},
    {2, "arrow.up.circle", "2-Finger Swipe Up", "2 Parmak Yukarı Kaydırıldı"},
    {2, "arrow.down.circle", "2-Finger Swipe Down", "2 Parmak Aşağı Kaydırıldı"},
    {3, "arrow.left.circle", "3-Finger Swipe Left", "3 Parmak Sola Kaydırıldı"},
    {3, "arrow.right.circle", "3-Finger Swipe Right", "3 Parmak Sağa Kaydırıldı"},
    {3, "arrow.up.circle", "3-Finger Swipe Up", "3 Parmak Yukarı Kaydırıldı"},
    {3, "arrow.down.circle", "3-Finger Swipe Down", "3 Parmak Aşağı Kaydırıldı"},
    {4, "arrow.left.circle", "4-Finger Swipe Left", "4 Parmak Sola Kaydırıldı"},
    {4, "arrow.right.circle", "4-Finger Swipe Right", "4 Parmak Sağa Kaydırıldı"},
    {4, "arrow.up.circle", "4-Finger Swipe Up", "4 Parmak Yukarı Kaydırıldı"},
    {4, "arrow.down.circle", "4-Finger Swipe Down", "4 Parmak Aşağı Kaydırıldı"},
    {2, "hand.tap", "2-Finger Tap", "2 Parmakla Dokunuldu"},
    {3, "hand.tap", "3-Finger Tap", "3 Parmakla Dokunuldu"},
    {4, "hand.tap", "4-Finger Tap", "4 Parmakla Dokunuldu"},
    {5, "hand.tap", "5-Finger Tap", "5 Parmakla Dokunuldu"},
    {3, "hand.point.up.left", "TipTap Left", "TipTap Sol Dokunuş"},
    {3, "hand.point.up.left", "TipTap Right", "TipTap Sağ Dokunuş"},
    {2, "arrow.down.right.and.arrow.up.left", "Pinch In", "İki Parmak Kapatıldı (Pinch In)"},
    {2, "arrow.up.left.and.arrow.down.right", "Pinch Out", "İki Parmak Açıldı (Pinch Out)"},
    {2, "arrow.clockwise", "Rotate Clockwise", "Saat Yönünde Döndürüldü"},
    {2, "arrow.counterclockwise", "Rotate Counter-Clockwise", "Saat Yönü Tersine Döndürüldü"},
    {1, "square.dashed", "Corner Tap Bottom-Left", "Sol Alt Köşeye Dokunuldu"},
    {1, "square.dashed", "Corner Tap Bottom-Right", "Sağ Alt Köşeye Dokunuldu"},
    {1, "square.dashed", "Corner Tap Top-Left", "Sol Üst Köşeye Dokunuldu"},
    {1, "square.dashed", "Corner Tap Top-Right", "Sağ Üst Köşeye Dokunuldu"},
};
static_assert(std::size(kTrackpad) == RawValues<TrackpadGestureType>::table.size());

constexpr NameInfo kMagicMouse[] = {
    {"Magic Mouse 1-Finger Tap", "Magic Mouse · Tek Parmak Dokunuldu"},
    {"Magic Mouse 2-Finger Tap", "Magic Mouse · 2 Parmakla Dokunuldu"},
    {"Magic Mouse 3-Finger Middle Click", "Magic Mouse · 3 Parmak Orta Tık"},
    {"Magic Mouse 2-Finger Swipe Left", "Magic Mouse · 2 Parmak Sola Kaydırıldı"},
    {"Magic Mouse 2-Finger Swipe Right", "Magic Mouse · 2 Parmak Sağa Kaydırıldı"},
    {"Magic Mouse 2-Finger Swipe Up", "Magic Mouse · 2 Parmak Yukarı Kaydırıldı"},
    {"Magic Mouse 2-Finger Swipe Down", "Magic Mouse · 2 Parmak Aşağı Kaydırıldı"},
    {"Magic Mouse TipTap Left", "Magic Mouse · TipTap Sol"},
    {"Magic Mouse TipTap Right", "Magic Mouse · TipTap Sağ"},
};
static_assert(std::size(kMagicMouse) == RawValues<MagicMouseGestureType>::table.size());

constexpr std::string_view kMouseButton[] = {
    "Middle Click (Button 3)", "Mouse Button 4 (Back)", "Mouse Button 5 (Forward)", "Mouse Button 6",
    "Mouse Button 7",          "Wheel Tilt Left",       "Wheel Tilt Right",
};
static_assert(std::size(kMouseButton) == RawValues<MouseButtonType>::table.size());

constexpr std::string_view kAutomationEvent[] = {
    "App Launched",        "App Focused", "Monitors Changed", "Switched to Power Adapter",
    "Switched to Battery", "System Woke Up", "Periodic Timer",
};
static_assert(std::size(kAutomationEvent) == RawValues<AutomationEventType>::table.size());

}  // namespace

int fingerCount(TrackpadGestureType value) { return kTrackpad[caseIndex(value)].fingers; }
std::string_view sfSymbol(TrackpadGestureType value) { return kTrackpad[caseIndex(value)].symbol; }
std::string_view displayName(TrackpadGestureType value) { return kTrackpad[caseIndex(value)].english; }
std::string_view localizedName(TrackpadGestureType value, AppLanguage language) {
    const auto& info = kTrackpad[caseIndex(value)];
    return localized(language, info.english, info.turkish);
}

std::string_view displayName(MagicMouseGestureType value) { return kMagicMouse[caseIndex(value)].english; }
std::string_view localizedName(MagicMouseGestureType value, AppLanguage language) {
    const auto& info = kMagicMouse[caseIndex(value)];
    return localized(language, info.english, info.turkish);
}

std::string_view displayName(MouseButtonType value) { return kMouseButton[caseIndex(value)]; }

std::string_view displayName(AutomationEventType value) { return kAutomationEvent[caseIndex(value)]; }

}  // namespace cvn

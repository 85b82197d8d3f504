#include "CVNKit/Models/SystemCommand.hpp"

#include <iterator>

namespace cvn {

namespace {

struct Info {
    std::string_view displayName;
    std::string_view symbol;
};

// In case order.
constexpr Info kInfo[] = {
    {"Volume Up", "speaker.wave.3.fill"},
    {"Volume Down", "speaker.wave.1.fill"},
    {"Mute / Unmute", "speaker.slash.fill"},
    {"Brightness Up", "sun.max.fill"},
    {"Brightness Down", "sun.min.fill"},
    {"Play / Pause Media", "playpause.fill"},
    {"Next Track", "forward.fill"},
    {"Previous Track", "backward.fill"},
    {"Toggle Dark Mode", "circle.lefthalf.filled"},
    {"Lock Screen", "lock.fill"},
    {"Sleep Display", "moon.zzz.fill"},
    {"Mission Control", "rectangle.3.group"},
    {"Show Desktop", "menubar.dock.rectangle"},
    {"App Exposé", "macwindow.on.rectangle"},
    {"Screenshot Selection", "camera.viewfinder"},
    {"Capture & Copy Text (OCR)", "text.viewfinder"},
    {"Open Quick Palette", "command"},
    {"Open Clipboard History", "doc.on.clipboard"},
    {"Show Radial Menu", "circle.grid.cross"},
    {"Tile Windows on Display", "rectangle.split.2x2.fill"},
    {"Pin Screen Reference", "pin.fill"},
    {"Toggle Focus Dimmer", "circle.lefthalf.filled.righthalf.striped.horizontal"},
    {"Voice Command / Dictation", "mic.fill"},
};
static_assert(std::size(kInfo) == RawValues<SystemCommand>::table.size());

const Info& infoOf(SystemCommand value) { return kInfo[caseIndex(value)]; }

}  // namespace

std::string_view displayName(SystemCommand value) { return infoOf(value).displayName; }
std::string_view sfSymbol(SystemCommand value) { return infoOf(value).symbol; }

}  // namespace cvn

#include "CVNKit/Models/ContextualBarConfig.hpp"

#include <cstdint>
#include <utility>

#include "CVNKit/Foundation/Unicode.hpp"

namespace cvn {

namespace {

ContextualBarButton button(std::string titleEN, std::string titleTR, std::string symbol, std::string accent,
                           ActionKind action) {
    return {Uuid::random(),    std::move(titleEN), std::move(titleTR),
            std::move(symbol), std::move(accent),  std::move(action)};
}

ActionKind keystroke(std::uint16_t keyCode, std::string label, CVNModifierFlags modifiers) {
    return ActionKind::sendShortcut({keyCode, modifiers, std::move(label), KeyPressMode::singlePress});
}

// The applications are named by their desktop-entry ids, as the identity resolver names them.
std::vector<AppBarProfile> makeDefaultProfiles() {
    const CVNModifierFlags cmd = CVNModifierFlags::command;
    const CVNModifierFlags cmdShift = CVNModifierFlags::command | CVNModifierFlags::shift;
    std::vector<AppBarProfile> profiles;
    profiles.push_back(
        {Uuid::random(),
         "Firefox / Chrome / Chromium",
         {"firefox", "firefox-esr", "org.mozilla.firefox", "google-chrome", "chromium", "org.chromium.Chromium"},
         {
             button("New Tab", "Yeni Sekme", "plus.square", "#6366F1", keystroke(17, "T", cmd)),
             button("Close Tab", "Sekme Kapat", "xmark.square", "#F43F5E", keystroke(13, "W", cmd)),
             button("Reload", "Yenile", "arrow.clockwise", "#06B6D4", keystroke(15, "R", cmd)),
             button("Reopen Tab", "Geri Aç", "arrow.uturn.backward", "#8B5CF6", keystroke(17, "T", cmdShift)),
             button("Left Half", "Sol Yarı", "rectangle.lefthalf.filled", "#10B981",
                    ActionKind::snapWindow(SnapLayout::leftHalf)),
         }});
    profiles.push_back(
        {Uuid::random(),
         "VS Code / Kate / Text Editor",
         {"code", "com.visualstudio.code", "org.kde.kate", "org.gnome.TextEditor"},
         {
             button("Run", "Çalıştır", "play.fill", "#10B981", keystroke(15, "R", cmd)),
             button("Test", "Test Et", "checkmark.diamond.fill", "#06B6D4", keystroke(32, "U", cmd)),
             button("Quick Open", "Hızlı Aç", "magnifyingglass", "#6366F1", keystroke(31, "O", cmdShift)),
             button("Clipboard", "Pano", "doc.on.clipboard", "#F59E0B",
                    ActionKind::systemCommand(SystemCommand::openClipboardHistory)),
             button("Right Half", "Sağ Yarı", "rectangle.righthalf.filled", "#8B5CF6",
                    ActionKind::snapWindow(SnapLayout::rightHalf)),
         }});
    profiles.push_back(
        {Uuid::random(),
         "Files / Dolphin / Thunar",
         {"org.gnome.Nautilus", "org.kde.dolphin", "thunar", "nemo"},
         {
             button("New Folder", "Yeni Klasör", "folder.badge.plus", "#6366F1", keystroke(45, "N", cmdShift)),
             button("Get Info", "Bilgi Ver", "info.circle", "#06B6D4", keystroke(34, "I", cmd)),
             button("OCR Capture", "OCR Yakala", "text.viewfinder", "#F59E0B",
                    ActionKind::systemCommand(SystemCommand::screenshotOCR)),
             button("Tile Screen", "Ekranı Döşe", "rectangle.split.2x2.fill", "#10B981",
                    ActionKind::systemCommand(SystemCommand::tileCurrentDisplay)),
         }});
    profiles.push_back({Uuid::random(),
                        "Zoom / Teams",
                        {"Zoom", "us.zoom.Zoom", "teams-for-linux"},
                        {
                            button("Mic Mute", "Mikrofon", "mic.slash.fill", "#F43F5E", keystroke(0, "A", cmdShift)),
                            button("Camera", "Kamera", "video.fill", "#6366F1", keystroke(9, "V", cmdShift)),
                            button("Pin Ref", "Referans Sabitle", "pin.fill", "#06B6D4",
                                   ActionKind::systemCommand(SystemCommand::pinScreenReference)),
                        }});
    profiles.push_back({Uuid::random(),
                        "Global",
                        {},
                        {
                            button("Left Half", "Sol Yarı", "rectangle.lefthalf.filled", "#6366F1",
                                   ActionKind::snapWindow(SnapLayout::leftHalf)),
                            button("Right Half", "Sağ Yarı", "rectangle.righthalf.filled", "#06B6D4",
                                   ActionKind::snapWindow(SnapLayout::rightHalf)),
                            button("Tile", "Döşe", "rectangle.split.2x2.fill", "#10B981",
                                   ActionKind::systemCommand(SystemCommand::tileCurrentDisplay)),
                            button("Pin Ref", "Sabitle", "pin.fill", "#F59E0B",
                                   ActionKind::systemCommand(SystemCommand::pinScreenReference)),
                            button("Clipboard", "Pano", "doc.on.clipboard", "#8B5CF6",
                                   ActionKind::systemCommand(SystemCommand::openClipboardHistory)),
                            button("OCR", "OCR", "text.viewfinder", "#EC4899",
                                   ActionKind::systemCommand(SystemCommand::screenshotOCR)),
                        }});
    return profiles;
}

}  // namespace

const std::vector<AppBarProfile>& ContextualBarConfig::defaultProfiles() {
    static const std::vector<AppBarProfile> profiles = makeDefaultProfiles();
    return profiles;
}

AppBarProfile ContextualBarConfig::profile(std::optional<std::string_view> bundleID) const {
    if (bundleID && !bundleID->empty()) {
        for (const auto& candidate : profiles)
            for (const auto& id : candidate.bundleIDs)
                if (unicode::caseInsensitiveEqual(id, *bundleID)) return candidate;
    }
    for (const auto& candidate : profiles)
        if (candidate.isGeneral()) return candidate;
    return defaultProfiles().back();
}

void JsonCoder<ContextualBarButton>::encode(Encoder& e, const ContextualBarButton& v) {
    auto o = e.object();
    o.field("id", v.id);
    o.field("titleEN", v.titleEN);
    o.field("titleTR", v.titleTR);
    o.field("sfSymbol", v.sfSymbol);
    o.field("accentHex", v.accentHex);
    o.field("action", v.action);
}

ContextualBarButton JsonCoder<ContextualBarButton>::decode(Decoder& d) {
    auto o = d.object();
    ContextualBarButton v;
    o.required("id", v.id);
    o.required("titleEN", v.titleEN);
    o.required("titleTR", v.titleTR);
    o.required("sfSymbol", v.sfSymbol);
    o.required("accentHex", v.accentHex);
    o.required("action", v.action);
    return v;
}

void JsonCoder<AppBarProfile>::encode(Encoder& e, const AppBarProfile& v) {
    auto o = e.object();
    o.field("id", v.id);
    o.field("appName", v.appName);
    o.field("bundleIDs", v.bundleIDs);
    o.field("buttons", v.buttons);
}

AppBarProfile JsonCoder<AppBarProfile>::decode(Decoder& d) {
    auto o = d.object();
    AppBarProfile v;
    o.required("id", v.id);
    o.required("appName", v.appName);
    o.required("bundleIDs", v.bundleIDs);
    o.required("buttons", v.buttons);
    return v;
}

void JsonCoder<ContextualBarConfig>::encode(Encoder& e, const ContextualBarConfig& v) {
    auto o = e.object();
    o.field("isEnabled", v.isEnabled);
    o.field("profiles", v.profiles);
}

ContextualBarConfig JsonCoder<ContextualBarConfig>::decode(Decoder& d) {
    auto o = d.object();
    ContextualBarConfig v;
    o.tolerant("isEnabled", v.isEnabled);
    o.tolerant("profiles", v.profiles);  // an empty array stays empty
    return v;
}

}  // namespace cvn

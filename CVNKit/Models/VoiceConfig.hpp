#pragma once
// Push-to-talk voice commands and dictation ("voiceConfig").

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Models/AppLanguage.hpp"
#include "CVNKit/Models/KeyboardShortcutSpec.hpp"

namespace cvn {

// smartCommandOrDictate tries speech as a command first and types it only when it is none;
// dictateOnly always types it.
enum class VoiceControlMode { smartCommandOrDictate, dictateOnly };

template <>
struct RawValues<VoiceControlMode> {
    static constexpr std::string_view typeName = "VoiceControlMode";
    static constexpr std::array table = {
        std::pair{VoiceControlMode::smartCommandOrDictate, std::string_view("smartCommandOrDictate")},
        std::pair{VoiceControlMode::dictateOnly, std::string_view("dictateOnly")},
    };
};

constexpr std::string_view localizedTitle(VoiceControlMode mode, AppLanguage language) {
    switch (mode) {
        case VoiceControlMode::smartCommandOrDictate:
            return localized(language, "Smart Command + Dictation", "Akıllı Komut + Dikte");
        case VoiceControlMode::dictateOnly: return localized(language, "Dictation Only", "Sadece Metin Yazdır (Dikte)");
    }
    return "";
}

struct VoiceConfig {
    // ⌥⇧V.
    static KeyboardShortcutSpec defaultPushToTalkShortcut();

    bool isEnabled = true;  // the push-to-talk chord is active
    VoiceControlMode mode = VoiceControlMode::smartCommandOrDictate;
    std::string localeIdentifier = "tr-TR";  // of the speech recognition
    KeyboardShortcutSpec pushToTalkShortcut = defaultPushToTalkShortcut();  // starts and stops listening

    bool operator==(const VoiceConfig&) const = default;
};

// Tolerant: absent or null keys take their defaults; a present chord must be complete.
template <>
struct JsonCoder<VoiceConfig> {
    static void encode(Encoder& e, const VoiceConfig& v);
    static VoiceConfig decode(Decoder& d);
};

}  // namespace cvn

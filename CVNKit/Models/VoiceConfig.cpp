#include "CVNKit/Models/VoiceConfig.hpp"

namespace cvn {

KeyboardShortcutSpec VoiceConfig::defaultPushToTalkShortcut() {
    return {9, CVNModifierFlags::option | CVNModifierFlags::shift, "V", KeyPressMode::singlePress};
}

void JsonCoder<VoiceConfig>::encode(Encoder& e, const VoiceConfig& v) {
    auto o = e.object();
    o.field("isEnabled", v.isEnabled);
    o.field("mode", v.mode);
    o.field("localeIdentifier", v.localeIdentifier);
    o.field("pushToTalkShortcut", v.pushToTalkShortcut);
}

VoiceConfig JsonCoder<VoiceConfig>::decode(Decoder& d) {
    auto o = d.object();
    VoiceConfig v;
    o.tolerant("isEnabled", v.isEnabled);
    o.tolerant("mode", v.mode);
    o.tolerant("localeIdentifier", v.localeIdentifier);
    o.tolerant("pushToTalkShortcut", v.pushToTalkShortcut);
    return v;
}

}  // namespace cvn

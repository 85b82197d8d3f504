#include "Corvane/Authoring/RecordingKeys.hpp"

namespace cvn::RecordingKeys {

NativeKeyPress nativePress(const QKeyEvent& event) {
    const Qt::KeyboardModifiers held = event.modifiers();
    return {event.nativeScanCode(), held.testFlag(Qt::ControlModifier), held.testFlag(Qt::AltModifier),
            held.testFlag(Qt::MetaModifier), held.testFlag(Qt::ShiftModifier)};
}

}  // namespace cvn::RecordingKeys

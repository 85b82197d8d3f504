#include "Corvane/Qt/OwnWindowInput.hpp"

#include <linux/input-event-codes.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "CVNKit/Models/ModifierFlags.hpp"
#include "Corvane/App/AppState.hpp"
#include "Platform/Linux/Keys/KeyCodeTable.hpp"
#include "Platform/Linux/Keys/ModifierMap.hpp"

namespace cvn::OwnWindowInput {

using linux_backend::kXKeycodeOffset;
namespace LinuxModifier = linux_backend::LinuxModifier;
using linux_backend::ModifierMap;

std::optional<NativeChord> translate(const NativeKeyPress& press) {
    if (press.scanCode < kXKeycodeOffset || press.scanCode > 0xFFFF) return std::nullopt;
    const auto evdev = static_cast<std::uint16_t>(press.scanCode - kXKeycodeOffset);
    if (evdev == KEY_CAPSLOCK || ModifierMap::modifierOfKey(evdev)) return std::nullopt;
    std::optional<std::uint16_t> keyCode = linux_backend::virtualKeyForEvdev(evdev);
    if (!keyCode) return std::nullopt;
    std::uint8_t held = 0;
    if (press.control) held |= LinuxModifier::control;
    if (press.alt) held |= LinuxModifier::alt;
    if (press.super) held |= LinuxModifier::super;
    if (press.shift) held |= LinuxModifier::shift;
    return NativeChord{*keyCode, CVNModifierFlags::fromCGEventFlags(ModifierMap::eventFlags(held, false))};
}

bool takesText(const QWidget* widget) {
    if (!widget) return false;
    if (auto* line = qobject_cast<const QLineEdit*>(widget)) return !line->isReadOnly();
    if (auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->isReadOnly();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->isReadOnly();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) return !spin->isReadOnly();
    return false;
}

std::unique_ptr<QObject> install(QApplication& application, const std::shared_ptr<AppState>& state) {
    state->shortcutCaptures().setNativeKeyTranslator(&translate);
    auto context = std::make_unique<QObject>();
    std::weak_ptr<AppState> weak = state;
    QObject::connect(&application, &QApplication::focusChanged, context.get(), [weak](QWidget*, QWidget* now) {
        if (auto alive = weak.lock()) alive->setOwnTextFieldFocused(takesText(now));
    });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, context.get(), [weak] {
        if (auto alive = weak.lock()) alive->endShortcutCaptures();
    });
    state->setOwnTextFieldFocused(takesText(QApplication::focusWidget()));
    return context;
}

}  // namespace cvn::OwnWindowInput

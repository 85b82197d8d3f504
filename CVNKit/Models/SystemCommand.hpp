#pragma once
// One-shot system commands. The last seven (openQuickPalette onwards) are the
// program's own and are handed to it instead of being carried out by the executor.

#include <array>
#include <string_view>
#include <utility>

#include "CVNKit/Foundation/RawValues.hpp"

namespace cvn {

enum class SystemCommand {
    volumeUp,
    volumeDown,
    volumeMute,
    brightnessUp,
    brightnessDown,
    playPause,
    nextTrack,
    previousTrack,
    toggleDarkMode,
    lockScreen,
    sleepDisplay,
    missionControl,
    showDesktop,
    appExpose,
    screenshotSelection,
    screenshotOCR,
    openQuickPalette,
    openClipboardHistory,
    showRadialMenu,
    tileCurrentDisplay,
    pinScreenReference,
    toggleFocusDimmer,
    toggleVoiceCommand,
};

template <>
struct RawValues<SystemCommand> {
    static constexpr std::string_view typeName = "SystemCommand";
    static constexpr std::array table = {
        std::pair{SystemCommand::volumeUp, std::string_view("volumeUp")},
        std::pair{SystemCommand::volumeDown, std::string_view("volumeDown")},
        std::pair{SystemCommand::volumeMute, std::string_view("volumeMute")},
        std::pair{SystemCommand::brightnessUp, std::string_view("brightnessUp")},
        std::pair{SystemCommand::brightnessDown, std::string_view("brightnessDown")},
        std::pair{SystemCommand::playPause, std::string_view("playPause")},
        std::pair{SystemCommand::nextTrack, std::string_view("nextTrack")},
        std::pair{SystemCommand::previousTrack, std::string_view("previousTrack")},
        std::pair{SystemCommand::toggleDarkMode, std::string_view("toggleDarkMode")},
        std::pair{SystemCommand::lockScreen, std::string_view("lockScreen")},
        std::pair{SystemCommand::sleepDisplay, std::string_view("sleepDisplay")},
        std::pair{SystemCommand::missionControl, std::string_view("missionControl")},
        std::pair{SystemCommand::showDesktop, std::string_view("showDesktop")},
        std::pair{SystemCommand::appExpose, std::string_view("appExpose")},
        std::pair{SystemCommand::screenshotSelection, std::string_view("screenshotSelection")},
        std::pair{SystemCommand::screenshotOCR, std::string_view("screenshotOCR")},
        std::pair{SystemCommand::openQuickPalette, std::string_view("openQuickPalette")},
        std::pair{SystemCommand::openClipboardHistory, std::string_view("openClipboardHistory")},
        std::pair{SystemCommand::showRadialMenu, std::string_view("showRadialMenu")},
        std::pair{SystemCommand::tileCurrentDisplay, std::string_view("tileCurrentDisplay")},
        std::pair{SystemCommand::pinScreenReference, std::string_view("pinScreenReference")},
        std::pair{SystemCommand::toggleFocusDimmer, std::string_view("toggleFocusDimmer")},
        std::pair{SystemCommand::toggleVoiceCommand, std::string_view("toggleVoiceCommand")},
    };
};

// The stable identity of a case in lists: its raw value.
constexpr std::string_view id(SystemCommand value) { return rawValue(value); }
// The English name; there is no Turkish one.
std::string_view displayName(SystemCommand value);
// The name of the symbol image shown for it.
std::string_view sfSymbol(SystemCommand value);
// Whether the program carries the command out itself (quick palette through voice command).
constexpr bool isHandledByApplication(SystemCommand value) {
    return caseIndex(value) >= caseIndex(SystemCommand::openQuickPalette);
}

}  // namespace cvn

#pragma once
// Stand-ins for ports whose Linux backend cannot serve in this session or is not built yet: every query answers
// nothing, every request fails with the port's "unavailable" error carrying the reason given, and capabilities()
// says nothing can be done, so callers take their documented fallback instead of failing oddly.

#include <memory>
#include <string>

#include "CVNKit/Platform/Accessibility.hpp"
#include "CVNKit/Platform/AudioInput.hpp"
#include "CVNKit/Platform/Displays.hpp"
#include "CVNKit/Platform/NetworkInterfaces.hpp"
#include "CVNKit/Platform/Pasteboard.hpp"
#include "CVNKit/Platform/ScreenCapture.hpp"
#include "CVNKit/Platform/SpeechRecognizer.hpp"
#include "CVNKit/Platform/SystemControls.hpp"
#include "CVNKit/Platform/TextRecognizer.hpp"

namespace cvn {
class Executor;
}

namespace cvn::linux_backend {

std::unique_ptr<Accessibility> makeUnavailableAccessibility(std::string reason);
std::unique_ptr<Displays> makeUnavailableDisplays();
std::unique_ptr<Pasteboard> makeUnavailablePasteboard(std::string reason);
std::unique_ptr<SystemControls> makeUnavailableSystemControls(std::string reason);
std::unique_ptr<AudioInput> makeUnavailableAudioInput(std::string reason);
std::unique_ptr<NetworkInterfaces> makeUnavailableNetworkInterfaces(std::string reason);
// These answer through `executor` (never inside the call), which must outlive them and what they post.
std::unique_ptr<TextRecognizer> makeUnavailableTextRecognizer(Executor& executor, std::string reason);
std::unique_ptr<ScreenCapture> makeUnavailableScreenCapture(Executor& executor, std::string reason);
// Authorisation is granted (nothing here refuses it), but there is no recogniser for any locale.
std::unique_ptr<SpeechRecognizer> makeUnavailableSpeechRecognizer(Executor& executor, std::string reason);

}  // namespace cvn::linux_backend

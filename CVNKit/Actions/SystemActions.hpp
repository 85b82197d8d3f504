#pragma once
// The system commands that act on the machine itself: volume, brightness and media keys, the light or dark
// appearance, locking the screen, display sleep, showing the desktop, and the two screenshots (a selection onto the
// pasteboard, and a selection whose text is recognised and copied). The application commands (open the palette,
// the clipboard history…) are not performed here: the action executor hands them to its hooks.
//
// Every failure is silent: a control the desktop refuses, a cancelled selection or a failed recognition ends the
// command with no effect. Mission Control and App Exposé have no counterpart on Linux and do nothing.
//
// No state between calls. Threads: the main thread; a command's task hops to `mainExecutor` before it acts.

#include <filesystem>
#include <optional>
#include <string>

#include "CVNKit/Foundation/Task.hpp"
#include "CVNKit/Models/SystemCommand.hpp"
#include "CVNKit/Platform/Ports.hpp"

namespace cvn {

class Environment;
class Executor;

namespace SystemActions {

// The temporary screenshot of a recognition is "cvn_ocr_" + a new UUID (upper case) + ".png".
inline constexpr std::string_view kRecognitionFilePrefix = "cvn_ocr_";

// Performs the command and gives the recognised text for screenshotOCR (empty when the selection held none, and then
// the pasteboard is left alone), nothing for every other command and whenever a screenshot is cancelled or fails.
// The backends behind `ports` and `mainExecutor` must outlive the task; `ports` itself is copied. Temporary files go
// where the process environment says (AppFolders::temporaryFolder).
Task<std::optional<std::string>> execute(const Ports& ports, Executor& mainExecutor, SystemCommand command);
// The same with the environment that names the temporary folder; it must outlive the task.
Task<std::optional<std::string>> execute(const Ports& ports, Executor& mainExecutor, SystemCommand command,
                                         const Environment& environment);

// The lines the recogniser reads in the image (accurate, its default languages), joined with "\n"; the empty text
// when it reads none, nothing when it fails. `recognizer` must outlive the task.
Task<std::optional<std::string>> recognizeText(TextRecognizer& recognizer, std::string imageData);

// The folder of the temporary screenshot: the session's runtime folder, else the program's own temporary folder
// (created 0700 here).
std::filesystem::path temporaryFolder(const Environment& environment);

}  // namespace SystemActions

}  // namespace cvn

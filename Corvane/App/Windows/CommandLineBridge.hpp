#pragma once
// The `cvn` script and its installer. The script turns a verb and one argument into a corvane:// URL and hands it to
// the running program (`Corvane --if-running URL`); it encodes in the shell itself, so it needs nothing beyond the
// base system. The installer writes it only over a file it wrote before (the marker line says so).

#include <filesystem>
#include <string>
#include <string_view>

#include "CVNKit/Models/AppLanguage.hpp"

namespace cvn {



namespace CommandLineBridge {

// The line that marks a script this program wrote; a file without it is someone else's and is never replaced.
inline constexpr std::string_view kMarkerLine = "# cvn: installed by Corvane";

// The fixed script text, the same at every installation.
std::string_view scriptText();

// What one press of the install button left behind: the status line and whether it reports a failure.
struct InstallOutcome {
    bool succeeded = false;
    std::string line;
};

// Writes the script to `script` (mode 0755), making its folder and missing parents first. `pathVariable` is the
// program's PATH: when the script's folder is not on it the success line says so.
InstallOutcome install(const std::filesystem::path& script, std::string_view pathVariable, AppLanguage language);

// Whether `folder` is one of the entries of a PATH value (entries compared as given and without a trailing "/").
bool folderOnPath(const std::filesystem::path& folder, std::string_view pathVariable);

}  // namespace CommandLineBridge
}  // namespace cvn

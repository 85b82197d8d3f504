#include "Corvane/App/Windows/CommandLineBridge.hpp"

#include <system_error>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Foundation/Files.hpp"

namespace cvn::CommandLineBridge {

namespace {

// POSIX sh: dash and bash run it alike. The argument is encoded byte by byte (od gives the bytes, printf writes the
// kept ones back), letters, digits and "_.-~/" kept. Each step's failure is returned (bash does not pass set -e into
// a command substitution) and every URL goes through an assignment, so a failing encoder stops the script under
// set -e instead of sending an empty value.
constexpr std::string_view kScript = R"SH(#!/bin/sh
# cvn: installed by Corvane
set -eu

usage() {
  echo "cvn snap <left|right|max|center> | cvn tile [grid] | cvn dimmer [toggle] | cvn run <name>"
}

urlencode() {
  bytes=$(printf '%s' "$1" | od -An -v -tx1) || return 1
  encoded=
  for byte in $bytes; do
    case "$byte" in
      3[0-9]|4[1-9a-f]|5[0-9a]|6[1-9a-f]|7[0-9a]|5f|2e|2d|7e|2f)
        char=$(printf "\\$(printf '%03o' "0x$byte")") || return 1
        encoded="$encoded$char" ;;
      *)
        hex=$(printf '%s' "$byte" | tr 'abcdef' 'ABCDEF') || return 1
        encoded="$encoded%$hex" ;;
    esac
  done
  printf '%s' "$encoded"
}

open_url() {
  if ! command -v Corvane >/dev/null 2>&1; then
    echo "cvn: Corvane is not installed" >&2
    exit 127
  fi
  exec Corvane --if-running "$1"
}

CMD="${1:-help}"
ARG="${2:-}"

if ! printf '%s' "$ARG" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1; then
  echo "cvn: the argument is not UTF-8 text" >&2
  exit 2
fi

case "$CMD" in
  snap) url="corvane://snap?layout=$(urlencode "$ARG")" ;;
  tile) url="corvane://tile?mode=$(urlencode "$ARG")" ;;
  dimmer|focus) url="corvane://dimmer?state=$(urlencode "${ARG:-toggle}")" ;;
  run|rule) url="corvane://rule?name=$(urlencode "$ARG")" ;;
  workspace) url="corvane://workspace?name=$(urlencode "$ARG")" ;;
  palette) url="corvane://command?name=openQuickPalette" ;;
  ocr) url="corvane://command?name=screenshotOCR" ;;
  darkmode) url="corvane://command?name=toggleDarkMode" ;;
  pin) url="corvane://command?name=pinScreenReference" ;;
  voice) url="corvane://command?name=toggleVoiceCommand" ;;
  help) usage; exit 0 ;;
  *) usage >&2; exit 2 ;;
esac

open_url "$url"
)SH";

std::string t(std::string_view key, AppLanguage language) { return L10n::string(key, language); }

InstallOutcome failed(std::string line) { return {false, std::move(line)}; }

}  // namespace

std::string_view scriptText() { return kScript; }

bool folderOnPath(const std::filesystem::path& folder, std::string_view pathVariable) {
    const std::string wanted = folder.lexically_normal().string();
    const auto trimmed = [](std::string entry) {
        while (entry.size() > 1 && entry.back() == '/') entry.pop_back();
        return entry;
    };
    const std::string target = trimmed(wanted);
    std::size_t start = 0;
    while (start <= pathVariable.size()) {
        const std::size_t end = std::min(pathVariable.find(':', start), pathVariable.size());
        const std::string entry(pathVariable.substr(start, end - start));
        if (!entry.empty() && trimmed(std::filesystem::path(entry).lexically_normal().string()) == target) return true;
        start = end + 1;
    }
    return false;
}

InstallOutcome install(const std::filesystem::path& script, std::string_view pathVariable, AppLanguage language) {
    const std::filesystem::path folder = script.parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return failed(folder.string() + ": " + error.message());
    if (!std::filesystem::is_directory(folder, error)) return failed(folder.string() + ": " + std::make_error_code(std::errc::not_a_directory).message());

    const auto status = std::filesystem::symlink_status(script, error);
    if (std::filesystem::exists(status)) {
        bool ours = false;
        if (std::filesystem::is_regular_file(std::filesystem::status(script, error))) {
            const auto existing = readFile(script);
            ours = existing && existing->find(std::string(kMarkerLine) + "\n") != std::string::npos;
        }
        if (!ours) return failed(t("v3.cliForeignFile", language));
    }

    const Status written = writeFileAtomically(script, kScript, 0755);
    if (!written) return failed(written.error().description);

    std::string line = "✓ " + t("v3.cliInstalled", language);
    if (!folderOnPath(folder, pathVariable)) line += " " + t("v3.cliNotOnPath", language);
    return {true, std::move(line)};
}

}  // namespace cvn::CommandLineBridge

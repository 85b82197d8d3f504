#pragma once
// File helpers. The program's folders are 0700 and its files 0600: they hold private text.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "CVNKit/Foundation/Error.hpp"

namespace cvn {

inline constexpr const char* kFilesErrorDomain = "CVNFiles";

// Creates the folder and any missing parents (new ones 0700) and makes the folder itself 0700.
Status createPrivateDirectories(const std::filesystem::path& folder);
// The same for a folder given from outside: missing ones are made 0700, one that exists keeps
// its mode.
Status createDirectoriesKeepingModes(const std::filesystem::path& folder);

// Writes through a temporary file beside the target: write, fsync, rename, fsync the folder.
// A crash leaves either the old or the new content, never a mix.
Status writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, mode_t mode = 0600);

Result<std::string> readFile(const std::filesystem::path& path);

// Moves a file that could not be read out of the way, to "<stem>.<label>-<UTC stamp><ext>"
// beside it (with "-2", "-3" … when taken), so nothing writes over what it held. The stamp is
// the time of the move unless one is given.
Result<std::filesystem::path> moveAside(const std::filesystem::path& file, std::string_view label,
                                        std::optional<std::string_view> stamp = std::nullopt);
// The UTC stamp of this moment as moveAside writes it ("20260101T120000Z").
std::string asideStamp();
// The name moveAside with that stamp would take now: the first one that is free.
std::filesystem::path freeAsideName(const std::filesystem::path& file, std::string_view label,
                                    std::string_view stamp);

}  // namespace cvn

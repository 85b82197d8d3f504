#pragma once
// What the program tells the user once at start, in a notice, in the log and in the main window's state lines: a
// configuration file that could not be read (so the defaults are in force until the first save keeps the file
// aside), and a Wayland session, where Wayland-native applications are out of reach.
#include <filesystem>
#include <string>

#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Models/AppLanguage.hpp"

namespace cvn {

class StringTables;

struct StartupNotice {
    std::string title;
    std::string detail;
    std::string symbol;
    bool operator==(const StartupNotice&) const = default;
};

namespace StartupNotices {

// The file, the reason (with its coding path) and the name it is kept under at the first save.
StartupNotice unreadableConfiguration(const StringTables& tables, AppLanguage language,
                                      const std::filesystem::path& file, const Error& reason,
                                      const std::filesystem::path& keptAs);
StartupNotice waylandSession(const StringTables& tables, AppLanguage language);
// The notice as one line: "title: detail".
std::string line(const StartupNotice& notice);

}  // namespace StartupNotices
}  // namespace cvn

#include "CVNKit/Foundation/AppFolders.hpp"

#include <utility>

namespace cvn {

AppFolders::AppFolders(const Environment& environment)
    : dataFolder_(environment.dataHome() / kFolderName),
      syncedFolder_(environment.home() / "Library" / "Mobile Documents" / "com~apple~CloudDocs" / kFolderName),
      commandLineScript_(environment.home() / ".local" / "bin" / "cvn"),
      runtimeFolder_(environment.runtimeDir()) {}

AppFolders AppFolders::withDataFolder(std::filesystem::path folder) const {
    AppFolders copy = *this;
    copy.dataFolder_ = std::move(folder);
    return copy;
}

AppFolders AppFolders::withSyncedFolder(std::filesystem::path folder) const {
    AppFolders copy = *this;
    copy.syncedFolder_ = std::move(folder);
    return copy;
}

}  // namespace cvn

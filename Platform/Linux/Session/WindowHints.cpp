#include "Platform/Linux/Session/WindowHints.hpp"

#include <system_error>

#include "CVNKit/Foundation/Files.hpp"

namespace cvn::linux_backend {

void addProcessHints(WindowHints& hints, int pid, const std::filesystem::path& procRoot) {
    if (pid <= 0) return;
    auto folder = procRoot / std::to_string(pid);
    std::error_code error;
    auto exe = std::filesystem::read_symlink(folder / "exe", error);
    if (!error) hints.executable = exe.string();
    if (auto cmdline = readFile(folder / "cmdline"); cmdline && !cmdline->empty())
        hints.commandName = std::string(cmdline->c_str());  // up to the first NUL
}

}  // namespace cvn::linux_backend

#include "CVNKit/Foundation/Files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <cstring>
#include <vector>

namespace cvn {

namespace {
Failure<Error> errnoFailure(int code, const std::string& what, const std::filesystem::path& path) {
    return fail(kFilesErrorDomain, code, what + " " + path.string() + ": " + std::strerror(code));
}

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};
}  // namespace

namespace {
Status createFolders(const std::filesystem::path& folder, bool tighten) {
    std::filesystem::path current;
    for (const auto& part : folder) {
        current /= part;
        if (::mkdir(current.c_str(), 0700) != 0 && errno != EEXIST) return errnoFailure(errno, "cannot create", current);
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return errnoFailure(errno, "cannot inspect", folder);
    if (!S_ISDIR(info.st_mode)) return fail(kFilesErrorDomain, ENOTDIR, folder.string() + " is not a folder");
    if (tighten && (info.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0)
        return errnoFailure(errno, "cannot restrict", folder);
    return {};
}
}  // namespace

Status createPrivateDirectories(const std::filesystem::path& folder) {
    return createFolders(folder, true);
}

Status createDirectoriesKeepingModes(const std::filesystem::path& folder) {
    return createFolders(folder, false);
}

Status writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, mode_t mode) {
    auto folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::string pattern = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return errnoFailure(errno, "cannot create a temporary file for", target);
    std::filesystem::path temporary(name.data());
    auto failAndRemove = [&](int code, const char* what) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return errnoFailure(code, what, target);
    };
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failAndRemove(errno, "cannot write");
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fchmod(fd, mode) != 0) return failAndRemove(errno, "cannot set the mode of");
    if (::fsync(fd) != 0) return failAndRemove(errno, "cannot flush");
    if (::close(fd) != 0) {
        int code = errno;
        ::unlink(temporary.c_str());
        return errnoFailure(code, "cannot close", target);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        int code = errno;
        ::unlink(temporary.c_str());
        return errnoFailure(code, "cannot replace", target);
    }
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        FdCloser closer{dir};
        ::fsync(dir);  // best effort: the rename itself has happened
    }
    return {};
}

Result<std::string> readFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errnoFailure(errno, "cannot open", path);
    FdCloser closer{fd};
    std::string content;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errnoFailure(errno, "cannot read", path);
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

namespace {

constexpr int kAsideNames = 1000;

// The n-th name (from 1) a file is moved aside under.
std::filesystem::path asideName(const std::filesystem::path& file, std::string_view label, std::string_view stamp,
                                int n) {
    std::string name = file.stem().string() + "." + std::string(label) + "-" + std::string(stamp) +
                       (n == 1 ? "" : "-" + std::to_string(n)) + file.extension().string();
    return file.parent_path() / name;
}

}  // namespace

std::string asideStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    return stamp;
}

std::filesystem::path freeAsideName(const std::filesystem::path& file, std::string_view label,
                                    std::string_view stamp) {
    for (int n = 1; n < kAsideNames; ++n) {
        std::filesystem::path candidate = asideName(file, label, stamp, n);
        struct stat info {};
        if (::lstat(candidate.c_str(), &info) != 0) return candidate;
    }
    return asideName(file, label, stamp, kAsideNames);
}

Result<std::filesystem::path> moveAside(const std::filesystem::path& file, std::string_view label,
                                        std::optional<std::string_view> stamp) {
    const std::string now = stamp ? std::string(*stamp) : asideStamp();
    for (int n = 1; n < kAsideNames; ++n) {
        std::filesystem::path target = asideName(file, label, now, n);
        // link() fails when the name is taken, so an earlier copy is never replaced.
        if (::link(file.c_str(), target.c_str()) == 0) {
            ::unlink(file.c_str());
            return target;
        }
        if (errno == EPERM || errno == EOPNOTSUPP) {
            // Filesystems without hard links: rename onto a name that was checked to be free.
            struct stat info {};
            if (::lstat(target.c_str(), &info) == 0) continue;
            if (::rename(file.c_str(), target.c_str()) == 0) return target;
        }
        if (errno != EEXIST) return errnoFailure(errno, "cannot move aside", file);
    }
    return fail(kFilesErrorDomain, EEXIST, "no free name to move " + file.string() + " aside");
}

}  // namespace cvn

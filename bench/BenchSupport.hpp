#pragma once
// What several benchmark programs share: a private folder for one run, and a credential store that holds nothing.

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "CVNKit/Platform/CredentialStore.hpp"

namespace bench {

// A private folder for one run, on tmpfs when there is one, so the numbers measure the work rather than the
// disk's flushes; removed at exit.
class BenchFolder {
public:
    explicit BenchFolder(std::string_view name) {
        std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / ("cvn-" + std::string(name) + "-bench-XXXXXX")).string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~BenchFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // A fresh name inside it.
    std::filesystem::path next() { return path_ / std::to_string(++count_); }

private:
    std::filesystem::path path_;
    int count_ = 0;
};

// Holds nothing and keeps nothing.
class NoCredentials final : public cvn::CredentialStore {
public:
    cvn::CredentialRead read(const cvn::CredentialKey&) override { return std::optional<std::string>(); }
    cvn::Status write(const cvn::CredentialItem&, std::string_view) override { return {}; }
    cvn::Status remove(const cvn::CredentialKey&) override { return {}; }
    bool persistsSecrets() const override { return false; }
};

}  // namespace bench

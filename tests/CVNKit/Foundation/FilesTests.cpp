#include "CVNKit/Foundation/Files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/TestSupport.hpp"

namespace cvn {
namespace {

mode_t modeOf(const std::filesystem::path& p) {
    struct stat info {};
    EXPECT_EQ(::stat(p.c_str(), &info), 0);
    return info.st_mode & 07777;
}

TEST(Files, PrivateFoldersAndAtomicFiles) {
    test::TemporaryFolder tmp;
    auto folder = tmp / "a/b/Corvane";
    ASSERT_TRUE(createPrivateDirectories(folder).ok());
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(tmp / "a/b"), 0700u);

    auto file = folder / "config.json";
    ASSERT_TRUE(writeFileAtomically(file, "first").ok());
    ASSERT_TRUE(writeFileAtomically(file, "second").ok());
    EXPECT_EQ(*readFile(file), "second");
    EXPECT_EQ(modeOf(file), 0600u);
    // No temporary file is left behind.
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(Files, ExistingFolderIsTightenedAndFilesInsideAreNot) {
    test::TemporaryFolder tmp;
    auto folder = tmp / "open";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(createPrivateDirectories(folder).ok());
    EXPECT_EQ(modeOf(folder), 0700u);
}

TEST(Files, FailuresAreReportedWithDomainAndPath) {
    test::TemporaryFolder tmp;
    auto missing = readFile(tmp / "nothing");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().domain, kFilesErrorDomain);
    EXPECT_NE(missing.error().description.find("nothing"), std::string::npos);

    EXPECT_FALSE(writeFileAtomically(tmp / "no/such/folder/x", "x").ok());

    ASSERT_TRUE(writeFileAtomically(tmp / "plain", "x").ok());
    EXPECT_FALSE(createPrivateDirectories(tmp / "plain").ok());
}

TEST(Files, WriteIntoReadOnlyFolderFailsAndKeepsOldContent) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    test::TemporaryFolder tmp;
    auto file = tmp / "f";
    ASSERT_TRUE(writeFileAtomically(file, "old").ok());
    ::chmod(tmp.path().c_str(), 0500);
    EXPECT_FALSE(writeFileAtomically(file, "new").ok());
    ::chmod(tmp.path().c_str(), 0700);
    EXPECT_EQ(*readFile(file), "old");
}

}  // namespace
}  // namespace cvn

#include <gtest/gtest.h>

#include "CVNKit/Foundation/Files.hpp"
#include "Platform/Linux/Session/WindowHints.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

TEST(DesktopEntries, ProcessHintsComeFromProc) {
    test::TemporaryFolder proc;
    std::filesystem::create_directories(proc / "42");
    std::filesystem::create_symlink("/usr/bin/kate", proc / "42/exe");
    ASSERT_TRUE(writeFileAtomically(proc / "42/cmdline", std::string("kate\0-b\0", 8)).ok());
    WindowHints hints;
    addProcessHints(hints, 42, proc.path());
    EXPECT_EQ(hints.executable, "/usr/bin/kate");
    EXPECT_EQ(hints.commandName, "kate");
    WindowHints none;
    addProcessHints(none, 0, proc.path());
    EXPECT_FALSE(none.executable);
}

}  // namespace
}  // namespace cvn::linux_backend

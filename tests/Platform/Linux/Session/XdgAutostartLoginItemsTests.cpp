#include "Platform/Linux/Session/XdgAutostartLoginItems.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "CVNKit/Configuration/LaunchAtLoginManager.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

TEST(XdgAutostartLoginItems, EnableWritesTheEntryDisableRemovesItStatusReadsBack) {
    test::TemporaryFolder home;
    MapEnvironment env{{"HOME", home.path().string()}, {"XDG_CONFIG_HOME", (home / "cfg").string()}};
    XdgAutostartLoginItems items(env, std::filesystem::path("/opt/Corvane Apps/bin/Corvane"));
    EXPECT_EQ(items.entryPath(), home / "cfg/autostart/com.corvane.app.desktop");
    EXPECT_EQ(items.status(), LoginItemStatus::notRegistered);

    ASSERT_TRUE(LaunchAtLoginManager::setEnabled(items, true).ok());
    EXPECT_EQ(items.status(), LoginItemStatus::enabled);
    auto entry = readFile(items.entryPath());
    ASSERT_TRUE(entry.ok());
    EXPECT_NE(entry->find("[Desktop Entry]\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry->find("Exec=\"/opt/Corvane Apps/bin/Corvane\"\n"), std::string::npos);

    ASSERT_TRUE(LaunchAtLoginManager::setEnabled(items, false).ok());
    EXPECT_EQ(items.status(), LoginItemStatus::notRegistered);
    EXPECT_FALSE(std::filesystem::exists(items.entryPath()));
    EXPECT_TRUE(items.unregisterItem().ok());  // removing twice is no error
}

TEST(XdgAutostartLoginItems, SwitchedOffEntryIsNotEnabledAndUnknownProgramIsNotFound) {
    test::TemporaryFolder home;
    MapEnvironment env{{"HOME", home.path().string()}};
    XdgAutostartLoginItems items(env, std::nullopt);
    EXPECT_EQ(items.status(), LoginItemStatus::notFound);
    EXPECT_FALSE(items.registerItem().ok());

    ASSERT_TRUE(createPrivateDirectories(home / ".config/autostart").ok());
    ASSERT_TRUE(writeFileAtomically(home / ".config/autostart/com.corvane.app.desktop",
                                    "[Desktop Entry]\nType=Application\nHidden=true\n")
                    .ok());
    EXPECT_EQ(items.status(), LoginItemStatus::notRegistered);
}

TEST(XdgAutostartLoginItems, ExecArgumentsAreQuotedSoPathsCannotInjectArguments) {
    struct Case {
        std::string in;
        std::string out;
    };
    for (const auto& c : std::vector<Case>{{"/usr/bin/corvane", "\"/usr/bin/corvane\""},
                                           {"/a b/c", "\"/a b/c\""},
                                           {"/x\"; rm -rf ~", "\"/x\\\\\"; rm -rf ~\""},
                                           {"/$HOME/`id`", "\"/\\\\$HOME/\\\\`id\\\\`\""},
                                           {"/50%d", "\"/50%%d\""},
                                           {"/a\\b", "\"/a\\\\\\\\b\""}})
        EXPECT_EQ(XdgAutostartLoginItems::quoteExecArgument(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace cvn::linux_backend

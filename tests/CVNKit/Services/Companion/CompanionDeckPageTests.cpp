#include <gtest/gtest.h>

#include "CVNKit/Services/Companion/CompanionDeckCommands.hpp"
#include "CVNKit/Services/Companion/CompanionDeckPage.hpp"

namespace cvn {
namespace {

std::size_t count(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + what.size())) ++n;
    return n;
}

TEST(CompanionDeckPage, BuiltInTilesInBothLanguages) {
    const auto en = CompanionDeckPage::build("123456", AppLanguage::en, {});
    const auto tr = CompanionDeckPage::build("123456", AppLanguage::tr, {});
    EXPECT_TRUE(en.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n  <meta charset=\"UTF-8\">\n"));
    EXPECT_TRUE(tr.starts_with("<!DOCTYPE html>\n<html lang=\"tr\">\n"));
    EXPECT_NE(en.find("<span id=\"st\">● Connected</span>"), std::string::npos);
    EXPECT_NE(tr.find("<span id=\"st\">● Bağlı</span>"), std::string::npos);
    EXPECT_NE(en.find("  <title>Corvane Deck</title>\n  <style>\n    *{box-sizing:border-box;"), std::string::npos);
    EXPECT_NE(en.find("    .sub{margin:18px 0 10px;font-size:12px;text-transform:uppercase;letter-spacing:.1em;"
                      "color:#94a3b8}\n  </style>\n"),
              std::string::npos);
    EXPECT_NE(en.find("<button class=\"tile\" style=\"--accent:#6366f1\" onclick=\"fire('snap:left')\">\n"
                      "  <span class=\"ic\">◧</span>\n  <span class=\"lb\">Left Half</span>\n</button>\n"),
              std::string::npos);
    EXPECT_NE(tr.find("<span class=\"lb\">Oynat/Duraklat</span>"), std::string::npos);
    for (const auto& page : {en, tr}) {
        EXPECT_EQ(count(page, "<button class=\"tile\""), 12u);
        EXPECT_EQ(count(page, "<div class=\"grid\">"), 1u);
        EXPECT_EQ(count(page, "class=\"sub\""), 0u);
        EXPECT_NE(page.find("const tok='123456';"), std::string::npos);
        EXPECT_TRUE(page.ends_with("</script>\n</body>\n</html>\n"));
    }
    EXPECT_NE(en.find("'✓ Sent'"), std::string::npos);
    EXPECT_NE(tr.find("'✓ Gönderildi'"), std::string::npos);
}

TEST(CompanionDeckPage, RuleTilesFollowTheHeading) {
    const auto page = CompanionDeckPage::build("1", AppLanguage::tr, {"A", "B", "C"});
    EXPECT_EQ(count(page, "<div class=\"grid\">"), 2u);
    EXPECT_EQ(count(page, "<button class=\"tile rule\" style=\"--accent:#06b6d4\""), 3u);
    const auto heading = page.find(
        "<div class=\"sub\">Özel Kurallarım</div>\n<div class=\"grid\">\n"
        "<button class=\"tile rule\" style=\"--accent:#06b6d4\" onclick=\"fire('rule:A')\">\n"
        "  <span class=\"ic\">⚡</span>\n  <span class=\"lb\">A</span>\n</button>\n");
    EXPECT_NE(heading, std::string::npos);
    EXPECT_NE(CompanionDeckPage::build("1", AppLanguage::en, {"A"}).find(">My Rules<"), std::string::npos);
}

TEST(CompanionDeckPage, RuleNamesAreEscapedForEachPlace) {
    struct Case {
        std::string name;
        std::string onclick;  // as it stands in the attribute
        std::string label;
    };
    for (const auto& c : std::vector<Case>{
             {R"(a'b"<c>&\d)", R"(fire('rule:a\'b&quot;\x3cc&gt;&amp;\\d'))", "a'b&quot;&lt;c&gt;&amp;\\d"},
             {"two\nlines\r", R"(fire('rule:two\nlines\r'))", "two\nlines\r"},
             {"sep\u2028para\u2029", R"(fire('rule:sep\u2028para\u2029'))", "sep\u2028para\u2029"},
             {"</script><script>x()", R"(fire('rule:\x3c/script&gt;\x3cscript&gt;x()'))",
              "&lt;/script&gt;&lt;script&gt;x()"},
             {"tab\there", R"(fire('rule:tab\x09here'))", "tab\there"}}) {
        SCOPED_TRACE(c.name);
        const auto page = CompanionDeckPage::build("1", AppLanguage::en, {c.name});
        EXPECT_NE(page.find("onclick=\"" + c.onclick + "\""), std::string::npos);
        EXPECT_NE(page.find("<span class=\"lb\">" + c.label + "</span>"), std::string::npos);
    }
    // Inside the script element only JavaScript escaping applies.
    EXPECT_NE(CompanionDeckPage::build("a'&<b", AppLanguage::en, {}).find(R"(const tok='a\'&\x3cb';)"),
              std::string::npos);
}

TEST(CompanionDeckCommands, OfferedCommands) {
    const std::vector<std::string> names = {"Work:Setup", "Mail"};
    for (const auto& tile : CompanionDeckCommands::builtInTiles()) {
        EXPECT_TRUE(CompanionDeckCommands::isOffered(tile.command, names)) << tile.command;
    }
    EXPECT_TRUE(CompanionDeckCommands::isOffered("rule:Work:Setup", names));
    for (const std::string_view other : {"rule:mail", "rule:", "cmd:voice", "snap:left ", "Snap:left", "rule:Other"}) {
        EXPECT_FALSE(CompanionDeckCommands::isOffered(other, names)) << other;
    }
}

TEST(CompanionDeckCommands, UrlsOfCommandStrings) {
    struct Case {
        std::string command;
        std::optional<std::string> url;
    };
    for (const auto& c : std::vector<Case>{{"snap:left", "corvane://snap?layout=left"},
                                           {"snap:max", "corvane://snap?layout=max"},
                                           {"tile:auto", "corvane://tile"},
                                           {"dimmer:toggle", "corvane://dimmer?state=toggle"},
                                           {"cmd:toggleDarkMode", "corvane://command?name=toggleDarkMode"},
                                           {"rule:Work:Setup", "corvane://rule?name=Work:Setup"},
                                           {"rule:a&b=c", "corvane://rule?name=a%26b%3Dc"},
                                           {"::snap:left", "corvane://snap?layout=left"},
                                           {"rule:", std::nullopt},
                                           {":left", std::nullopt},
                                           {"Snap:left", std::nullopt},
                                           {"snap", std::nullopt},
                                           {"", std::nullopt}}) {
        EXPECT_EQ(CompanionDeckCommands::url(c.command), c.url) << c.command;
    }
}

}  // namespace
}  // namespace cvn

#include "CVNKit/Foundation/UrlComponents.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace cvn {

void PrintTo(const UrlQueryItem& item, std::ostream* os) {
    *os << item.name << (item.value ? "=" + *item.value : std::string(" (no value)"));
}

namespace {

using Items = std::vector<UrlQueryItem>;
using std::nullopt;

TEST(UrlComponents, SplitsEveryPart) {
    struct Case {
        std::string text;
        std::optional<std::string> scheme, user, password, host;
        std::optional<std::uint16_t> port;
        std::string path;
        std::optional<std::string> query, fragment;
    };
    std::vector<Case> cases = {
        {"https://me:pa%3Ass@Example.com:8080/a%20b/c?x=1#top", "https", "me", "pa:ss", "Example.com", 8080, "/a b/c",
         "x=1", "top"},
        {"CORVANE://SNAP?LAYOUT=Left", "CORVANE", nullopt, nullopt, "SNAP", nullopt, "", "LAYOUT=Left", nullopt},
        {"corvane://snap/extra/path?layout=left#frag", "corvane", nullopt, nullopt, "snap", nullopt, "/extra/path",
         "layout=left", "frag"},
        // Without "//" there is no host: "snap" is the path.
        {"corvane:snap?layout=left", "corvane", nullopt, nullopt, nullopt, nullopt, "snap", "layout=left", nullopt},
        {"file:///etc/hosts", "file", nullopt, nullopt, "", nullopt, "/etc/hosts", nullopt, nullopt},
        {"http://[::1]:80/", "http", nullopt, nullopt, "::1", 80, "/", nullopt, nullopt},
        {"http://[2001:db8::192.0.2.1]", "http", nullopt, nullopt, "2001:db8::192.0.2.1", nullopt, "", nullopt,
         nullopt},
        {"http://[v7.fe80::a+en1]/", "http", nullopt, nullopt, "v7.fe80::a+en1", nullopt, "/", nullopt, nullopt},
        {"http://@h:/", "http", "", nullopt, "h", nullopt, "/", nullopt, nullopt},
        {"mailto:someone@example.com", "mailto", nullopt, nullopt, nullopt, nullopt, "someone@example.com", nullopt,
         nullopt},
        // Relative references, as a server reads a request target.
        {"/api/trigger?cmd=snap%3Aleft", nullopt, nullopt, nullopt, nullopt, nullopt, "/api/trigger", "cmd=snap%3Aleft",
         nullopt},
        {"//host", nullopt, nullopt, nullopt, "host", nullopt, "", nullopt, nullopt},
        {"", nullopt, nullopt, nullopt, nullopt, nullopt, "", nullopt, nullopt},
        {"?", nullopt, nullopt, nullopt, nullopt, nullopt, "", "", nullopt},
        {"x:#", "x", nullopt, nullopt, nullopt, nullopt, "", nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parts = UrlComponents::parse(c.text);
        ASSERT_TRUE(parts);
        EXPECT_EQ(parts->scheme(), c.scheme);
        EXPECT_EQ(parts->user(), c.user);
        EXPECT_EQ(parts->password(), c.password);
        EXPECT_EQ(parts->host(), c.host);
        EXPECT_EQ(parts->port(), c.port);
        EXPECT_EQ(parts->path(), c.path);
        EXPECT_EQ(parts->percentEncodedQuery(), c.query);
        EXPECT_EQ(parts->fragment(), c.fragment);
    }
}

TEST(UrlComponents, QueryItemsDecodeInOrderAndKeepPlusSigns) {
    struct Case {
        std::string text;
        Items items;
    };
    std::vector<Case> cases = {
        {"corvane://rule?name=%20Morning%20Setup%20", {{"name", " Morning Setup "}}},
        {"x:?a=1+2&b=%2B", {{"a", "1+2"}, {"b", "+"}}},
        {"x:?flag&empty=&v=a=b", {{"flag", nullopt}, {"empty", ""}, {"v", "a=b"}}},
        // Repeated names stay, in order: which one counts is the reader's choice.
        {"x:?layout=left&Layout=right&layout=top", {{"layout", "left"}, {"Layout", "right"}, {"layout", "top"}}},
        {"x:?a=1&&b=2&", {{"a", "1"}, {"b", "2"}}},
        {"x:?n%61me=%26%3D%23", {{"name", "&=#"}}},
        // Encoded control characters other than NUL decode as they are: a rule name may hold them.
        {"corvane://rule?name=a%0Ab%09c%7F", {{"name", "a\nb\tc\x7F"}}},
        {"x:?t=%C3%A7%C4%9F%F0%9F%91%8D", {{"t", "\u00e7\u011f\U0001F44D"}}},
        {"x:?", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parts = UrlComponents::parse(c.text);
        ASSERT_TRUE(parts);
        EXPECT_EQ(parts->queryItems(), c.items);
    }
    EXPECT_EQ(UrlComponents::parse("x:/path")->queryItems(), nullopt);
}

TEST(UrlComponents, RefusesWhatWouldChangeOrSmuggle) {
    const std::vector<std::string> refused = {
        "corvane://rule?name=%zz",
        "x:?a=%4",
        "x:?a=%",
        "x:/%g0",
        "x:?a=%00",
        "x:/a%00b",
        "x://h%00st/",
        "x:#%00",
        std::string("corvane://rule?name=a\0b", 24),
        "corvane://rule?name=a\nb",
        "corvane://rule?name=a\rb",
        "corvane://rule?name=a\tb",
        "corvane://rule?name=a\x7F",
        "corvane://rule?name=a\u0085b",
        "corvane://rule?name=a\u2028b",
        "corvane://rule?name=a\u2029b",
        "x:?a=\xFF",
        "x:?a=\xC3",
        "x:?a=\xED\xA0\x80",  // an encoded surrogate
        "x:?a=%FF",
        "x:?a=%C3&b=%A9",  // halves of one character in two values
        "x:/%C3",
        "http://h:99999/",
        "http://h:8o/",
        "http://h:1:2/",
        "http://a b/",
        "http://a<b/",
        "http://a@b@c/",
        "http://[::1/",
        "http://[zz]/",
        "http://[::1]x/",
        "http://[]/",
        "http://[:::]/",
        "http://[1:2:3]/",
        "http://[::1%25eth0]/",
        "1http://x/",
        ":x",
        "a b:c",
    };
    for (const auto& text : refused) EXPECT_FALSE(UrlComponents::parse(text)) << text;
}

TEST(UrlComponents, TakesHarmlessRawCharactersAndKeepsThemEncoded) {
    auto parts = UrlComponents::parse("http://h\u00e9.example/a b/\u011f?q=a b\"c&r=[1]#x#y");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->percentEncodedHost(), "h%C3%A9.example");
    EXPECT_EQ(parts->host(), "h\u00e9.example");
    EXPECT_EQ(parts->percentEncodedPath(), "/a%20b/%C4%9F");
    EXPECT_EQ(parts->path(), "/a b/\u011f");
    EXPECT_EQ(parts->percentEncodedQuery(), "q=a%20b%22c&r=%5B1%5D");
    EXPECT_EQ(parts->queryItems(), (Items{{"q", "a b\"c"}, {"r", "[1]"}}));
    EXPECT_EQ(parts->percentEncodedFragment(), "x%23y");
    EXPECT_EQ(parts->string(), "http://h%C3%A9.example/a%20b/%C4%9F?q=a%20b%22c&r=%5B1%5D#x%23y");
    // Escapes stay as written.
    EXPECT_EQ(UrlComponents::parse("x:/%c3%a9")->percentEncodedPath(), "/%c3%a9");
}

TEST(UrlComponents, BuildsWithQueryValueEncoding) {
    UrlComponents url;
    url.setScheme("corvane");
    url.setHost("rule");
    url.setQueryItems(Items{{"name", "Morning & Evening+1=2#?"}, {"flag", nullopt}, {"e", ""}});
    EXPECT_EQ(url.string(), "corvane://rule?name=Morning%20%26%20Evening%2B1%3D2%23?&flag&e=");

    UrlComponents deck;
    deck.setScheme("corvane");
    deck.setHost("snap");
    deck.setQueryItems(Items{{"layout", "snap:left \u00e7/100%"}});
    EXPECT_EQ(deck.string(), "corvane://snap?layout=snap:left%20%C3%A7/100%25");

    UrlComponents web;
    web.setScheme("https");
    web.setUser("me@home");
    web.setPassword("p:w");
    web.setHost("example.com");
    web.setPort(8443);
    web.setPath("/a b/c");
    web.setFragment("f#1");
    EXPECT_EQ(web.string(), "https://me%40home:p:w@example.com:8443/a%20b/c#f%231");

    UrlComponents literal;
    literal.setScheme("http");
    literal.setHost("::1");
    EXPECT_EQ(literal.string(), "http://[::1]");
    EXPECT_EQ(UrlComponents::parse(*literal.string())->host(), "::1");
}

TEST(UrlComponents, RefusesToBuildWhatWouldNotSplitBack) {
    auto base = [] {
        UrlComponents url;
        url.setScheme("corvane");
        url.setHost("rule");
        return url;
    };
    struct Case {
        const char* what;
        UrlComponents url;
    };
    std::vector<Case> cases;
    cases.push_back({"NUL in a value", base()});
    cases.back().url.setQueryItems(Items{{"name", std::string("a\0b", 3)}});
    cases.push_back({"invalid UTF-8 in a value", base()});
    cases.back().url.setQueryItems(Items{{"name", "a\xFF"}});
    cases.push_back({"invalid scheme", base()});
    cases.back().url.setScheme("1x");
    cases.push_back({"empty scheme", base()});
    cases.back().url.setScheme("");
    cases.push_back({"path running into the host", base()});
    cases.back().url.setPath("extra");
    cases.push_back({"bad IP literal", base()});
    cases.back().url.setHost("not:an:address");
    cases.push_back({"user without host", UrlComponents{}});
    cases.back().url.setUser("me");
    cases.push_back({"port without host", UrlComponents{}});
    cases.back().url.setPort(80);
    cases.push_back({"path that passes for a host", UrlComponents{}});
    cases.back().url.setPath("//evil.example/x");
    cases.push_back({"relative path that passes for a scheme", UrlComponents{}});
    cases.back().url.setPath("javascript:alert(1)");
    for (const auto& c : cases) EXPECT_EQ(c.url.string(), nullopt) << c.what;
}

// Random names and values from pieces that a URL must encode, including encoded control characters and text that
// changes under canonical normalisation.
TEST(UrlComponents, RandomQueryValuesSurviveBuildingAndSplitting) {
    const std::vector<std::string> pieces = {
        "a",  "Z",  "0",  "-",    ".",    "_",      "~",      " ",      "+",       "&",          "=",      "#",
        "?",  "/",  ":",  "@",    "%",    "%2",     "%20",    "[",      "]",       "\"",         "\\",     "'",
        "\n", "\t", "\r", "\x01", "\x7F", "\u0085", "\u2028", "\u00e7", "e\u0301", "\U0001F44D", "\u202E", "\uFEFF",
        ";",  ",",  "*",  "!",    "$",    "(",      ")",      "\u0130", "\u00df",  "<",          ">",
    };
    std::mt19937 random(20260405);
    auto text = [&] {
        std::string out;
        for (int n = std::uniform_int_distribution<int>(0, 12)(random); n > 0; --n)
            out += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
        return out;
    };
    for (int round = 0; round < 2000; ++round) {
        Items items;
        for (int n = std::uniform_int_distribution<int>(1, 4)(random); n > 0; --n) {
            std::string name = text();
            if (name.empty()) name = "n";  // a nameless item without value is an empty piece, which is no item
            std::optional<std::string> value;
            if (random() % 5 != 0) value = text();
            items.push_back({std::move(name), std::move(value)});
        }
        UrlComponents url;
        url.setScheme("corvane");
        url.setHost("rule");
        url.setPath("/" + text());
        url.setQueryItems(items);
        url.setFragment(text());
        const auto built = url.string();
        ASSERT_TRUE(built) << items.front().name;
        const auto back = UrlComponents::parse(*built);
        ASSERT_TRUE(back) << *built;
        EXPECT_EQ(back->queryItems(), items) << *built;
        EXPECT_EQ(back->path(), url.path()) << *built;
        EXPECT_EQ(back->fragment(), url.fragment()) << *built;
        EXPECT_EQ(*back, url);
    }
}

TEST(UrlComponents, PercentDecodingOnItsOwn) {
    EXPECT_EQ(percentDecoded("a%20b+c%2B"), "a b+c+");
    EXPECT_EQ(percentDecoded("%e2%82%ac"), "\u20ac");
    EXPECT_EQ(percentDecoded("%zz"), nullopt);
    EXPECT_EQ(percentDecoded("%2"), nullopt);
    EXPECT_EQ(percentDecoded("%00"), nullopt);
    EXPECT_EQ(percentDecoded("%E2%82"), nullopt);
    EXPECT_EQ(percentEncoded("a b/c\u00e7", "/"), "a%20b/c%C3%A7");
}

}  // namespace
}  // namespace cvn

#include <gtest/gtest.h>

#include "CVNKit/Services/Companion/CompanionDeckRequest.hpp"

namespace cvn {
namespace {

using S = CompanionDeckRequestStatus;

TEST(CompanionDeckRequest, StatusOfAHead) {
    struct Case {
        std::string bytes;
        S status;
    };
    for (const auto& c :
         std::vector<Case>{{"", S::incomplete},
                           {"GET / HTTP/1.1\r\nHost: a\r\n", S::incomplete},
                           {"GET / HTTP/1.1\r\nHost: a\r\n\r", S::incomplete},
                           {"GET / HTTP/1.1\r\n\r\n", S::complete},
                           {"GET\r\n\r\n", S::badRequestLine},
                           {"\r\n\r\n", S::badRequestLine},
                           {"GET / HTTP/1.1\r\nbroken\r\n\r\n", S::badHeaders},
                           {"GET / HTTP/1.1\r\n: empty name\r\n\r\n", S::badHeaders},
                           {"GET / HTTP/1.1\r\nOrigin: a\r\norigin: b\r\n\r\n", S::badHeaders},
                           {"GET /\xff HTTP/1.1\r\n\r\n", S::notUtf8},
                           {"GET / HTTP/1.1\r\nX: " + std::string(8200, 'a'), S::tooLarge},
                           {"GET / HTTP/1.1\r\nX: " + std::string(8200, 'a') + "\r\n\r\n", S::tooLarge}}) {
        EXPECT_EQ(CompanionDeckRequest::parse(c.bytes).status, c.status) << c.bytes.substr(0, 60);
    }
}

TEST(CompanionDeckRequest, TheFieldsOfACompleteHead) {
    const auto parsed = CompanionDeckRequest::parse(
        "post  /api/trigger?cmd=x  HTTP/1.1\r\nhOsT:  192.168.1.20:49490 \r\nORIGIN: http://192.168.1.20:49490\r\n"
        "Content-Length: 4\r\n\r\nbody\r\n\r\n");
    ASSERT_EQ(parsed.status, S::complete);
    EXPECT_EQ(parsed.head, (CompanionDeckRequestHead{"POST", "/api/trigger?cmd=x", "192.168.1.20:49490",
                                                     "http://192.168.1.20:49490"}));
    const auto bare = CompanionDeckRequest::parse("GET /\r\n\r\n");
    EXPECT_EQ(bare.head, (CompanionDeckRequestHead{"GET", "/", std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace cvn

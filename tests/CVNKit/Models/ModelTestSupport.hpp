#pragma once
// JSON helpers for the model tests: compact sorted text in, values out, and back.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "CVNKit/Foundation/JsonCoding.hpp"

namespace cvn::test {

// The compact text of a value, keys sorted; an encoding failure is a test failure.
template <class T>
std::string writeText(const T& value) {
    auto text = encodeJsonText(value);
    EXPECT_TRUE(text.ok()) << (text.ok() ? "" : text.error().message());
    return text.ok() ? *text : std::string();
}

template <class T>
Result<T, DecodingError> readText(std::string_view text) {
    return decodeJsonText<T>(text);
}

// Normalises a hand-written document to the writer's compact sorted form.
inline std::string canonical(std::string_view text) { return nlohmann::json::parse(text).dump(); }

template <class T>
void expectRoundTrip(const T& value) {
    std::string text = writeText(value);
    auto back = readText<T>(text);
    ASSERT_TRUE(back.ok()) << back.error().message() << " in " << text;
    EXPECT_EQ(*back, value) << text;
    EXPECT_EQ(writeText(*back), text);
}

// Reads the text, which must fail with the given kind at the given rendered path.
template <class T>
void expectReadFailure(std::string_view text, DecodingErrorKind kind, std::string_view path) {
    auto result = readText<T>(text);
    ASSERT_FALSE(result.ok()) << "read unexpectedly: " << text;
    EXPECT_EQ(result.error().kind, kind) << result.error().message() << " for " << text;
    EXPECT_EQ(renderCodingPath(result.error().path), path) << result.error().message() << " for " << text;
}

// Calls `get` on several threads at once; each must be handed the very object `expected`.
template <class T, class Get>
void expectSameObjectOnEveryThread(const T& expected, Get get) {
    std::vector<const T*> seen(8);
    std::vector<std::thread> threads;
    for (auto& slot : seen) threads.emplace_back([&slot, &get] { slot = &get(); });
    for (auto& thread : threads) thread.join();
    for (const T* each : seen) EXPECT_EQ(each, &expected);
}

}  // namespace cvn::test

#pragma once
// Key-by-key checks for the configuration sections: a strict section fails on each missing or
// null key, a tolerant one gives that field its default and keeps the rest.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "ModelTestSupport.hpp"

namespace cvn::test {

template <class T>
nlohmann::json writeJson(const T& value) {
    nlohmann::json out;
    auto written = encodeJson(value, out);
    EXPECT_TRUE(written.ok()) << (written.ok() ? "" : written.error().message());
    return out;
}

template <class T>
std::vector<std::string> writtenKeys(const T& value) {
    std::vector<std::string> keys;
    const nlohmann::json json = writeJson(value);
    for (const auto& [key, _] : json.items()) keys.push_back(key);
    return keys;
}

// Every written key of `value` is required: without it the read fails (missing key), with
// null it fails (value missing), both at that key.
template <class T>
void expectEveryKeyRequired(const T& value) {
    const nlohmann::json full = writeJson(value);
    for (const auto& [key, _] : full.items()) {
        SCOPED_TRACE(key);
        nlohmann::json without = full;
        without.erase(key);
        expectReadFailure<T>(without.dump(), DecodingErrorKind::missingKey, key);
        nlohmann::json nulled = full;
        nulled[key] = nullptr;
        expectReadFailure<T>(nulled.dump(), DecodingErrorKind::valueMissing, key);
    }
}

// Every written key of `value` may be absent or null: the read then holds that field's
// default (taken from the written `defaults`) and every other field of `value`.
template <class T>
void expectEveryKeyTolerant(const T& value, const T& defaults) {
    const nlohmann::json full = writeJson(value);
    const nlohmann::json fallback = writeJson(defaults);
    for (const auto& [key, _] : full.items()) {
        SCOPED_TRACE(key);
        EXPECT_NE(full[key], fallback[key]) << "pick a value that differs from the default";
        nlohmann::json expected = full;
        expected[key] = fallback[key];
        for (bool useNull : {false, true}) {
            nlohmann::json input = full;
            if (useNull)
                input[key] = nullptr;
            else
                input.erase(key);
            auto read = readText<T>(input.dump());
            ASSERT_TRUE(read.ok()) << read.error().message() << " in " << input.dump();
            EXPECT_EQ(writeJson(*read), expected) << input.dump();
        }
    }
}

}  // namespace cvn::test

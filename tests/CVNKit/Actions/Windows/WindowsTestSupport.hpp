#pragma once
// Printing and comparing the geometry of the window tests.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Platform/Displays.hpp"

namespace cvn {

inline void PrintTo(const Point& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.minX() << ", " << r.minY() << ", " << r.width() << ", " << r.height() << ")";
}

namespace test {

inline Rect rect(double x, double y, double width, double height) {
    return {{x, y}, {width, height}};
}

// A screen for the simulated desktop, numbered by it, with a stable identifier.
inline DisplayScreen screen(std::string stableIdentifier, Rect frame, Rect visibleFrame) {
    return {.number = std::nullopt,
            .stableIdentifier = std::move(stableIdentifier),
            .frame = frame,
            .visibleFrame = visibleFrame};
}

// Equal to within rounding of the decimal figures the cases are written in.
inline ::testing::AssertionResult rectNear(const std::optional<Rect>& actual, const Rect& expected,
                                           double tolerance = 1e-9) {
    std::ostringstream expectedText;
    PrintTo(expected, &expectedText);
    if (!actual) return ::testing::AssertionFailure() << "no rectangle, expected " << expectedText.str();
    auto near = [&](double a, double b) { return a - b <= tolerance && b - a <= tolerance; };
    if (near(actual->minX(), expected.minX()) && near(actual->minY(), expected.minY()) &&
        near(actual->width(), expected.width()) && near(actual->height(), expected.height()))
        return ::testing::AssertionSuccess();
    std::ostringstream actualText;
    PrintTo(*actual, &actualText);
    return ::testing::AssertionFailure() << actualText.str() << ", expected " << expectedText.str();
}

}  // namespace test
}  // namespace cvn

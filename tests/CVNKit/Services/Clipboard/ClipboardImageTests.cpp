#include "CVNKit/Services/Clipboard/ClipboardImage.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "ClipboardTestImages.hpp"

namespace cvn {
namespace {

TEST(ClipboardImage, OnlyWholePngPicturesHaveASize) {
    std::string png = test::greyPng(5, 7);
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(ClipboardImage::pngPointSize(png), (ClipboardImage::PointSize{5, 7}));
    for (const std::string& bad : {std::string(), std::string("GIF89a...."), png.substr(0, 8), png.substr(0, 40),
                                   png.substr(0, png.size() - 12)})
        EXPECT_FALSE(ClipboardImage::pngPointSize(bad)) << bad.size() << " bytes";
    // A changed byte inside the picture's header breaks its checksum.
    std::string damaged = png;
    damaged[18] ^= 0x01;
    EXPECT_FALSE(ClipboardImage::pngPointSize(damaged));
}

TEST(ClipboardImage, AStatedDensityTurnsPixelsIntoPoints) {
    // 144 dots per inch (5669 pixels a metre): two pixels a point.
    auto size = ClipboardImage::pngPointSize(test::greyPng(200, 100, 5669));
    ASSERT_TRUE(size);
    EXPECT_NEAR(size->width, 100, 0.01);
    EXPECT_NEAR(size->height, 50, 0.01);
}

TEST(ClipboardImage, AWholeDensityStoredInPixelsAMetreKeepsItsWholePoints) {
    struct Case {
        std::uint32_t pixelsPerMetre;
        std::uint32_t width, height;
        ClipboardImage::PointSize points;
    };
    const Case cases[] = {
        {2835, 5, 4, {5, 4}},          // 72 dpi is 72.009 after rounding to whole pixels a metre
        {3780, 4, 8, {3, 6}},          // 96 dpi, as Qt writes it on most screens
        {5669, 3, 3, {1.5, 1.5}},      // 144 dpi
        {1000, 254, 127, {720, 360}},  // 25.4 dpi is no whole number and stays as stated
    };
    for (const auto& c : cases) {
        auto size = ClipboardImage::pngPointSize(test::greyPng(c.width, c.height, c.pixelsPerMetre));
        ASSERT_TRUE(size) << c.pixelsPerMetre;
        EXPECT_NEAR(size->width, c.points.width, 1e-9) << c.pixelsPerMetre;
        EXPECT_NEAR(size->height, c.points.height, 1e-9) << c.pixelsPerMetre;
        EXPECT_EQ(std::trunc(size->width), std::trunc(c.points.width)) << c.pixelsPerMetre;
    }
}

}  // namespace
}  // namespace cvn

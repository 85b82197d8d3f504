#include "CVNKit/Services/Clipboard/ClipboardImage.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace cvn

#include "Corvane/Kit/GlassCard.hpp"

#include <gtest/gtest.h>

#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/KitTestSupport.hpp"
#include "Corvane/QtTestSupport.hpp"

namespace cvn {
namespace {

using test::Host;

class GlassCardTest : public ::testing::Test {
protected:
    void SetUp() override { test::qtApp(); }
};

// An empty card of a known size on the canvas; the picture and the card's surface in its coordinates.
struct CardPicture {
    QImage image;
    QRectF surface;
};

CardPicture cardPicture(bool highlight, ColorScheme scheme) {
    auto* card = new GlassCard(16, 14, highlight);
    auto* content = new QWidget;
    content->setFixedSize(160, 60);
    card->setContent(content);
    Host host(card, scheme);
    const QImage image = test::picture(host);
    return {image, card->surfaceRect().translated(card->pos())};
}

TEST_F(GlassCardTest, SurfaceAndShadowFollowTheScheme) {
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const CardPicture card = cardPicture(true, scheme);
        const QPoint middle = card.surface.center().toPoint();
        EXPECT_LE(test::colourDistance(card.image.pixelColor(middle), CVNTheme::surfaceBackground(scheme)), 1);
    }
    // The shadow measured over white, where its darkness shows: clear in the dark scheme, barely there in the light.
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QWidget white;
        QPalette p = white.palette();
        p.setColor(QPalette::Window, Qt::white);
        white.setPalette(p);
        white.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&white);
        layout->setContentsMargins(12, 12, 12, 12);
        auto* card = new GlassCard(16, 14, false);
        QPalette cardPalette = card->palette();
        cardPalette.setColor(QPalette::Window, CVNTheme::canvasBackground(scheme));
        card->setPalette(cardPalette);
        auto* content = new QWidget;
        content->setFixedSize(160, 60);
        card->setContent(content);
        layout->addWidget(card);
        const QImage image = test::picture(white);
        const QRectF surface = card->surfaceRect().translated(card->pos());
        const QPoint below(static_cast<int>(surface.center().x()), static_cast<int>(surface.bottom()) + 4);
        const int darkening = 255 - image.pixelColor(below).red();
        if (scheme == ColorScheme::dark) {
            EXPECT_GE(darkening, 20);
        } else {
            EXPECT_GE(darkening, 1);
            EXPECT_LE(darkening, 8);
        }
        // Past the blur the canvas is untouched.
        EXPECT_EQ(image.pixelColor(below.x(), static_cast<int>(surface.bottom()) + 4 + 11).red(), 255);
    }
}

TEST_F(GlassCardTest, HighlightedOutlineIsTheGradientAtHalfStrength) {
    const CardPicture plain = cardPicture(false, ColorScheme::light);
    const CardPicture highlighted = cardPicture(true, ColorScheme::light);
    // The middle of the top edge: the hairline is near white, the gradient outline clearly blue.
    const QPoint top(static_cast<int>(plain.surface.center().x()), static_cast<int>(plain.surface.top()));
    const QColor hairline = plain.image.pixelColor(top);
    const QColor gradient = highlighted.image.pixelColor(top);
    EXPECT_GT(hairline.red(), 200);
    EXPECT_LT(gradient.red(), 200);
    EXPECT_GT(gradient.blue(), gradient.red());
}

TEST_F(GlassCardTest, KeycapColoursFollowAccentAndScheme) {
    struct Case {
        bool accent;
        ColorScheme scheme;
        QColor fill;
    };
    const Case cases[] = {
        {false, ColorScheme::dark, withOpacity(Qt::white, 0.08)},
        {false, ColorScheme::light, withOpacity(Qt::black, 0.06)},
        {true, ColorScheme::dark, withOpacity(CVNTheme::indigo(), 0.16)},
        {true, ColorScheme::light, withOpacity(CVNTheme::indigo(), 0.16)},
    };
    for (const Case& c : cases) {
        auto* badge = new KeycapBadge("Ctrl+C", c.accent);
        Host host(badge, c.scheme);
        const QImage image = test::picture(host);
        // Inside the left padding, clear of the outline and the text.
        const QPoint inside = badge->pos() + QPoint(3, badge->height() / 2);
        const QColor expected = test::over(CVNTheme::canvasBackground(c.scheme), c.fill);
        EXPECT_LE(test::colourDistance(image.pixelColor(inside), expected), 3) << c.accent;
        const auto* label = badge->findChild<KitLabel*>();
        ASSERT_NE(label, nullptr);
        if (c.accent) {
            EXPECT_EQ(label->textColor(), CVNTheme::indigo());
            EXPECT_EQ(badge->strokeColor(), withOpacity(CVNTheme::indigo(), 0.4));
        } else {
            EXPECT_EQ(label->textColor(), CVNTheme::primaryLabel(c.scheme));
            EXPECT_EQ(badge->strokeColor().alphaF(), withOpacity(Qt::white, 0.08).alphaF());
        }
    }
}

TEST_F(GlassCardTest, LogoWithoutArtworkIsTheGradientSymbolAtItsSize) {
    CVNLogoView logo(64);
    EXPECT_EQ(logo.size(), QSize(64, 64));
    const QImage image = test::picture(logo);
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 200) continue;
            ++painted;
            // Every painted pixel lies between indigo and cyan: blue leads, red stays at or under indigo's.
            EXPECT_GT(c.blue(), c.red());
            EXPECT_LE(c.red(), CVNTheme::indigo().red() + 2);
        }
    EXPECT_GT(painted, 64 * 64 / 6);
}

}  // namespace
}  // namespace cvn

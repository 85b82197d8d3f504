// The sheet's prominent button: indigo, deeper while pressed, grey when it cannot be used, wide enough for its text,
// and never a dialog's default button.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QTest>

#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/ProminentButton.hpp"
#include "Corvane/QtTestSupport.hpp"

namespace cvn {
namespace {

struct ProminentButtonTest : ::testing::Test {
    QApplication& app = test::qtApp();
};

TEST_F(ProminentButtonTest, ItsFillFollowsItsState) {
    ProminentButton button("Done");
    EXPECT_EQ(button.fillColor(), CVNTheme::indigo());
    button.setDown(true);
    EXPECT_EQ(button.fillColor(), CVNTheme::indigoDeep());
    button.setDown(false);
    button.setEnabled(false);
    EXPECT_NE(button.fillColor(), CVNTheme::indigo());
    EXPECT_FALSE(button.autoDefault());
    EXPECT_FALSE(button.isDefault());
}

TEST_F(ProminentButtonTest, ItIsWideEnoughForItsTextInEitherLanguage) {
    for (const char* text : {"Done", "Bitti", "A much longer label"}) {
        ProminentButton button(text);
        EXPECT_GT(button.sizeHint().width(), QFontMetricsF(button.font()).horizontalAdvance(text)) << text;
        EXPECT_GE(button.sizeHint().width(), 64);
    }
    ProminentButton button("Done");
    button.show();
    bool clicked = false;
    QObject::connect(&button, &QPushButton::clicked, [&] { clicked = true; });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(clicked);
    test::saveArtefact(button, "kit", "prominent-button");
}

}  // namespace
}  // namespace cvn

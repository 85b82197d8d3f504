#include "Corvane/Kit/HelpComponents.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QVBoxLayout>

#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/Kit/KitTestSupport.hpp"
#include "Corvane/QtTestSupport.hpp"

namespace cvn {
namespace {

class HelpComponentsTest : public ::testing::Test {
protected:
    void SetUp() override { test::qtApp(); }
};

TEST_F(HelpComponentsTest, ToggleRowShowsTheCallersFlagAndWritesItsFlip) {
    bool flag = false;
    std::vector<bool> written;
    FeatureToggleRow row("Edge Snap", "Drag a window to an edge", std::string("macwindow.on.rectangle"), CVNTheme::indigo(),
                         {[&] { return flag; }, [&](bool v) {
                              written.push_back(v);
                              flag = v;
                          }});
    row.resize(420, 60);
    ASSERT_NE(row.tile(), nullptr);
    EXPECT_EQ(row.tileFill(), withOpacity(CVNTheme::grey(), 0.14));
    EXPECT_EQ(row.iconColor(), CVNTheme::secondaryLabel(ColorScheme::light));

    row.toggle()->click();
    EXPECT_EQ(written, std::vector<bool>{true});
    EXPECT_EQ(row.tileFill(), withOpacity(CVNTheme::indigo(), 0.14));
    EXPECT_EQ(row.iconColor(), CVNTheme::indigo());
    EXPECT_TRUE(row.toggle()->value());

    row.toggle()->click();
    EXPECT_EQ(written, (std::vector<bool>{true, false}));
    EXPECT_EQ(row.tileFill(), withOpacity(CVNTheme::grey(), 0.14));

    // The row holds no copy: a change made by the caller shows at once.
    flag = true;
    EXPECT_TRUE(row.toggle()->value());
    EXPECT_EQ(row.tileFill(), withOpacity(CVNTheme::indigo(), 0.14));
}

// The colour the row's icon is drawn in: its most opaque pixel, as the row paints it now.
QColor drawnIconColour(FeatureToggleRow& row) {
    auto* icon = row.tile()->findChild<SymbolView*>();
    EXPECT_NE(icon, nullptr);
    if (!icon) return {};
    const QImage image = icon->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QColor best(0, 0, 0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > best.alpha()) best = image.pixelColor(x, y);
    return best;
}

// A screen reader hears a check box that is checked while the bound flag is on, whoever changed it, and can flip it.
TEST_F(HelpComponentsTest, SwitchReadsAsACheckBoxWithTheBoundState) {
    bool flag = false;
    ToggleSwitch toggle({[&] { return flag; }, [&](bool v) { flag = v; }});
    toggle.setAccessibleName("Launch at Login");
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&toggle);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::CheckBox);
    EXPECT_EQ(a->text(QAccessible::Name), "Launch at Login");
    EXPECT_TRUE(a->state().checkable);
    EXPECT_FALSE(a->state().checked);

    flag = true;  // the binding's owner changed it
    EXPECT_TRUE(a->state().checked);

    ASSERT_NE(a->actionInterface(), nullptr);
    EXPECT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(flag);
    EXPECT_FALSE(a->state().checked);
}

TEST_F(HelpComponentsTest, ToggleRowIconTakesItsColourFromTheFlagAndThePageAtEachPaint) {
    bool flag = false;
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* row = new FeatureToggleRow("Edge Snap", "Drag a window to an edge", std::string("macwindow.on.rectangle"),
                                     CVNTheme::indigo(), {[&] { return flag; }, [&](bool v) { flag = v; }});
    layout->addWidget(row);
    page.resize(420, 80);
    test::picture(page);
    EXPECT_LE(test::colourDistance(drawnIconColour(*row), CVNTheme::secondaryLabel(ColorScheme::light)), 8);

    // Switched on elsewhere (the tray): the next paint shows the accent.
    flag = true;
    EXPECT_LE(test::colourDistance(drawnIconColour(*row), CVNTheme::indigo()), 8);

    // Built before it joins a dark page: off, the icon is the dark page's secondary colour, not black.
    flag = false;
    test::applyScheme(page, ColorScheme::dark);
    EXPECT_EQ(colorSchemeOf(*row), ColorScheme::dark);
    EXPECT_LE(test::colourDistance(drawnIconColour(*row), CVNTheme::secondaryLabel(ColorScheme::dark)), 8);
    EXPECT_GT(test::colourDistance(drawnIconColour(*row), QColor(Qt::black)), 200);
}

TEST_F(HelpComponentsTest, ToggleRowWithoutSymbolStartsWithItsText) {
    bool flag = true;
    FeatureToggleRow row("Clipboard History", "Keep what you copy", std::nullopt, CVNTheme::amber(),
                         {[&] { return flag; }, [&](bool v) { flag = v; }});
    row.resize(420, 60);
    test::picture(row);
    EXPECT_EQ(row.tile(), nullptr);
    EXPECT_EQ(row.textColumn()->x(), 0);
}

TEST_F(HelpComponentsTest, ToggleRowSubtitleWrapsInsteadOfBeingCut) {
    bool flag = false;
    const QString longText = QString("A long explanation of what the feature does. ").repeated(6);
    FeatureToggleRow row("Title", longText, std::nullopt, CVNTheme::cyan(), {[&] { return flag; }, [&](bool v) { flag = v; }});
    const int wide = row.heightForWidth(1200);
    const int narrow = row.heightForWidth(320);
    EXPECT_GT(wide, 0);
    EXPECT_GT(narrow, wide);
}

TEST_F(HelpComponentsTest, GuideCardKeepsTwelveBeforeItsIllustrationAndWrapsItsText) {
    int calls = 0;
    int otherCalls = 0;
    const QString subtitle = QString("Snap windows to halves, quarters and your own zones by dragging them. ").repeated(3);
    SectionGuideCard card("Window Snapping", subtitle, "macwindow.on.rectangle", CVNTheme::indigo(), [&] {
        ++calls;
        auto* visual = new QWidget;
        visual->setFixedSize(148, 74);
        return visual;
    });
    SectionGuideCard other("Tiling", "Arrange every window", "rectangle.split.2x2.fill", CVNTheme::emerald(), [&] {
        ++otherCalls;
        return new QWidget;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(otherCalls, 1);

    const int wideHeight = card.heightForWidth(1000);
    const int narrowHeight = card.heightForWidth(360);
    EXPECT_GT(wideHeight, 0);
    EXPECT_GT(narrowHeight, wideHeight);

    for (int width : {360, 1000}) {
        card.resize(width, card.heightForWidth(width));
        test::picture(card);
        const QWidget* text = card.textColumn();
        const QWidget* visual = card.visual();
        const int textRight = text->mapTo(&card, QPoint(text->width(), 0)).x();
        const int visualLeft = visual->mapTo(&card, QPoint(0, 0)).x();
        EXPECT_GE(visualLeft - textRight, 12) << width;
        EXPECT_EQ(visual->size(), QSize(148, 74));
    }
}

TEST_F(HelpComponentsTest, LabelsFollowTheLanguageAndKeepFixedWords) {
    LanguageManager manager(AppLanguage::en);
    auto* binding = new LanguageBinding(manager);
    DiagramPill pill("bolt.fill", KitText::key("diag.event"), KitText::fixed("App / Wi-Fi / Pil"), CVNTheme::amber(), *binding);
    EXPECT_EQ(pill.topLabel()->text(), "Trigger");
    manager.setLanguage(AppLanguage::tr);
    EXPECT_EQ(pill.topLabel()->text(), "Olay");
    EXPECT_EQ(pill.bottomLabel()->text(), "App / Wi-Fi / Pil");
    // Once the binding is gone, a change of language reaches nothing.
    delete binding;
    manager.setLanguage(AppLanguage::en);
    EXPECT_EQ(pill.topLabel()->text(), "Olay");
}

}  // namespace
}  // namespace cvn

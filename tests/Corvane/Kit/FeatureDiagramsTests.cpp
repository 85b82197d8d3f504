#include "Corvane/Kit/FeatureDiagrams.hpp"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QPainter>
#include <functional>
#include <memory>
#include <set>

#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/KitTestSupport.hpp"
#include "Corvane/QtTestSupport.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

class FeatureDiagramsTest : public ::testing::Test {
protected:
    void SetUp() override { test::qtApp(); }
};

using Make = std::function<QWidget*(LanguageManager&)>;

struct Diagram {
    const char* name;
    Make make;
};

const std::vector<Diagram>& diagrams() {
    static const std::vector<Diagram> all = {
        {"ScrollDirectionDiagram", [](LanguageManager& l) { return new ScrollDirectionDiagram(l); }},
        {"HyperKeyDiagram", [](LanguageManager& l) { return new HyperKeyDiagram(l); }},
        {"WindowSnapDiagram", [](LanguageManager&) { return new WindowSnapDiagram; }},
        {"ClipboardFlowDiagram", [](LanguageManager& l) { return new ClipboardFlowDiagram(l); }},
        {"FloatingMenusDiagram", [](LanguageManager& l) { return new FloatingMenusDiagram(l); }},
        {"AutomationFlowDiagram", [](LanguageManager& l) { return new AutomationFlowDiagram(l); }},
        {"EdgeSlidersDiagram", [](LanguageManager& l) { return new EdgeSlidersDiagram(l); }},
        {"SelectionBarDiagram", [](LanguageManager& l) { return new SelectionBarDiagram(l); }},
        {"AutoTilingDiagram", [](LanguageManager& l) { return new AutoTilingDiagram(l); }},
        {"LinearMouseDiagram", [](LanguageManager&) { return new LinearMouseDiagram; }},
    };
    return all;
}

std::multiset<QString> labelTexts(const QWidget& widget) {
    std::multiset<QString> texts;
    for (const KitLabel* label : widget.findChildren<KitLabel*>()) texts.insert(label->text());
    return texts;
}

TEST_F(FeatureDiagramsTest, FixedDiagramsKeepTheirSizeWhateverRoomTheyGet) {
    LanguageManager manager(AppLanguage::en);
    const std::pair<const char*, QSize> fixed[] = {{"WindowSnapDiagram", {148, 74}},
                                                    {"EdgeSlidersDiagram", {170, 64}},
                                                    {"LinearMouseDiagram", {140, 60}},
                                                    {"AutoTilingDiagram", {144, 66}}};
    for (const auto& [name, size] : fixed) {
        for (const Diagram& d : diagrams()) {
            if (std::string(d.name) != name) continue;
            QWidget page;
            auto* layout = new QHBoxLayout(&page);
            QWidget* diagram = d.make(manager);
            layout->addWidget(diagram);
            page.resize(900, 400);
            test::picture(page);
            EXPECT_EQ(diagram->size(), size) << name;
            EXPECT_EQ(diagram->sizeHint(), size) << name;
        }
    }
}

TEST_F(FeatureDiagramsTest, OthersTakeTheSizeOfTheirContent) {
    LanguageManager manager(AppLanguage::en);
    for (const Diagram& d : diagrams()) {
        std::unique_ptr<QWidget> diagram(d.make(manager));
        test::picture(*diagram);
        EXPECT_EQ(diagram->size(), diagram->sizeHint()) << d.name;
        EXPECT_GT(diagram->width(), 20) << d.name;
        EXPECT_GT(diagram->height(), 10) << d.name;
    }
}

TEST_F(FeatureDiagramsTest, WindowSnapTilesShareTheInnerArea) {
    WindowSnapDiagram diagram;
    test::picture(diagram);
    EXPECT_EQ(diagram.halfTile()->size(), QSize(66, 62));
    EXPECT_EQ(diagram.quarterTile(0)->size(), QSize(66, 29));
    EXPECT_EQ(diagram.quarterTile(1)->size(), QSize(66, 29));
    EXPECT_EQ(diagram.quarterTile(1)->pos(), QPoint(76, 39));
}

TEST_F(FeatureDiagramsTest, AutoTilingParts) {
    LanguageManager manager(AppLanguage::en);
    AutoTilingDiagram diagram(manager);
    test::picture(diagram);
    EXPECT_EQ(labelTexts(diagram), (std::multiset<QString>{"Master", "Stack", "Stack"}));
}

TEST_F(FeatureDiagramsTest, SwitchingTheLanguageChangesOnlyTheLocalisedWords) {
    LanguageManager manager(AppLanguage::en);
    struct Case {
        int index;
        std::multiset<QString> english, turkish;
    };
    const Case cases[] = {
        {0, {"Touchpad", "Natural ↕", "Mouse", "Classic ⇅ + Smooth"}, {"Touchpad", "Doğal ↕", "Mouse", "Klasik ⇅ + Akıcı"}},
        {3, {"Ctrl+C", "SQLite FTS5", "Password Shield", "Alt+Space"}, {"Ctrl+C", "SQLite FTS5", "Şifre Kalkanı", "Alt+Space"}},
        {4, {"Top Edge", "Hover top-center", "Alt+Shift+R"}, {"Üst Kenar", "Üst ortaya gel", "Alt+Shift+R"}},
        {5,
         {"Trigger", "App / Wi-Fi / Pil", "Condition", "If / Else", "Action", "Script / HUD"},
         {"Olay", "App / Wi-Fi / Pil", "Koşul", "If / Else", "Aksiyon", "Script / HUD"}},
        {6, {"↕", "↕", "Left Edge ☀", "Right Edge 🔊"}, {"↕", "↕", "Sol Kenar ☀", "Sağ Kenar 🔊"}},
        {7, {"Selected text…"}, {"Seçili metin…"}},
        {8, {"Master", "Stack", "Stack"}, {"Ana", "Yığın", "Yığın"}},
        {9, {"1:1 Linear"}, {"1:1 Linear"}},
    };
    for (const Case& c : cases) {
        manager.setLanguage(AppLanguage::en);
        std::unique_ptr<QWidget> diagram(diagrams()[c.index].make(manager));
        std::multiset<QString> english = labelTexts(*diagram);
        EXPECT_EQ(english, c.english) << diagrams()[c.index].name;
        manager.setLanguage(AppLanguage::tr);
        EXPECT_EQ(labelTexts(*diagram), c.turkish) << diagrams()[c.index].name;
    }
}

TEST_F(FeatureDiagramsTest, HyperKeyHintAndOnlyTheFirstKeycapAccented) {
    LanguageManager manager(AppLanguage::en);
    HyperKeyDiagram hyper(manager);
    const auto caps = hyper.findChildren<KeycapBadge*>();
    ASSERT_EQ(caps.size(), 2);
    for (const KeycapBadge* cap : caps) EXPECT_EQ(cap->accent(), cap->text() == "Caps Lock") << cap->text().toStdString();
    EXPECT_EQ(caps[1]->text(), "Super+Ctrl+Alt+Shift");
    EXPECT_TRUE(labelTexts(hyper).count("Quick tap = Esc"));

    ClipboardFlowDiagram clipboard(manager);
    for (const KeycapBadge* cap : clipboard.findChildren<KeycapBadge*>())
        EXPECT_EQ(cap->accent(), cap->text() == "Alt+Space") << cap->text().toStdString();
}

TEST_F(FeatureDiagramsTest, KeycapsAndLabelsSpellChordsWithLinuxKeyNames) {
    for (AppLanguage language : {AppLanguage::en, AppLanguage::tr}) {
        LanguageManager manager(language);
        for (const Diagram& d : diagrams()) {
            std::unique_ptr<QWidget> diagram(d.make(manager));
            for (const QString& text : labelTexts(*diagram))
                EXPECT_EQ(test::otherSystemChordWord(text.toStdString()), std::nullopt) << d.name << ": " << text.toStdString();
        }
    }
}

TEST_F(FeatureDiagramsTest, MissingKeysShowThemselvesAndSizesHold) {
    LanguageManager manager(AppLanguage::en, StringTables(StringDictionary{}, StringDictionary{}));
    AutoTilingDiagram tiling(manager);
    test::picture(tiling);
    EXPECT_EQ(labelTexts(tiling), (std::multiset<QString>{"diag.master", "diag.stack", "diag.stack"}));
    EXPECT_EQ(tiling.size(), QSize(144, 66));
}

TEST_F(FeatureDiagramsTest, LinearLineLiesOverTheCurve) {
    LinearMouseDiagram diagram;
    const QImage image = test::picture(diagram);
    // (16, 48) lies on the line from (10, 50) to (130, 10), where the curve starts too.
    const QColor onLine = image.pixelColor(16, 48);
    EXPECT_LE(test::colourDistance(onLine, CVNTheme::cyan()), 40);
}

// The golden comparison sees a changed digit and a tenth more fill, and not a picture drawn again the same way.
TEST_F(FeatureDiagramsTest, TheGoldenComparisonSeesADigitAndATenthMoreFill) {
    WindowSnapDiagram diagram;
    const QImage drawn = test::picture(diagram);
    EXPECT_EQ(test::compareImages(test::picture(diagram), drawn, "the same diagram"), "");

    // "1/2" read as "1/3".
    KitLabel* half = diagram.halfTile()->findChild<KitLabel*>();
    ASSERT_NE(half, nullptr);
    ASSERT_EQ(half->text(), "1/2");
    half->setText("1/3");
    const std::string digit = test::compareImages(test::picture(diagram), drawn, "the diagram with 1/2");
    EXPECT_NE(digit, "");
    EXPECT_NE(digit.find("more than 12 of 255"), std::string::npos) << digit;
    half->setText("1/2");

    // The half tile filled at 45 % instead of 35 %: 0.1 / 0.65 more of the accent over what is there.
    QImage fuller = drawn.copy();
    {
        QPainter painter(&fuller);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF tile = QRectF(diagram.halfTile()->geometry()).adjusted(0.6, 0.6, -0.6, -0.6);
        painter.fillPath(continuousRoundedRect(tile, 5), withOpacity(CVNTheme::indigo(), 0.1 / 0.65));
    }
    EXPECT_NE(test::compareImages(fuller, drawn, "the diagram at 35 %"), "");

    // A few pixels a few levels off, as antialiasing may leave them, still agree.
    QImage nudged = drawn.copy();
    for (int x = 10; x < 20; ++x) {
        const QColor c = nudged.pixelColor(x, 30);
        nudged.setPixelColor(x, 30, QColor(std::min(255, c.red() + 5), c.green(), c.blue(), c.alpha()));
    }
    EXPECT_EQ(test::compareImages(nudged, drawn, "the diagram"), "");
}

// Every diagram in both languages and schemes, inside a guide card, as the pages show them.
TEST_F(FeatureDiagramsTest, PicturesAndGoldenImages) {
    for (AppLanguage language : {AppLanguage::en, AppLanguage::tr}) {
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            LanguageManager manager(language);
            const std::string suffix = std::string(language == AppLanguage::en ? "en" : "tr") + "-" +
                                       (scheme == ColorScheme::dark ? "dark" : "light");
            for (const Diagram& d : diagrams()) {
                auto* diagram = d.make(manager);
                test::Host host(diagram, scheme);
                test::saveArtefact(host, "kit", std::string(d.name) + "-" + suffix);
                if (language == AppLanguage::en) {
                    const std::string verdict = test::compareWithGolden(test::picture(*diagram), std::string(d.name) + "-" + suffix);
                    EXPECT_EQ(verdict, "") << d.name;
                }
            }
            auto* card = new SectionGuideCard(QString::fromStdString(manager.t("snap.title")),
                                              QString::fromStdString(manager.t("desc.snapGuide")), "macwindow.on.rectangle",
                                              CVNTheme::indigo(), [] { return new WindowSnapDiagram; });
            test::Host cardHost(card, scheme);
            cardHost.resize(640, cardHost.heightForWidth(640));
            test::saveArtefact(cardHost, "kit", "SectionGuideCard-" + suffix);
            bool on = true;
            auto* rows = new QWidget;
            auto* layout = new QVBoxLayout(rows);
            layout->addWidget(new FeatureToggleRow(QString::fromStdString(manager.t("snap.title")),
                                                   QString::fromStdString(manager.t("desc.snapGuide")),
                                                   std::string("macwindow.on.rectangle"), CVNTheme::indigo(),
                                                   {[&] { return on; }, [&](bool v) { on = v; }}));
            layout->addWidget(new FeatureToggleRow("Off row", "No symbol, switched off", std::nullopt, CVNTheme::cyan(),
                                                   {[] { return false; }, [](bool) {}}));
            auto* badges = new QHBoxLayout;
            badges->addWidget(new KeycapBadge("Ctrl+C", false));
            badges->addWidget(new KeycapBadge("Alt+Space", true));
            badges->addWidget(new CVNLogoView(40));
            badges->addStretch(1);
            layout->addLayout(badges);
            auto* glass = new GlassCard(16, 14, false);
            glass->setContent(rows);
            test::Host rowHost(glass, scheme);
            rowHost.resize(520, rowHost.sizeHint().height());
            test::saveArtefact(rowHost, "kit", "ToggleRowsAndBadges-" + suffix);
        }
    }
}

}  // namespace
}  // namespace cvn

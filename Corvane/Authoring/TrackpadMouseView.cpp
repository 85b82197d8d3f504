#include "Corvane/Authoring/TrackpadMouseView.hpp"

#include <QVBoxLayout>

#include "Corvane/App/Authoring/MultitouchVisualizerModel.hpp"
#include "Corvane/Authoring/MultitouchVisualizerView.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/FeatureDiagrams.hpp"
#include "Corvane/Kit/HelpComponents.hpp"
#include "Corvane/Kit/KitLabel.hpp"

namespace cvn {

TrackpadMouseView::TrackpadMouseView(std::unique_ptr<PageValues> values, QWidget* parent)
    : RulePageView(std::move(values), parent) {
    using Flag = PageValues::Flag;
    LanguageManager& l10n = this->values().language();
    addTitle("scroll.title");
    addGuide("scroll.title", "desc.trackpadGuide", "computermouse.fill", CVNTheme::cyan(),
             [&l10n] { return new ScrollDirectionDiagram(l10n); });

    auto* step = new QWidget;
    auto* stepColumn = new QVBoxLayout(step);
    stepColumn->setContentsMargins(0, 0, 0, 0);
    stepColumn->setSpacing(4);
    stepColumn->addWidget(makeSlider(PageValues::Slider::stepPixels, "scroll.stepPixels", 48));
    auto* stepHint = new KitLabel(QString(), 11, FontWeight::regular, KitLabel::Tone::secondary);
    stepHint->setWrapping(true);
    language().bind(stepHint, KitText::key("desc.stepPixels"));
    stepColumn->addWidget(stepHint);
    addCard({makeToggle(Flag::reverseExternalMouseScroll, "scroll.reverseMouse", KitText::key("desc.reverseScroll"),
                        "arrow.up.arrow.down", CVNTheme::indigo()),
             divider(),
             makeToggle(Flag::smoothMouseScrolling, "scroll.smooth", KitText::key("desc.smoothScroll"),
                        "waveform.path", CVNTheme::cyan()),
             divider(),
             makeToggle(Flag::showLiveGestureHUD, "settings.liveGestureHUD", KitText::key("desc.liveGestureHUD"),
                        "hand.tap.fill", CVNTheme::emerald()),
             divider(), step});

    if (MultitouchVisualizerModel* touch = this->values().visualizer()) {
        visualizer_ = new MultitouchVisualizerView(*touch);
        addRow(visualizer_);
    }

    addGuide("v2.edgeSlidersTitle", "desc.edgeSliders", "slider.vertical.3", CVNTheme::amber(),
             [&l10n] { return new EdgeSlidersDiagram(l10n); });
    addCard({makeToggle(Flag::leftEdgeBrightness, "v2.edgeLeft", KitText::key("desc.edgeLeft"), "sun.max.fill",
                        CVNTheme::amber()),
             divider(),
             makeToggle(Flag::rightEdgeVolume, "v2.edgeRight", KitText::key("desc.edgeRight"), "speaker.wave.3.fill",
                        CVNTheme::cyan()),
             divider(), makeSlider(PageValues::Slider::edgeWidth, "v2.edgeWidth", 46)});

    addGuide("v3.linearTitle", "desc.linearMouse", "scope", CVNTheme::cyan(), [] { return new LinearMouseDiagram; });
    addCard({makeToggle(Flag::disableAcceleration, "v3.linearToggle", KitText::key("desc.linearMouse"),
                        "computermouse.fill", CVNTheme::cyan()),
             divider(),
             makeToggle(Flag::precisionModifier, "v3.linearPrecision",
                        KitText::fixed(std::string(PageValues::kPrecisionSubtitle)), "target", CVNTheme::indigo())});

    auto* hint = new KitLabel(QString(), 12, FontWeight::regular, KitLabel::Tone::secondary);
    hint->setWrapping(true);
    language().bind(hint, KitText::key("desc.mouseRules"));
    addRow(hint);
    addRules();
}

}  // namespace cvn

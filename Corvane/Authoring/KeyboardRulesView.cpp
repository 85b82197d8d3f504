#include "Corvane/Authoring/KeyboardRulesView.hpp"

#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/FeatureDiagrams.hpp"

namespace cvn {

KeyboardRulesView::KeyboardRulesView(std::unique_ptr<PageValues> values, QWidget* parent)
    : RulePageView(std::move(values), parent) {
    using Flag = PageValues::Flag;
    LanguageManager& l10n = this->values().language();
    addTitle("nav.keyboard");
    addGuide("dashboard.hyperKey", "desc.keyboardGuide", "keyboard.fill", CVNTheme::indigo(),
             [&l10n] { return new HyperKeyDiagram(l10n); });
    addCard({makeToggle(Flag::hyperKey, "dashboard.hyperKey", KitText::key("desc.hyperKey"), "capslock.fill",
                        CVNTheme::indigo()),
             divider(),
             makeToggle(Flag::tapSendsEscape, "keyboard.tapEscape", KitText::key("desc.tapEscape"), "escape",
                        CVNTheme::cyan())});
    addRules();
}

}  // namespace cvn

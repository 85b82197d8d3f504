#pragma once
// What the three rule pages (TrackpadMouseView, KeyboardRulesView, AutomationsView) share: a scroll area with the
// page's column (spacing 18, padded 24), owning the page's twin (Corvane/App/Authoring/PageValues), with the rows
// they are built from — the title, guide cards, cards, switches and sliders bound to the twin's fields, and the
// rule list. Every text follows the interface language; every switch and slider shows the stored value again at
// each of the twin's notices.
#include <QScrollArea>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/App/Authoring/PageValues.hpp"
#include "Corvane/Kit/Bindings.hpp"

class QSlider;
class QVBoxLayout;

namespace cvn {

class FeatureToggleRow;
class GlassCard;
class KitLabel;
class RuleListSection;
class SectionGuideCard;

class RulePageView : public QScrollArea {
    Q_OBJECT

public:
    ~RulePageView() override;

    PageValues& values() const { return *values_; }
    RuleListSection* rules() const { return rules_; }
    FeatureToggleRow* toggleRow(PageValues::Flag flag) const;
    QSlider* slider(PageValues::Slider slider) const;
    KitLabel* sliderLabel(PageValues::Slider slider) const;

protected:
    explicit RulePageView(std::unique_ptr<PageValues> values, QWidget* parent = nullptr);

    // Puts a row at the end of the page's column.
    void addRow(QWidget* row);
    LanguageBinding& language() { return language_; }
    KitLabel* addTitle(const std::string& key);
    SectionGuideCard* addGuide(const std::string& titleKey, const std::string& subtitleKey, const std::string& symbol,
                               QColor accent, std::function<QWidget*()> visual);
    // A card of the page (padding 16, corner radius 14) holding the rows in a column of spacing 10.
    GlassCard* addCard(const std::vector<QWidget*>& rows, int spacing = 10);
    // A switch row bound to the flag; its subtitle a key of the tables, or the text as it stands.
    FeatureToggleRow* makeToggle(PageValues::Flag flag, const std::string& titleKey, KitText subtitle,
                                 const std::string& symbol, QColor accent);
    // The slider's row: its title, the slider in whole steps and the value label of that width.
    QWidget* makeSlider(PageValues::Slider slider, const std::string& titleKey, int labelWidth);
    static QWidget* divider();
    RuleListSection* addRules();
    // What a page shows of its own besides the switches and sliders.
    virtual void refreshPage() {}

private:
    void refresh();

    std::unique_ptr<PageValues> values_;
    LanguageBinding language_;
    QWidget* content_;
    QVBoxLayout* column_;
    RuleListSection* rules_ = nullptr;
    struct ToggleRow {
        PageValues::Flag flag;
        FeatureToggleRow* row;
        std::string titleKey;
    };
    std::vector<ToggleRow> toggles_;
    struct SliderRow {
        PageValues::Slider slider;
        QSlider* control;
        KitLabel* label;
        std::string titleKey;
    };
    std::vector<SliderRow> sliders_;
    ScopedObserver changes_;
};

}  // namespace cvn

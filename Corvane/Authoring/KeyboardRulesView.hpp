#pragma once
// The keyboard page: the Hyper key from Caps Lock and its quick-tap Escape (dimmed while the Hyper key is off), and
// the list of shortcut and typed-sequence rules.
#include "Corvane/Authoring/RulePageView.hpp"

namespace cvn {

class KeyboardRulesView : public RulePageView {
    Q_OBJECT

public:
    // The values of the keyboard page.
    explicit KeyboardRulesView(std::unique_ptr<PageValues> values, QWidget* parent = nullptr);
};

}  // namespace cvn

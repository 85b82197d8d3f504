#include "Corvane/Kit/Bindings.hpp"

#include "Corvane/Kit/KitLabel.hpp"

namespace cvn {

LanguageBinding::LanguageBinding(LanguageManager& manager) : manager_(manager) {
    token_ = manager_.addObserver([this](AppLanguage) { refresh(); });
}

LanguageBinding::~LanguageBinding() { manager_.removeObserver(token_); }

void LanguageBinding::bind(KitLabel* label, KitText text) {
    label->setText(this->text(text));
    if (text.localized) labels_.emplace_back(label, std::move(text.value));
}

QString LanguageBinding::text(const KitText& text) const {
    return QString::fromStdString(text.localized ? manager_.t(text.value) : text.value);
}

void LanguageBinding::refresh() {
    std::erase_if(labels_, [](const auto& bound) { return bound.first.isNull(); });
    for (auto& [label, key] : labels_) label->setText(QString::fromStdString(manager_.t(key)));
}

}  // namespace cvn

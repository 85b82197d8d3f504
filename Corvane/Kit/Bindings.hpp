#pragma once
// What the kit's widgets are bound to: texts in the current language and flags their owner keeps.

#include <QPointer>
#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CVNKit/Configuration/Localization.hpp"

namespace cvn {

class KitLabel;

// A text of the twins (UTF-8) as Qt holds it.
inline QString qtString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
// The same text as a menu item or button shows it: an ampersand stays one ("Capture & Copy"), not a shortcut mark.
inline QString qtLabel(std::string_view text) {
    return qtString(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

// A text that is a key of the string tables, or one shown as written.
struct KitText {
    std::string value;
    bool localized = false;

    static KitText key(std::string key) { return {std::move(key), true}; }
    static KitText fixed(std::string text) { return {std::move(text), false}; }
};

// Gives each bound label its text in the manager's current language, now and at every change of it. A label that
// goes before the binding is left out from then on. The manager must outlive the binding.
class LanguageBinding {
public:
    explicit LanguageBinding(LanguageManager& manager);
    ~LanguageBinding();
    LanguageBinding(const LanguageBinding&) = delete;
    LanguageBinding& operator=(const LanguageBinding&) = delete;

    void bind(KitLabel* label, KitText text);
    QString text(const KitText& text) const;
    LanguageManager& manager() const { return manager_; }

private:
    void refresh();

    LanguageManager& manager_;
    LanguageObserverToken token_;
    std::vector<std::pair<QPointer<KitLabel>, std::string>> labels_;
};

// The two-way binding of a feature flag that the caller owns.
struct BoolBinding {
    std::function<bool()> get;
    std::function<void(bool)> set;
};

}  // namespace cvn

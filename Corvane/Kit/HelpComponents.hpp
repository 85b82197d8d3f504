#pragma once
// Guide cards that open a feature page, the standard on/off row and the pill the diagrams share.

#include <QAbstractButton>
#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/CVNTheme.hpp"

namespace cvn {

class KitLabel;
class SymbolView;

// A switch without a label that shows the bound value at every paint and writes its flip through it.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT

public:
    explicit ToggleSwitch(BoolBinding binding, QWidget* parent = nullptr);
    bool value() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BoolBinding binding_;
    std::optional<bool> shown_;  // the value last drawn
};

// The card at the top of a feature page: symbol and title in the accent colour, an explanation that wraps,
// and an illustration at the right, never closer than 12 to the text.
class SectionGuideCard : public QWidget {
    Q_OBJECT

public:
    SectionGuideCard(const QString& title, const QString& subtitle, const std::string& symbol, QColor accent,
                     const std::function<QWidget*()>& visual, QWidget* parent = nullptr);

    QWidget* textColumn() const { return textColumn_; }
    QWidget* visual() const { return visual_; }
    KitLabel* subtitleLabel() const { return subtitle_; }
    // New texts, in another language.
    void setTexts(const QString& title, const QString& subtitle);

private:
    KitLabel* title_;
    QWidget* textColumn_;
    KitLabel* subtitle_;
    QWidget* visual_;
};

// A feature's on/off line: an optional icon tile that is in the accent colour while on, title, one line of
// explanation, and a switch. It keeps no copy of the flag.
class FeatureToggleRow : public QWidget {
    Q_OBJECT

public:
    FeatureToggleRow(const QString& title, const QString& subtitle, std::optional<std::string> symbol, QColor accent,
                     BoolBinding isOn, QWidget* parent = nullptr);

    // New texts, as after a change of language; the switch takes the title as its name.
    void setTexts(const QString& title, const QString& subtitle);
    QString title() const;

    // The icon tile, absent without a symbol.
    QWidget* tile() const { return tile_; }
    QWidget* textColumn() const { return textColumn_; }
    ToggleSwitch* toggle() const { return toggle_; }
    QColor tileFill() const;
    QColor iconColor() const;

private:
    class Tile;
    BoolBinding isOn_;
    QColor accent_;
    QWidget* tile_ = nullptr;
    SymbolView* icon_ = nullptr;
    QWidget* textColumn_;
    KitLabel* title_;
    KitLabel* subtitle_;
    ToggleSwitch* toggle_;
};

// Symbol, a bold line and a secondary line on a tinted rounded rectangle.
class DiagramPill : public QWidget {
    Q_OBJECT

public:
    DiagramPill(const std::string& icon, KitText topText, KitText bottomText, QColor color, LanguageBinding& language,
                QWidget* parent = nullptr);

    KitLabel* topLabel() const { return top_; }
    KitLabel* bottomLabel() const { return bottom_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    KitLabel* top_;
    KitLabel* bottom_;
};

}  // namespace cvn

#pragma once
// A capsule-shaped button: filled with its accent (the page's primary action), tinted with it (a secondary one), or
// plain grey. It may lead with a symbol or with a dot of a colour (a state at a glance). Checkable pills look
// pressed, tinted in their accent, while checked. The text is also what a screen reader says unless an accessible
// name is set.

#include <QAbstractButton>
#include <QColor>
#include <optional>
#include <string>

#include "Corvane/Kit/CVNTheme.hpp"

namespace cvn {

class PillButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class Style { filled, tinted, plain };

    PillButton(const QString& text, Style style = Style::tinted, QColor accent = CVNTheme::indigo(),
               QWidget* parent = nullptr);

    Style style() const { return style_; }
    QColor accent() const { return accent_; }
    void setAccent(QColor accent);
    // A symbol before the text; empty for none.
    void setSymbol(std::string symbol);
    const std::string& symbol() const { return symbol_; }
    // A dot of that colour before the text; none for no dot.
    void setDot(std::optional<QColor> color);
    std::optional<QColor> dot() const { return dot_; }
    void setTextFont(double points, FontWeight weight, bool monospaced = false);

    QColor fillColor() const;
    QColor textColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kHeight = 28;
    static constexpr int kDotSize = 8;
    static constexpr int kSpacing = 5;  // between the dot or symbol and the text

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    double contentWidth() const;

    Style style_;
    QColor accent_;
    std::string symbol_;
    std::optional<QColor> dot_;
    double points_ = 12;
    FontWeight weight_ = FontWeight::semibold;
    bool monospaced_ = false;
};

}  // namespace cvn

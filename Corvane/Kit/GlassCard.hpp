#pragma once
// The card every page is built from, the key-cap badge and the logo.

#include <QMargins>
#include <QWidget>

#include "Corvane/Kit/CVNTheme.hpp"

class QVBoxLayout;

namespace cvn {

class KitLabel;

// Content padded inside a smooth-cornered surface with a hairline (or, highlighted, a gradient) outline
// and a soft shadow. The shadow is drawn inside the widget's own margins (see shadowMargins).
class GlassCard : public QWidget {
    Q_OBJECT

public:
    GlassCard(double padding, double cornerRadius, bool highlightBorder, QWidget* parent = nullptr);

    // The card takes the content and lays it out inside the padding.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    // A page's card (padding 16, corners 14) holding a column without margins; the column is handed back.
    static GlassCard* withColumn(QVBoxLayout** column, int spacing);

    // Room around the surface for the shadow (blur 10, 4 down).
    static QMargins shadowMargins();
    // The surface in the widget's coordinates.
    QRectF surfaceRect() const;

    bool highlightBorder() const { return highlight_; }
    // The outline of a card whose content comes and goes (the touch card while a finger touches).
    void setHighlightBorder(bool highlight);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double cornerRadius_;
    bool highlight_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
};

// A short label drawn as a key cap; the accent look is indigo throughout.
class KeycapBadge : public QWidget {
    Q_OBJECT

public:
    KeycapBadge(const QString& text, bool accent, QWidget* parent = nullptr);

    bool accent() const { return accent_; }
    QString text() const;
    void setText(const QString& text);
    QColor fillColor() const;
    QColor strokeColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool accent_;
    KitLabel* label_;
};

// The logo: the "BrandLogo" image when the program ships one, else the hand-drawing symbol in the
// brand gradient, in a square of the given side.
class CVNLogoView : public QWidget {
    Q_OBJECT

public:
    explicit CVNLogoView(double size, QWidget* parent = nullptr);

    // Where the program's image assets are looked up (a Qt resource path).
    static constexpr const char* logoResource = ":/images/BrandLogo.png";

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace cvn

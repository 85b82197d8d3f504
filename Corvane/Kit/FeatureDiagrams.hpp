#pragma once
// The ten small static illustrations of the feature pages' guide cards. Localised words follow the
// language manager they are given; every other word and every symbol is fixed.

#include <QWidget>

#include "CVNKit/Configuration/Localization.hpp"
#include "Corvane/Kit/HelpComponents.hpp"

namespace cvn {

// A diagram with localised words: it holds the binding that keeps them in the current language.
class LocalizedDiagram : public QWidget {
    Q_OBJECT

public:
    explicit LocalizedDiagram(LanguageManager& l10n, QWidget* parent = nullptr);

protected:
    LanguageBinding& language() { return language_; }

private:
    LanguageBinding language_;
};

// Trackpad with natural scrolling beside the mouse with the classic direction and smoothing.
class ScrollDirectionDiagram : public LocalizedDiagram {
    Q_OBJECT

public:
    explicit ScrollDirectionDiagram(LanguageManager& l10n, QWidget* parent = nullptr);
};

// Caps Lock turning into the four modifiers, with the quick-tap hint.
class HyperKeyDiagram : public LocalizedDiagram {
    Q_OBJECT

public:
    explicit HyperKeyDiagram(LanguageManager& l10n, QWidget* parent = nullptr);
};

// A screen split into a half and two quarters; always 148 × 74.
class WindowSnapDiagram : public QWidget {
    Q_OBJECT

public:
    explicit WindowSnapDiagram(QWidget* parent = nullptr);
    QSize sizeHint() const override { return minimumSize(); }
    QWidget* halfTile() const { return half_; }
    QWidget* quarterTile(int index) const { return quarters_[index]; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* half_;
    QWidget* quarters_[2];
};

// The copy shortcut, the protected store and the palette shortcut, joined by arrows.
class ClipboardFlowDiagram : public LocalizedDiagram {
    Q_OBJECT

public:
    explicit ClipboardFlowDiagram(LanguageManager& l10n, QWidget* parent = nullptr);
};

// The top-edge drawer with its hover hint, and the radial menu with its shortcut.
class FloatingMenusDiagram : public LocalizedDiagram {
    Q_OBJECT

public:
    explicit FloatingMenusDiagram(LanguageManager& l10n, QWidget* parent = nullptr);
};

// Trigger, condition and action, joined by arrows.
class AutomationFlowDiagram : public LocalizedDiagram {
    Q_OBJECT

public:
    explicit AutomationFlowDiagram(LanguageManager& l10n, QWidget* parent = nullptr);
};

// A screen with a brightness badge at its left edge and a volume badge at its right; always 170 × 64.
class EdgeSlidersDiagram : public LocalizedDiagram {
    Q_OBJECT

public:
    explicit EdgeSlidersDiagram(LanguageManager& l10n, QWidget* parent = nullptr);
    QSize sizeHint() const override { return minimumSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A bar of action symbols above a selected text.
class SelectionBarDiagram : public LocalizedDiagram {
    Q_OBJECT

public:
    explicit SelectionBarDiagram(LanguageManager& l10n, QWidget* parent = nullptr);
};

// A master window beside a stack of two; always 144 × 66.
class AutoTilingDiagram : public LocalizedDiagram {
    Q_OBJECT

public:
    explicit AutoTilingDiagram(LanguageManager& l10n, QWidget* parent = nullptr);
    QSize sizeHint() const override { return minimumSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A straight 1:1 line over a dashed acceleration curve; always 140 × 60.
class LinearMouseDiagram : public QWidget {
    Q_OBJECT

public:
    explicit LinearMouseDiagram(QWidget* parent = nullptr);
    QSize sizeHint() const override { return minimumSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace cvn

#include "Corvane/Kit/FeatureDiagrams.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {

namespace {

QHBoxLayout* row(QWidget* owner, int spacing, QMargins margins = {}) {
    auto* layout = new QHBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

QVBoxLayout* column(QWidget* owner, int spacing, QMargins margins = {}) {
    auto* layout = new QVBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

// The arrow between the steps of a flow.
SymbolView* arrow(FontWeight weight = FontWeight::regular) {
    auto* view = new SymbolView("arrow.right", 10, weight, {});
    view->setSecondary();
    return view;
}

KitLabel* label(LanguageBinding* language, KitText text, double points, FontWeight weight,
                KitLabel::Tone tone = KitLabel::Tone::primary) {
    auto* l = new KitLabel({}, points, weight, tone);
    if (language) language->bind(l, std::move(text));
    else l->setText(QString::fromStdString(text.value));
    return l;
}

// Black behind, a faint white outline.
void paintBackdrop(QPainter& p, QSizeF size, double fill, double stroke) {
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRect(QRectF(QPointF(0.5, 0.5), size - QSizeF(1, 1)), 8);
    p.fillPath(shape, withOpacity(Qt::black, fill));
    p.strokePath(shape, QPen(withOpacity(Qt::white, stroke), 1));
}

// A tinted rounded rectangle with a centred bold label; it fills the space its layout gives it.
class DiagramTile : public QWidget {
public:
    DiagramTile(double radius, QColor color, double fill, double width, KitText text, double points,
                LanguageBinding* language)
        : radius_(radius), color_(color), fill_(fill), width_(width) {
        auto* layout = column(this, 0);
        layout->addWidget(label(language, std::move(text), points, FontWeight::bold), 0, Qt::AlignCenter);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setMinimumSize(1, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double inset = width_ / 2;
        const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius_);
        p.fillPath(shape, withOpacity(color_, fill_));
        QPen pen(color_, width_);
        pen.setJoinStyle(Qt::MiterJoin);
        p.strokePath(shape, pen);
    }

private:
    double radius_;
    QColor color_;
    double fill_;
    double width_;
};

// A widget that paints one shape behind its children.
class Backed : public QWidget {
public:
    using Painter = std::function<void(QPainter&, const QRectF&)>;
    explicit Backed(Painter painter) : painter_(std::move(painter)) { setAttribute(Qt::WA_TranslucentBackground); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        painter_(p, rect());
    }

private:
    Painter painter_;
};

}  // namespace

LocalizedDiagram::LocalizedDiagram(LanguageManager& l10n, QWidget* parent) : QWidget(parent), language_(l10n) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

ScrollDirectionDiagram::ScrollDirectionDiagram(LanguageManager& l10n, QWidget* parent) : LocalizedDiagram(l10n, parent) {
    auto* layout = row(this, 10);
    layout->addWidget(new DiagramPill("rectangle.and.hand.point.up.left.filled", KitText::fixed("Touchpad"),
                                      KitText::key("diag.natural"), CVNTheme::cyan(), language()));
    auto* swap = new SymbolView("arrow.left.arrow.right", 11, FontWeight::bold, {});
    swap->setSecondary();
    layout->addWidget(swap, 0, Qt::AlignVCenter);
    layout->addWidget(new DiagramPill("computermouse.fill", KitText::fixed("Mouse"), KitText::key("diag.classicSmooth"),
                                      CVNTheme::indigo(), language()));
}

HyperKeyDiagram::HyperKeyDiagram(LanguageManager& l10n, QWidget* parent) : LocalizedDiagram(l10n, parent) {
    auto* layout = column(this, 6);
    auto* keys = new QHBoxLayout;
    keys->setSpacing(6);
    keys->addWidget(new KeycapBadge("Caps Lock", true));
    keys->addWidget(arrow(FontWeight::bold), 0, Qt::AlignVCenter);
    keys->addWidget(new KeycapBadge("Super+Ctrl+Alt+Shift", false));
    layout->addLayout(keys);
    auto* hint = label(&language(), KitText::key("diag.hyperHint"), 10, FontWeight::medium);
    hint->setCustomColor(CVNTheme::cyan());
    layout->addWidget(hint, 0, Qt::AlignRight);
}

WindowSnapDiagram::WindowSnapDiagram(QWidget* parent) : QWidget(parent) {
    setFixedSize(148, 74);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = row(this, 4, {6, 6, 6, 6});
    half_ = new DiagramTile(5, CVNTheme::indigo(), 0.35, 1.2, KitText::fixed("1/2"), 10, nullptr);
    layout->addWidget(half_, 1);
    auto* quarters = new QVBoxLayout;
    quarters->setSpacing(4);
    quarters_[0] = new DiagramTile(4, CVNTheme::cyan(), 0.30, 1, KitText::fixed("1/4"), 9, nullptr);
    quarters_[1] = new DiagramTile(4, CVNTheme::emerald(), 0.28, 1, KitText::fixed("1/4"), 9, nullptr);
    quarters->addWidget(quarters_[0], 1);
    quarters->addWidget(quarters_[1], 1);
    layout->addLayout(quarters, 1);
}

void WindowSnapDiagram::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintBackdrop(p, size(), 0.28, 0.15);
}

ClipboardFlowDiagram::ClipboardFlowDiagram(LanguageManager& l10n, QWidget* parent) : LocalizedDiagram(l10n, parent) {
    auto* layout = row(this, 6);
    layout->addWidget(new KeycapBadge("Ctrl+C", false), 0, Qt::AlignVCenter);
    layout->addWidget(arrow(), 0, Qt::AlignVCenter);
    layout->addWidget(new DiagramPill("shield.lefthalf.filled", KitText::fixed("SQLite FTS5"), KitText::key("diag.protected"),
                                      CVNTheme::emerald(), language()));
    layout->addWidget(arrow(), 0, Qt::AlignVCenter);
    layout->addWidget(new KeycapBadge("Alt+Space", true), 0, Qt::AlignVCenter);
}

FloatingMenusDiagram::FloatingMenusDiagram(LanguageManager& l10n, QWidget* parent) : LocalizedDiagram(l10n, parent) {
    auto* layout = row(this, 12);

    auto* notchColumn = new QVBoxLayout;
    notchColumn->setSpacing(3);
    auto* notch = new Backed([](QPainter& p, const QRectF& r) {
        const QRectF capsule = r.adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(CVNTheme::cyan(), 1));
        p.setBrush(withOpacity(CVNTheme::indigo(), 0.35));
        p.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    });
    notch->setFixedSize(68, 18);
    column(notch, 0)->addWidget(label(&language(), KitText::key("diag.topEdge"), 9, FontWeight::bold), 0, Qt::AlignCenter);
    notchColumn->addWidget(notch, 0, Qt::AlignHCenter);
    notchColumn->addWidget(label(&language(), KitText::key("diag.topHover"), 9, FontWeight::regular, KitLabel::Tone::secondary),
                           0, Qt::AlignHCenter);
    layout->addLayout(notchColumn);

    auto* radialColumn = new QVBoxLayout;
    radialColumn->setSpacing(3);
    auto* ring = new Backed([](QPainter& p, const QRectF& r) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QBrush(CVNTheme::brandGradient(r)), 2));
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
    });
    ring->setFixedSize(34, 34);
    column(ring, 0)->addWidget(new SymbolView("circle.grid.cross.fill", 14, FontWeight::regular, CVNTheme::cyan()), 0,
                               Qt::AlignCenter);
    radialColumn->addWidget(ring, 0, Qt::AlignHCenter);
    auto* shortcut = label(nullptr, KitText::fixed("Alt+Shift+R"), 9, FontWeight::regular, KitLabel::Tone::secondary);
    shortcut->setMonospaced(true);
    radialColumn->addWidget(shortcut, 0, Qt::AlignHCenter);
    layout->addLayout(radialColumn);
}

AutomationFlowDiagram::AutomationFlowDiagram(LanguageManager& l10n, QWidget* parent) : LocalizedDiagram(l10n, parent) {
    auto* layout = row(this, 6);
    layout->addWidget(new DiagramPill("bolt.fill", KitText::key("diag.event"), KitText::fixed("App / Wi-Fi / Pil"),
                                      CVNTheme::amber(), language()));
    layout->addWidget(arrow(), 0, Qt::AlignVCenter);
    layout->addWidget(new DiagramPill("arrow.triangle.branch", KitText::key("diag.condition"), KitText::fixed("If / Else"),
                                      CVNTheme::indigo(), language()));
    layout->addWidget(arrow(), 0, Qt::AlignVCenter);
    layout->addWidget(new DiagramPill("play.fill", KitText::key("diag.action"), KitText::fixed("Script / HUD"),
                                      CVNTheme::emerald(), language()));
}

namespace {

QWidget* edgeBadge(const char* symbol, QColor color) {
    auto* badge = new Backed([color](QPainter& p, const QRectF& r) {
        p.fillPath(continuousRoundedRect(r, 6), withOpacity(color, 0.18));
    });
    auto* layout = column(badge, 2, {6, 8, 6, 8});
    layout->addWidget(new SymbolView(symbol, 10, FontWeight::regular, color), 0, Qt::AlignHCenter);
    auto* updown = label(nullptr, KitText::fixed("↕"), 10, FontWeight::bold);
    updown->setCustomColor(color);
    layout->addWidget(updown, 0, Qt::AlignHCenter);
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return badge;
}

}  // namespace

EdgeSlidersDiagram::EdgeSlidersDiagram(LanguageManager& l10n, QWidget* parent) : LocalizedDiagram(l10n, parent) {
    setFixedSize(170, 64);
    auto* layout = row(this, 0, {5, 0, 5, 0});
    layout->addWidget(edgeBadge("sun.max.fill", CVNTheme::amber()), 0, Qt::AlignVCenter);
    layout->addStretch(1);
    auto* captions = new QVBoxLayout;
    captions->setSpacing(0);
    captions->addStretch(1);
    captions->addWidget(label(&language(), KitText::key("diag.leftEdge"), 9, FontWeight::medium, KitLabel::Tone::secondary),
                        0, Qt::AlignHCenter);
    captions->addWidget(label(&language(), KitText::key("diag.rightEdge"), 9, FontWeight::medium, KitLabel::Tone::secondary),
                        0, Qt::AlignHCenter);
    captions->addStretch(1);
    layout->addLayout(captions);
    layout->addStretch(1);
    layout->addWidget(edgeBadge("speaker.wave.3.fill", CVNTheme::cyan()), 0, Qt::AlignVCenter);
}

void EdgeSlidersDiagram::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintBackdrop(p, size(), 0.26, 0.14);
}

SelectionBarDiagram::SelectionBarDiagram(LanguageManager& l10n, QWidget* parent) : LocalizedDiagram(l10n, parent) {
    auto* layout = column(this, 5);
    auto* bar = new Backed([](QPainter& p, const QRectF& r) {
        p.setPen(Qt::NoPen);
        p.setBrush(QBrush(CVNTheme::brandGradient(r)));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    });
    auto* symbols = row(bar, 5, {10, 5, 10, 5});
    for (const char* name : {"doc.on.doc", "magnifyingglass", "character.book.closed", "curlybraces"})
        symbols->addWidget(new SymbolView(name, 10, FontWeight::bold, Qt::white));
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(bar, 0, Qt::AlignHCenter);

    auto* selection = new Backed([](QPainter& p, const QRectF& r) {
        p.fillPath(continuousRoundedRect(r, 4), withOpacity(CVNTheme::indigo(), 0.30));
    });
    column(selection, 0, {8, 2, 8, 2})->addWidget(label(&language(), KitText::key("diag.selectedText"), 10, FontWeight::medium));
    selection->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(selection, 0, Qt::AlignHCenter);
}

AutoTilingDiagram::AutoTilingDiagram(LanguageManager& l10n, QWidget* parent) : LocalizedDiagram(l10n, parent) {
    setFixedSize(144, 66);
    auto* layout = row(this, 4, {5, 5, 5, 5});
    auto* master = new DiagramTile(5, CVNTheme::indigo(), 0.32, 1.2, KitText::key("diag.master"), 9, &language());
    master->setFixedSize(72, 56);
    layout->addWidget(master);
    auto* stack = new QWidget;
    stack->setFixedSize(58, 56);
    auto* stackLayout = column(stack, 4);
    for (QColor color : {CVNTheme::cyan(), CVNTheme::emerald()}) {
        auto* tile = new DiagramTile(4, color, 0.28, 1, KitText::key("diag.stack"), 8, &language());
        tile->setFixedSize(58, 26);
        stackLayout->addWidget(tile);
    }
    layout->addWidget(stack);
}

void AutoTilingDiagram::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRoundedRect(rect(), 8), withOpacity(Qt::black, 0.24));
}

LinearMouseDiagram::LinearMouseDiagram(QWidget* parent) : QWidget(parent) {
    setFixedSize(140, 60);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = column(this, 0, {6, 6, 6, 6});
    auto* title = label(nullptr, KitText::fixed("1:1 Linear"), 8.5, FontWeight::bold);
    title->setMonospaced(true);
    title->setCustomColor(CVNTheme::cyan());
    layout->addWidget(title, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
}

void LinearMouseDiagram::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintBackdrop(p, size(), 0.26, 0.14);
    const double w = width(), h = height();
    QPainterPath curve(QPointF(10, h - 10));
    curve.quadTo(QPointF(0.72 * w, h - 12), QPointF(w - 10, 10));
    QPen dashed(withOpacity(CVNTheme::grey(), 0.55), 1.5, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt counts dashes in line widths.
    dashed.setDashPattern({4 / 1.5, 3 / 1.5});
    dashed.setMiterLimit(10);
    p.strokePath(curve, dashed);
    QPainterPath line(QPointF(10, h - 10));
    line.lineTo(w - 10, 10);
    QPen solid(CVNTheme::cyan(), 2.2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    p.strokePath(line, solid);
}

}  // namespace cvn

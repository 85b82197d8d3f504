#include "Corvane/Authoring/MultitouchVisualizerView.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "Corvane/App/Authoring/MultitouchVisualizerModel.hpp"
#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {

// The fingers of the latest frame over the grid, drawn afresh at every paint.
class MultitouchVisualizerView::Canvas : public QWidget {
public:
    explicit Canvas(MultitouchVisualizerModel& model) : model_(model) {
        setFixedHeight(static_cast<int>(ContactGlyph::kCanvasHeight));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName("Touch canvas");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Size size{double(width()), double(height())};
        const bool dark = colorSchemeOf(*this) == ColorScheme::dark;
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(Qt::black, dark ? ContactGlyph::kDarkBackgroundOpacity
                                               : ContactGlyph::kLightBackgroundOpacity));
        p.drawPath(continuousRoundedRect(QRectF(rect()), ContactGlyph::kCanvasCornerRadius));
        p.setPen(QPen(withOpacity(Qt::white, 0.05), 1));
        for (const auto& [from, to] : ContactGlyph::gridLines(size))
            p.drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
        const QFont label = kitFont(10, FontWeight::bold, true);
        for (const ContactGlyph& glyph : model_.glyphs(size)) {
            const QPointF centre(glyph.centre.x, glyph.centre.y);
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(CVNTheme::cyan(), 0.22));
            p.drawEllipse(centre, glyph.haloRadius, glyph.haloRadius);
            p.setBrush(withOpacity(CVNTheme::indigo(), 0.75));
            p.drawEllipse(centre, glyph.radius, glyph.radius);
            p.setPen(QPen(CVNTheme::cyan(), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(centre, glyph.radius, glyph.radius);
            if (glyph.motionEnd) p.drawLine(centre, QPointF(glyph.motionEnd->x, glyph.motionEnd->y));
            p.setPen(Qt::white);
            p.setFont(label);
            p.drawText(QRectF(centre.x() - 40, centre.y() - 10, 80, 20), Qt::AlignCenter, qtString(glyph.label));
        }
    }

private:
    MultitouchVisualizerModel& model_;
};

MultitouchVisualizerView::MultitouchVisualizerView(MultitouchVisualizerModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = nullptr;
    card_ = GlassCard::withColumn(&column, 12);
    outer->addWidget(card_);

    auto* header = new QHBoxLayout;
    header->addWidget(new SymbolView(std::string(MultitouchVisualizerModel::kTitleSymbol), 14, FontWeight::semibold,
                                     CVNTheme::indigo()));
    title_ = new KitLabel(QString(), 14, FontWeight::semibold);
    header->addWidget(title_);
    header->addStretch(1);
    badge_ = new KeycapBadge(QString(), true);
    status_ = new KitLabel(QString(), 11, FontWeight::medium, KitLabel::Tone::secondary);
    header->addWidget(badge_);
    header->addWidget(status_);
    column->addLayout(header);

    canvas_ = new Canvas(model_);
    column->addWidget(canvas_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    simulate_ = new KitLabel(QString(), 11, FontWeight::medium, KitLabel::Tone::secondary);
    buttons->addWidget(simulate_);
    for (std::size_t i = 0; i < MultitouchVisualizerModel::kSimulateButtons.size(); ++i) {
        const QString label = qtString(MultitouchVisualizerModel::kSimulateButtons[i].label);
        auto* button = new QPushButton(label);
        button->setAccessibleName("Simulate " + label);
        button->setFont(kitFont(11, FontWeight::medium));
        connect(button, &QPushButton::clicked, this, [this, i] { model_.simulate(i); });
        buttons->addWidget(button);
        buttons_.push_back(button);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);

    changes_ = model_.observeChanges([this] { refresh(); });
    refresh();
}

void MultitouchVisualizerView::refresh() {
    title_->setText(qtString(model_.title()));
    simulate_->setText(qtString(model_.simulateText()));
    const MultitouchVisualizerModel::Status status = model_.status();
    const bool gesture = status.kind == MultitouchVisualizerModel::StatusKind::gesture;
    badge_->setVisible(gesture);
    status_->setVisible(!gesture);
    if (gesture) {
        badge_->setText(qtString(status.text));
        badge_->setAccessibleName("Last gesture: " + qtString(status.text));
    } else {
        status_->setText(qtString(status.text));
        if (status.kind == MultitouchVisualizerModel::StatusKind::sensorReady)
            status_->setCustomColor(CVNTheme::emerald());
        else
            status_->setCustomColor(CVNTheme::secondaryLabel(colorSchemeOf(*this)));
    }
    card_->setHighlightBorder(model_.isHighlighted());
    canvas_->update();
}

}  // namespace cvn

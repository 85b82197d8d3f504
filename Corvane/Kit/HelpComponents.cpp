#include "Corvane/Kit/HelpComponents.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {

namespace {

// The switch reads as a check box, checked while its value is on: a plain button would tell a screen reader
// nothing of the state, since the value lives in the binding and not in the button's own check state.
class ToggleSwitchAccessible final : public QAccessibleWidget {
public:
    explicit ToggleSwitchAccessible(ToggleSwitch* toggle) : QAccessibleWidget(toggle, QAccessible::CheckBox) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = static_cast<ToggleSwitch*>(widget())->value();
        return state;
    }
    QStringList actionNames() const override { return {toggleAction(), pressAction()}; }
    void doAction(const QString& name) override {
        if (name == toggleAction() || name == pressAction()) static_cast<ToggleSwitch*>(widget())->click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* toggleSwitchAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String(ToggleSwitch::staticMetaObject.className())) return nullptr;
    return new ToggleSwitchAccessible(static_cast<ToggleSwitch*>(object));
}

}  // namespace

ToggleSwitch::ToggleSwitch(BoolBinding binding, QWidget* parent) : QAbstractButton(parent), binding_(std::move(binding)) {
    [[maybe_unused]] static const bool installed = (QAccessible::installFactory(toggleSwitchAccessible), true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (binding_.set) binding_.set(!value());
        // The owner draws from the same binding.
        if (parentWidget()) parentWidget()->update();
        update();
    });
}

bool ToggleSwitch::value() const { return binding_.get && binding_.get(); }

QSize ToggleSwitch::sizeHint() const { return {38, 22}; }

void ToggleSwitch::paintEvent(QPaintEvent*) {
    // The value may change behind the switch (the binding's owner): told to screen readers when it is drawn.
    if (const bool now = value(); shown_ != now) {
        const bool first = !shown_.has_value();
        shown_ = now;
        if (!first) {
            QAccessible::State changed;
            changed.checked = true;
            QAccessibleStateChangeEvent event(this, changed);
            QAccessible::updateAccessibility(&event);
        }
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = value();
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double r = track.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(on ? CVNTheme::indigo() : withOpacity(CVNTheme::grey(), 0.45));
    p.drawRoundedRect(track, r, r);
    const double knob = track.height() - 4;
    const double x = on ? track.right() - 2 - knob : track.left() + 2;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withOpacity(CVNTheme::indigo(), 0.5), 1.5));
        p.drawRoundedRect(track.adjusted(-0.5, -0.5, 0.5, 0.5), r, r);
    }
}

SectionGuideCard::SectionGuideCard(const QString& title, const QString& subtitle, const std::string& symbol,
                                   QColor accent, const std::function<QWidget*()>& visual, QWidget* parent)
    : QWidget(parent) {
    auto* card = new GlassCard(14, 14, true);
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(16);

    textColumn_ = new QWidget;
    auto* column = new QVBoxLayout(textColumn_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(new SymbolView(symbol, 14, FontWeight::bold, accent));
    title_ = new KitLabel(title, 14, FontWeight::bold);
    title_->setCustomColor(accent);
    heading->addWidget(title_);
    heading->addStretch(1);
    column->addLayout(heading);
    subtitle_ = new KitLabel(subtitle, 12, FontWeight::regular, KitLabel::Tone::secondary);
    subtitle_->setWrapping(true);
    column->addWidget(subtitle_);
    textColumn_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    rowLayout->addWidget(textColumn_, 1, Qt::AlignVCenter);
    // The flexible space, at least 12 wide; the row's spacing stands on both sides of it.
    rowLayout->addSpacerItem(new QSpacerItem(12, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    visual_ = visual ? visual() : nullptr;
    if (visual_) rowLayout->addWidget(visual_, 0, Qt::AlignVCenter);
    card->setContent(row);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
}

void SectionGuideCard::setTexts(const QString& title, const QString& subtitle) {
    title_->setText(title);
    subtitle_->setText(subtitle);
}

class FeatureToggleRow::Tile : public QWidget {
public:
    explicit Tile(FeatureToggleRow& row) : row_(row) { setFixedSize(28, 28); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(continuousRoundedRect(rect(), 8), row_.tileFill());
    }

private:
    FeatureToggleRow& row_;
};

FeatureToggleRow::FeatureToggleRow(const QString& title, const QString& subtitle, std::optional<std::string> symbol,
                                   QColor accent, BoolBinding isOn, QWidget* parent)
    : QWidget(parent), isOn_(std::move(isOn)), accent_(accent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 3, 0, 3);
    layout->setSpacing(12);
    if (symbol) {
        tile_ = new Tile(*this);
        auto* tileLayout = new QHBoxLayout(tile_);
        tileLayout->setContentsMargins(0, 0, 0, 0);
        icon_ = new SymbolView(*symbol, 13, FontWeight::semibold, {});
        // Read at every paint: the flag may change elsewhere, and the row may join a page of the other scheme.
        icon_->setColorSource([this] { return iconColor(); });
        tileLayout->addWidget(icon_, 0, Qt::AlignCenter);
        layout->addWidget(tile_, 0, Qt::AlignVCenter);
    }
    textColumn_ = new QWidget;
    auto* column = new QVBoxLayout(textColumn_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    title_ = new KitLabel(title, 13, FontWeight::semibold);
    column->addWidget(title_);
    subtitle_ = new KitLabel(subtitle, 11, FontWeight::regular, KitLabel::Tone::secondary);
    subtitle_->setWrapping(true);
    column->addWidget(subtitle_);
    layout->addWidget(textColumn_, 1, Qt::AlignVCenter);
    layout->addSpacerItem(new QSpacerItem(12, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    toggle_ = new ToggleSwitch({isOn_.get, [this](bool v) {
                                    if (isOn_.set) isOn_.set(v);
                                    if (tile_) tile_->update();
                                }});
    // The switch has no label of its own: a screen reader says the row's title.
    toggle_->setAccessibleName(title);
    layout->addWidget(toggle_, 0, Qt::AlignVCenter);
}

void FeatureToggleRow::setTexts(const QString& title, const QString& subtitle) {
    if (title_->text() != title) title_->setText(title);
    if (subtitle_->text() != subtitle) subtitle_->setText(subtitle);
    toggle_->setAccessibleName(title);
    toggle_->update();
    update();
}

QString FeatureToggleRow::title() const {
    return title_->text();
}

QColor FeatureToggleRow::tileFill() const {
    const bool on = isOn_.get && isOn_.get();
    return withOpacity(on ? accent_ : CVNTheme::grey(), 0.14);
}

QColor FeatureToggleRow::iconColor() const {
    const bool on = isOn_.get && isOn_.get();
    return on ? accent_ : CVNTheme::secondaryLabel(colorSchemeOf(*this));
}

DiagramPill::DiagramPill(const std::string& icon, KitText topText, KitText bottomText, QColor color,
                         LanguageBinding& language, QWidget* parent)
    : QWidget(parent), color_(color) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(9, 6, 9, 6);
    row->setSpacing(6);
    row->addWidget(new SymbolView(icon, 11, FontWeight::semibold, color), 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    top_ = new KitLabel({}, 10, FontWeight::bold);
    bottom_ = new KitLabel({}, 9, FontWeight::regular, KitLabel::Tone::secondary);
    language.bind(top_, std::move(topText));
    language.bind(bottom_, std::move(bottomText));
    column->addWidget(top_, 0, Qt::AlignLeft);
    column->addWidget(bottom_, 0, Qt::AlignLeft);
    row->addLayout(column);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

void DiagramPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
    p.fillPath(shape, withOpacity(color_, 0.12));
    p.strokePath(shape, QPen(withOpacity(color_, 0.35), 1));
}

}  // namespace cvn

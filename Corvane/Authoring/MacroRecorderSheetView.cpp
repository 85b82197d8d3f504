#include "Corvane/Authoring/MacroRecorderSheetView.hpp"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "Corvane/App/Authoring/WatchMeFlow.hpp"
#include "Corvane/Kit/AdaptiveGridLayout.hpp"
#include "Corvane/Authoring/RecordingKeys.hpp"
#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/ProminentButton.hpp"
#include "Corvane/Kit/SegmentedControl.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {
namespace {

constexpr int kPadding = 22, kSpacing = 18;
// The room is tight at 430 high with two cards and three rows of quick actions: the line under the header and the
// cards sit a little closer than the outer spacing, and the action card is a little tighter inside.
constexpr int kHeaderGap = 14, kStepGap = 14, kActionCardPadding = 14, kActionCardSpacing = 8;
constexpr int kQuickActionColumn = 150, kQuickActionSpacing = 8;

// A line across the sheet in the scheme's border colour.
class Hairline : public QWidget {
public:
    Hairline() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), CVNTheme::borderColor(colorSchemeOf(*this)));
    }
};

// A filled circle 10 across: the step's mark.
class Dot : public QWidget {
public:
    explicit Dot(QColor color) : color_(color) { setFixedSize(10, 10); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor color_;
};

// The close symbol in the secondary colour, a plain button.
class SymbolButton : public QAbstractButton {
public:
    SymbolButton(std::string symbol, double points) : symbol_(std::move(symbol)), points_(points) {
        const int side = SymbolIcons::side(points_) + 4;
        setFixedSize(side, side);
        setCursor(Qt::PointingHandCursor);
        // Cancel does the same from the keyboard, so the symbol takes no focus (and draws no ring on opening).
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor color = CVNTheme::secondaryLabel(colorSchemeOf(*this));
        if (isDown()) color = withOpacity(color, 0.6);
        SymbolIcons::paint(p, QRectF(rect()).adjusted(2, 2, -2, -2), symbol_, QBrush(color), FontWeight::semibold);
    }

private:
    std::string symbol_;
    double points_;
};

// One quick action: its symbol in cyan and its title on one line, on a faint rounded tile.
class QuickActionButton : public QAbstractButton {
public:
    static constexpr double kTitlePoints = 11, kSymbolPoints = 12;
    static constexpr double kPaddingX = 10, kPaddingY = 5, kGap = 6, kRadius = 8;

    QuickActionButton(const QString& title, std::string symbol) : symbol_(std::move(symbol)) {
        setText(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(kitFont(kTitlePoints, FontWeight::semibold));
        const double side = SymbolIcons::side(kSymbolPoints);
        const double width = kPaddingX * 2 + side + kGap + metrics.horizontalAdvance(text());
        const double height = kPaddingY * 2 + std::max<double>(side, metrics.height());
        return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
    }
    QSize minimumSizeHint() const override { return {kQuickActionColumn / 2, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorSchemeOf(*this);
        // A white veil reads on the dark glass; on the light one the same faint tile is a dark veil.
        QColor fill = scheme == ColorScheme::dark ? withOpacity(Qt::white, 0.08) : withOpacity(Qt::black, 0.05);
        if (isDown()) fill = withOpacity(CVNTheme::cyan(), 0.2);
        const QPainterPath tile = continuousRoundedRect(QRectF(rect()), kRadius);
        p.fillPath(tile, fill);
        if (hasFocus())
            p.strokePath(continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius),
                         QPen(withOpacity(CVNTheme::cyan(), 0.8), 1));
        const double side = SymbolIcons::side(kSymbolPoints);
        const QRectF symbolBox(kPaddingX, (height() - side) / 2, side, side);
        SymbolIcons::paint(p, symbolBox, symbol_, QBrush(CVNTheme::cyan()), FontWeight::semibold);
        const QFont font = kitFont(kTitlePoints, FontWeight::semibold);
        p.setFont(font);
        p.setPen(CVNTheme::primaryLabel(scheme));
        const QRectF textBox(symbolBox.right() + kGap, 0, width() - symbolBox.right() - kGap - kPaddingX, height());
        p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(font).elidedText(text(), Qt::ElideRight, textBox.width()));
    }

private:
    std::string symbol_;
};

QHBoxLayout* row(int spacing = 8) {
    auto* made = new QHBoxLayout;
    made->setContentsMargins(0, 0, 0, 0);
    made->setSpacing(spacing);
    return made;
}

QVBoxLayout* column(QWidget* owner, int spacing) {
    auto* made = new QVBoxLayout(owner);
    made->setContentsMargins(0, 0, 0, 0);
    made->setSpacing(spacing);
    return made;
}

GlassCard* card(QWidget* content, double padding, bool highlight) {
    auto* made = new GlassCard(padding, 14, highlight);
    made->setContent(content);
    return made;
}

// The widget within the shadow's side margins, where the cards' surfaces begin.
QWidget* inset(QWidget* widget, const QMargins& shadow) {
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(shadow.left(), 0, shadow.right(), 0);
    line->addWidget(widget);
    return holder;
}

// A step of one card at the top of the room the steps share.
QWidget* cardPage(GlassCard* card) {
    auto* page = new QWidget;
    QVBoxLayout* lines = column(page, 0);
    lines->addWidget(card);
    lines->addStretch(1);
    return page;
}

// The row "Captured Trigger … [badge]", in step 2 and step 3 alike.
QHBoxLayout* capturedRow(KitLabel*& label, KeycapBadge*& badge, bool accent) {
    QHBoxLayout* line = row(8);
    label = new KitLabel(QString(), 12, FontWeight::semibold, KitLabel::Tone::secondary);
    line->addWidget(label);
    line->addStretch(1);
    badge = new KeycapBadge(QString(), accent);
    line->addWidget(badge);
    return line;
}

QPushButton* borderedButton(const char* objectName) {
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    button->setFont(kitFont(13));
    return button;
}

void showText(QLineEdit* field, const QString& text) {
    if (field->text() != text) field->setText(text);
}

}  // namespace

// --- the pulse ---

WatchMePulse::WatchMePulse(QWidget* parent) : QWidget(parent), animation_(new QPropertyAnimation(this, "scale", this)) {
    // Room for the largest scale, so the symbol never touches the edge.
    const int side = static_cast<int>(std::ceil(SymbolIcons::side(kPoints) * kLarge)) + 2;
    setFixedSize(side, side);
    animation_->setStartValue(kSmall);
    animation_->setEndValue(kLarge);
    animation_->setDuration(kDurationMs);
    animation_->setEasingCurve(QEasingCurve::InOutSine);
    // Back and forth for ever: each run ends by turning round.
    connect(animation_, &QPropertyAnimation::finished, this, [this] {
        animation_->setDirection(animation_->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                         : QAbstractAnimation::Forward);
        animation_->start();
    });
}

void WatchMePulse::setScale(double scale) {
    scale_ = scale;
    update();
}

void WatchMePulse::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = SymbolIcons::side(kPoints) * scale_;
    const QRectF box(QPointF(width() / 2.0 - side / 2, height() / 2.0 - side / 2), QSizeF(side, side));
    SymbolIcons::paint(p, box, WatchMeFlow::kHeaderSymbol, QBrush(CVNTheme::brandGradient(box)),
                       FontWeight::semibold);
}

void WatchMePulse::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (animation_->state() != QAbstractAnimation::Running) animation_->start();
}

void WatchMePulse::hideEvent(QHideEvent* event) {
    animation_->stop();
    QWidget::hideEvent(event);
}

// --- the sheet ---

MacroRecorderSheetView::MacroRecorderSheetView(AppState& state, QWidget* parent)
    : QDialog(parent), flow_(std::make_unique<WatchMeFlow>(state, [this] { reject(); })) {
    setObjectName("macroRecorderSheet");
    setWindowModality(Qt::WindowModal);
    setModal(true);
    // The main window's light or dark palette, now and when it changes.
    setAttribute(Qt::WA_WindowPropagation);
    setFixedSize(WatchMeFlow::kWidth, WatchMeFlow::kHeight);
    setSizeGripEnabled(false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    content_ = new QWidget;
    outer->addWidget(content_);
    // The cards' shadows lie in the sheet's padding, so their surfaces line up with the header and the footer.
    const QMargins shadow = GlassCard::shadowMargins();
    QVBoxLayout* stack = column(content_, 0);
    stack->setContentsMargins(kPadding - shadow.left(), kPadding, kPadding - shadow.right(), kPadding);
    stack->addWidget(inset(buildHeader(), shadow));
    stack->addSpacing(kHeaderGap);
    stack->addWidget(inset(new Hairline, shadow));
    stack->addSpacing(kStepGap - shadow.top());
    steps_ = new QStackedWidget;
    steps_->setObjectName("steps");
    steps_->addWidget(buildTriggerStep());
    steps_->addWidget(buildActionStep());
    steps_->addWidget(buildReviewStep());
    stack->addWidget(steps_);
    stack->addStretch(1);
    // The last card's shadow keeps it apart from the footer.
    stack->addSpacing(std::max(0, kStepGap - shadow.bottom()));
    stack->addWidget(inset(buildFooter(), shadow));

    // No button of the sheet is its default: Return presses none.
    for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
    changes_ = flow_->observeChanges([this] { refresh(); });
    refresh();
}

MacroRecorderSheetView::~MacroRecorderSheetView() {
    changes_.reset();
    flow_->disappear();
    // The content calls into the twin: it goes first.
    delete content_;
}

QWidget* MacroRecorderSheetView::buildHeader() {
    auto* header = new QWidget;
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    pulse_ = new WatchMePulse;
    pulse_->setObjectName("pulse");
    line->addWidget(pulse_);
    auto* texts = new QWidget;
    QVBoxLayout* lines = column(texts, 3);
    title_ = new KitLabel(QString(), 18, FontWeight::bold);
    title_->setObjectName("sheetTitle");
    lines->addWidget(title_);
    subtitle_ = new KitLabel(QString(), 12, FontWeight::regular, KitLabel::Tone::secondary);
    subtitle_->setObjectName("sheetSubtitle");
    subtitle_->setWrapping(true);
    lines->addWidget(subtitle_);
    line->addWidget(texts, 1);
    close_ = new SymbolButton(std::string(WatchMeFlow::kCloseSymbol), 18);
    close_->setObjectName("close");
    connect(close_, &QAbstractButton::clicked, this, [this] { flow_->cancel(); });
    line->addWidget(close_, 0, Qt::AlignTop);
    return header;
}

QWidget* MacroRecorderSheetView::buildTriggerStep() {
    auto* content = new QWidget;
    QVBoxLayout* lines = column(content, 14);
    QHBoxLayout* heading = row(8);
    heading->addStretch(1);
    heading->addWidget(new Dot(QColor(0xFF, 0x3B, 0x30)));
    triggerTitle_ = new KitLabel(QString(), 15, FontWeight::bold);
    triggerTitle_->setObjectName("triggerStepTitle");
    heading->addWidget(triggerTitle_);
    heading->addStretch(1);
    lines->addLayout(heading);
    triggerHint_ = new KitLabel(QString(), 12, FontWeight::regular, KitLabel::Tone::secondary);
    triggerHint_->setWrapping(true);
    triggerHint_->setAlignment(Qt::AlignHCenter);
    lines->addWidget(triggerHint_);
    lines->addWidget(new Hairline);
    QHBoxLayout* examples = row(8);
    examples->addStretch(1);
    const auto& triggers = WatchMeFlow::exampleTriggers();
    for (std::size_t i = 0; i < triggers.size(); ++i) {
        auto* button = new QPushButton(qtString(triggers[i].label));
        button->setObjectName(QString("example%1").arg(i));
        button->setFont(kitFont(11));
        button->setAccessibleName(button->text());
        connect(button, &QPushButton::clicked, this, [this, i] { flow_->chooseExampleTrigger(i); });
        examples->addWidget(button);
        examples_.push_back(button);
    }
    examples->addStretch(1);
    lines->addLayout(examples);
    return cardPage(card(content, 18, true));
}

QWidget* MacroRecorderSheetView::buildActionStep() {
    auto* page = new QWidget;
    // The two cards' shadows already part them further than the 14 between them.
    QVBoxLayout* lines = column(page, 0);

    auto* captured = new QWidget;
    KitLabel* label = nullptr;
    auto* capturedLine = capturedRow(label, actionStepTrigger_, true);
    capturedTriggerLabels_.push_back(label);
    actionStepTrigger_->setObjectName("capturedTrigger");
    column(captured, 0)->addLayout(capturedLine);
    lines->addWidget(card(captured, 12, false));

    auto* choose = new QWidget;
    QVBoxLayout* chooseLines = column(choose, kActionCardSpacing);
    QHBoxLayout* heading = row(8);
    heading->addWidget(new Dot(CVNTheme::cyan()));
    actionTitle_ = new KitLabel(QString(), 14, FontWeight::bold);
    actionTitle_->setObjectName("actionStepTitle");
    heading->addWidget(actionTitle_);
    heading->addStretch(1);
    chooseLines->addLayout(heading);
    actionHint_ = new KitLabel(QString(), 12, FontWeight::regular, KitLabel::Tone::secondary);
    actionHint_->setWrapping(true);
    chooseLines->addWidget(actionHint_);
    grid_ = new QWidget;
    grid_->setObjectName("quickActions");
    auto* grid = new AdaptiveGridLayout(kQuickActionColumn, kQuickActionSpacing, grid_);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto& actions = WatchMeFlow::quickActions();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        auto* button = new QuickActionButton(qtString(actions[i].title), std::string(actions[i].symbol));
        button->setObjectName(QString("quickAction%1").arg(i));
        connect(button, &QAbstractButton::clicked, this, [this, i] { flow_->chooseQuickAction(i); });
        grid->addWidget(button);
        quickActions_.push_back(button);
    }
    chooseLines->addWidget(grid_);
    actionCard_ = card(choose, kActionCardPadding, true);
    lines->addWidget(actionCard_);
    lines->addStretch(1);
    return page;
}

QWidget* MacroRecorderSheetView::buildReviewStep() {
    auto* content = new QWidget;
    QVBoxLayout* lines = column(content, 12);
    KitLabel* label = nullptr;
    lines->addLayout(capturedRow(label, reviewTrigger_, true));
    capturedTriggerLabels_.push_back(label);
    reviewTrigger_->setObjectName("reviewTrigger");
    lines->addLayout(capturedRow(capturedActionLabel_, reviewAction_, false));
    reviewAction_->setObjectName("reviewAction");
    lines->addWidget(new Hairline);
    name_ = new QLineEdit;
    name_->setObjectName("ruleName");
    name_->setFont(kitFont(13));
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { flow_->editName(text.toStdString()); });
    lines->addWidget(name_);
    scope_ = new SegmentedControl({QString(), QString()});
    scope_->setObjectName("scope");
    connect(scope_, &SegmentedControl::segmentChosen, this, [this](int index) { flow_->chooseScope(index == 1); });
    lines->addWidget(scope_);
    return cardPage(card(content, 16, true));
}

QWidget* MacroRecorderSheetView::buildFooter() {
    auto* footer = new QWidget;
    auto* line = new QHBoxLayout(footer);
    line->setContentsMargins(0, 0, 0, 0);
    cancel_ = borderedButton("cancel");
    connect(cancel_, &QPushButton::clicked, this, [this] { flow_->cancel(); });
    line->addWidget(cancel_);
    startOver_ = borderedButton("startOver");
    connect(startOver_, &QPushButton::clicked, this, [this] { flow_->startRecording(); });
    line->addWidget(startOver_);
    line->addStretch(1);
    save_ = new ProminentButton;
    save_->setObjectName("save");
    connect(save_, &QPushButton::clicked, this, [this] { flow_->save(); });
    line->addWidget(save_);
    return footer;
}

// 18 points where the title fits on its line, smaller down to 14 where a font or a language makes it longer.
void MacroRecorderSheetView::fitTitle() {
    const int room = WatchMeFlow::kWidth - 2 * kPadding - pulse_->width() - close_->width() - 2 * 12;
    double points = 18;
    while (points > 14 && QFontMetricsF(kitFont(points, FontWeight::bold)).horizontalAdvance(title_->text()) > room)
        points -= 0.5;
    title_->setFont(kitFont(points, FontWeight::bold));
}

int MacroRecorderSheetView::shownStep() const {
    return steps_->currentIndex();
}

void MacroRecorderSheetView::refresh() {
    const QString title = qtString(flow_->title());
    setWindowTitle(title);
    title_->setText(title);
    fitTitle();
    subtitle_->setText(qtString(flow_->subtitle()));
    close_->setAccessibleName(qtString(flow_->closeName()));
    close_->setToolTip(close_->accessibleName());

    const WatchMeFlow::Step step = flow_->step();
    steps_->setCurrentIndex(static_cast<int>(step));
    triggerTitle_->setText(qtString(flow_->triggerStepTitle()));
    triggerHint_->setText(qtString(flow_->triggerStepHint()));
    for (KitLabel* label : capturedTriggerLabels_) label->setText(qtString(flow_->capturedTriggerLabel()));
    const QString trigger = qtString(flow_->capturedTriggerText());
    for (KeycapBadge* badge : {actionStepTrigger_, reviewTrigger_}) {
        badge->setText(trigger);
        badge->setAccessibleName(qtString(flow_->capturedTriggerLabel()) + ": " + trigger);
    }
    actionTitle_->setText(qtString(flow_->actionStepTitle()));
    actionHint_->setText(qtString(flow_->actionStepHint()));
    capturedActionLabel_->setText(qtString(flow_->capturedActionLabel()));
    const QString action = qtString(flow_->capturedActionText());
    reviewAction_->setText(action);
    reviewAction_->setAccessibleName(qtString(flow_->capturedActionLabel()) + ": " + action);

    const QString placeholder = qtString(flow_->namePlaceholder());
    name_->setPlaceholderText(placeholder);
    name_->setAccessibleName(placeholder);
    showText(name_, qtString(flow_->customName()));
    QStringList segments;
    for (const std::string& segment : flow_->scopeSegments()) segments << qtString(segment);
    if (scope_->segment(0)->text() != segments.value(0) || scope_->segment(1)->text() != segments.value(1))
        scope_->setSegmentTexts(segments);
    scope_->setAccessibleName(qtString(flow_->scopeLabel()));
    scope_->setCurrentIndex(flow_->scopeToFrontApp() ? 1 : 0);

    for (auto [button, text] : {std::pair{cancel_, flow_->cancelText()}, std::pair{startOver_, flow_->startOverText()},
                                std::pair{static_cast<QPushButton*>(save_), flow_->saveText()}}) {
        button->setText(qtString(text));
        button->setAccessibleName(button->text());
    }
    startOver_->setVisible(flow_->showsStartOver());
    save_->setVisible(flow_->showsSave());
}

void MacroRecorderSheetView::done(int result) {
    flow_->disappear();
    QDialog::done(result);
}

bool MacroRecorderSheetView::event(QEvent* e) {
    if (RecordingKeys::take(e, flow_->isRecording(), [this](QKeyEvent* key) { keyPressEvent(key); })) return true;
    return QDialog::event(e);
}

void MacroRecorderSheetView::keyPressEvent(QKeyEvent* e) {
    if (flow_->isRecording()) {
        // A bare Escape is Cancel even where no key position is known.
        if (e->key() == Qt::Key_Escape && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
            flow_->cancel();
        else
            flow_->handleNativeKey(RecordingKeys::nativePress(*e));
        e->accept();
        return;
    }
    // There is no default button: Return ends the name's editing and closes nothing.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void MacroRecorderSheetView::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    flow_->appear();
}

void MacroRecorderSheetView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), CVNTheme::canvasBackground(colorSchemeOf(*this)));
}

}  // namespace cvn

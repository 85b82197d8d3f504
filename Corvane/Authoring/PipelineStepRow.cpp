#include "Corvane/Authoring/PipelineStepRow.hpp"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "Corvane/Authoring/StepInlineEditor.hpp"
#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/HelpComponents.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {
namespace {

constexpr int kButtonSide = 22;
constexpr int kButtonSymbol = 14;

// A one-line text that ends in "…" where the row is too narrow for it, whole in its tooltip.
class SummaryLabel : public KitLabel {
public:
    SummaryLabel() : KitLabel(QString(), 12, FontWeight::semibold) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(40);
    }
    void setFullText(const QString& text) {
        full_ = text;
        setToolTip(text);
        setAccessibleName(text);
        elide();
    }
    const QString& fullText() const { return full_; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        KitLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() { setText(QFontMetrics(font()).elidedText(full_, Qt::ElideRight, std::max(width(), 40))); }
    QString full_;
};

QToolButton* symbolButton(std::string_view symbol, QColor color) {
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setFixedSize(kButtonSide, kButtonSide);
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    QIcon icon;
    icon.addPixmap(SymbolIcons::pixmap(symbol, kButtonSymbol, QBrush(color)), QIcon::Normal);
    icon.addPixmap(SymbolIcons::pixmap(symbol, kButtonSymbol, QBrush(withOpacity(CVNTheme::grey(), 0.45))),
                   QIcon::Disabled);
    button->setIcon(icon);
    button->setIconSize({kButtonSymbol, kButtonSymbol});
    return button;
}

}  // namespace

StepMarker::StepMarker(QWidget* parent) : QWidget(parent) {
    setFixedSize(20, 20);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName("Step 1");
}

void StepMarker::setStep(std::size_t number, bool reached) {
    if (number == number_ && reached == reached_) return;
    number_ = number;
    reached_ = reached;
    setAccessibleName(QString("Step %1%2").arg(number).arg(reached ? QStringLiteral(", reached") : QString()));
    update();
}

void StepMarker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    if (reached_) {
        SymbolIcons::paint(p, box, PipelineEditorModel::kReachedSymbol, QBrush(CVNTheme::emerald()), FontWeight::bold);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(CVNTheme::indigo(), 0.2));
    p.drawEllipse(box);
    p.setFont(kitFont(11, FontWeight::bold, true));
    p.setPen(CVNTheme::primaryLabel(colorSchemeOf(*this)));
    p.drawText(box, Qt::AlignCenter, QString::number(number_));
}

PipelineStepRow::PipelineStepRow(PipelineEditorModel& model, const PipelineEditorModel::Row& row, QWidget* parent)
    : QWidget(parent),
      model_(model),
      stepID_(row.id),
      symbolName_(row.symbol),
      marker_(new StepMarker),
      switch_(new ToggleSwitch(BoolBinding{[this] {
                                               auto shown = model_.row(stepID_);
                                               return shown && shown->isEnabled;
                                           },
                                           [this](bool on) { model_.setEnabled(stepID_, on); }})),
      symbol_(new SymbolView(row.symbol, 13, FontWeight::regular, CVNTheme::cyan())),
      summary_(new SummaryLabel),
      up_(symbolButton(PipelineEditorModel::kMoveUpSymbol, CVNTheme::indigo())),
      down_(symbolButton(PipelineEditorModel::kMoveDownSymbol, CVNTheme::indigo())),
      delete_(symbolButton(PipelineEditorModel::kDeleteSymbol, CVNTheme::coral())),
      inline_(new StepInlineEditor(model, row)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(10, 10, 10, 10);
    stack->setSpacing(8);
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    line->addWidget(marker_);
    line->addWidget(switch_);
    line->addWidget(symbol_);
    line->addWidget(summary_, 1);
    line->addWidget(up_);
    line->addWidget(down_);
    line->addWidget(delete_);
    stack->addLayout(line);
    stack->addWidget(inline_);

    connect(up_, &QToolButton::clicked, this, [this] { model_.moveUp(stepID_); });
    connect(down_, &QToolButton::clicked, this, [this] { model_.moveDown(stepID_); });
    connect(delete_, &QToolButton::clicked, this, [this] { model_.remove(stepID_); });
    update(row);
}

bool PipelineStepRow::fits(const PipelineEditorModel::Row& row) const {
    return row.id == stepID_ && row.symbol == symbolName_ && row.inlineKind == inline_->kind() &&
           row.textFields.size() == inline_->textFields().size();
}

void PipelineStepRow::update(const PipelineEditorModel::Row& row) {
    marker_->setStep(row.number, row.reached);
    switch_->setAccessibleName(qtString(row.switchName));
    switch_->update();
    static_cast<SummaryLabel*>(summary_)->setFullText(qtString(row.summary));
    up_->setEnabled(row.canMoveUp);
    up_->setAccessibleName(qtString(row.moveUpName));
    down_->setEnabled(row.canMoveDown);
    down_->setAccessibleName(qtString(row.moveDownName));
    delete_->setAccessibleName(qtString(row.deleteName));
    inline_->update(row);
}

QString PipelineStepRow::summary() const {
    return static_cast<const SummaryLabel*>(summary_)->fullText();
}

void PipelineStepRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRoundedRect(QRectF(rect()), 10), withOpacity(Qt::black, 0.14));
}

}  // namespace cvn

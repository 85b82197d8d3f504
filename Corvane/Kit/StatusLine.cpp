#include "Corvane/Kit/StatusLine.hpp"

#include <QHBoxLayout>

#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {

StatusLine::StatusLine(QWidget* parent)
    : QWidget(parent),
      symbol_(new SymbolView(kSuccessSymbol, 12, FontWeight::semibold, CVNTheme::emerald())),
      label_(new KitLabel(QString(), 12, FontWeight::medium)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(symbol_, 0, Qt::AlignTop);
    label_->setWrapping(true);
    layout->addWidget(label_, 1);
    setVisible(false);
}

void StatusLine::setStatus(const std::optional<PageStatus>& status) {
    if (status == status_ && isHidden() != status.has_value()) return;
    status_ = status;
    setVisible(status_.has_value());
    if (!status_) return;
    const bool success = status_->kind == PageStatus::Kind::success;
    // The symbol's name is fixed at birth: a failure swaps in its own view.
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    const char* wanted = success ? kSuccessSymbol : kFailureSymbol;
    if (symbol_->name() != wanted) {
        auto* replacement = new SymbolView(wanted, 12, FontWeight::semibold, QColor());
        delete layout->replaceWidget(symbol_, replacement);
        delete symbol_;
        symbol_ = replacement;
    }
    symbol_->setColor(success ? CVNTheme::emerald() : CVNTheme::amber());
    label_->setCustomColor(success ? CVNTheme::emerald() : CVNTheme::amber());
    label_->setText(QString::fromStdString(status_->text));
    setAccessibleName(label_->text());
}

}  // namespace cvn

#include "Corvane/Panels/SelectionBarView.hpp"

#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Panels/DarkCapsule.hpp"

namespace cvn {

namespace {

constexpr double kPoints = 11, kStroke = 1.1;
const QColor kFill(0x0D, 0x11, 0x1A);

}  // namespace

SelectionBarView::SelectionBarView(SelectionActionBar& bar, PanelWindowSystem& windowSystem, PanelStack& stack)
    : FloatingPanel(bar.panel(), windowSystem, stack, {.type = PanelWindowType::utility, .input = Input::drawnArea}),
      bar_(bar) {
    setObjectName("corvane-selection-bar");
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(12, 7, 12, 7);
    row_->setSpacing(4);
    close_ = DarkCapsule::button("", "xmark", withOpacity(Qt::white, 0.65), 9, 0, 4, 4, this);
    close_->setObjectName("selection-bar-close");
    close_->setFixedSize(22, 22);
    connect(close_, &QToolButton::clicked, this, [this] { bar_.close(); });
    row_->addWidget(close_);
    bar_.setMeasure([this](const std::vector<SelectionActionBar::Button>& buttons) {
        rebuild(buttons);
        const QSize hint = row_->sizeHint();
        // The layout's margins hold the twin's 4 and 2 on each side already.
        return Size{static_cast<double>(hint.width() - 8), static_cast<double>(hint.height() - 4)};
    });
}

SelectionBarView::~SelectionBarView() {
    bar_.setMeasure({});
}

void SelectionBarView::rebuild(const std::vector<SelectionActionBar::Button>& buttons) {
    if (buttons == shown_ && buttons_.size() == buttons.size()) return;
    for (QToolButton* old : buttons_) {
        row_->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    buttons_.clear();
    int at = 0;
    for (const SelectionActionBar::Button& b : buttons) {
        QToolButton* made =
            DarkCapsule::button(QString::fromStdString(b.title), b.symbol, CVNTheme::cyan(), kPoints, 7, 8, 6, this);
        made->setObjectName(QString("selection-action-%1").arg(at));
        connect(made, &QToolButton::clicked, this, [this, kind = b.kind] { bar_.perform(kind); });
        row_->insertWidget(at++, made);
        made->show();
        buttons_.push_back(made);
    }
    shown_ = buttons;
}

void SelectionBarView::contentChanged() {
    rebuild(bar_.buttons());
    close_->setAccessibleName(QString::fromStdString(bar_.closeName()));
    close_->setToolTip(close_->accessibleName());
}

void SelectionBarView::paintPanel(QPainter& painter, const Look& look) const {
    const QRectF area(rect());
    DarkCapsule::paint(painter, area, area.height() / 2, kFill, 0.84, kStroke, look);
}

}  // namespace cvn

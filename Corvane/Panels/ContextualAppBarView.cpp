#include "Corvane/Panels/ContextualAppBarView.hpp"

#include <QMouseEvent>
#include <QWindow>

#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/HexColor.hpp"
#include "Corvane/Panels/DarkCapsule.hpp"

namespace cvn {

namespace {

constexpr double kStroke = 1.2;
const QColor kFill(0x0B, 0x0F, 0x1A);

QColor accent(const std::string& hex) {
    const Rgba8 c = parseHexColor(hex);
    return QColor(c.red, c.green, c.blue);
}

}  // namespace

ContextualAppBarView::ContextualAppBarView(ContextualAppBar& bar, PanelWindowSystem& windowSystem, PanelStack& stack)
    : FloatingPanel(bar.panel(), windowSystem, stack, {.type = PanelWindowType::utility, .input = Input::drawnArea}),
      bar_(bar) {
    setObjectName("corvane-app-bar");
    row_ = new QHBoxLayout(this);
    // The twin's 6 and 3 on each side, then the content's 12 and 7.
    row_->setContentsMargins(18, 10, 18, 10);
    row_->setSpacing(8);
    name_ = new QLabel(this);
    name_->setObjectName("app-bar-name");
    name_->setFont(kitFont(11, FontWeight::bold));
    name_->setStyleSheet(
        "QLabel { color: rgba(255, 255, 255, 230); background: rgba(255, 255, 255, 20); border-radius: 10px;"
        " padding: 5px 8px 5px 20px; }");
    auto* divider = new QWidget(this);
    divider->setFixedSize(1, 18);
    divider->setStyleSheet("background: rgba(255, 255, 255, 51);");
    close_ = DarkCapsule::button("", "xmark.circle.fill", withOpacity(Qt::white, 0.55), 13, 0, 0, 0, this);
    close_->setObjectName("app-bar-close");
    row_->addStretch(1);
    row_->addWidget(name_);
    row_->addWidget(divider);
    row_->addWidget(close_);
    row_->addStretch(1);
    connect(close_, &QToolButton::clicked, this, [this] { bar_.close(); });
    bar_.setMeasure([this](const std::string& name, const std::vector<ContextualAppBar::Button>& buttons) {
        rebuild(name, buttons);
        const QSize hint = row_->sizeHint();
        return Size{static_cast<double>(hint.width() - 12), static_cast<double>(hint.height() - 6)};
    });
}

ContextualAppBarView::~ContextualAppBarView() {
    bar_.setMeasure({});
}

void ContextualAppBarView::rebuild(const std::string& name, const std::vector<ContextualAppBar::Button>& buttons) {
    name_->setText(QString::fromStdString(name));
    name_->setAccessibleName(name_->text());
    for (QToolButton* old : buttons_) {
        row_->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    buttons_.clear();
    int at = 3;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const ContextualAppBar::Button& b = buttons[i];
        QToolButton* made = DarkCapsule::button(QString::fromStdString(b.title), b.button.sfSymbol,
                                                accent(b.button.accentHex), 11, 8, 9, 6, this);
        made->setObjectName(QString("app-bar-button-%1").arg(i));
        connect(made, &QToolButton::clicked, this, [this, i] { bar_.trigger(i); });
        row_->insertWidget(at++, made);
        made->show();
        buttons_.push_back(made);
    }
}

void ContextualAppBarView::contentChanged() {
    if (name_->text() != QString::fromStdString(bar_.appName()) || buttons_.size() != bar_.buttons().size())
        rebuild(bar_.appName(), bar_.buttons());
    close_->setAccessibleName(QString::fromStdString(bar_.closeName()));
    close_->setToolTip(close_->accessibleName());
}

void ContextualAppBarView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && windowHandle()) windowHandle()->startSystemMove();
    FloatingPanel::mousePressEvent(event);
}

void ContextualAppBarView::moveEvent(QMoveEvent* event) {
    FloatingPanel::moveEvent(event);
    if (isVisible()) {
        const QRect g = geometry();
        bar_.userMoved({{static_cast<double>(g.x()), static_cast<double>(g.y())},
                        {static_cast<double>(g.width()), static_cast<double>(g.height())}});
    }
}

void ContextualAppBarView::paintPanel(QPainter& painter, const Look& look) const {
    const QRectF area(rect());
    DarkCapsule::paint(painter, area, area.height() / 2, kFill, 0.86, kStroke, look);
    // The name's dot, inside its pill.
    if (name_) {
        const QRectF pill = QRectF(name_->geometry());
        painter.setPen(Qt::NoPen);
        painter.setBrush(CVNTheme::cyan());
        painter.drawEllipse(QRectF(pill.left() + 8, pill.center().y() - 3.5, 7, 7));
    }
}

}  // namespace cvn

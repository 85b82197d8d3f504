#include "Corvane/Panels/AiResultCardView.hpp"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWindow>

#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/Panels/DarkCapsule.hpp"

namespace cvn {

namespace {

constexpr double kStroke = 1.3;
const QColor kFill(0x0C, 0x10, 0x1B);

QString qtext(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

AiResultCardView::AiResultCardView(AIResultPanel& card, PanelWindowSystem& windowSystem, PanelStack& stack)
    : FloatingPanel(card.panel(), windowSystem, stack, {.type = PanelWindowType::utility, .input = Input::drawnArea}),
      card_(card) {
    setObjectName("corvane-ai-card");
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(14, 14, 14, 14);
    root->setSpacing(12);

    auto* titleRow = new QHBoxLayout;
    auto* spark = new QLabel(this);
    const int side = SymbolIcons::side(13);
    spark->setPixmap(SymbolIcons::pixmap("sparkles", side, CVNTheme::cyan(), SymbolTint::given, devicePixelRatioF()));
    spark->setAccessibleName("sparkles");
    title_ = new QLabel(this);
    title_->setObjectName("ai-card-title");
    title_->setFont(kitFont(13, FontWeight::bold));
    title_->setStyleSheet("color: white;");
    close_ = DarkCapsule::button("", "xmark.circle.fill", withOpacity(Qt::white, 0.65), 13, 0, 0, 0, this);
    close_->setObjectName("ai-card-close");
    titleRow->addWidget(spark);
    titleRow->addWidget(title_, 1);
    titleRow->addWidget(close_);
    root->addLayout(titleRow);

    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet("background: rgba(255, 255, 255, 36);");
    root->addWidget(divider);

    stack_ = new QStackedWidget(this);
    auto* loadingPage = new QWidget(stack_);
    auto* loadingRow = new QHBoxLayout(loadingPage);
    loadingRow->addStretch(1);
    auto* spinner = new QProgressBar(loadingPage);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(60, 6);
    spinner->setAccessibleName("AI...");
    loading_ = new QLabel(loadingPage);
    loading_->setFont(kitFont(12));
    loading_->setStyleSheet("color: rgba(255, 255, 255, 191);");
    loadingRow->addWidget(spinner);
    loadingRow->addSpacing(10);
    loadingRow->addWidget(loading_);
    loadingRow->addStretch(1);
    result_ = new QTextBrowser(stack_);
    result_->setObjectName("ai-card-result");
    result_->setFrameShape(QFrame::NoFrame);
    result_->setFocusPolicy(Qt::NoFocus);
    result_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    result_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    result_->setFont(kitFont(12.5));
    result_->setStyleSheet("QTextBrowser { background: transparent; color: rgba(255, 255, 255, 235); }");
    result_->viewport()->setAutoFillBackground(false);
    stack_->addWidget(loadingPage);
    stack_->addWidget(result_);
    root->addWidget(stack_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    paste_ = new QPushButton(this);
    paste_->setObjectName("ai-card-paste");
    copy_ = new QPushButton(this);
    copy_->setObjectName("ai-card-copy");
    for (QPushButton* b : {paste_, copy_}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setFont(kitFont(11, FontWeight::medium));
    }
    paste_->setStyleSheet(
        "QPushButton { color: white; background: #6366F1; border: none; border-radius: 6px; padding: 4px 12px; }"
        "QPushButton:disabled { background: rgba(99, 102, 241, 90); color: rgba(255, 255, 255, 120); }");
    copy_->setStyleSheet(
        "QPushButton { color: white; background: rgba(255, 255, 255, 24); border: 1px solid rgba(255, 255, 255, 60);"
        " border-radius: 6px; padding: 3px 12px; }"
        "QPushButton:disabled { color: rgba(255, 255, 255, 110); }");
    buttons->addWidget(paste_);
    buttons->addWidget(copy_);
    buttons->addStretch(1);
    root->addLayout(buttons);

    connect(close_, &QToolButton::clicked, this, [this] { card_.close(); });
    connect(paste_, &QPushButton::clicked, this, [this] { card_.paste(); });
    connect(copy_, &QPushButton::clicked, this, [this] { card_.copy(); });
    modelObserver_ = card_.model().observe([this] { refresh(); });
    refresh();
}

AiResultCardView::~AiResultCardView() = default;

void AiResultCardView::contentChanged() {
    refresh();
}

void AiResultCardView::refresh() {
    const AiResultModel& model = card_.model();
    const AIResultPanel::Texts texts = card_.texts();
    title_->setText(qtext(model.title()));
    title_->setAccessibleName(title_->text());
    loading_->setText(qtext(texts.loading));
    stack_->setCurrentIndex(model.isLoading() ? 0 : 1);
    if (result_->toPlainText() != qtext(model.resultText())) result_->setPlainText(qtext(model.resultText()));
    result_->setAccessibleName(qtext(texts.resultName));
    paste_->setText(qtext(texts.paste));
    paste_->setAccessibleName(paste_->text());
    copy_->setText(qtext(texts.copy));
    copy_->setAccessibleName(copy_->text());
    paste_->setEnabled(model.hasResult());
    copy_->setEnabled(model.hasResult());
    close_->setAccessibleName(qtext(texts.closeName));
    close_->setToolTip(close_->accessibleName());
}

void AiResultCardView::mousePressEvent(QMouseEvent* event) {
    // Dragged by its background, as the window manager moves windows.
    if (event->button() == Qt::LeftButton && windowHandle()) windowHandle()->startSystemMove();
    FloatingPanel::mousePressEvent(event);
}

void AiResultCardView::moveEvent(QMoveEvent* event) {
    FloatingPanel::moveEvent(event);
    if (isVisible()) {
        const QRect g = geometry();
        card_.userMoved({{static_cast<double>(g.x()), static_cast<double>(g.y())},
                         {static_cast<double>(g.width()), static_cast<double>(g.height())}});
    }
}

void AiResultCardView::paintPanel(QPainter& painter, const Look& look) const {
    DarkCapsule::paint(painter, QRectF(rect()), kRadius, kFill, 0.92, kStroke, look);
}

}  // namespace cvn

#include "Corvane/Windows/MainWindowView.hpp"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Corvane/App/Authoring/PageValues.hpp"
#include "Corvane/App/Windows/MainWindowModel.hpp"
#include "Corvane/Authoring/AutomationsView.hpp"
#include "Corvane/Authoring/KeyboardRulesView.hpp"
#include "Corvane/Authoring/TrackpadMouseView.hpp"

namespace cvn {
namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

}  // namespace

MainWindowView::MainWindowView(MainWindowModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(text(MainWindowModel::kIdentifier));
    setWindowTitle(text(model_.title()));
    setMinimumSize(MainWindowModel::kMinimumWidth, MainWindowModel::kMinimumHeight);
    resize(MainWindowModel::kDefaultWidth, MainWindowModel::kDefaultHeight);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    lines_ = new QWidget(this);
    outer->addWidget(lines_);
    auto* layout = new QVBoxLayout(lines_);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(14);
    name_ = new QLabel(text(model_.nameLine()), this);
    name_->setObjectName("name");
    QFont big = name_->font();
    big.setPointSizeF(big.pointSizeF() * 2.4);
    big.setBold(true);
    name_->setFont(big);
    engine_ = new QLabel(this);
    engine_->setObjectName("engine");
    tap_ = new QLabel(this);
    tap_->setObjectName("tap");
    permissions_ = new QLabel(this);
    permissions_->setObjectName("permissions");
    notices_ = new QLabel(this);
    notices_->setObjectName("notices");
    notices_->setWordWrap(true);
    notices_->setMaximumWidth(MainWindowModel::kMinimumWidth - 80);
    for (QLabel* label : {name_, engine_, tap_, permissions_, notices_}) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label, 0, Qt::AlignHCenter);
    }
    // The chord works wherever the focus is in the window, the button shows it is there.
    auto* quitAction = new QAction(this);
    quitAction->setObjectName("quitAction");
    quitAction->setShortcut(QKeySequence(text(MainWindowModel::kQuitShortcut)));
    quitAction->setShortcutContext(Qt::WindowShortcut);
    connect(quitAction, &QAction::triggered, this, [this] { model_.quit(); });
    addAction(quitAction);
    quit_ = new QPushButton(this);
    quit_->setObjectName("quit");
    connect(quit_, &QPushButton::clicked, quitAction, &QAction::trigger);
    layout->addSpacing(10);
    layout->addWidget(quit_, 0, Qt::AlignCenter);

    changes_ = model_.observeChanges([this] { refresh(); });
    refresh();
}

void MainWindowView::showPage() {
    const std::optional<AuthoringPage> wanted = model_.authoringPage();
    if (wanted == shownPage_) return;
    shownPage_ = wanted;
    delete page_;
    page_ = nullptr;
    if (std::unique_ptr<PageValues> values = model_.makePageValues()) {
        switch (*wanted) {
            case AuthoringPage::trackpadMouse: page_ = new TrackpadMouseView(std::move(values), this); break;
            case AuthoringPage::keyboard: page_ = new KeyboardRulesView(std::move(values), this); break;
            case AuthoringPage::automations: page_ = new AutomationsView(std::move(values), this); break;
        }
        page_->setObjectName("page");
        layout()->addWidget(page_);
    }
    lines_->setVisible(!page_);
}

void MainWindowView::refresh() {
    showPage();
    engine_->setText(text(model_.engineLine()));
    tap_->setText(text(model_.tapLine()));
    permissions_->setText(text(model_.permissionLine()));
    QStringList notices;
    for (const std::string& line : model_.noticeLines()) notices << text(line);
    notices_->setText(notices.join("\n\n"));
    notices_->setVisible(!notices.isEmpty());
    quit_->setText(text(model_.quitTitle()) + "  (" + text(MainWindowModel::kQuitShortcut) + ")");
}

void MainWindowView::closeEvent(QCloseEvent* event) {
    model_.windowClosing();
    event->accept();
}

QWidget* MainWindowView::findMainWindow() {
    const QString title = text(MainWindowModel::kTitle);
    const QString identifier = text(MainWindowModel::kIdentifier);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowTitle() == title) return window;
        if (!window->objectName().isEmpty() && window->objectName() == identifier) return window;
    }
    return nullptr;
}

bool MainWindowView::openMainWindow() {
    QWidget* window = findMainWindow();
    if (!window) return false;
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

}  // namespace cvn

#include "Corvane/Windows/MainWindowView.hpp"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Corvane/App/Windows/MainWindowModel.hpp"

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

    auto* layout = new QVBoxLayout(this);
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

void MainWindowView::refresh() {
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

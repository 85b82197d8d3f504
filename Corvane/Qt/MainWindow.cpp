#include "Corvane/Qt/MainWindow.hpp"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "Corvane/Qt/AppStateBinding.hpp"

namespace cvn {
namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

}  // namespace

MainWindow::MainWindow(AppStateBinding& binding, QWidget* parent) : QWidget(parent), binding_(binding) {
    setObjectName("main");
    setWindowTitle("Corvane");
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kDefaultWidth, kDefaultHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(14);
    name_ = new QLabel("Corvane", this);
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
    for (QLabel* label : {name_, engine_, tap_, permissions_}) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }

    connect(&binding_, &AppStateBinding::fieldChanged, this, [this](AppStateField field) {
        if (field == AppStateField::isEventTapRunning || field == AppStateField::permissionStatus) refresh();
    });
    // The engine switch and the interface language live in the configuration.
    connect(&binding_, &AppStateBinding::configurationChanged, this, &MainWindow::refresh);
    refresh();
}

QString MainWindow::engineText() const {
    const LanguageManager& language = binding_.state().language();
    return text(
        language.t(binding_.store().configuration().preferences.isEngineEnabled ? "status.active" : "status.paused"));
}

QString MainWindow::tapText() const {
    bool turkish = binding_.state().language().language() == AppLanguage::tr;
    bool running = binding_.state().isEventTapRunning();
    if (turkish) return running ? "Girdi dinleyicisi çalışıyor" : "Girdi dinleyicisi durdu";
    return running ? "Input tap running" : "Input tap stopped";
}

QString MainWindow::permissionText() const {
    const LanguageManager& language = binding_.state().language();
    const PermissionStatus& status = binding_.state().permissionStatus();
    auto line = [&](const char* key, bool granted) {
        return text(language.t(key)) + ": " + text(language.t(granted ? "perm.granted" : "perm.missing"));
    };
    return line("perm.accessibility", status.accessibilityGranted) + "  ·  " +
           line("perm.inputMonitoring", status.inputMonitoringGranted);
}

void MainWindow::refresh() {
    engine_->setText(engineText());
    tap_->setText(tapText());
    permissions_->setText(permissionText());
}

QWidget* MainWindow::findMainWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowTitle() == "Corvane") return window;
        if (!window->objectName().isEmpty() && window->objectName() == "main") return window;
    }
    return nullptr;
}

bool MainWindow::openMainWindow() {
    QWidget* window = findMainWindow();
    if (!window) return false;
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

}  // namespace cvn

// A small Qt window for the accessibility tests: a menu bar (File › Open, Edit › Find › Find…), a line edit with
// part of its text selected, and a password field. Each menu action that fires is appended as a line to the file
// named by the first argument, so the test sees what was pressed; "ready" is written once the window is shown.
//   accessible-test-window REPORT-FILE [password]
// With "password" the password field has the focus (its text selected), else the line edit.

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

void report(const QString& path, const QString& line) {
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text)) return;
    file.write((line + "\n").toUtf8());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    const QString reportPath = QString::fromLocal8Bit(argv[1]);
    const bool passwordFocused = argc > 2 && QString::fromLatin1(argv[2]) == QLatin1String("password");

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Accessible test window"));
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("File"));
    QObject::connect(file->addAction(QStringLiteral("Open")), &QAction::triggered,
                     [&] { report(reportPath, QStringLiteral("triggered File/Open")); });
    QMenu* edit = window.menuBar()->addMenu(QStringLiteral("Edit"));
    QMenu* find = edit->addMenu(QStringLiteral("Find"));
    QObject::connect(find->addAction(QStringLiteral("Find…")), &QAction::triggered,
                     [&] { report(reportPath, QStringLiteral("triggered Edit/Find/Find…")); });

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* line = new QLineEdit(QStringLiteral("alpha selected words omega"));
    line->setObjectName(QStringLiteral("text"));
    auto* password = new QLineEdit(QStringLiteral("hunter2secret"));
    password->setObjectName(QStringLiteral("password"));
    password->setEchoMode(QLineEdit::Password);
    layout->addWidget(line);
    layout->addWidget(password);
    window.setCentralWidget(central);
    window.resize(480, 200);
    window.show();

    QLineEdit* focused = passwordFocused ? password : line;
    focused->setFocus();
    if (passwordFocused)
        password->selectAll();
    else
        line->setSelection(6, 14);  // "selected words"
    QTimer::singleShot(0, [&] { report(reportPath, QStringLiteral("ready")); });
    return app.exec();
}

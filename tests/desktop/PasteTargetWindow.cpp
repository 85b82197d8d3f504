// Another application's window with one text field, for the paste tests: the field's whole text is written to the
// file named by the first argument at every change ("ready" first, once the window is shown and focused).
//   paste-target-window REPORT-FILE

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

namespace {

void write(const QString& path, const QString& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) file.write(text.toUtf8());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    const QString reportPath = QString::fromLocal8Bit(argv[1]);
    QLineEdit field;
    field.setWindowTitle(QStringLiteral("Paste target"));
    field.setObjectName(QStringLiteral("field"));
    field.resize(480, 60);
    QObject::connect(&field, &QLineEdit::textChanged, [&](const QString& text) { write(reportPath, text); });
    field.show();
    field.activateWindow();
    field.setFocus();
    QTimer::singleShot(0, [&] { write(reportPath, QStringLiteral("ready")); });
    return app.exec();
}

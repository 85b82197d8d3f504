// A small Qt window for the drawer's desktop test, in a process of its own as another application would be. As a
// source, a press and a move on it start a drag of its file URLs (link or copy); as a target, it takes URL drops and
// writes what it got. Each line it writes goes to the log file at once.
//   drag-drop-window source X Y LOG URL...
//   drag-drop-window target X Y LOG
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class Window final : public QWidget {
public:
    Window(bool source, QString log, QList<QUrl> urls) : source_(source), log_(std::move(log)), urls_(std::move(urls)) {
        setWindowTitle(source ? "drawer-test-source" : "drawer-test-target");
        setAcceptDrops(!source);
    }
    void note(const QString& line) {
        QFile file(log_);
        if (!file.open(QIODevice::Append | QIODevice::Text)) return;
        file.write((line + "\n").toUtf8());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), source_ ? QColor(0x3C, 0x8D, 0x5A) : QColor(0x8D, 0x5A, 0x3C));
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, source_ ? "drag me" : "drop here");
    }
    void mousePressEvent(QMouseEvent* event) override { pressedAt_ = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!source_ || !(event->buttons() & Qt::LeftButton) || dragging_) return;
        if ((event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
        dragging_ = true;
        auto* data = new QMimeData;
        data->setUrls(urls_);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        note("drag started");
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
        note(QString("drag ended: %1").arg(static_cast<int>(action)));
        dragging_ = false;
    }
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (event->mimeData()->hasUrls()) event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        QStringList urls;
        for (const QUrl& url : event->mimeData()->urls()) urls << url.toString(QUrl::FullyEncoded);
        note("dropped: " + urls.join(' '));
        event->acceptProposedAction();
    }

private:
    bool source_;
    QString log_;
    QList<QUrl> urls_;
    QPoint pressedAt_;
    bool dragging_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const bool source = arguments.value(1) == "source";
    if ((source && arguments.size() < 6) || (!source && arguments.size() != 5)) {
        std::fprintf(stderr, "usage: drag-drop-window source X Y LOG URL... | target X Y LOG\n");
        return 2;
    }
    QList<QUrl> urls;
    for (qsizetype i = 5; i < arguments.size(); ++i) urls << QUrl(arguments[i]);
    Window window(source, arguments[4], urls);
    window.setGeometry(arguments[2].toInt(), arguments[3].toInt(), 200, 120);
    window.show();
    window.note("ready");
    return app.exec();
}

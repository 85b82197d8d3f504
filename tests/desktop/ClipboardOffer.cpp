// A second X client that copies: offers the given MIME types with their data on CLIPBOARD and keeps them there
// until it is stopped.
//   clipboard-offer [--log FILE] [--fillers COUNT BYTES] [--render-ms MS] TYPE DATA [TYPE DATA ...]
// --log appends each type a reader asks for to FILE, one a line, before answering; --fillers offers COUNT more
// types (application/x-corvane-filler-N) of BYTES bytes each; --render-ms makes each answer take that long, as an
// application that renders every format on demand does.

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class RenderedMimeData final : public QMimeData {
public:
    QString log;
    int renderMs = 0;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        if (!log.isEmpty()) {
            QFile file(log);
            if (file.open(QIODevice::Append | QIODevice::Text)) file.write(mimeType.toUtf8() + "\n");
        }
        if (renderMs > 0) QThread::msleep(static_cast<unsigned long>(renderMs));
        return QMimeData::retrieveData(mimeType, type);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    auto* data = new RenderedMimeData;
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc) {
            data->log = QString::fromUtf8(argv[++i]);
        } else if (std::strcmp(argv[i], "--render-ms") == 0 && i + 1 < argc) {
            data->renderMs = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--fillers") == 0 && i + 2 < argc) {
            const int count = std::atoi(argv[++i]);
            const QByteArray filler(std::atoi(argv[++i]), 'f');
            for (int n = 0; n < count; ++n)
                data->setData(QStringLiteral("application/x-corvane-filler-%1").arg(n), filler);
        } else {
            break;
        }
    }
    if (i >= argc || (argc - i) % 2 != 0) {
        std::fprintf(stderr, "usage: clipboard-offer [--log FILE] [--fillers COUNT BYTES] [--render-ms MS] TYPE DATA ...\n");
        return 2;
    }
    for (; i + 1 < argc; i += 2) data->setData(QString::fromUtf8(argv[i]), QByteArray(argv[i + 1]));
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    return app.exec();
}

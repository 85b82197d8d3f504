// A second X client that copies: offers the given MIME types with their data on CLIPBOARD and keeps them there
// until it is stopped.
//   clipboard-offer TYPE DATA [TYPE DATA ...]

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3 || argc % 2 != 1) {
        std::fprintf(stderr, "usage: clipboard-offer TYPE DATA [TYPE DATA ...]\n");
        return 2;
    }
    QApplication app(argc, argv);
    auto* data = new QMimeData;
    for (int i = 1; i + 1 < argc; i += 2) data->setData(QString::fromUtf8(argv[i]), QByteArray(argv[i + 1]));
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    return app.exec();
}

#include "QtTestSupport.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

#include "Corvane/Kit/SymbolIcons.hpp"
#include "support/TestSupport.hpp"

// fontconfig keeps its caches for the life of the process; so does libdbus the connection Qt's X11 platform opens.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

namespace cvn::test {

namespace {

// Ends the application after the last test, before static destruction, as a program's main would.
class QtEnvironment : public ::testing::Environment {
public:
    void TearDown() override { app.reset(); }
    std::unique_ptr<QApplication> app;
};

QtEnvironment* environment() {
    static QtEnvironment* env = static_cast<QtEnvironment*>(::testing::AddGlobalTestEnvironment(new QtEnvironment));
    return env;
}

}  // namespace

QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "corvane-tests";
    static char* argv[] = {name, nullptr};
    QtEnvironment* env = environment();
    if (!env->app) {
        env->app = std::make_unique<QApplication>(argc, argv);
        QApplication::setFont(QFont("DejaVu Sans"));
        // As the program does: the symbols look the same here as on a desktop with the fallback theme.
        SymbolIcons::useFallbackTheme();
    }
    return *env->app;
}

bool processEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    return eventually(
        [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            return condition();
        },
        deadline);
}

QImage picture(QWidget& widget) {
    widget.adjustSize();
    widget.ensurePolished();
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

std::string saveArtefact(QWidget& widget, const std::string& group, const std::string& name) {
    const char* dir = CVN_ARTEFACT_DIR;
    const QString folder = QString::fromUtf8(dir) + "/" + QString::fromStdString(group);
    QDir().mkpath(folder);
    const QString path = folder + "/" + QString::fromStdString(name) + ".png";
    picture(widget).save(path);
    return path.toStdString();
}

std::string compareWithGolden(const QImage& image, const std::string& name) {
    const char* dir = CVN_GOLDEN_DIR;
    const QString path = QString::fromUtf8(dir) + "/" + QString::fromStdString(name) + ".png";
    const char* update = std::getenv("CVN_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        QDir().mkpath(QString::fromUtf8(dir));
        return image.save(path) ? std::string{} : "could not write " + path.toStdString();
    }
    QImage golden(path);
    if (golden.isNull()) return "no golden image at " + path.toStdString();
    return compareImages(image, golden, path.toStdString());
}

std::string compareImages(const QImage& image, const QImage& reference, const std::string& name) {
    const QImage a = image.convertToFormat(QImage::Format_ARGB32);
    const QImage b = reference.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != b.size()) {
        return "size " + std::to_string(a.width()) + "x" + std::to_string(a.height()) + ", " + name + " " +
               std::to_string(b.width()) + "x" + std::to_string(b.height());
    }
    long differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            if (d > kGoldenChannelTolerance) ++differing;
        }
    }
    const long total = static_cast<long>(a.width()) * a.height();
    if (static_cast<double>(differing) > kGoldenPixelShare * static_cast<double>(total)) {
        return std::to_string(differing) + " of " + std::to_string(total) + " pixels differ by more than " +
               std::to_string(kGoldenChannelTolerance) + " of 255 in a channel (at most " +
               QString::number(kGoldenPixelShare * 100).toStdString() + " % may) from " + name;
    }
    return {};
}

}  // namespace cvn::test

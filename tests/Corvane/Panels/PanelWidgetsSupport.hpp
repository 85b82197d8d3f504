#pragma once
// What the panel widgets' tests share: the two offscreen screens behind the Qt screen provider, the faked window
// system, a scheme put on a panel, and pictures written to artefacts/panels over a backdrop a person can read
// them on.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <string>

#include "Corvane/App/Panels/PanelStack.hpp"
#include "Corvane/App/Panels/PanelTestSupport.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/KitTestSupport.hpp"
#include "Corvane/Panels/FakePanelWindowSystem.hpp"
#include "Corvane/Qt/QtScreenProvider.hpp"
#include "Corvane/QtTestSupport.hpp"
#include "support/FixedDisplays.hpp"

namespace cvn::test {

// Screens A (1440 × 900, the primary, at the desktop's origin) and B (1920 × 1080 at 1440, 0) come from the
// offscreen platform's configuration the test program runs with.
struct PanelWidgetTest : ::testing::Test {
    void SetUp() override {
        qtApp();
        ASSERT_EQ(QGuiApplication::screens().size(), 2) << "runs on the two-screen offscreen configuration";
    }
    PanelTime time;
    FixedDisplays displays;
    QtScreenProvider screens{displays};
    FakePanelWindowSystem windowSystem;
    PanelStack stack;
};

// The scheme a panel takes from its palette, without filling its background.
inline void applyPanelScheme(QWidget& widget, ColorScheme scheme) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, CVNTheme::canvasBackground(scheme));
    widget.setPalette(palette);
}

inline std::string schemeName(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? "dark" : "light";
}

// The canvas of the scheme with grey stripes, standing in for the windows a panel floats over.
inline QImage backdrop(QSize size, ColorScheme scheme) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(CVNTheme::canvasBackground(scheme));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme == ColorScheme::dark ? QColor(0x3A, 0x40, 0x4A) : QColor(0xC8, 0xCC, 0xD2));
    for (int x = -size.height(); x < size.width(); x += 24)
        painter.drawPolygon(QPolygon({QPoint(x, size.height()), QPoint(x + 10, size.height()),
                                      QPoint(x + 10 + size.height(), 0), QPoint(x + size.height(), 0)}));
    return image;
}

inline QImage over(const QImage& picture, const QImage& below) {
    QImage result = below.convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&result);
    painter.drawImage(0, 0, picture);
    return result;
}

inline std::string saveImage(const QImage& image, const std::string& name) {
    const QString folder = QString::fromUtf8(CVN_ARTEFACT_DIR) + "/panels";
    QDir().mkpath(folder);
    const QString path = folder + "/" + QString::fromStdString(name) + ".png";
    image.save(path);
    return path.toStdString();
}

// Whether every pixel is fully transparent or fully opaque: what a shaped window without a compositor needs.
inline bool onlyOpaqueOrClear(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const int alpha = qAlpha(argb.pixel(x, y));
            if (alpha != 0 && alpha != 255) return false;
        }
    return true;
}

}  // namespace cvn::test

#pragma once
// What the panels' desktop tests share: whether the session runs a compositor (x-session --compositor), and a root
// grab around a panel written to artefacts/panels.
#include <QDir>
#include <QImage>
#include <QRect>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <string>

#include "CVNKit/Foundation/Environment.hpp"
#include "Platform/Linux/X11/X11ScreenImage.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"

namespace cvn::test {

inline bool compositorRunning() {
    auto pid = Environment::process().get("CVN_COMPOSITOR_PID");
    return pid && !pid->empty();
}

// The root window around the area, `margin` wider on every side; the picture's path, empty when none was taken.
inline std::string saveRootCrop(linux_backend::XcbConnection& x, const QRect& area, const std::string& name,
                                int margin = 40) {
    auto captured = linux_backend::captureRootImage(x);
    if (!captured) return {};
    QImage image(captured->width, captured->height, QImage::Format_RGB32);
    for (int y = 0; y < captured->height; ++y)
        std::copy_n(captured->pixels.data() + static_cast<std::size_t>(y) * captured->width, captured->width,
                    reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
    const QString folder = QString::fromUtf8(CVN_ARTEFACT_DIR) + "/panels";
    QDir().mkpath(folder);
    const QString path = folder + "/" + QString::fromStdString(name) + ".png";
    image.copy(area.adjusted(-margin, -margin, margin, margin)).save(path);
    return path.toStdString();
}

}  // namespace cvn::test

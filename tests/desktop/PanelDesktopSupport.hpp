#pragma once
// What the panels' desktop tests share: the state with every Linux backend (the X11 input tap among them) and the
// program's panels over a Qt test window of another process, whether xcompmgr runs, a window's frame as the window
// manager draws it, root grabs written to artefacts/panels, and where the program snaps a window to
// the left half of the monitor at the root's origin.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Actions/Windows/ScreenCoordinateConverter.hpp"
#include "CVNKit/Actions/Windows/SnapGeometry.hpp"
#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Models/WindowSnapConfig.hpp"
#include "CVNKit/Platform/Displays.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/Qt/QtMainExecutor.hpp"
#include "Corvane/Qt/QtPanelFactory.hpp"
#include "Corvane/QtTestSupport.hpp"
#include "Platform/Linux/Common/LinuxPorts.hpp"
#include "Platform/Linux/X11/X11Accessibility.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"
#include "RootImage.hpp"
#include "XSessionSupport.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestSupport.hpp"

namespace cvn::test {

// Whether the session runs xcompmgr (tests/desktop/x-session --compositor).
inline bool composited() {
    auto pid = Environment::process().get("CVN_COMPOSITOR_PID");
    return pid && !pid->empty();
}

// The window manager's frame around a client window, in root coordinates.
inline std::optional<QRect> frameOf(linux_backend::XcbConnection& x, linux_backend::XWindow window) {
    auto client = linux_backend::readClientArea(x, window);
    if (!client) return std::nullopt;
    auto extents = x.property32(window, "_NET_FRAME_EXTENTS", "CARDINAL");
    std::uint32_t left = 0, right = 0, top = 0, bottom = 0;
    if (extents && extents->size() == 4) {
        left = (*extents)[0];
        right = (*extents)[1];
        top = (*extents)[2];
        bottom = (*extents)[3];
    }
    return QRect(static_cast<int>(client->minX()) - static_cast<int>(left),
                 static_cast<int>(client->minY()) - static_cast<int>(top),
                 static_cast<int>(client->width()) + static_cast<int>(left + right),
                 static_cast<int>(client->height()) + static_cast<int>(top + bottom));
}

// A grab of the root around the area, `margin` wider on every side; the picture's path, empty when none was taken.
inline std::string saveRootCrop(linux_backend::XcbConnection& x, const QRect& area, const std::string& name,
                                int margin = 40) {
    const QImage image = rootImage(x);
    if (image.isNull()) return {};
    const QString folder = QString::fromUtf8(CVN_ARTEFACT_DIR) + "/panels";
    QDir().mkpath(folder);
    const QString path = folder + "/" + QString::fromStdString(name) + ".png";
    image.copy(area.adjusted(-margin, -margin, margin, margin)).save(path);
    return path.toStdString();
}

// Where the program puts a window snapped to the left half of the monitor at the root's origin, with the
// configuration's paddings: in root coordinates.
inline std::optional<QRect> leftHalfOfLeftMonitor(Displays& displays, const WindowSnapConfig& config) {
    const std::vector<ScreenDescriptor> screens = ScreenCoordinateConverter::currentScreens(displays);
    const double height = ScreenCoordinateConverter::primaryScreenHeight(screens);
    const Point origin = displays.primaryScreenDesktopOrigin().value_or(Point{0, 0});
    for (const ScreenDescriptor& screen : screens) {
        const Rect event = ScreenCoordinateConverter::appKitToAX(screen.frame, height);
        if (event.minX() + origin.x != 0) continue;
        auto target = SnapGeometry::targetAppKitRect(SnapLayout::leftHalf, screen, config, std::nullopt, screens);
        if (!target) return std::nullopt;
        const Rect root = ScreenCoordinateConverter::appKitToAX(*target, height);
        return QRect(static_cast<int>(root.minX() + origin.x), static_cast<int>(root.minY() + origin.y),
                     static_cast<int>(root.width()), static_cast<int>(root.height()));
    }
    return std::nullopt;
}

// The state and its panels in the session (made after the application object, test::qtApp()), with the test window on the left monitor in front.
struct PanelDesktopSession {
    QtMainExecutor executor;
    TemporaryFolder folder;
    MapEnvironment env;
    LanguageManager language{AppLanguage::en};
    std::unique_ptr<linux_backend::LinuxPorts> ports;
    std::unique_ptr<QtPanelFactory> panels;
    std::unique_ptr<PresetStore> store;
    std::shared_ptr<AppState> state;
    std::unique_ptr<linux_backend::XcbConnection> x;
    std::unique_ptr<BackgroundProgram> testWindow;
    linux_backend::XWindow window = 0;

    ~PanelDesktopSession() {
        state.reset();
        testWindow.reset();
    }

    std::optional<linux_backend::XWindow> activeWindow() const { return x->activeWindow(); }

    // The configuration starts as `configure` leaves it.
    void open(const std::function<void(CVNConfiguration&)>& configure) {
        auto display = Environment::process().get("DISPLAY");
        ASSERT_TRUE(display) << "run inside tests/desktop/x-session";
        env.set("DISPLAY", *display);
        env.set("HOME", (folder / "home").string());
        env.set("XDG_DATA_HOME", (folder / "data").string());
        env.set("SHELL", "/bin/sh");
        env.set("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/corvane/system_bus_socket");
        ports = std::make_unique<linux_backend::LinuxPorts>(executor, env);
        ASSERT_EQ(ports->inputBackend(), linux_backend::kX11BackendName) << ports->inputBackendReason();
        panels = std::make_unique<QtPanelFactory>(executor, ports->ports().displays, env);
        store = std::make_unique<PresetStore>(executor, ports->ports().credentialStore, env,
                                              PresetStoreOptions{folder / "config", true, &language});
        store->modify(configure);
        AppStateOptions options;
        options.dataFolder = folder / "data" / "Corvane";
        options.cloudFolder = folder / "cloud";
        state = AppState::create(*store, ports->ports(), executor, *panels, language, std::move(options), env);
        state->startServices();
        ASSERT_TRUE(processEventsUntil([&] { return state->isEventTapRunning(); })) << "the X11 tap starts";
        auto opened = linux_backend::XcbConnection::open(Environment::process());
        ASSERT_TRUE(opened.ok());
        x = std::move(*opened);

        run("xdotool mousemove 500 500");
        const std::filesystem::path report = folder / "report";
        testWindow = std::make_unique<BackgroundProgram>(
            std::vector<std::string>{CVN_ACCESSIBLE_TEST_WINDOW, report.string()});
        ASSERT_TRUE(testWindow->started());
        ASSERT_TRUE(processEventsUntil([&] {
            const std::string found = run("xdotool search --name '^Accessible test window$' 2>/dev/null");
            if (found.empty()) return false;
            window = static_cast<linux_backend::XWindow>(std::stoul(found));
            return true;
        }));
        run("xdotool windowmove " + std::to_string(window) + " 200 150");
        requestActivation(*x, window);
        ASSERT_TRUE(processEventsUntil([&] { return activeWindow() == window; }));
        if (composited()) {
            ASSERT_TRUE(processEventsUntil([&] { return panels->windowSystem().isCompositing(); }));
        }
    }
};

}  // namespace cvn::test

#include "Corvane/Qt/QtScreenProvider.hpp"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include "CVNKit/Platform/Displays.hpp"
#include "Corvane/App/Panels/PanelPlacement.hpp"

namespace cvn {

QtScreenProvider::QtScreenProvider(Displays& displays, ActiveWindowCentre activeWindowCentre)
    : displays_(displays), activeWindowCentre_(std::move(activeWindowCentre)) {}

QtScreenProvider::~QtScreenProvider() = default;

ScopedObserver QtScreenProvider::observeScreens(std::function<void()> observer) const {
    if (!signals_) followScreens();
    return screenObservers_.addScoped(std::move(observer));
}

void QtScreenProvider::followScreens() const {
    signals_ = std::make_unique<QObject>();
    auto* app = qGuiApp;
    if (!app) return;
    QObject::connect(app, &QGuiApplication::screenAdded, signals_.get(), [this](QScreen* screen) {
        follow(screen);
        screensChanged();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, signals_.get(), [this](QScreen*) { screensChanged(); });
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, signals_.get(),
                     [this](QScreen*) { screensChanged(); });
    for (QScreen* screen : QGuiApplication::screens()) follow(screen);
}

void QtScreenProvider::follow(QScreen* screen) const {
    QObject::connect(screen, &QScreen::geometryChanged, signals_.get(), [this](const QRect&) { screensChanged(); });
}

void QtScreenProvider::screensChanged() const {
    current_.reset();
    screenObservers_.notify();
}

Point QtScreenProvider::Arrangement::toWindowSystem(Point desktop) const {
    return PanelPlacement::flip(Point{desktop.x - origin.x, desktop.y - origin.y}, primaryHeight);
}

const QtScreenProvider::Arrangement& QtScreenProvider::arrange() const {
    if (!current_) {
        current_ = read();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, alive = std::weak_ptr<int>(alive_)] {
                if (alive.lock()) current_.reset();
            },
            Qt::QueuedConnection);
    }
    return *current_;
}

QtScreenProvider::Arrangement QtScreenProvider::read() const {
    Arrangement arranged;
    const QList<QScreen*> qtScreens = QGuiApplication::screens();
    if (qtScreens.isEmpty()) return arranged;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (std::optional<Point> origin = displays_.primaryScreenDesktopOrigin()) {
        for (QScreen* screen : qtScreens)
            if (screen->geometry().topLeft() == QPoint(static_cast<int>(origin->x), static_cast<int>(origin->y)))
                primary = screen;
    }
    if (!primary) primary = qtScreens.front();
    const QRect primaryGeometry = primary->geometry();
    arranged.origin = {static_cast<double>(primaryGeometry.x()), static_cast<double>(primaryGeometry.y())};
    arranged.primaryHeight = primaryGeometry.height();

    auto toWindowSystem = [&](const QRect& r) {
        const Rect event{{r.x() - arranged.origin.x, r.y() - arranged.origin.y},
                         {static_cast<double>(r.width()), static_cast<double>(r.height())}};
        return PanelPlacement::flip(event, arranged.primaryHeight);
    };
    const std::vector<DisplayScreen> described = displays_.screens();
    auto add = [&](QScreen* screen) {
        PanelScreen panelScreen;
        panelScreen.frame = toWindowSystem(screen->geometry());
        panelScreen.usableFrame = toWindowSystem(screen->availableGeometry());
        for (const DisplayScreen& display : described)
            if (display.frame == panelScreen.frame) panelScreen.usableFrame = display.visibleFrame;
        panelScreen.primary = screen == primary;
        arranged.screens.push_back(panelScreen);
    };
    add(primary);
    for (QScreen* screen : qtScreens)
        if (screen != primary) add(screen);
    return arranged;
}

std::vector<PanelScreen> QtScreenProvider::screens() const {
    return arrange().screens;
}

Point QtScreenProvider::pointerLocation() const {
    const QPoint pointer = QCursor::pos();
    return arrange().toWindowSystem({static_cast<double>(pointer.x()), static_cast<double>(pointer.y())});
}

std::optional<PanelScreen> QtScreenProvider::mainScreen() const {
    const Arrangement& arranged = arrange();
    if (arranged.screens.empty()) return std::nullopt;
    if (activeWindowCentre_)
        if (std::optional<Point> centre = activeWindowCentre_()) {
            const Point point = arranged.toWindowSystem(*centre);
            for (const PanelScreen& screen : arranged.screens)
                if (PanelPlacement::contains(screen.frame, point)) return screen;
        }
    return arranged.screens.front();
}

Point QtScreenProvider::primaryDesktopOrigin() const {
    return arrange().origin;
}

}  // namespace cvn

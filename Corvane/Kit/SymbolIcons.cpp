#include "Corvane/Kit/SymbolIcons.hpp"

#include <QIcon>
#include <QImage>
#include <QPen>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "Corvane/Kit/SymbolDrawing.hpp"

namespace cvn {

namespace {

struct Entry {
    std::string_view name;
    // The freedesktop icon name; empty where no theme has the thing and the project's drawing shows.
    std::string_view freedesktop;
};

// Every symbol the models and the pages name.
constexpr Entry kTable[] = {
    // Arrows and moves.
    {"arrow.right", "go-next"},
    {"arrow.left.arrow.right", ""},
    {"arrow.up.arrow.down", ""},
    {"arrow.up.and.down.and.arrow.left.and.right", ""},
    {"arrow.clockwise", "object-rotate-right"},
    {"arrow.counterclockwise", "object-rotate-left"},
    {"arrow.up.left.and.arrow.down.right", "view-fullscreen"},
    {"arrow.down.right.and.arrow.up.left", "view-restore"},
    {"arrow.triangle.2.circlepath", "emblem-synchronizing"},
    {"arrow.triangle.branch", ""},
    {"arrow.uturn.backward", "edit-undo"},
    {"chevron.up", "go-up"},
    {"chevron.down", "go-down"},
    {"chevron.up.circle.fill", "go-up"},
    {"square.and.arrow.down", "document-open"},
    {"square.and.arrow.up", "document-send"},
    {"tray.and.arrow.down.fill", "folder-download"},
    // Window layouts and the screen.
    {"rectangle.lefthalf.filled", ""},
    {"rectangle.righthalf.filled", ""},
    {"rectangle.tophalf.filled", ""},
    {"rectangle.bottomhalf.filled", ""},
    {"rectangle.inset.topleft.filled", ""},
    {"rectangle.inset.topright.filled", ""},
    {"rectangle.inset.bottomleft.filled", ""},
    {"rectangle.inset.bottomright.filled", ""},
    {"rectangle.center.inset.filled", ""},
    {"rectangle.inset.filled", ""},
    {"arrow.uturn.backward.square", ""},
    {"display.2", "video-joined-displays"},
    {"macwindow", ""},
    {"macwindow.on.rectangle", ""},
    {"menubar.rectangle", ""},
    {"menubar.dock.rectangle", ""},
    {"dock.rectangle", ""},
    {"dock.arrow.up.rectangle", ""},
    // Zones and tiling.
    {"rectangle.split.2x1.fill", ""},
    {"rectangle.split.3x1", ""},
    {"rectangle.split.3x1.fill", ""},
    {"rectangle.split.2x2.fill", ""},
    {"rectangle.leadinghalf.inset.filled", ""},
    {"rectangle.3.group", ""},
    {"rectangle.3.group.fill", ""},
    // Gestures and input devices.
    {"arrow.left.circle", ""},
    {"arrow.right.circle", ""},
    {"arrow.up.circle", ""},
    {"arrow.down.circle", ""},
    {"hand.tap", ""},
    {"hand.tap.fill", ""},
    {"hand.point.up.left", ""},
    {"hand.draw.fill", ""},
    {"square.dashed", ""},
    {"rectangle.and.hand.point.up.left.filled", "input-touchpad"},
    {"computermouse.fill", "input-mouse"},
    {"keyboard", "input-keyboard"},
    {"keyboard.fill", "input-keyboard"},
    {"capslock.fill", ""},
    {"escape", ""},
    {"command", "system-run"},
    {"scope", "find-location"},
    {"target", "find-location"},
    // Rules, automations and the floating menus.
    {"bolt.fill", ""},
    {"bolt.badge.clock.fill", ""},
    {"clock", "preferences-system-time"},
    {"curlybraces", ""},
    {"circle.grid.cross", ""},
    {"circle.grid.cross.fill", ""},
    {"sparkles", ""},
    {"sparkles.rectangle.stack", ""},
    {"wand.and.stars", ""},
    {"square.stack.3d.up", ""},
    {"slider.vertical.3", ""},
    {"chart.bar.xaxis", ""},
    {"gearshape.fill", "preferences-system"},
    {"power", "system-shutdown"},
    {"plus", "list-add"},
    {"plus.square", "tab-new"},
    {"plus.square.on.square", "document-new"},
    {"trash", "edit-delete"},
    {"xmark", "window-close"},
    {"xmark.circle.fill", "window-close"},
    {"xmark.square", "window-close"},
    {"checkmark.circle.fill", "emblem-default"},
    {"checkmark.diamond.fill", "emblem-ok"},
    {"info.circle", "dialog-information"},
    {"exclamationmark.triangle.fill", "dialog-warning"},
    {"checkmark.shield.fill", "security-high"},
    {"exclamationmark.shield.fill", "security-low"},
    {"shield.lefthalf.filled", "security-medium"},
    {"lock.fill", "system-lock-screen"},
    {"lock.open", "changes-allow"},
    {"pin", "view-pin"},
    {"pin.fill", "view-pin"},
    {"pin.slash.fill", ""},
    // Sound, light and media.
    {"speaker.wave.3.fill", "audio-volume-high"},
    {"speaker.wave.1.fill", "audio-volume-low"},
    {"speaker.slash.fill", "audio-volume-muted"},
    {"sun.max.fill", "display-brightness"},
    {"sun.min.fill", ""},
    {"moon.fill", "weather-clear-night"},
    {"moon.zzz.fill", ""},
    {"circle.lefthalf.filled", ""},
    {"circle.lefthalf.filled.righthalf.striped.horizontal", ""},
    {"play.fill", "media-playback-start"},
    {"playpause.fill", ""},
    {"forward.fill", "media-skip-forward"},
    {"backward.fill", "media-skip-backward"},
    {"record.circle.fill", "media-record"},
    {"stop.circle.fill", "media-playback-stop"},
    {"mic.fill", "audio-input-microphone"},
    {"mic.circle.fill", "audio-input-microphone"},
    {"mic.slash.fill", "microphone-disabled"},
    {"waveform", ""},
    {"waveform.path", ""},
    {"camera.aperture", "camera-photo"},
    {"camera.viewfinder", "applets-screenshooter"},
    {"video.fill", "camera-video"},
    {"film.stack.fill", "video-x-generic"},
    {"sparkles.tv.fill", "tv"},
    // Text, documents and the clipboard.
    {"doc.on.doc", "edit-copy"},
    {"doc.on.clipboard", "edit-paste"},
    {"doc.on.clipboard.fill", "edit-paste"},
    {"doc.fill", "text-x-generic"},
    {"doc.plaintext", "text-x-generic"},
    {"doc.richtext", "x-office-document"},
    {"photo", "image-x-generic"},
    {"paintpalette", "color-select"},
    {"paintbrush.pointed.fill", "applications-graphics"},
    {"folder", "folder"},
    {"folder.badge.plus", "folder-new"},
    {"magnifyingglass", "system-search"},
    {"character.book.closed", "accessories-dictionary"},
    {"text.badge.checkmark", "tools-check-spelling"},
    {"text.cursor", "insert-text"},
    {"text.quote", ""},
    {"text.viewfinder", ""},
    {"textformat.size", "font-select"},
    {"chevron.left.forwardslash.chevron.right", ""},
    {"envelope.fill", "mail-message-new"},
    // Applications, the machine and the network.
    {"app.badge", "application-x-executable"},
    {"terminal", "utilities-terminal"},
    {"terminal.fill", "utilities-terminal"},
    {"applescript", "text-x-script"},
    {"safari", "web-browser"},
    {"safari.fill", "web-browser"},
    {"network", "network-transmit-receive"},
    {"wifi", "network-wireless"},
    {"icloud.fill", "folder-remote"},
    {"iphone.and.arrow.forward", "phone"},
    {"cpu", ""},
    {"memorychip", ""},
};

const Entry* entryOf(std::string_view name) {
    const auto it = std::find_if(std::begin(kTable), std::end(kTable), [&](const Entry& e) { return e.name == name; });
    return it == std::end(kTable) ? nullptr : it;
}

SymbolDrawing::Draw drawingOf(std::string_view name) {
    for (auto family : {SymbolDrawing::layouts, SymbolDrawing::zones, SymbolDrawing::gestures, SymbolDrawing::others}) {
        for (const SymbolDrawing::Named& named : family()) {
            if (named.name == name) return named.draw;
        }
    }
    return nullptr;
}

double strokeFor(FontWeight weight) {
    switch (weight) {
        case FontWeight::regular: return 1.7;
        case FontWeight::medium: return 1.9;
        case FontWeight::semibold: return 2.1;
        case FontWeight::bold: return 2.4;
    }
    return 1.7;
}

// The look-ups of the theme the cache was made for; a changed theme starts it afresh.
struct ResolutionCache {
    QString theme;
    std::unordered_map<std::string, SymbolIcons::Resolution> byName;
};

SymbolIcons::Resolution lookUp(std::string_view name) {
    SymbolIcons::Resolution found;
    const std::string_view freedesktop = SymbolIcons::freedesktopName(name);
    if (!freedesktop.empty()) {
        // Exact names only: Qt's own fallback would take "media-playback" for a missing "media-playback-start".
        const QString plain = QString::fromUtf8(freedesktop.data(), static_cast<qsizetype>(freedesktop.size()));
        const QString symbolic = plain + "-symbolic";
        if (QIcon::hasThemeIcon(symbolic)) return {SymbolIcons::Source::theme, symbolic, true};
        if (QIcon::hasThemeIcon(plain)) return {SymbolIcons::Source::theme, plain, false};
    }
    if (drawingOf(name)) found.source = SymbolIcons::Source::drawing;
    return found;
}

// The theme icon in the square, tinted where the colour applies to it.
void paintThemeIcon(QPainter& painter, const QRectF& square, const SymbolIcons::Resolution& found, const QBrush& brush,
                    SymbolTint tint) {
    const QTransform& device = painter.deviceTransform();
    const double scale = std::hypot(device.m11(), device.m12());
    const int pixels = std::max(1, static_cast<int>(std::ceil(square.width() * scale)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter ip(&image);
    ip.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap icon = QIcon::fromTheme(found.themeIcon).pixmap(QSize(pixels, pixels), 1.0);
    ip.drawPixmap(QRectF(0, 0, pixels, pixels), icon, QRectF(icon.rect()));
    if (found.symbolic || tint == SymbolTint::given) {
        // The brush keeps the painter's coordinates (a gradient over the widget): map them onto the image.
        QBrush local = brush;
        local.setTransform(brush.transform() * QTransform::fromTranslate(-square.x(), -square.y()) *
                           QTransform::fromScale(pixels / square.width(), pixels / square.height()));
        ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
        ip.fillRect(image.rect(), local);
    }
    ip.end();
    painter.drawImage(square, image);
}

}  // namespace

namespace SymbolIcons {

void useFallbackTheme() {
    // The XDG data folders' themes: some platforms (offscreen) search none of them.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = data + "/icons";
        if (!paths.contains(icons)) paths.append(icons);
    }
    QIcon::setThemeSearchPaths(paths);
    // hicolor is the base every theme falls back to: a session that names only it names no theme.
    const QString fallback = QIcon::fallbackThemeName();
    if (fallback.isEmpty() || fallback == "hicolor") QIcon::setFallbackThemeName(kFallbackTheme);
    if (QIcon::themeName().isEmpty()) QIcon::setThemeName(kFallbackTheme);
}

std::vector<std::string_view> names() {
    std::vector<std::string_view> all;
    for (const Entry& e : kTable) all.push_back(e.name);
    return all;
}

std::string_view freedesktopName(std::string_view name) {
    const Entry* e = entryOf(name);
    return e ? e->freedesktop : std::string_view{};
}

bool hasDrawing(std::string_view name) { return drawingOf(name) != nullptr; }

Resolution resolve(std::string_view name) {
    static ResolutionCache cache;
    const QString theme = QIcon::themeName() + "|" + QIcon::fallbackThemeName();
    if (theme != cache.theme) {
        cache.theme = theme;
        cache.byName.clear();
    }
    auto it = cache.byName.find(std::string(name));
    if (it == cache.byName.end()) it = cache.byName.emplace(std::string(name), lookUp(name)).first;
    return it->second;
}

bool has(std::string_view name) { return resolve(name).source != Source::missing; }

int side(double points) { return static_cast<int>(std::ceil(points * 1.2)); }

void paint(QPainter& painter, const QRectF& box, std::string_view name, const QBrush& brush, FontWeight weight,
           SymbolTint tint) {
    const Resolution found = resolve(name);
    if (found.source != Source::theme) {
        paintDrawing(painter, box, name, brush, weight);
        return;
    }
    const double s = std::min(box.width(), box.height());
    if (s <= 0) return;
    painter.save();
    paintThemeIcon(painter, QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s), found, brush, tint);
    painter.restore();
}

void paintDrawing(QPainter& painter, const QRectF& box, std::string_view name, const QBrush& brush, FontWeight weight) {
    const double scale = std::min(box.width(), box.height()) / 24.0;
    if (scale <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center().x() - 12 * scale, box.center().y() - 12 * scale);
    painter.scale(scale, scale);
    // The brush keeps device coordinates for gradients: map it into the 24-unit box.
    QBrush local = brush;
    if (brush.gradient()) local.setTransform(QTransform().translate(-(box.center().x() - 12 * scale), -(box.center().y() - 12 * scale)) *
                                             QTransform().scale(1 / scale, 1 / scale));
    SymbolDrawing::Canvas canvas{painter, local, strokeFor(weight)};
    if (const SymbolDrawing::Draw draw = drawingOf(name)) {
        draw(canvas);
    } else {
        QPen pen(local, 1.5, Qt::DashLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(3, 3, 18, 18));
    }
    painter.restore();
}

QPixmap pixmap(std::string_view name, int side, const QBrush& brush, SymbolTint tint, double devicePixelRatio) {
    QPixmap image(QSize(side, side) * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, QRectF(0, 0, side, side), name, brush, FontWeight::regular, tint);
    painter.end();
    return image;
}

}  // namespace SymbolIcons

SymbolView::SymbolView(std::string name, double points, FontWeight weight, QColor color, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), weight_(weight), color_(color) {
    const int s = SymbolIcons::side(points);
    setFixedSize(s, s);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SymbolView::setColor(QColor color) {
    secondary_ = false;
    colorSource_ = nullptr;
    if (color == color_) return;
    color_ = color;
    update();
}

void SymbolView::setGradient(bool brandGradient) {
    gradient_ = brandGradient;
    update();
}

void SymbolView::setSecondary() {
    secondary_ = true;
    colorSource_ = nullptr;
    update();
}

void SymbolView::setColorSource(std::function<QColor()> source) {
    secondary_ = false;
    colorSource_ = std::move(source);
    update();
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF box = rect();
    const QColor color = colorSource_ ? colorSource_()
                         : secondary_ ? CVNTheme::secondaryLabel(colorSchemeOf(*this))
                                      : color_;
    const QBrush brush = gradient_ ? QBrush(CVNTheme::brandGradient(box)) : QBrush(color);
    SymbolIcons::paint(painter, box, name_, brush, weight_,
                       secondary_ && !gradient_ ? SymbolTint::text : SymbolTint::given);
}

}  // namespace cvn

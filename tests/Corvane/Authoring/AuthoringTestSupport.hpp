#pragma once
// The authoring widgets on the simulated desktop's state under the offscreen platform: one rule in the store to
// edit, a page-like host in either scheme, key presses as the X server would deliver them, and the pictures.
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "CVNKit/Configuration/PresetStore.hpp"
#include "Corvane/App/Authoring/EditedRule.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Qt/OwnWindowInput.hpp"
#include "Corvane/Qt/ShellTestSupport.hpp"

namespace cvn::test {

// X keycodes (evdev + 8) of a few keys, the same under every layout.
inline constexpr int kScanEscape = 9, kScanTab = 23, kScanSemicolon = 47, kScanK = 45, kScanF = 41, kScanControl = 37;

// The page colours of a scheme, with text that can be read on them.
inline void applyPageScheme(QWidget& widget, ColorScheme scheme) {
    QPalette p = widget.palette();
    p.setColor(QPalette::Window, CVNTheme::canvasBackground(scheme));
    const QColor text = scheme == ColorScheme::dark ? QColor(0xE6, 0xE8, 0xEB) : QColor(0x1F, 0x23, 0x28);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Base, CVNTheme::surfaceBackground(scheme));
    p.setColor(QPalette::Button, CVNTheme::surfaceBackground(scheme));
    p.setColor(QPalette::PlaceholderText, CVNTheme::grey());
    widget.setPalette(p);
    widget.setAutoFillBackground(true);
}

// Holds one widget with a margin of 16 on the page of the scheme.
class PageHost : public QWidget {
public:
    PageHost(QWidget* child, ColorScheme scheme) {
        applyPageScheme(*this, scheme);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(child);
    }
};

// A key press as the X server hands it to a window: its keycode, the key Qt names and the modifiers held.
inline bool sendKey(QWidget& target, int scanCode, Qt::Key key, Qt::KeyboardModifiers modifiers = {},
                    const QString& text = {}) {
    QKeyEvent override(QEvent::ShortcutOverride, key, modifiers, static_cast<quint32>(scanCode), 0, 0, text);
    QApplication::sendEvent(&target, &override);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, static_cast<quint32>(scanCode), 0, 0, text);
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, static_cast<quint32>(scanCode), 0, 0, text);
    QApplication::sendEvent(&target, &release);
    return press.isAccepted();
}

struct AuthoringTest : ShellTest {
    Uuid ruleID = Uuid::random();
    std::unique_ptr<QObject> ownInput;

    void withTrigger(TriggerKind trigger) { withRules({editedRule(ruleID, std::move(trigger))}); }
    void withRules(std::vector<TriggerRule> rules) {
        makeStore();
        edit([&](CVNConfiguration& c) { c.rules = std::move(rules); });
        makeState();
        ownInput = OwnWindowInput::install(app, state);
    }
    TriggerKind stored() const { return store->configuration().rules.at(0).trigger; }
    void setLanguage(AppLanguage language) {
        edit([&](CVNConfiguration& c) { c.preferences.language = language; });
    }
    void TearDown() override {
        ownInput.reset();
        ShellTest::TearDown();
    }
};

// The page with the button's menu open below it and the submenu of one of its entries beside it, as one picture.
inline QImage openMenuPicture(QPushButton& button, QWidget& host, QAction* opened) {
    const QImage page = picture(host);
    QMenu* menu = button.menu();
    const QPoint below = button.mapTo(&host, QPoint(0, button.height()));
    menu->popup(button.mapToGlobal(QPoint(0, button.height())));
    menu->setActiveAction(opened);
    const QImage menuImage = menu->grab().toImage();
    const QRect openedRect = menu->actionGeometry(opened);
    QMenu* submenu = opened->menu();
    submenu->popup(menu->mapToGlobal(openedRect.topRight()));
    const QImage submenuImage = submenu->grab().toImage();
    const int width = std::max(page.width(), below.x() + menuImage.width() + submenuImage.width()) + 8;
    const int height =
        std::max(below.y() + menuImage.height(), below.y() + openedRect.top() + submenuImage.height()) + 8;
    QImage composed(width, height, QImage::Format_ARGB32);
    composed.fill(host.palette().color(QPalette::Window));
    QPainter p(&composed);
    p.drawImage(0, 0, page);
    p.drawImage(below, menuImage);
    p.drawImage(below + QPoint(menuImage.width(), openedRect.top()), submenuImage);
    p.end();
    submenu->hide();
    menu->hide();
    return composed;
}

inline const char* schemeName(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? "dark" : "light";
}
inline const char* languageName(AppLanguage language) {
    return language == AppLanguage::tr ? "tr" : "en";
}

}  // namespace cvn::test

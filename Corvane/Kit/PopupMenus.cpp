#include "Corvane/Kit/PopupMenus.hpp"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace cvn {

QPalette popupPalette(ColorScheme scheme) {
    QPalette palette;
    const QColor surface = CVNTheme::surfaceBackground(scheme);
    const QColor label = scheme == ColorScheme::dark ? QColor(0xE6, 0xE8, 0xEB) : QColor(0x1F, 0x23, 0x28);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, surface);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, label);
    palette.setColor(QPalette::Disabled, QPalette::Text, CVNTheme::grey());
    palette.setColor(QPalette::Disabled, QPalette::WindowText, CVNTheme::grey());
    palette.setColor(QPalette::Highlight, CVNTheme::indigo());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Mid, CVNTheme::borderColor(scheme));
    return palette;
}

void colourLikePage(QMenu& menu, const QWidget& page) {
    QPointer<const QWidget> watched(&page);
    auto colour = [watched](QMenu* popup) {
        QObject::connect(popup, &QMenu::aboutToShow, popup, [watched, popup] {
            if (watched) popup->setPalette(popupPalette(colorSchemeOf(*watched)));
        });
    };
    colour(&menu);
    for (QAction* action : menu.actions())
        if (QMenu* submenu = action->menu()) colour(submenu);
}

}  // namespace cvn

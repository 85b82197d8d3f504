#include "Corvane/PageTestSupport.hpp"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

#include "Corvane/Kit/KitPalette.hpp"

namespace cvn::test {
namespace {

bool isControl(const QWidget* widget) {
    if (qobject_cast<const QScrollBar*>(widget)) return false;
    // A picker's or spin box's own field is the picker itself to a screen reader.
    if (qobject_cast<const QLineEdit*>(widget) && widget->parentWidget() &&
        (qobject_cast<const QComboBox*>(widget->parentWidget()) ||
         qobject_cast<const QAbstractSpinBox*>(widget->parentWidget())))
        return false;
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget);
}

QString spokenName(QWidget* widget) {
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget))
        return accessible->text(QAccessible::Name).trimmed();
    return widget->accessibleName().trimmed();
}

std::string describe(const QWidget* widget) {
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    return std::string(widget->metaObject()->className()) + " '" + widget->objectName().toStdString() + "' at " +
           std::to_string(at.x()) + "," + std::to_string(at.y());
}

}  // namespace

std::vector<std::string> unnamedControls(QWidget& root) {
    std::vector<std::string> unnamed;
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    for (QWidget* widget : widgets) {
        if (widget != &root && !widget->isVisibleTo(&root)) continue;
        if (isControl(widget) && spokenName(widget).isEmpty()) unnamed.push_back(describe(widget));
        auto* view = qobject_cast<QAbstractItemView*>(widget);
        if (!view || !view->model() || qobject_cast<QComboBox*>(widget->parentWidget())) continue;
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
            const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
            QVariant text = index.data(Qt::AccessibleTextRole);
            if (!text.isValid()) text = index.data(Qt::DisplayRole);
            if (text.toString().trimmed().isEmpty())
                unnamed.push_back("row " + std::to_string(row) + " of '" + view->objectName().toStdString() + "'");
        }
    }
    return unnamed;
}

void settleEvents() {
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

std::string PicturePass::suffix() const {
    return std::string(language == AppLanguage::tr ? "tr" : "en") + "-" +
           (scheme == ColorScheme::dark ? "dark" : "light");
}

std::vector<PicturePass> picturePasses() {
    return {{AppLanguage::en, ColorScheme::light},
            {AppLanguage::en, ColorScheme::dark},
            {AppLanguage::tr, ColorScheme::light},
            {AppLanguage::tr, ColorScheme::dark}};
}

std::vector<std::string> savePagePictures(QWidget& widget, const std::string& page, const std::string& variant,
                                          const std::function<void(AppLanguage)>& setLanguage,
                                          const std::function<void(ColorScheme)>& setScheme) {
    std::vector<std::string> paths;
    for (const PicturePass& pass : picturePasses()) {
        setLanguage(pass.language);
        setScheme(pass.scheme);
        settleEvents();
        // At the size the widget has: a window is pictured as the user sees it.
        const QString folder = QString::fromUtf8(CVN_ARTEFACT_DIR) + "/pages/" + QString::fromStdString(page);
        QDir().mkpath(folder);
        const QString path = folder + "/" + QString::fromStdString(variant + "-" + pass.suffix()) + ".png";
        widget.grab().toImage().save(path);
        paths.push_back(path.toStdString());
    }
    return paths;
}

std::vector<std::string> PageTest::savePictures(QWidget& page, const std::string& name, const std::string& variant) {
    return savePagePictures(
        page, name, variant, [this](AppLanguage language) { setLanguage(language); },
        [&page](ColorScheme scheme) { applyColorScheme(*page.window(), scheme); });
}

}  // namespace cvn::test

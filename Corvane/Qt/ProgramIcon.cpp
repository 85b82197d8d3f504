#include "Corvane/Qt/ProgramIcon.hpp"

namespace cvn::ProgramIcon {

QString bundledPath() {
    return QStringLiteral(":/share/com.corvane.app.svg");
}

QIcon icon() {
    return QIcon::fromTheme(QString::fromLatin1(kThemeName), QIcon(bundledPath()));
}

}  // namespace cvn::ProgramIcon

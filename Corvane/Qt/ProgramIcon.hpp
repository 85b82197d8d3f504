#pragma once
// The program's own icon, which its windows carry (_NET_WM_ICON) for taskbars and window switchers: the icon theme's
// com.corvane.app, as the package and scripts/run install it, else the copy built into the program.
#include <QIcon>
#include <QString>

namespace cvn::ProgramIcon {

// The theme icon's name, which the desktop entry's Icon= line names too.
inline constexpr const char* kThemeName = "com.corvane.app";
// The built-in copy's resource path.
QString bundledPath();
QIcon icon();

}  // namespace cvn::ProgramIcon

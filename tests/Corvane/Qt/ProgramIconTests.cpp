// The program's icon: the icon theme's com.corvane.app when one is installed, else the copy built into the program.
#include "Corvane/Qt/ProgramIcon.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <fstream>

#include "Corvane/QtTestSupport.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

// The theme settings of the test's process, put back when it ends.
struct ThemeSettings {
    QStringList searchPaths = QIcon::themeSearchPaths();
    QString name = QIcon::themeName();
    ~ThemeSettings() {
        QIcon::setThemeSearchPaths(searchPaths);
        QIcon::setThemeName(name);
    }
};

bool drawsSomething(const QIcon& icon) {
    QImage image = icon.pixmap(64, 64).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 0) return true;
    return false;
}

TEST(ProgramIcon, WithoutAnInstalledIconTheBuiltInCopyIsUsed) {
    test::qtApp();
    ThemeSettings kept;
    test::TemporaryFolder empty;
    QIcon::setThemeSearchPaths({QString::fromStdString(empty.path().string())});
    QIcon::setThemeName("hicolor");
    QIcon icon = ProgramIcon::icon();
    EXPECT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.name().isEmpty()) << "not from a theme";
    EXPECT_TRUE(drawsSomething(icon));
    EXPECT_TRUE(drawsSomething(QIcon(ProgramIcon::bundledPath())));
}

TEST(ProgramIcon, TheInstalledThemeIconIsPreferred) {
    test::qtApp();
    ThemeSettings kept;
    test::TemporaryFolder icons;
    std::filesystem::create_directories(icons / "hicolor/scalable/apps");
    std::ofstream(icons / "hicolor/index.theme")
        << "[Icon Theme]\nName=Hicolor\nDirectories=scalable/apps\n\n[scalable/apps]\nSize=64\nType=Scalable\n"
           "MinSize=8\nMaxSize=512\n";
    std::filesystem::copy_file(std::filesystem::path(CVN_SHARE_DIR) / "com.corvane.app.svg",
                               icons / "hicolor/scalable/apps/com.corvane.app.svg");
    QIcon::setThemeSearchPaths({QString::fromStdString(icons.path().string())});
    QIcon::setThemeName("hicolor");
    QIcon icon = ProgramIcon::icon();
    EXPECT_EQ(icon.name(), ProgramIcon::kThemeName);
    EXPECT_TRUE(drawsSomething(icon));
}

}  // namespace
}  // namespace cvn

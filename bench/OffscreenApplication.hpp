#pragma once
// The one application object of a widget benchmark, drawing offscreen.
#include <QApplication>

namespace cvn::bench {

inline QApplication& offscreenApplication() {
    static int argc = 3;
    static char name[] = "bench", platform[] = "-platform", offscreen[] = "offscreen";
    static char* argv[] = {name, platform, offscreen, nullptr};
    // Never destroyed: at exit it would run after Qt's own statics are gone, and crash.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace cvn::bench

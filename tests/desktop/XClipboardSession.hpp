#pragma once
// What the clipboard's desktop tests share: a Qt program with its main executor in a session of its own (home and
// desktop entries in a temporary folder, one of which names xclip), xclip as another client that copies, and
// running a client that reads while this process serves the clipboard.

#include <QApplication>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Platform/Workspace.hpp"
#include "Corvane/Qt/QtMainExecutor.hpp"
#include "Corvane/QtTestSupport.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestSupport.hpp"

namespace cvn::test {

// xclip's application, as its desktop entry in the session names it.
inline const ApplicationIdentity kXClipIdentity{"xclip", "XClip"};

// Runs a program to its end while the event loop keeps turning (the program may ask this process for the
// clipboard); its exit status.
inline int runServingTheClipboard(const std::vector<std::string>& arguments) {
    std::atomic<int> status{-2};
    std::thread runner([&] { status = runProgram(arguments); });
    bool ended = processEventsUntil([&] { return status != -2; }, std::chrono::seconds(30));
    runner.join();
    return ended ? status.load() : -1;
}

class XClipboardSession {
protected:
    XClipboardSession() {
        env.set("DISPLAY", Environment::process().get("DISPLAY").value_or(""));
        env.set("HOME", folder.path().string());
        env.set("XDG_DATA_HOME", (folder / "data").string());
        env.set("XDG_DATA_DIRS", (folder / "system").string());
        // A desktop entry that starts xclip, so its copies have an application.
        (void)createPrivateDirectories(folder / "data" / "applications");
        (void)writeFileAtomically(folder / "data" / "applications" / "xclip.desktop",
                                  "[Desktop Entry]\nType=Application\nName=XClip\nExec=xclip -selection clipboard\n");
    }

    std::filesystem::path file(const std::string& name, const std::string& bytes) {
        auto path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // xclip as the clipboard's owner, in the foreground process (-quiet) so the X server names its pid.
    std::unique_ptr<BackgroundProgram> xclipCopy(const std::filesystem::path& path, const std::string& type = "") {
        std::vector<std::string> args{"xclip", "-quiet", "-selection", "clipboard"};
        if (!type.empty()) args.insert(args.end(), {"-t", type});
        args.insert(args.end(), {"-i", path.string()});
        return std::make_unique<BackgroundProgram>(args);
    }

    QApplication& app = qtApp();
    TemporaryFolder folder;
    MapEnvironment env;
    QtMainExecutor executor;
};

}  // namespace cvn::test

#include "Corvane/Qt/CorvaneApp.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <csignal>
#include <cstdio>
#include <memory>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "Corvane/App/AppDelegate.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/App/QuietPanels.hpp"
#include "Corvane/Qt/AppStateBinding.hpp"
#include "Corvane/Qt/MainWindow.hpp"
#include "Corvane/Qt/ProgramLog.hpp"
#include "Corvane/Qt/QtMainExecutor.hpp"
#include "Corvane/Qt/QtPasteboard.hpp"
#include "Corvane/Qt/QtScreenCapture.hpp"
#include "Corvane/Qt/TrayIcon.hpp"
#include "Platform/Linux/Common/LinuxPorts.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"

namespace cvn::CorvaneApp {
namespace {

constexpr std::string_view kStart = "start";

int signalPipe[2] = {-1, -1};

void onQuitSignal(int) {
    char byte = 1;
    // Nothing else is safe here; the loop reads the byte and quits.
    [[maybe_unused]] ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM leave the event loop as the quit row does, so the pending save is written.
std::unique_ptr<QSocketNotifier> quitOnSignals() {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        ProgramLog::warning(kStart, "no signal pipe: SIGINT and SIGTERM end the program without saving");
        return nullptr;
    }
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    auto notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [] {
        char bytes[16];
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        ProgramLog::info("quit", "signal received");
        QCoreApplication::quit();
    });
    return notifier;
}

const ApplicationIdentity kOwnIdentity{std::string("com.corvane.app"), std::string("Corvane")};

}  // namespace

Result<ProgramArguments> parseArguments(const std::vector<std::string>& arguments) {
    ProgramArguments parsed;
    for (const std::string& argument : arguments) {
        if (argument == "--simulated") {
            parsed.simulated = true;
        } else if (argument == "--verbose" || argument == "-v") {
            parsed.verbose = true;
        } else if (argument == "--help" || argument == "-h") {
            parsed.help = true;
        } else if (argument.rfind("corvane://", 0) == 0) {
            parsed.urls.push_back(argument);
        } else if (!argument.empty() && argument[0] == '-') {
            return fail("Corvane", 2, "unknown option: " + argument);
        } else {
            return fail("Corvane", 2, "unexpected argument: " + argument);
        }
    }
    return parsed;
}

std::string usage() {
    return "Usage: Corvane [--simulated] [--verbose] [corvane://URL ...]\n"
           "  --simulated   run on the simulated desktop instead of this session's\n"
           "  --verbose     write debug lines to the log (stderr)\n"
           "  -h, --help    show this text\n"
           "  corvane://…   a command handed to the program once it has started\n";
}

void handleURLArguments(AppDelegate& delegate, const std::vector<std::string>& urls) {
    for (const std::string& url : urls) ProgramLog::debug("url", "handling " + url);
    delegate.openURLs(urls);
}

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    Result<ProgramArguments> parsed = parseArguments(arguments);
    if (!parsed) {
        std::fprintf(stderr, "Corvane: %s\n%s", parsed.error().description.c_str(), usage().c_str());
        return 2;
    }
    if (parsed->help) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    ProgramLog::setVerbose(parsed->verbose);

    // Qt takes its own options (-platform …) from what it is given; ours were checked above, so it gets only the
    // program's name.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
    QApplication::setApplicationName("Corvane");
    QApplication::setDesktopFileName("com.corvane.app");
    // The program lives in the tray: closing the window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    QtMainExecutor executor;
    std::unique_ptr<QSocketNotifier> quitSignals = quitOnSignals();
    const Environment& environment = Environment::process();
    ProgramLog::info(kStart, std::string("Qt platform ") + QApplication::platformName().toStdString());

    std::unique_ptr<sim::SimulatedDesktop> desktop;
    std::unique_ptr<linux_backend::LinuxPorts> linuxPorts;
    const Ports* ports = nullptr;
    if (parsed->simulated) {
        desktop = std::make_unique<sim::SimulatedDesktop>(executor);
        ports = &desktop->ports();
        ProgramLog::info(kStart, "ports: the simulated desktop (--simulated); no input reaches it from this session");
    } else {
        linux_backend::LinuxPortsOptions options;
        options.log = [](const std::string& line) { ProgramLog::info("ports", line); };
        options.makePasteboard = [&executor, &environment]() -> std::unique_ptr<Pasteboard> {
            return QtPasteboard::create(executor, environment, kOwnIdentity,
                                        [](const std::string& line) { ProgramLog::info("pasteboard", line); });
        };
        options.makeScreenCapture = [&executor,
                                     &environment](Pasteboard& pasteboard) -> std::unique_ptr<ScreenCapture> {
            return std::make_unique<QtScreenCapture>(executor, environment, pasteboard);
        };
        linuxPorts = std::make_unique<linux_backend::LinuxPorts>(executor, environment, std::move(options));
        ports = &linuxPorts->ports();
        // The input backend and its reason came through the log callback.
        ProgramLog::debug(kStart, "input backend: " + linuxPorts->inputBackend());
        if (linuxPorts->pointerStatus())
            ProgramLog::info(kStart, "pointer preferences: through the X server");
        else
            ProgramLog::warning(kStart,
                                "pointer preferences unavailable: " + linuxPorts->pointerStatus().error().description);
    }

    LanguageManager& language = LanguageManager::shared();
    PresetStore store(executor, ports->credentialStore, environment, PresetStoreOptions{std::nullopt, true, &language});
    ProgramLog::info(kStart, "configuration: " + store.configFile().string());

    QuietPanelFactory panels;
    AppStateOptions options;
    options.terminate = [] { QCoreApplication::quit(); };
    options.startNewInstance = [arguments]() -> Status {
        QStringList list;
        for (const std::string& argument : arguments)
            if (argument.rfind("corvane://", 0) != 0) list << QString::fromStdString(argument);
        if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), list))
            return fail("Corvane", 1, "the new instance did not start");
        return {};
    };
    options.applyActivationPolicy = [](bool showInTaskbar) {
        ProgramLog::debug(kStart, showInTaskbar ? "shown in the taskbar while its window is open"
                                                : "tray only: the taskbar lists the window only while it is open");
    };
    std::shared_ptr<AppState> state =
        AppState::create(store, *ports, executor, panels, language, std::move(options), environment);

    AppStateBinding binding(*state);
    MainWindow window(binding);
    AppDelegate delegate(state);
    auto openMainWindow = [] {
        if (!MainWindow::openMainWindow()) ProgramLog::debug("window", "no main window to bring forward");
    };
    delegate.applicationDidFinishLaunching(openMainWindow, [] { QCoreApplication::quit(); });
    TrayIcon tray(*delegate.menuBarController());
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        ProgramLog::warning(kStart, "no system tray in this session: the menu is not shown until one starts");
    tray.show();
    window.show();
    ProgramLog::info(kStart, "running");
    handleURLArguments(delegate, parsed->urls);

    int code = application.exec();

    if (Status saved = store.flushPendingSave(); !saved) {
        ProgramLog::error("quit", "configuration not saved: " + saved.error().description);
        code = code == 0 ? 1 : code;
    } else {
        ProgramLog::info("quit", "configuration saved");
    }
    return code;
}

}  // namespace cvn::CorvaneApp

#include "Corvane/Qt/CorvaneApp.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Clock.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Services/Voice/VoiceCommandEngine.hpp"
#include "Corvane/App/AppDelegate.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/App/Windows/MainWindowModel.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/Qt/DisplaySession.hpp"
#include "Corvane/Qt/ProgramIcon.hpp"
#include "Corvane/Qt/ProgramLog.hpp"
#include "Corvane/Qt/OwnWindowInput.hpp"
#include "Corvane/Qt/QtMainExecutor.hpp"
#include "Corvane/Qt/QtPanelFactory.hpp"
#include "Corvane/Qt/QtPasteboard.hpp"
#include "Corvane/Qt/QtScreenCapture.hpp"
#include "Corvane/Qt/TrayIcon.hpp"
#include "Corvane/Qt/TaskbarHint.hpp"
#include "Corvane/Windows/MainWindowView.hpp"
#include "Platform/Linux/Common/LinuxPorts.hpp"
#include "Platform/Linux/Session/DetachedProcess.hpp"
#include "Platform/Linux/Session/SingleInstanceChannel.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"

namespace cvn::CorvaneApp {
namespace {

constexpr std::string_view kStart = "start";

int signalPipe[2] = {-1, -1};
// What SIGHUP does once the state exists: the relaunch.
std::function<void()> relaunchOnSignal;

void onSignal(int number) {
    char byte = number == SIGHUP ? 'r' : 'q';
    // Nothing else is safe here; the loop reads the byte and acts.
    [[maybe_unused]] ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM leave the event loop as the quit row does, so the pending save is written. SIGHUP relaunches
// the program: a new instance takes over from this one.
std::unique_ptr<QSocketNotifier> watchSignals() {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        ProgramLog::warning(kStart, "no signal pipe: SIGINT and SIGTERM end the program without saving");
        return nullptr;
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    auto notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [] {
        char bytes[16];
        bool quit = false, relaunch = false;
        for (ssize_t count; (count = ::read(signalPipe[0], bytes, sizeof bytes)) > 0;)
            for (ssize_t i = 0; i < count; ++i) (bytes[i] == 'r' ? relaunch : quit) = true;
        if (quit) {
            ProgramLog::info("quit", "signal received");
            QCoreApplication::quit();
        } else if (relaunch && relaunchOnSignal) {
            ProgramLog::info("quit", "SIGHUP: relaunching");
            relaunchOnSignal();
        }
    });
    return notifier;
}

const ApplicationIdentity kOwnIdentity{std::string("com.corvane.app"), std::string("Corvane")};

constexpr std::string_view kInstance = "instance";
using linux_backend::InstanceRequest;
using linux_backend::SingleInstanceChannel;
using linux_backend::SingleInstanceError;

bool isInstanceError(const Error& error, SingleInstanceError code) {
    return error.domain == linux_backend::kSingleInstanceErrorDomain && error.code == static_cast<int>(code);
}

// What a later start does when another instance may run: hand it the URLs, or ask it to show itself. The exit code
// when this start is done (0 handed over, 1 refused or unanswered); nothing when no instance runs or there is no
// channel at all, so this start becomes the program.
std::optional<int> handToRunningInstance(const Environment& environment, const std::vector<std::string>& urls) {
    std::vector<InstanceRequest> requests;
    for (const std::string& url : urls) requests.push_back(InstanceRequest::openUrl(url));
    if (requests.empty()) requests.push_back(InstanceRequest::show());
    bool handedOver = false;
    for (const InstanceRequest& request : requests) {
        Result<linux_backend::Delivery> delivery = linux_backend::deliverToRunningInstance(environment, request);
        if (!delivery) {
            if (!handedOver && isInstanceError(delivery.error(), SingleInstanceError::noRuntimeDir))
                return std::nullopt;
            std::fprintf(
                stderr, "Corvane: the running instance did not take %s: %s\n",
                request.kind == InstanceRequest::Kind::show ? "the request to show itself" : request.url.c_str(),
                delivery.error().description.c_str());
            return 1;
        }
        if (*delivery == linux_backend::Delivery::noRunningInstance) {
            if (!handedOver) return std::nullopt;
            std::fprintf(stderr, "Corvane: the running instance ended before %s\n", request.url.c_str());
            return 1;
        }
        handedOver = true;
    }
    ProgramLog::info(kInstance, urls.empty() ? "asked the running instance to show itself"
                                             : "handed the URLs to the running instance");
    return 0;
}

// Requests from later starts. They can arrive before the delegate exists (a relaunch takes the channel over before
// the state is built); those wait for it.
class InstanceInbox {
public:
    explicit InstanceInbox(std::function<void()> show) : show_(std::move(show)) {}
    void receive(InstanceRequest request) {
        if (!delegate_) {
            pending_.push_back(std::move(request));
            return;
        }
        if (request.kind == InstanceRequest::Kind::openUrl) {
            ProgramLog::info(kInstance, "URL from another start");
            handleURLArguments(*delegate_, {request.url});
        } else {
            ProgramLog::info(kInstance, "another start asked for the main window");
            show_();
        }
    }
    void detach() { delegate_ = nullptr; }
    void attach(AppDelegate& delegate) {
        delegate_ = &delegate;
        std::vector<InstanceRequest> pending = std::move(pending_);
        for (InstanceRequest& request : pending) receive(std::move(request));
    }

private:
    std::function<void()> show_;
    AppDelegate* delegate_ = nullptr;
    std::vector<InstanceRequest> pending_;
};

struct ChannelStart {
    std::unique_ptr<SingleInstanceChannel> channel;
    std::optional<int> exitCode;  // this start is done (another instance runs)
};

// Becomes the instance later starts reach. A relaunch waits (bounded) for the old instance to let the channel go.
ChannelStart openChannel(const Environment& environment, Executor& executor, const ProgramArguments& arguments,
                         const std::shared_ptr<InstanceInbox>& inbox) {
    auto handler = [inbox](InstanceRequest request) { inbox->receive(std::move(request)); };
    Result<std::unique_ptr<SingleInstanceChannel>> opened = fail("Corvane", 1, "not opened");
    if (arguments.relaunchOf) {
        std::optional<Result<std::unique_ptr<SingleInstanceChannel>>> outcome;
        QEventLoop loop;
        Cancellable waiting =
            SingleInstanceChannel::takeOver(environment, executor, *arguments.relaunchOf, handler,
                                            [&](Result<std::unique_ptr<SingleInstanceChannel>> result) {
                                                outcome.emplace(std::move(result));
                                                loop.quit();
                                            });
        if (!outcome) loop.exec();
        opened = std::move(*outcome);
    } else {
        opened = SingleInstanceChannel::listen(environment, executor, handler);
    }
    if (opened) {
        ProgramLog::info(kInstance, "listening on " + (*opened)->paths().socket.string());
        return {std::move(*opened), std::nullopt};
    }
    const Error& error = opened.error();
    if (isInstanceError(error, SingleInstanceError::alreadyRunning)) {
        // Another start won the race (or took over after the old instance): it is the program.
        if (std::optional<int> code = handToRunningInstance(environment, arguments.urls)) return {nullptr, code};
        ProgramLog::warning(kInstance, "the channel is held but nobody answers: running without it");
        return {};
    }
    if (isInstanceError(error, SingleInstanceError::oldInstanceStayed)) {
        std::fprintf(stderr, "Corvane: the instance being replaced (pid %d) did not end: %s\n",
                     static_cast<int>(*arguments.relaunchOf), error.description.c_str());
        return {nullptr, 1};
    }
    if (isInstanceError(error, SingleInstanceError::noRuntimeDir))
        ProgramLog::warning(kInstance,
                            "no XDG_RUNTIME_DIR: running without the single-instance channel, so a "
                            "later start does not reach this one");
    else
        ProgramLog::warning(kInstance, "running without the single-instance channel: " + error.description);
    return {};
}

// Nothing of the state may run once it is going: a task that holds it (a rule in its delay) would otherwise be
// destroyed with the executor, the last of main's locals, and take the state with it after the ports are gone.
// So the tasks are cancelled (their processes and requests end) and the executor drops their work now, while
// the state, the ports and the store still live.
void endRunningWork(AppState& state, QtMainExecutor& executor) {
    state.cancelRunningWork();
    executor.close();
    // A cancelled process or request is given up on its own thread, which then drops the task's last piece.
    const Clock& clock = SystemClock::shared();
    const Duration deadline = clock.now(ClockKind::monotonic) + std::chrono::seconds(2);
    while (state.hasRunningWork() && clock.now(ClockKind::monotonic) < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (state.hasRunningWork()) ProgramLog::warning("quit", "a cancelled task did not end within 2 s");
}

}  // namespace

Result<ProgramArguments> parseArguments(const std::vector<std::string>& arguments) {
    ProgramArguments parsed;
    bool skipNext = false;
    for (const std::string& argument : arguments) {
        if (skipNext) {
            skipNext = false;
            continue;
        }
        if (argument == "--simulated") {
            parsed.simulated = true;
        } else if (argument == "--verbose" || argument == "-v") {
            parsed.verbose = true;
        } else if (argument == "--help" || argument == "-h") {
            parsed.help = true;
        } else if (argument == "--if-running") {
            parsed.ifRunning = true;
        } else if (argument == linux_backend::kRelaunchFlag) {
            if (&argument == &arguments.back()) return fail("Corvane", 2, "--relaunch needs the old instance's pid");
            const std::string& value = *(&argument + 1);
            std::optional<pid_t> pid = linux_backend::parseRelaunchPid(value);
            if (!pid) return fail("Corvane", 2, "not a pid after --relaunch: " + value);
            parsed.relaunchOf = pid;
            skipNext = true;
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
           "  --if-running  hand the URLs to the running instance and exit (3 when none runs); never start\n"
           "  --relaunch PID  take over from the instance PID, which is ending (the program's own relaunch)\n"
           "  corvane://…   a command handed to the program once it has started\n";
}

std::vector<std::string> keptArguments(const ProgramArguments& arguments) {
    std::vector<std::string> kept;
    if (arguments.simulated) kept.emplace_back("--simulated");
    if (arguments.verbose) kept.emplace_back("--verbose");
    return kept;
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
    const Environment& environment = Environment::process();
    // The command-line script's way in: a command for the program that runs, or a plain answer that none does.
    if (parsed->ifRunning) {
        if (std::optional<int> code = handToRunningInstance(environment, parsed->urls)) return *code;
        std::fputs("Corvane is not running\n", stderr);
        return 3;
    }
    // A plain start first looks for a running instance; a relaunch is that instance's successor and skips this.
    if (!parsed->relaunchOf)
        if (std::optional<int> code = handToRunningInstance(environment, parsed->urls)) return *code;

    // Qt takes its own options (-platform …) from what it is given; ours were checked above, so it gets only the
    // program's name, and the platform the session needs. Passed as an option, not set in the environment, so the
    // programs that rules start choose their own.
    DisplaySessionStart session = DisplaySession::decide(environment);
    std::string platformOption = "-platform", platform = session.platform.value_or("");
    int qtArgc = session.platform ? 3 : 1;
    char* qtArgv[] = {argv[0], platformOption.data(), platform.data(), nullptr};
    if (!session.platform) qtArgv[1] = nullptr;
    QApplication application(qtArgc, qtArgv);
    QApplication::setApplicationName("Corvane");
    QApplication::setDesktopFileName("com.corvane.app");
    QApplication::setWindowIcon(ProgramIcon::icon());
    // The program lives in the tray: closing the window does not end it (without a tray the window's model quits).
    QApplication::setQuitOnLastWindowClosed(false);
    SymbolIcons::useFallbackTheme();
    QtMainExecutor executor;
    std::unique_ptr<QSocketNotifier> signalWatch = watchSignals();
    ProgramLog::info(kStart, "session: " + session.logLine);
    ProgramLog::info(kStart, std::string("Qt platform ") + QApplication::platformName().toStdString() + ", icon theme " +
                                 QIcon::themeName().toStdString() + " (fallback " +
                                 QIcon::fallbackThemeName().toStdString() + ")");
    auto openMainWindow = [] {
        if (!MainWindowView::openMainWindow()) ProgramLog::debug("window", "no main window to bring forward");
    };
    auto inbox = std::make_shared<InstanceInbox>(openMainWindow);
    ChannelStart channel = openChannel(environment, executor, *parsed, inbox);
    if (channel.exitCode) return *channel.exitCode;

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
        // The recogniser listens for the voice router's commands; without them speech stays unavailable.
        for (std::string_view phrase : VoiceCommandRouter::keywordPhrases()) options.speechPhrases.emplace_back(phrase);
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

    // Before the state, which holds the panels it makes.
    QtPanelFactory panels(executor, ports->displays, environment);
    AppStateOptions options;
    // The loop's end writes the pending save, then the channel closes as main returns, which lets the new
    // instance take it over.
    options.terminate = [] {
        ProgramLog::info("quit", "relaunching: this instance ends");
        QCoreApplication::quit();
    };
    options.startNewInstance = [kept = keptArguments(*parsed)]() -> Status {
        return linux_backend::startNewInstance(std::nullopt, kept);
    };
    options.isWaylandSession = session.isWayland;
    options.log = [](std::string_view component, std::string_view line) { ProgramLog::info(component, line); };
    // The main window is made after the state; the choice waits for it and is given again at each show (a window
    // manager forgets a withdrawn window's states).
    auto taskbar = std::make_shared<TaskbarChoice>();
    options.applyActivationPolicy = [taskbar](bool showInTaskbar) {
        ProgramLog::debug(kStart, showInTaskbar ? "the main window shows in the taskbar"
                                                : "tray only: the taskbar and pager skip the main window");
        taskbar->shown = showInTaskbar;
        if (taskbar->window) setShownInTaskbar(*taskbar->window, showInTaskbar);
    };
    std::shared_ptr<AppState> state =
        AppState::create(store, *ports, executor, panels, language, std::move(options), environment);
    std::unique_ptr<QObject> ownWindowInput = OwnWindowInput::install(application, state);

    relaunchOnSignal = [weak = std::weak_ptr<AppState>(state)] {
        if (std::shared_ptr<AppState> alive = weak.lock())
            if (Status relaunched = alive->relaunchApp(); !relaunched)
                ProgramLog::error("quit", "relaunch failed: " + relaunched.error().description);
    };
    // Without a tray closing the window is the way out; "Quit Corvane" is in the window either way.
    MainWindowModel windowModel(*state, MainWindowActions{[] { QCoreApplication::quit(); },
                                                          [] { return QSystemTrayIcon::isSystemTrayAvailable(); }});
    MainWindowView window(windowModel);
    taskbar->window = &window;
    TaskbarOnShow reapply(window, taskbar);
    AppDelegate delegate(state);
    delegate.applicationDidFinishLaunching(openMainWindow, [] { QCoreApplication::quit(); });
    TrayIcon tray(*delegate.menuBarController());
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        ProgramLog::warning(kStart,
                            "no system tray in this session: the menu is not shown until one starts, and closing the "
                            "main window quits");
    tray.show();
    window.show();
    ProgramLog::info(kStart, "running");
    handleURLArguments(delegate, parsed->urls);
    inbox->attach(delegate);

    int code = application.exec();
    inbox->detach();
    relaunchOnSignal = nullptr;

    // Only a pending (or failed) save is written here.
    const bool toWrite = store.isSavePending() || store.lastSaveError();
    if (Status saved = store.flushPendingSave(); !saved) {
        ProgramLog::error("quit", "configuration not saved: " + saved.error().description);
        code = code == 0 ? 1 : code;
    } else {
        ProgramLog::info("quit", toWrite ? "configuration saved" : "configuration unchanged since its last save");
    }
    endRunningWork(*state, executor);
    // Then the locals go in reverse order: the windows and the tray, the state (nothing else holds it now), the
    // store, the ports, and the executor last.
    return code;
}

}  // namespace cvn::CorvaneApp

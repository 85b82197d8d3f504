#include "Corvane/Qt/QtScreenCapture.hpp"

#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "Corvane/Qt/PasteboardMime.hpp"
#include "Corvane/Qt/RegionSelector.hpp"
#include "Platform/Linux/X11/X11ScreenImage.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"

namespace cvn {

namespace {

// What a capture tool reports when it could not save the region.
constexpr int kSaveFailedStatus = 1;

ScreenCaptureError captureError(ScreenCaptureErrorKind kind, std::string description) {
    return ScreenCaptureError{kind, std::move(description)};
}

}  // namespace

class QtScreenCapture::Impl : public std::enable_shared_from_this<Impl> {
public:
    Impl(Executor& mainExecutor, Pasteboard& pasteboard) : mainExecutor_(mainExecutor), pasteboard_(pasteboard) {}

    // Any thread.
    std::shared_ptr<ScreenCaptureSession> begin(ScreenCaptureRequest request, Completion completion);
    void cancel(std::uint64_t id);
    // GUI thread.
    void shutDown();
    RegionSelector* selector() const { return selector_.data(); }

    std::unique_ptr<linux_backend::XcbConnection> x;  // GUI thread; none without a display
    Error noDisplay;

private:
    struct Active {
        std::uint64_t id = 0;
        ScreenCaptureRequest request;
        Completion completion;
    };
    struct State {
        std::optional<Active> active;
        std::uint64_t nextId = 1;
    };

    void show(std::uint64_t id);
    void save(std::uint64_t id, const QImage& region);
    // Ends the capture with that id, if it is still the one on the screen; GUI thread.
    void deliver(std::uint64_t id, ScreenCaptureResult result);
    void failLater(Completion completion, ScreenCaptureError error);

    Executor& mainExecutor_;
    Pasteboard& pasteboard_;
    Guarded<State> state_;
    QPointer<RegionSelector> selector_;  // GUI thread
};

namespace {

class Session final : public ScreenCaptureSession {
public:
    Session(std::weak_ptr<QtScreenCapture::Impl> impl, std::uint64_t id) : impl_(std::move(impl)), id_(id) {}
    void cancel() override {
        if (auto impl = impl_.lock()) impl->cancel(id_);
    }

private:
    std::weak_ptr<QtScreenCapture::Impl> impl_;
    std::uint64_t id_;
};

class NoSession final : public ScreenCaptureSession {
public:
    void cancel() override {}
};

}  // namespace

void QtScreenCapture::Impl::failLater(Completion completion, ScreenCaptureError error) {
    mainExecutor_.post([completion = std::move(completion), error = std::move(error)] { completion(fail(error)); });
}

std::shared_ptr<ScreenCaptureSession> QtScreenCapture::Impl::begin(ScreenCaptureRequest request,
                                                                   Completion completion) {
    if (!completion) return std::make_shared<NoSession>();
    if (request.destination == ScreenCaptureDestination::file &&
        (request.path.empty() || !std::filesystem::path(request.path).is_absolute())) {
        failLater(std::move(completion),
                  captureError(ScreenCaptureErrorKind::invalidRequest, "A capture to a file needs an absolute path."));
        return std::make_shared<NoSession>();
    }
    std::optional<std::uint64_t> id = state_.withLock([&](State& s) -> std::optional<std::uint64_t> {
        if (s.active) return std::nullopt;
        s.active = Active{s.nextId++, std::move(request), std::move(completion)};
        return s.active->id;
    });
    if (!id) {
        failLater(std::move(completion),
                  captureError(ScreenCaptureErrorKind::busy, "Another screen capture is on the screen."));
        return std::make_shared<NoSession>();
    }
    mainExecutor_.post([weak = weak_from_this(), id = *id] {
        if (auto impl = weak.lock()) impl->show(id);
    });
    return std::make_shared<Session>(weak_from_this(), *id);
}

void QtScreenCapture::Impl::show(std::uint64_t id) {
    bool current = state_.withLock([&](const State& s) { return s.active && s.active->id == id; });
    if (!current) return;  // cancelled before it reached the screen
    if (!x) {
        deliver(id, fail(captureError(ScreenCaptureErrorKind::unavailable, noDisplay.description)));
        return;
    }
    auto picture = linux_backend::captureRootImage(*x);
    if (!picture) {
        deliver(id, fail(captureError(ScreenCaptureErrorKind::unavailable, picture.error().description)));
        return;
    }
    QImage still(picture->width, picture->height, QImage::Format_RGB32);
    for (int row = 0; row < picture->height; ++row)
        std::memcpy(still.scanLine(row), picture->pixels.data() + static_cast<std::size_t>(row) * picture->width,
                    static_cast<std::size_t>(picture->width) * 4);
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect desktop = screen ? screen->virtualGeometry() : QRect(0, 0, picture->width, picture->height);

    auto* selector = new RegionSelector(std::move(still), desktop);
    selector_ = selector;
    std::weak_ptr<Impl> weak = weak_from_this();
    QObject::connect(selector, &RegionSelector::selected, selector, [weak, id](const QImage& region) {
        if (auto impl = weak.lock()) impl->save(id, region);
    });
    QObject::connect(selector, &RegionSelector::cancelled, selector, [weak, id] {
        if (auto impl = weak.lock()) impl->deliver(id, ScreenCaptureOutcome{.cancelled = true, .exitStatus = 0});
    });
    selector->start();
}

void QtScreenCapture::Impl::save(std::uint64_t id, const QImage& region) {
    auto request = state_.withLock([&](const State& s) -> std::optional<ScreenCaptureRequest> {
        if (!s.active || s.active->id != id) return std::nullopt;
        return s.active->request;
    });
    if (!request) return;
    int status = 0;
    auto png = PasteboardMime::pngOf(region);
    if (!png) {
        status = kSaveFailedStatus;
    } else if (request->destination == ScreenCaptureDestination::file) {
        if (!writeFileAtomically(request->path, *png, 0600)) status = kSaveFailedStatus;
    } else if (!pasteboard_.write({PasteboardItem{}.add(PasteboardTypes::png, std::move(*png))})) {
        status = kSaveFailedStatus;
    }
    deliver(id, ScreenCaptureOutcome{.cancelled = false, .exitStatus = status});
}

void QtScreenCapture::Impl::deliver(std::uint64_t id, ScreenCaptureResult result) {
    auto completion = state_.withLock([&](State& s) -> Completion {
        if (!s.active || s.active->id != id) return nullptr;
        Completion taken = std::move(s.active->completion);
        s.active.reset();
        return taken;
    });
    if (!completion) return;
    if (selector_) {
        selector_->hide();
        selector_->deleteLater();  // it may be inside one of its own signals
        selector_.clear();
    }
    completion(std::move(result));
}

void QtScreenCapture::Impl::cancel(std::uint64_t id) {
    mainExecutor_.post([weak = weak_from_this(), id] {
        if (auto impl = weak.lock())
            impl->deliver(id, fail(captureError(ScreenCaptureErrorKind::cancelled, "The capture was cancelled.")));
    });
}

void QtScreenCapture::Impl::shutDown() {
    auto completion = state_.withLock([](State& s) -> Completion {
        if (!s.active) return nullptr;
        Completion taken = std::move(s.active->completion);
        s.active.reset();
        return taken;
    });
    delete selector_.data();
    if (completion)
        failLater(std::move(completion),
                  captureError(ScreenCaptureErrorKind::cancelled, "The screen capture was shut down."));
}

QtScreenCapture::QtScreenCapture(Executor& mainExecutor, const Environment& environment, Pasteboard& pasteboard)
    : impl_(std::make_shared<Impl>(mainExecutor, pasteboard)) {
    CVN_ASSERT_CURRENT(mainExecutor);
    auto opened = linux_backend::XcbConnection::open(environment);
    if (opened) {
        impl_->x = std::move(*opened);
    } else {
        impl_->noDisplay = opened.error();
    }
}

QtScreenCapture::~QtScreenCapture() {
    impl_->shutDown();
}

ScreenCaptureCapabilities QtScreenCapture::capabilities() const {
    return {.interactive = impl_->x != nullptr};
}

std::shared_ptr<ScreenCaptureSession> QtScreenCapture::captureRegion(ScreenCaptureRequest request,
                                                                     Completion completion) {
    return impl_->begin(std::move(request), std::move(completion));
}

RegionSelector* QtScreenCapture::selector() const {
    return impl_->selector();
}

}  // namespace cvn

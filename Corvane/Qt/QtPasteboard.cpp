#include "Corvane/Qt/QtPasteboard.hpp"

#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSocketNotifier>
#include <algorithm>
#include <utility>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Services/Clipboard/PrivacyFilter.hpp"
#include "Corvane/Qt/PasteboardMime.hpp"

namespace cvn {

namespace {

ApplicationIdentity toPortIdentity(const linux_backend::ApplicationIdentity& identity) {
    return ApplicationIdentity{identity.bundleIdentifier, identity.displayName};
}

}  // namespace

std::unique_ptr<QtPasteboard> QtPasteboard::create(Executor& mainExecutor, const Environment& environment,
                                                   ApplicationIdentity own,
                                                   const std::function<void(const std::string&)>& log) {
    std::unique_ptr<linux_backend::X11SelectionOwner> owners;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto opened = linux_backend::X11SelectionOwner::open(environment);
        if (opened) {
            owners = std::move(*opened);
        } else if (log) {
            log("Clipboard owners are not followed: " + opened.error().description);
        }
    } else if (log) {
        log("Clipboard owners are not followed: the Qt platform is " + QGuiApplication::platformName().toStdString() +
            ", not X11.");
    }
    return std::make_unique<QtPasteboard>(mainExecutor, std::move(own), std::move(owners));
}

QtPasteboard::QtPasteboard(Executor& mainExecutor, ApplicationIdentity own,
                           std::unique_ptr<linux_backend::X11SelectionOwner> owners)
    : mainExecutor_(mainExecutor),
      own_(std::move(own)),
      clipboard_(QGuiApplication::clipboard()),
      owners_(std::move(owners)) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    if (owners_) {
        ownerEvents_ = new QSocketNotifier(owners_->fileDescriptor(), QSocketNotifier::Read, this);
        connect(ownerEvents_, &QSocketNotifier::activated, this, [this] { owners_->processEvents(); });
        countedOwnerChange_ = owners_->current().change;
    }
    // What is there already is the content of count 0.
    if (clipboard_->ownsClipboard()) owner_ = ownOwner();
    connect(clipboard_, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard) clipboardChanged();
    });
}

QtPasteboard::~QtPasteboard() {
    delete ownerEvents_;  // before the connection whose descriptor it watches
}

PasteboardCapabilities QtPasteboard::capabilities() const {
    return {.available = true, .changeOwners = owners_ != nullptr};
}

std::int64_t QtPasteboard::changeCount() {
    CVN_ASSERT_CURRENT(mainExecutor_);
    return changeCount_;
}

const QStringList& QtPasteboard::formats() {
    if (!formats_) {
        const QMimeData* data = clipboard_->mimeData();
        formats_ = data ? data->formats() : QStringList{};
    }
    return *formats_;
}

void QtPasteboard::forgetContent() {
    formats_.reset();
    items_.reset();
    some_.clear();
    hint_.reset();
}

std::vector<PasteboardItem> QtPasteboard::items() {
    CVN_ASSERT_CURRENT(mainExecutor_);
    if (!items_) {
        const QMimeData* data = clipboard_->mimeData();
        items_ = data ? PasteboardMime::itemsFrom(*data) : std::vector<PasteboardItem>{};
    }
    return *items_;
}

std::vector<PasteboardItem> QtPasteboard::itemsWith(std::span<const std::string_view> types) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    if (items_) return Pasteboard::itemsWith(types);  // everything is here already
    std::vector<std::string> key(types.begin(), types.end());
    std::sort(key.begin(), key.end());
    auto found = some_.find(key);
    if (found == some_.end()) {
        const QMimeData* data = clipboard_->mimeData();
        found = some_.emplace(std::move(key), data ? PasteboardMime::itemsFrom(*data, types)
                                                   : std::vector<PasteboardItem>{})
                    .first;
    }
    return found->second;
}

std::vector<std::string> QtPasteboard::types() {
    CVN_ASSERT_CURRENT(mainExecutor_);
    if (items_) return PasteboardMime::typesOf(*items_);
    return PasteboardMime::typesFrom(formats(), [this] {
        if (!hint_) hint_ = data(PrivacyFilter::kPasswordManagerHintType);
        return *hint_;
    });
}

std::optional<PasteboardOwner> QtPasteboard::changeOwner() {
    CVN_ASSERT_CURRENT(mainExecutor_);
    // Nobody owns an empty pasteboard.
    if (!owner_ || (items_ ? items_->empty() : formats().isEmpty())) return std::nullopt;
    return owner_;
}

PasteboardOwner QtPasteboard::ownOwner() const {
    return PasteboardOwner{
        .processIdentifier = static_cast<ProcessId>(getpid()), .application = own_, .isThisProgram = true};
}

void QtPasteboard::clipboardChanged() {
    if (changingOwnContent_) return;  // counted by the write or clear itself
    std::optional<linux_backend::SelectionOwner> owner;
    // With the owners' connection lost, every signal counts again: better a change counted twice than one missed.
    if (owners_ && owners_->connectionStatus()) {
        owner = owners_->current();
        // Qt signals one of the program's own clears a second time, when the server reports it.
        if (owner->change == countedOwnerChange_) return;
        countedOwnerChange_ = owner->change;
    }
    ++changeCount_;
    forgetContent();
    owner_.reset();
    if (clipboard_->ownsClipboard()) {
        // A copy in one of the program's own widgets.
        owner_ = ownOwner();
    } else if (owner && owner->window && (owner->processIdentifier || owner->application)) {
        PasteboardOwner described;
        if (owner->processIdentifier) described.processIdentifier = static_cast<ProcessId>(*owner->processIdentifier);
        if (owner->application) described.application = toPortIdentity(*owner->application);
        described.isThisProgram = owner->processIdentifier == static_cast<int>(getpid());
        owner_ = std::move(described);
    }
    // Otherwise nobody can say who copied.
}

void QtPasteboard::accountOwnChange() {
    if (!owners_) return;
    linux_backend::SelectionOwner owner = owners_->current();
    bool ours = owner.window == 0 || !owner.processIdentifier || owner.processIdentifier == static_cast<int>(getpid());
    if (ours) countedOwnerChange_ = owner.change;
}

Result<std::int64_t> QtPasteboard::clearContents() {
    CVN_ASSERT_CURRENT(mainExecutor_);
    changingOwnContent_ = true;
    clipboard_->clear(QClipboard::Clipboard);
    changingOwnContent_ = false;
    accountOwnChange();
    forgetContent();
    items_.emplace();
    owner_.reset();
    return ++changeCount_;
}

Result<std::int64_t> QtPasteboard::write(std::vector<PasteboardItem> items) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    if (items.empty()) return clearContents();
    auto data = PasteboardMime::mimeDataFor(items);
    if (!data) return fail(data.error());
    changingOwnContent_ = true;
    clipboard_->setMimeData(data->release(), QClipboard::Clipboard);
    changingOwnContent_ = false;
    accountOwnChange();
    // Read back as any reader sees it (a colour in its one notation, the concealed marker with its hint): the data
    // is the program's own, nothing waits on another application.
    forgetContent();
    const QMimeData* written = clipboard_->mimeData();
    items_ = written ? PasteboardMime::itemsFrom(*written) : std::vector<PasteboardItem>{};
    owner_ = ownOwner();
    return ++changeCount_;
}

}  // namespace cvn

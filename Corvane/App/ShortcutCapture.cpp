#include "Corvane/App/ShortcutCapture.hpp"

#include <algorithm>
#include <utility>

namespace cvn {

struct ShortcutCaptureToken::Registry {
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<const ShortcutCaptureHandler> handler;
    };
    std::function<void(bool)> setRecording;
    std::vector<Entry> entries;  // oldest first
    std::uint64_t nextId = 1;

    bool remove(std::uint64_t id) {
        auto found = std::find_if(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; });
        if (found == entries.end()) return false;
        entries.erase(found);
        if (entries.empty() && setRecording) setRecording(false);
        return true;
    }
    std::shared_ptr<const ShortcutCaptureHandler> newest() const {
        return entries.empty() ? nullptr : entries.back().handler;
    }
};

ShortcutCaptureToken::ShortcutCaptureToken(std::weak_ptr<Registry> registry, std::uint64_t id)
    : registry_(std::move(registry)), id_(id) {}

ShortcutCaptureToken::ShortcutCaptureToken(ShortcutCaptureToken&& other) noexcept
    : registry_(std::exchange(other.registry_, {})), id_(std::exchange(other.id_, 0)) {}

ShortcutCaptureToken& ShortcutCaptureToken::operator=(ShortcutCaptureToken&& other) noexcept {
    if (this != &other) {
        end();
        registry_ = std::exchange(other.registry_, {});
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

ShortcutCaptureToken::~ShortcutCaptureToken() {
    end();
}

void ShortcutCaptureToken::end() {
    auto registry = std::exchange(registry_, {}).lock();
    const std::uint64_t id = std::exchange(id_, 0);
    if (registry) registry->remove(id);
}

bool ShortcutCaptureToken::isActive() const {
    auto registry = registry_.lock();
    if (!registry) return false;
    return std::any_of(registry->entries.begin(), registry->entries.end(),
                       [this](const Registry::Entry& e) { return e.id == id_; });
}

ShortcutCaptures::ShortcutCaptures(std::function<void(bool)> setRecording)
    : registry_(std::make_shared<ShortcutCaptureToken::Registry>()) {
    registry_->setRecording = std::move(setRecording);
}

ShortcutCaptures::~ShortcutCaptures() {
    endAll();
}

ShortcutCaptureToken ShortcutCaptures::begin(ShortcutCaptureHandler handler) {
    const std::uint64_t id = registry_->nextId++;
    const bool first = registry_->entries.empty();
    registry_->entries.push_back({id, std::make_shared<const ShortcutCaptureHandler>(std::move(handler))});
    if (first && registry_->setRecording) registry_->setRecording(true);
    return ShortcutCaptureToken(registry_, id);
}

// The handler is held while it runs, so a holder may end its capture (or begin another) from inside it.
bool ShortcutCaptures::deliverShortcut(const KeyboardShortcutSpec& shortcut) {
    auto handler = registry_->newest();
    if (!handler) return false;
    if (handler->onShortcut) handler->onShortcut(shortcut);
    return true;
}

bool ShortcutCaptures::deliverMouseButton(MouseButtonType button, CVNModifierFlags modifiers) {
    auto handler = registry_->newest();
    if (!handler) return false;
    if (handler->onMouseButton) handler->onMouseButton(button, modifiers);
    return true;
}

void ShortcutCaptures::endAll() {
    while (!registry_->entries.empty()) {
        auto entry = registry_->entries.back();
        registry_->remove(entry.id);
        if (entry.handler->onEnded) entry.handler->onEnded();
    }
}

bool ShortcutCaptures::isCapturing() const {
    return !registry_->entries.empty();
}

std::size_t ShortcutCaptures::count() const {
    return registry_->entries.size();
}

void ShortcutCaptures::setNativeKeyTranslator(NativeKeyTranslator translator) {
    translator_ = std::move(translator);
}

std::optional<NativeChord> ShortcutCaptures::translate(const NativeKeyPress& press) const {
    if (!translator_) return std::nullopt;
    return translator_(press);
}

}  // namespace cvn

#include "CVNKit/Services/Clipboard/ClipboardMonitor.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "CVNKit/Actions/AppActions.hpp"
#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Foundation/Unicode.hpp"
#include "CVNKit/Foundation/UrlComponents.hpp"
#include "CVNKit/Foundation/Uuid.hpp"
#include "CVNKit/Models/HexColorCode.hpp"
#include "CVNKit/Platform/Pasteboard.hpp"
#include "CVNKit/Services/Clipboard/ClipboardDatabase.hpp"
#include "CVNKit/Services/Clipboard/ClipboardImage.hpp"
#include "CVNKit/Services/Clipboard/PrivacyFilter.hpp"

namespace cvn {

namespace {

// What an entry is made of: files, a picture, text (a colour is text) and rich text.
constexpr std::string_view kCapturedTypes[] = {PasteboardTypes::fileURL, PasteboardTypes::png,
                                               PasteboardTypes::plainText, PasteboardTypes::richText};

// The first item's data of that type.
std::optional<std::string> dataOf(const std::vector<PasteboardItem>& items, std::string_view type) {
    for (const auto& item : items)
        if (auto data = item.data(type)) return data;
    return std::nullopt;
}

// The absolute local path a "file://" URL names; nothing for any other URL.
std::optional<std::string> filePath(std::string_view urlText) {
    auto url = UrlComponents::parse(urlText);
    if (!url || !url->scheme() || !unicode::caseInsensitiveEqual(*url->scheme(), "file")) return std::nullopt;
    auto host = url->host();
    if (host && !host->empty() && !unicode::caseInsensitiveEqual(*host, "localhost")) return std::nullopt;
    std::string path = url->path();
    if (!path.starts_with('/')) return std::nullopt;
    return path;
}

std::optional<std::string> fileURL(const std::string& path) {
    UrlComponents url;
    url.setScheme("file");
    url.setHost("");
    url.setPath(path);
    return url.string();
}

// The last component, as a file manager names the item: a folder's trailing slash does not count.
std::string lastPathComponent(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
    if (path == "/") return "/";
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

// Whole points, the fraction dropped.
std::string wholePoints(double points) {
    return std::to_string(static_cast<long long>(std::trunc(points)));
}

}  // namespace

std::shared_ptr<ClipboardMonitor> ClipboardMonitor::create(std::shared_ptr<ClipboardDatabase> database,
                                                           Pasteboard& pasteboard, Workspace& workspace,
                                                           InputTap& input, Executor& mainExecutor) {
    return std::shared_ptr<ClipboardMonitor>(
        new ClipboardMonitor(std::move(database), pasteboard, workspace, input, mainExecutor));
}

ClipboardMonitor::ClipboardMonitor(std::shared_ptr<ClipboardDatabase> database, Pasteboard& pasteboard,
                                   Workspace& workspace, InputTap& input, Executor& mainExecutor)
    : database_(std::move(database)),
      pasteboard_(pasteboard),
      workspace_(workspace),
      input_(input),
      executor_(mainExecutor) {
    std::int64_t count = pasteboard_.changeCount();
    state_.withLock([&](State& s) { s.lastChangeCount = count; });
}

ClipboardMonitor::~ClipboardMonitor() {
    state_.withLock([](State& s) { return std::exchange(s.pollTask, {}); }).cancel();
}

void ClipboardMonitor::updateConfig(ClipboardConfig config) {
    CVN_ASSERT_CURRENT(executor_);
    bool enabled = config.isEnabled;
    state_.withLock([&](State& s) { s.config = std::move(config); });
    if (enabled)
        startPolling();
    else
        stop();
}

void ClipboardMonitor::start() {
    CVN_ASSERT_CURRENT(executor_);
    if (state_.withLock([](const State& s) { return s.config.isEnabled; })) startPolling();
}

void ClipboardMonitor::stop() {
    CVN_ASSERT_CURRENT(executor_);
    state_.withLock([](State& s) { return std::exchange(s.pollTask, {}); }).cancel();
}

bool ClipboardMonitor::isPolling() const {
    return state_.withLock([](const State& s) { return static_cast<bool>(s.pollTask); });
}

void ClipboardMonitor::startPolling() {
    if (isPolling()) return;
    // Read before the poll exists: what is on the pasteboard at the start is never captured.
    std::int64_t count = pasteboard_.changeCount();
    TaskHandle task = spawn(executor_, poll, weak_from_this());
    state_.withLock([&](State& s) {
        s.lastChangeCount = count;
        s.pollTask = std::move(task);
    });
}

Task<> ClipboardMonitor::poll(std::weak_ptr<ClipboardMonitor> weakMonitor) {
    while (true) {
        bool slept = co_await sleepFor(kPollInterval, ClockKind::continuous);
        if (!slept) co_return;
        auto monitor = weakMonitor.lock();
        if (!monitor) co_return;
        monitor->checkPasteboard();
    }
}

void ClipboardMonitor::setOnEntriesChanged(std::function<void()> callback) {
    auto shared = callback ? std::make_shared<const std::function<void()>>(std::move(callback)) : nullptr;
    state_.withLock([&](State& s) { s.onEntriesChanged = std::move(shared); });
}

ClipboardMonitor::Source ClipboardMonitor::sourceOfChange() {
    auto identified = [](const ApplicationIdentity& identity) {
        return Source{identity.bundleIdentifier, identity.localizedName};
    };
    // Who copied, where the desktop says: the application in front may already be another one.
    if (auto owner = pasteboard_.changeOwner()) {
        if (owner->application && owner->application->bundleIdentifier) return identified(*owner->application);
        if (owner->processIdentifier) {
            for (const auto& application : workspace_.runningApplications())
                if (application.processIdentifier == *owner->processIdentifier && application.identity.bundleIdentifier)
                    return identified(application.identity);
        }
    }
    if (auto front = workspace_.frontmostApplication()) return identified(front->identity);
    return {};
}

void ClipboardMonitor::checkPasteboard() {
    CVN_ASSERT_CURRENT(executor_);
    auto [config, last] = state_.withLock([](const State& s) { return std::tuple(s.config, s.lastChangeCount); });
    if (!config.isEnabled) return;
    std::int64_t count = pasteboard_.changeCount();
    if (count == last) return;
    // This state of the pasteboard is looked at once, whatever comes of it.
    state_.withLock([&](State& s) { s.lastChangeCount = count; });
    if (pasteboard_.ledger().contains(count)) return;

    // The list of types first: a copy the filter ignores costs no data, and of the rest only what a history entry
    // is made of is fetched.
    std::vector<std::string> types = pasteboard_.types();
    Source source = sourceOfChange();
    const bool hinted = std::find(types.begin(), types.end(), PrivacyFilter::kPasswordManagerHintType) != types.end();
    if (PrivacyFilter::shouldIgnore(types, source.bundleID, config.excludedBundleIDs,
                                    hinted ? pasteboard_.data(PrivacyFilter::kPasswordManagerHintType) : std::nullopt))
        return;

    auto entry = capture(pasteboard_.itemsWith(kCapturedTypes), source);
    if (!entry) return;
    if (!database_->insertOrBump(*entry, config.maxHistoryItems)) return;
    auto callback = state_.withLock([](const State& s) { return s.onEntriesChanged; });
    if (callback && *callback) (*callback)();
}

std::optional<ClipboardEntry> ClipboardMonitor::capture(const std::vector<PasteboardItem>& items,
                                                        const Source& source) {
    Date now = executor_.clock().wallNow();
    struct Content {
        std::optional<std::vector<std::uint8_t>> rtfData = std::nullopt;
        std::optional<std::string> imagePath = std::nullopt;
        std::optional<std::string> colorHex = std::nullopt;
        std::vector<std::string> filePaths = {};
    };
    auto entry = [&](ClipboardItemKind kind, std::string text, Content content = {}) {
        return ClipboardEntry(Uuid::random(), kind, std::move(text), std::move(content.rtfData),
                              std::move(content.imagePath), std::move(content.colorHex), std::move(content.filePaths),
                              source.bundleID, source.appName, now, false, {});
    };

    std::vector<std::string> paths;
    for (const auto& item : items)
        if (auto url = item.data(PasteboardTypes::fileURL))
            if (auto path = filePath(*url)) paths.push_back(std::move(*path));
    if (!paths.empty()) {
        std::vector<std::string> names;
        for (const auto& path : paths) names.push_back(lastPathComponent(path));
        return entry(ClipboardItemKind::files, joined(names, ", "), {.filePaths = std::move(paths)});
    }

    // A picture that does not decode, or whose file cannot be written, leaves its text to be captured.
    if (auto png = dataOf(items, PasteboardTypes::png)) {
        if (auto size = ClipboardImage::pngPointSize(*png)) {
            if (auto path = database_->writeImage(*png))
                return entry(ClipboardItemKind::image,
                             "Image (" + wholePoints(size->width) + "×" + wholePoints(size->height) + ")",
                             {.imagePath = path->string()});
        }
    }

    auto text = dataOf(items, PasteboardTypes::plainText);
    // White space alone is a copy; only nothing is not.
    if (!text || text->empty()) return std::nullopt;
    // A colour code wins over its formatting.
    if (auto colour = extractHexColor(*text))
        return entry(ClipboardItemKind::color, *colour, {.colorHex = *colour});
    if (auto rtf = dataOf(items, PasteboardTypes::richText); rtf && !rtf->empty())
        return entry(ClipboardItemKind::rtf, std::move(*text),
                     {.rtfData = std::vector<std::uint8_t>(rtf->begin(), rtf->end())});
    return entry(ClipboardItemKind::text, std::move(*text));
}

void ClipboardMonitor::pasteEntry(const ClipboardEntry& entry, bool plainTextOnly) {
    CVN_ASSERT_CURRENT(executor_);
    // Without the entry on it, the paste chord would paste whatever the pasteboard still holds.
    if (copyEntry(entry, plainTextOnly)) AppActions::postPaste(input_, workspace_);
}

bool ClipboardMonitor::copyEntry(const ClipboardEntry& entry, bool plainTextOnly) {
    CVN_ASSERT_CURRENT(executor_);
    std::vector<PasteboardItem> items;
    switch (entry.kind) {
        case ClipboardItemKind::rtf: {
            PasteboardItem item;
            if (!plainTextOnly && entry.rtfData && !entry.rtfData->empty())
                item.add(PasteboardTypes::richText, std::string(entry.rtfData->begin(), entry.rtfData->end()));
            item.add(PasteboardTypes::plainText, entry.textContent);
            items.push_back(std::move(item));
            break;
        }
        case ClipboardItemKind::image:
            // A picture whose file is gone or damaged leaves the pasteboard empty.
            if (entry.imagePath)
                if (auto png = readFile(*entry.imagePath); png && ClipboardImage::pngPointSize(*png))
                    items.push_back(PasteboardItem{}.add(PasteboardTypes::png, std::move(*png)));
            break;
        case ClipboardItemKind::files:
            if (plainTextOnly) {
                items.push_back(PasteboardItem::text(joined(entry.filePaths, "\n")));
            } else {
                for (const auto& path : entry.filePaths)
                    if (auto url = fileURL(path)) items.push_back(PasteboardItem{}.add(PasteboardTypes::fileURL, *url));
            }
            break;
        case ClipboardItemKind::text:
        case ClipboardItemKind::color:
            items.push_back(PasteboardItem::text(entry.textContent));
            break;
    }

    auto written = items.empty() ? pasteboard_.clearContents() : pasteboard_.write(std::move(items));
    if (!written) return false;
    pasteboard_.ledger().record(*written);
    state_.withLock([&](State& s) { s.lastChangeCount = *written; });
    return true;
}

}  // namespace cvn

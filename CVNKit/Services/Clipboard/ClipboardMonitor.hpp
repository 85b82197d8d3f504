#pragma once
// The clipboard history's capture: every 0.45 s the pasteboard's change count is compared with the last one seen,
// and a new copy that the privacy filter lets through becomes a history entry (files, else a picture, else a colour
// code, else rich text, else text). Also writes a chosen entry back to the pasteboard and pastes it.
//
// The program's own writes (paste-backs, pasted snippets and the restores after them) are recognised by the
// pasteboard's ledger of own writes and never captured. The application a copy came from is the pasteboard's owner
// at the change where the desktop names it, else the application in front when the poll noticed the change; that
// is the application the exclusion list is checked against.
//
// Used on the main executor: every operation is called there, and the poll and the change callback run there.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Foundation/Task.hpp"
#include "CVNKit/Models/ClipboardConfig.hpp"
#include "CVNKit/Platform/Workspace.hpp"
#include "CVNKit/Services/Clipboard/ClipboardEntry.hpp"

namespace cvn {

class ClipboardDatabase;
class Executor;
class InputTap;
class Pasteboard;
struct PasteboardItem;

class ClipboardMonitor : public std::enable_shared_from_this<ClipboardMonitor> {
public:
    static constexpr Duration kPollInterval = std::chrono::milliseconds(450);

    // Takes the pasteboard's change count as seen, so what it holds now is never captured; does not poll yet. The
    // database is required (without one there is no history to capture into); the ports and the executor must
    // outlive the monitor.
    static std::shared_ptr<ClipboardMonitor> create(std::shared_ptr<ClipboardDatabase> database, Pasteboard& pasteboard,
                                                    Workspace& workspace, InputTap& input, Executor& mainExecutor);
    // Stops the poll.
    ~ClipboardMonitor();
    ClipboardMonitor(const ClipboardMonitor&) = delete;
    ClipboardMonitor& operator=(const ClipboardMonitor&) = delete;

    // Keeps the section. Enabled: starts polling unless it already does (a running poll uses the new limit and
    // exclusions from its next check). Disabled: stops polling.
    void updateConfig(ClipboardConfig config);
    // Starts polling when the section is enabled and no poll runs. Each start takes the current change count as
    // seen, so copies made while idle are never captured. The first check comes kPollInterval after the start.
    void start();
    void stop();
    bool isPolling() const;

    // One check of the pasteboard, as the poll makes it.
    void checkPasteboard();

    // Writes the entry to the pasteboard and posts the paste chord. A rich-text entry goes as rich text and text
    // (only text with plainTextOnly); a picture as its PNG file's bytes, or nothing when the file cannot be read;
    // files as file URLs, or with plainTextOnly as their paths one per line; text and colours as text. The write
    // is the program's own and is never captured. The pasteboard is not restored afterwards.
    void pasteEntry(const ClipboardEntry& entry, bool plainTextOnly);
    // The same write without the chord, for when there is nowhere to paste; false when the write failed.
    bool copyEntry(const ClipboardEntry& entry, bool plainTextOnly);

    // Called on the main executor after every stored capture, a refreshed repeat included.
    void setOnEntriesChanged(std::function<void()> callback);

private:
    ClipboardMonitor(std::shared_ptr<ClipboardDatabase> database, Pasteboard& pasteboard, Workspace& workspace,
                     InputTap& input, Executor& mainExecutor);

    struct Source {
        std::optional<std::string> bundleID;
        std::optional<std::string> appName;
    };
    Source sourceOfChange();
    std::optional<ClipboardEntry> capture(const std::vector<PasteboardItem>& items, const Source& source);
    void startPolling();
    static Task<> poll(std::weak_ptr<ClipboardMonitor> weakMonitor);

    struct State {
        ClipboardConfig config;
        std::int64_t lastChangeCount = 0;
        TaskHandle pollTask;
        std::shared_ptr<const std::function<void()>> onEntriesChanged;
    };

    const std::shared_ptr<ClipboardDatabase> database_;
    Pasteboard& pasteboard_;
    Workspace& workspace_;
    InputTap& input_;
    Executor& executor_;
    Guarded<State> state_;
};

}  // namespace cvn

#pragma once
// The pasteboard through Qt's clipboard (on X11 the CLIPBOARD selection; Qt handles large transfers and every
// MIME type). A change Qt signals fetches nothing: the list of formats is asked for when types are, and each
// format's data when a reader asks for its type, each at most once a change (on X11 every fetch waits on the
// copying application, which may render each format slowly). The change count moves with each change, a write
// or clear of the program's own included. On X11 the owner of each change
// comes from XFixes selection-owner events (X11SelectionOwner), which also tell a real change from Qt's second
// signal for one of the program's own clears; without them (another platform, an X server without XFixes) every
// signal counts and changeOwner() answers only for the program's own writes.
//
// GUI thread only (CVN_ASSERT_CURRENT), as the port says; the ledger may be used from any thread.

#include <QObject>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Platform/Pasteboard.hpp"
#include "Platform/Linux/X11/X11SelectionOwner.hpp"

class QClipboard;
class QSocketNotifier;

namespace cvn {

class Environment;
class Executor;

class QtPasteboard final : public QObject, public Pasteboard {
    Q_OBJECT

public:
    // `mainExecutor` is the GUI thread's; `own` is the program's identity, which its writes are owned by. Owners
    // are followed when `owners` is given.
    QtPasteboard(Executor& mainExecutor, ApplicationIdentity own,
                 std::unique_ptr<linux_backend::X11SelectionOwner> owners = nullptr);
    // On X11 (Qt's xcb platform) with the owners of $DISPLAY's CLIPBOARD, where XFixes answers; `log` is told
    // why owners are not followed otherwise.
    static std::unique_ptr<QtPasteboard> create(Executor& mainExecutor, const Environment& environment,
                                                ApplicationIdentity own,
                                                const std::function<void(const std::string&)>& log = {});
    ~QtPasteboard() override;

    PasteboardCapabilities capabilities() const override;
    std::int64_t changeCount() override;
    std::vector<PasteboardItem> items() override;
    std::vector<PasteboardItem> itemsWith(std::span<const std::string_view> types) override;
    std::vector<std::string> types() override;
    std::optional<PasteboardOwner> changeOwner() override;
    Result<std::int64_t> clearContents() override;
    Result<std::int64_t> write(std::vector<PasteboardItem> items) override;

private:
    void clipboardChanged();
    // After one of the program's own changes: that change is counted already, so the owner events it caused
    // must not count again. Another client's change that slipped in meanwhile still counts when Qt signals it.
    void accountOwnChange();
    PasteboardOwner ownOwner() const;
    // What the change holds, fetched once: its formats, and its data by the set of types asked for.
    const QStringList& formats();
    void forgetContent();

    Executor& mainExecutor_;
    ApplicationIdentity own_;
    QClipboard* clipboard_;
    std::unique_ptr<linux_backend::X11SelectionOwner> owners_;
    QSocketNotifier* ownerEvents_ = nullptr;
    std::uint64_t countedOwnerChange_ = 0;  // the owner change the count already holds
    bool changingOwnContent_ = false;       // inside the program's own write or clear: Qt signals it at once

    std::int64_t changeCount_ = 0;
    std::optional<QStringList> formats_;
    std::optional<std::vector<PasteboardItem>> items_;                   // every type
    std::map<std::vector<std::string>, std::vector<PasteboardItem>> some_;  // by the types asked for
    std::optional<std::optional<std::string>> hint_;                      // the password managers' hint
    std::optional<PasteboardOwner> owner_;
};

}  // namespace cvn

#pragma once
// The searches of one view of the clipboard history (the history page, the palette, the program's newest-first
// list): each reads one page on the history's queue and hands it back on the view's executor, so neither waits for
// the other nor blocks the executor. A newer search cancels the one before it, which then never delivers (a search
// still waiting for the queue is skipped there, one under way stops early), so typing fast never queues stale
// searches. Used on its executor only.

#include <functional>
#include <memory>

#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Foundation/Task.hpp"
#include "CVNKit/Services/Clipboard/ClipboardDatabase.hpp"

namespace cvn {

class Executor;

class ClipboardSearcher {
public:
    using OnPage = std::function<void(Result<ClipboardPage>)>;

    // The history is held weakly: once it is gone, searches deliver nothing.
    ClipboardSearcher(std::weak_ptr<ClipboardDatabase> database, Executor& executor);
    // Cancels the search under way.
    ~ClipboardSearcher();
    ClipboardSearcher(const ClipboardSearcher&) = delete;
    ClipboardSearcher& operator=(const ClipboardSearcher&) = delete;

    // onPage runs on the executor with the page, unless a newer search or cancel() comes first.
    void search(ClipboardQuery query, OnPage onPage);
    void cancel();
    // Whether a search has started and neither delivered nor been cancelled.
    bool isSearching() const;

private:
    static Task<> run(std::weak_ptr<ClipboardDatabase> database, ClipboardQuery query, Executor* executor,
                      std::shared_ptr<const OnPage> onPage);

    std::weak_ptr<ClipboardDatabase> database_;
    Executor& executor_;
    TaskHandle task_;
};

}  // namespace cvn

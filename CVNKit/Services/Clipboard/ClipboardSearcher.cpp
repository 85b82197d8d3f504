#include "CVNKit/Services/Clipboard/ClipboardSearcher.hpp"

#include <utility>

#include "CVNKit/Foundation/Executor.hpp"

namespace cvn {

ClipboardSearcher::ClipboardSearcher(std::weak_ptr<ClipboardDatabase> database, Executor& executor)
    : database_(std::move(database)), executor_(executor) {}

ClipboardSearcher::~ClipboardSearcher() {
    task_.cancel();
}

void ClipboardSearcher::search(ClipboardQuery query, OnPage onPage) {
    CVN_ASSERT_CURRENT(executor_);
    task_.cancel();
    task_ = spawn(executor_, run, database_, std::move(query), &executor_,
                  std::make_shared<const OnPage>(std::move(onPage)));
}

void ClipboardSearcher::cancel() {
    CVN_ASSERT_CURRENT(executor_);
    std::exchange(task_, {}).cancel();
}

bool ClipboardSearcher::isSearching() const {
    return task_ && !task_.isFinished() && !task_.isCancelled();
}

Task<> ClipboardSearcher::run(std::weak_ptr<ClipboardDatabase> database, ClipboardQuery query, Executor* executor,
                              std::shared_ptr<const OnPage> onPage) {
    std::optional<Result<ClipboardPage>> page =
        co_await ClipboardDatabase::searchPage(std::move(database), std::move(query), executor);
    if (!page) co_return;
    // Back on the executor: a newer search may have come while this one was on its way.
    bool dropped = co_await cancelled();
    if (dropped || !*onPage) co_return;
    (*onPage)(std::move(*page));
}

}  // namespace cvn

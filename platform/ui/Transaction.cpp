/*
 * Keeps a stack of open transactions for each thread. withAnimation pushes one while its body
 * runs, and current reads the top, so nested calls hide the outer animation and uncover it again
 * on return.
 */
#include "platform/ui/Transaction.hpp"

#include <vector>

namespace platform {

namespace {
thread_local std::vector<std::shared_ptr<const Transaction>> openTransactions;

struct TransactionScope {
    explicit TransactionScope(std::shared_ptr<const Transaction> t) { openTransactions.push_back(std::move(t)); }
    // Runs also when the body throws, so the stack is back to its former depth either way.
    ~TransactionScope() { openTransactions.pop_back(); }
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;
};
}  // namespace

const std::shared_ptr<const Transaction>& Transaction::plain() {
    // One object for the whole process, so code outside any animation shares it without
    // allocating.
    static const std::shared_ptr<const Transaction> none = std::make_shared<Transaction>();
    return none;
}

std::shared_ptr<const Transaction> Transaction::current() {
    return openTransactions.empty() ? plain() : openTransactions.back();
}

void withAnimation(std::optional<Animation> animation, const Closure<void()>& body) {
    auto transaction = std::make_shared<Transaction>();
    transaction->animation = std::move(animation);
    transaction->time = Clock::current()->now();
    TransactionScope scope(std::move(transaction));
    if (body) body();
}

void withAnimation(const Closure<void()>& body) { withAnimation(Animation::defaultAnimation(), body); }

}  // namespace platform

/*
 * Exercises Closure as a shared, type-erased callable: copying, emptying, calling with converted
 * arguments and results, self-assignment and use from several threads. Lifetime is observed from
 * outside by capturing a Tracked in a lambda and keeping one of its shared counters, so the count
 * can still be read after the closures are gone. Tests that count open an inner block, and the
 * final check follows its end, when every closure has been destroyed.
 */
#include "platform/functional/Closure.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using platform::Closure;

namespace {
// Counts how many copies of a captured value were ever made and how many are still alive.
struct Tracked {
    std::shared_ptr<std::atomic<int>> alive;
    std::shared_ptr<std::atomic<int>> copies;
    Tracked() : alive(std::make_shared<std::atomic<int>>(1)), copies(std::make_shared<std::atomic<int>>(0)) {}
    Tracked(const Tracked& other) : alive(other.alive), copies(other.copies) {
        ++*alive;
        ++*copies;
    }
    // Copies the pointers instead of moving them, because the moved-from object still decrements
    // the counter in its destructor. A move raises only the live count, not the copy count.
    Tracked(Tracked&& other) noexcept : alive(other.alive), copies(other.copies) { ++*alive; }
    ~Tracked() { --*alive; }
};

int answer(int x) { return x * 2; }
}  // namespace

TEST(Closure, CopiesShareTheCallableWhichIsDestroyedOnceWithTheLastCopy) {
    Tracked tracked;
    auto alive = tracked.alive;
    auto copies = tracked.copies;
    {
        Closure<int()> first = [tracked] { return 7; };
        const int aliveAfterMaking = *alive;  // ours and the one in the closure
        *copies = 0;
        std::vector<Closure<int()>> many(50, first);
        Closure<int()> assigned;
        assigned = many.back();
        EXPECT_EQ(*copies, 0);
        EXPECT_EQ(*alive, aliveAfterMaking);
        // Once these are cleared and first is reset, assigned alone keeps the callable alive.
        many.clear();
        first = nullptr;
        EXPECT_EQ(*alive, aliveAfterMaking);
        EXPECT_EQ(assigned(), 7);
    }
    EXPECT_EQ(*alive, 1);  // only the test's own
}

TEST(Closure, EmptyClosuresAreFalseAndThrowWhenCalled) {
    int (*nullFunction)(int) = nullptr;
    std::function<int(int)> emptyFunction;
    Closure<int(int)> emptyOther;
    // The vector copies its elements out of the initializer list, so each closure must also stay
    // empty through a copy.
    const std::vector<std::pair<std::string, Closure<int(int)>>> cases = {
        {"default", Closure<int(int)>()},
        {"nullptr", nullptr},
        {"null function pointer", nullFunction},
        {"empty std::function", emptyFunction},
        {"moved from", [] {
             Closure<int(int)> source = answer;
             Closure<int(int)> target = std::move(source);
             return source;
         }()},
    };
    for (const auto& [name, closure] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(closure);
        EXPECT_TRUE(closure == nullptr);
        EXPECT_THROW(closure(1), std::bad_function_call);
    }
    Closure<int(int)> fromFunction = answer;
    ASSERT_TRUE(fromFunction);
    EXPECT_FALSE(fromFunction == nullptr);
    EXPECT_EQ(fromFunction(21), 42);
}

TEST(Closure, ConvertsResultsAndPassesArgumentsAsDeclared) {
    // The lambda divides as int before the result is widened: 5 / 2 gives 2, hence 2.0 and not
    // 2.5.
    Closure<double(int)> widened = [](int x) { return x / 2; };
    EXPECT_EQ(widened(5), 2.0);

    int calls = 0;
    Closure<void(int)> discarding = [&calls](int x) { return ++calls + x; };
    discarding(3);
    EXPECT_EQ(calls, 1);

    // unique_ptr cannot be copied, so this compiles only if the argument is moved all the way
    // through.
    Closure<int(std::unique_ptr<int>)> takesOwnership = [](std::unique_ptr<int> p) { return *p; };
    EXPECT_EQ(takesOwnership(std::make_unique<int>(9)), 9);

    Closure<void(std::string&)> appends = [](std::string& s) { s += "!"; };
    std::string text = "hi";
    appends(text);
    EXPECT_EQ(text, "hi!");

    struct Counter {
        int base;
        int add(int x) const { return base + x; }
    };
    Closure<int(const Counter&, int)> member = &Counter::add;
    EXPECT_EQ(member(Counter{40}, 2), 42);
}

TEST(Closure, AssigningToItselfKeepsTheCallable) {
    Tracked tracked;
    auto alive = tracked.alive;
    Closure<int()> closure = [tracked] { return 5; };
    const int aliveBefore = *alive;
    const Closure<int()>& same = closure;
    // The closure is the sole holder here, so releasing the old callable before retaining the new
    // one would destroy it.
    closure = same;
    EXPECT_EQ(closure(), 5);
    Closure<int()>& itself = closure;
    closure = std::move(itself);
    EXPECT_EQ(closure(), 5);
    EXPECT_EQ(*alive, aliveBefore);
}

TEST(Closure, CopiesMadeAndDroppedOnSeveralThreadsReleaseTheCallableOnce) {
    Tracked tracked;
    auto alive = tracked.alive;
    std::atomic<int> sum{0};
    {
        Closure<void(int)> shared = [tracked, &sum](int x) { sum += x; };
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([shared] {
                for (int i = 0; i < 1000; ++i) {
                    // Four threads each make and drop 1000 copies, adding 1 each time: 4000 in
                    // total.
                    Closure<void(int)> copy = shared;
                    copy(1);
                }
            });
        }
        // Destroying a joinable std::thread terminates the program, so all are joined before the
        // block ends.
        for (auto& thread : threads) thread.join();
    }
    EXPECT_EQ(sum, 4000);
    EXPECT_EQ(*alive, 1);
}

/*
 * Tests the container of scheduled work without a clock or threads. Work goes in with a deadline
 * and comes out earliest first, and the caller runs what it takes. The id returned by add() can
 * withdraw the work while it is still waiting.
 */
#include "platform/dispatch/PendingWork.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Clock;
using platform::PendingWork;
using platform::TimePoint;

namespace {

TimePoint at(int milliseconds) { return TimePoint(std::chrono::milliseconds(milliseconds)); }

// Takes out and runs everything, in the order it falls due.
void runAll(PendingWork& pending) {
    while (!pending.empty()) pending.takeFirst()();
}

}  // namespace

TEST(PendingWork, ComesDueByDeadlineThenBySchedulingOrder) {
    PendingWork pending;
    std::vector<std::string> order;
    // The name is captured by value because the parameter is gone by the time the work runs; the
    // log is shared by reference.
    auto named = [&](std::string name) { return [&order, name] { order.push_back(name); }; };
    pending.add(at(30), named("c"));
    pending.add(at(10), named("a"));
    pending.add(at(30), named("d"));
    pending.add(at(20), named("b"));
    EXPECT_EQ(pending.nextDeadline(), at(10));
    runAll(pending);
    // "c" and "d" share the deadline of 30 ms and keep the order they were added in, although "a"
    // was added between them.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(PendingWork, RemovedWorkNeverComesDueAndAnIdNamesOneWorkOnly) {
    PendingWork pending;
    std::vector<std::string> order;
    auto named = [&](std::string name) { return [&order, name] { order.push_back(name); }; };
    const Clock::WorkId first = pending.add(at(10), named("first"));
    const Clock::WorkId second = pending.add(at(10), named("second"));
    EXPECT_TRUE(pending.remove(first));
    EXPECT_FALSE(pending.remove(first));  // already gone
    pending.takeFirst()();                // "second" fires
    // Taking work out ends its id, so a late cancel reports false instead of hitting something
    // else.
    EXPECT_FALSE(pending.remove(second));
    // Everything dropped, later ids still differ from the ones given before.
    const Clock::WorkId third = pending.add(at(10), named("third"));
    // Discards the returned work without running it, so "third" never appears in the log.
    pending.takeAll();
    EXPECT_TRUE(pending.empty());
    pending.add(at(10), named("fourth"));
    // "fourth" is now waiting. If ids started over once the container was empty, one of these
    // removals would withdraw it and the final log would lack it.
    EXPECT_FALSE(pending.remove(first));
    EXPECT_FALSE(pending.remove(second));
    EXPECT_FALSE(pending.remove(third));
    runAll(pending);
    EXPECT_EQ(order, (std::vector<std::string>{"second", "fourth"}));
}

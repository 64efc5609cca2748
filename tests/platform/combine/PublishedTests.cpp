/*
 * Pins down how a published property behaves when assigned. The owner's change announcement goes
 * out first, then subscribers get the new value in subscription order, and the property stores it
 * last. Subscribing delivers the current value at once, so expected lists start with it unless the
 * log is cleared. The later tests cover lifetimes, with handles that outlive the owner and an
 * owner released during delivery, and assignments made on a second thread.
 */
#include "platform/combine/Published.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/ManualClock.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

using platform::AnyCancellable;
using platform::Published;

namespace {
// Each property is given its owner, which is how an assignment to it reaches objectWillChange() of
// this object.
class Counter : public platform::ObservableObject {
public:
    // Starts at 11, a value no test assigns on the main thread, so the delivery made on
    // subscription stands out in the logs.
    Published<int> count{*this, 11};
    Published<std::vector<int>> items{*this, {1, 2, 3}};
    platform::AnyPublisher<int> pub_count() const { return count.publisher(); }
};
}  // namespace

TEST(Published, AnnouncesThenDeliversThenStores) {
    Counter counter;
    std::vector<std::string> log;
    // Reads the property inside the announcement: it must still hold 11, because observers are
    // told before anything changes.
    auto willChange = counter.objectWillChange().sink([&] { log.push_back("will " + std::to_string(counter.count.get())); });
    auto first = counter.pub_count().sink([&](int v) {
        log.push_back("first " + std::to_string(v) + " sees " + std::to_string(counter.count.get()));
    });
    auto second = counter.pub_count().sink([&](int v) { log.push_back("second " + std::to_string(v)); });
    log.clear();  // drop the current values delivered on subscription

    counter.count = 10;
    EXPECT_EQ(log, (std::vector<std::string>{"will 11", "first 10 sees 11", "second 10"}));
    EXPECT_EQ(counter.count.get(), 10);
}

TEST(Published, EqualValuesNotifyAndNewSubscribersGetTheCurrentValueAtOnce) {
    Counter counter;
    int announcements = 0;
    auto willChange = counter.objectWillChange().sink([&] { ++announcements; });
    counter.count = 5;
    std::vector<int> received;
    auto sink = counter.pub_count().sink([&](int v) { received.push_back(v); });
    // The 5 was assigned before this subscription, so it arrives as the current value and not as a
    // change.
    EXPECT_EQ(received, (std::vector<int>{5}));
    counter.count = 5;
    counter.count = 5;
    EXPECT_EQ(received, (std::vector<int>{5, 5, 5}));
    // Three assignments, three announcements: the first 5 counts although nobody was subscribed to
    // the values yet, and equal values are not filtered out.
    EXPECT_EQ(announcements, 3);
}

TEST(Published, AnInPlaceChangeIsOneAssignment) {
    Counter counter;
    int announcements = 0;
    std::vector<std::vector<int>> received;
    auto willChange = counter.objectWillChange().sink([&] { ++announcements; });
    auto sink = counter.items.publisher().sink([&](const std::vector<int>& v) { received.push_back(v); });
    counter.items.modify([](std::vector<int>& v) { std::erase(v, 2); });
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(received.back(), (std::vector<int>{1, 3}));
    // The initial {1, 2, 3} and the finished {1, 3}; a half-made edit is never delivered.
    EXPECT_EQ(received.size(), 2u);
}

TEST(Published, ReleasedOrReplacedCancellablesStopDelivery) {
    Counter counter;
    std::vector<int> received;
    {
        auto scoped = counter.pub_count().sink([&](int v) { received.push_back(v); });
        counter.count = 1;
    }
    counter.count = 2;
    AnyCancellable held = counter.pub_count().sink([&](int v) { received.push_back(100 + v); });
    // The right side subscribes before the old handle is overwritten, so 202 arrives while the
    // first subscription still exists. The assignment of 3 then gives 203 but no 103.
    held = counter.pub_count().sink([&](int v) { received.push_back(200 + v); });  // replaces: the first ends
    counter.count = 3;
    held.cancel();
    counter.count = 4;
    // 11 and 1 come from the scoped sink, whose end hides 2 from it. 102 and 202 are the current
    // value 2 on subscribing, and 4 comes after the cancel.
    EXPECT_EQ(received, (std::vector<int>{11, 1, 102, 202, 203}));
    EXPECT_FALSE(held);
}

TEST(Published, SubscriptionsMayOutliveTheObject) {
    AnyCancellable sink;
    platform::AnyPublisher<int> publisher;
    {
        auto counter = std::make_shared<Counter>();
        publisher = counter->pub_count();
        sink = publisher.sink([](int) {});
    }
    // With the owner gone there is no current value to deliver, so subscribing must neither call
    // the receiver nor touch the dead property.
    auto late = publisher.sink([](int) { FAIL() << "the property is gone"; });
    sink.cancel();
}

// Values can be assigned off the main thread while the main thread reads and receives them.
TEST(Published, AssignmentsFromAnotherThreadAreSafe) {
    platform::ManualClock clock;
    auto counter = std::make_shared<Counter>();
    std::vector<int> onMain;
    // The hop to the main queue lets onMain be a plain vector. The announcements make no such hop,
    // hence the atomic counter below.
    auto hop = counter->pub_count().receive(platform::DispatchQueue::main()).sink([&](int v) { onMain.push_back(v); });
    std::atomic<int> willChange{0};
    auto announced = counter->objectWillChange().sink([&] { willChange++; });
    platform::DispatchQueue writer("DeviceMotionQueue");
    for (int i = 0; i < 500; ++i) writer.async([counter, i] { counter->count = i; });
    int lastRead = -1;
    for (int i = 0; i < 500; ++i) {
        lastRead = counter->count;
        clock.runUntilIdle();
    }
    // The queue is serial, so an empty block returns after the 500 writes queued before it. The
    // main queue must be run once more afterwards to receive the last hops.
    writer.sync([] {});
    clock.runUntilIdle();
    EXPECT_GE(lastRead, -1);
    EXPECT_EQ(willChange.load(), 500);
    ASSERT_EQ(onMain.size(), 501u);
    // Index 0 holds the value delivered on subscription, so assignment i sits at i + 1 and the
    // total is 501.
    for (int i = 0; i < 500; ++i) EXPECT_EQ(onMain[i + 1], i);
}

// A receiver may drop the last reference to the object whose property is being assigned.
TEST(Published, AReceiverMayReleaseTheOwner) {
    auto counter = std::make_shared<Counter>();
    std::vector<int> received;
    AnyCancellable willChange = counter->objectWillChange().sink([] {});
    AnyCancellable sink = counter->pub_count().sink([&](int v) {
        received.push_back(v);
        // The lambda captures the test's own handle by reference, so this destroys the Counter
        // while its assignment is still in progress. The 11 delivered on subscription does not
        // trigger it.
        if (v == 0) counter.reset();
    });
    counter->count = 0;
    EXPECT_FALSE(counter);
    EXPECT_EQ(received, (std::vector<int>{11, 0}));
}

/*
 * Contrasts two ways of forwarding a subject's values into a property. weakAssign queues each
 * assignment on the main queue and does not keep the target alive, while assign sets the property
 * during send() and holds the target until it is cancelled. The tests drive the main queue by
 * hand, so the state between sending and assigning can be checked.
 */
#include "platform/combine/PassthroughSubject.hpp"
#include "platform/combine/Published.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/dispatch/RunLoop.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using platform::DispatchQueue;
using platform::ManualClock;
using platform::PassthroughSubject;
using platform::Published;

namespace {
// The targets are named by member pointers, so the properties have to be public members of an
// observable object.
class Session : public platform::ObservableObject {
public:
    Published<std::string> state{*this, "idle"};
    Published<int> countDown{*this, 0};
};
}  // namespace

TEST(WeakAssign, AssignsOnTheMainQueueThroughTheSetter) {
    ManualClock clock;
    auto session = std::make_shared<Session>();
    PassthroughSubject<std::string> source;
    int announcements = 0;
    auto willChange = session->objectWillChange().sink([&] {
        EXPECT_TRUE(platform::isMainThread());
        ++announcements;
    });
    auto forwarder = source.weakAssign(&Session::state, session);

    // The value is sent on the worker's thread, and sync() returns once it is sent. The assignment
    // itself waits for the main queue, which the clock has not run yet.
    DispatchQueue("Vision Queue").sync([&] { source.send("leveling"); });
    EXPECT_EQ(session->state.get(), "idle");  // handed to the main queue first
    clock.runUntilIdle();
    EXPECT_EQ(session->state.get(), "leveling");
    // One announcement shows that the value went through the property's assignment and not
    // straight into its storage.
    EXPECT_EQ(announcements, 1);
}

TEST(WeakAssign, DropsValuesOnceTheTargetIsGoneButTheSubscriptionLives) {
    ManualClock clock;
    auto session = std::make_shared<Session>();
    std::weak_ptr<Session> weak = session;
    PassthroughSubject<int> ticks;
    int sent = 0;
    // Subscribed to the same subject, so it proves that both values were sent even though neither
    // reaches a target.
    auto counter = ticks.sink([&] { ++sent; });
    auto forwarder = ticks.weakAssign(&Session::countDown, session);

    ticks.send(11);
    session.reset();  // the queued assignment now has no target
    // Checked while the assignment of 11 is still queued: neither the forwarder nor the waiting
    // block may own the session.
    EXPECT_TRUE(weak.expired());
    clock.runUntilIdle();
    ticks.send(10);
    clock.runUntilIdle();
    EXPECT_EQ(sent, 2);
    // Losing the target does not end the subscription; the handle stays active until its holder
    // lets it go.
    EXPECT_TRUE(forwarder);
}

TEST(WeakAssign, IsOneMoreMainQueueHop) {
    ManualClock clock;
    auto session = std::make_shared<Session>();
    PassthroughSubject<int> source;
    auto oneHop = source.weakAssign(&Session::countDown, session);
    std::vector<std::string> seen;
    auto watchCount = session->countDown.publisher().sink([&](int v) { seen.push_back("count " + std::to_string(v)); });
    auto watchState = session->state.publisher().sink([&](const std::string& v) { seen.push_back("state " + v); });
    // Drops "count 0" and "state idle", the current values delivered on subscription.
    seen.clear();
    auto twoHops = source.map([](int v) { return std::to_string(v); })
                       .receive(DispatchQueue::main())
                       .removeDuplicates()
                       .weakAssign(&Session::state, session);

    source.send(3);
    // One turn runs just the blocks queued before it. It assigns the count and delivers "3" to the
    // second chain, whose weakAssign then queues a further block for the next turn.
    platform::RunLoop::main().runPendingBlocks();
    EXPECT_EQ(seen, (std::vector<std::string>{"count 3"}));
    platform::RunLoop::main().runPendingBlocks();
    EXPECT_EQ(seen, (std::vector<std::string>{"count 3", "state 3"}));
}

TEST(Assign, HoldsTheTargetAndAssignsOnTheSendingThread) {
    PassthroughSubject<int> source;
    std::weak_ptr<Session> weak;
    platform::AnyCancellable assignment;
    {
        auto session = std::make_shared<Session>();
        weak = session;
        assignment = source.assign(&Session::countDown, session);
    }
    // The session's local handle is gone, so the assignment alone keeps it alive here. No clock or
    // run loop is driven, so 4 must be stored before send() returns.
    source.send(4);
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(weak.lock()->countDown.get(), 4);
    assignment.cancel();
    // Cancelling has to release the target, or the session would live as long as the handle.
    EXPECT_TRUE(weak.expired());
}

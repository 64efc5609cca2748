/*
 * Pins down the order, timing and thread of the publisher operators, and when two publishers count
 * as the same one. Values are pushed through a subject or a published property, pass the operator
 * chain and end in a sink that writes them down. Timed operators and hops run on the main queue
 * under a manual clock, so nothing arrives there until the clock advances or the run loop is told
 * to run. The identity cases at the end compare publisher descriptions and need no values to be
 * sent.
 */
#include "platform/combine/PassthroughSubject.hpp"
#include "platform/combine/Published.hpp"
#include "platform/combine/TimerPublisher.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/dispatch/RunLoop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using platform::AnyPublisher;
using platform::DispatchQueue;
using platform::ManualClock;
using platform::PassthroughSubject;

namespace {
// "value@milliseconds" as the sink saw it.
struct Recorder {
    // A reference, so the clock must be created before the recorder and outlive it.
    ManualClock& clock;
    std::vector<std::string> log;
    template <class T>
    void operator()(const T& value) {
        // Rounds to whole milliseconds, so a time such as 0.21999 s still reads as 220 and the
        // logs can be compared as text.
        log.push_back(std::to_string(value) + "@" + std::to_string(std::lround(clock.elapsed() * 1000)));
    }
};

// Sends each (time, value) at its time, then lets the clock run to `until`.
void play(ManualClock& clock, PassthroughSubject<int>& subject, std::vector<std::pair<double, int>> script,
          double until) {
    // Times are absolute from the clock's zero and must not decrease, since each step advances by
    // the difference to the time already elapsed.
    for (auto [at, value] : script) {
        clock.advance(at - clock.elapsed());
        subject.send(value);
    }
    clock.advance(until - clock.elapsed());
}
}  // namespace

TEST(Operators, MapCompactMapAndFilterRunOnTheSendingThread) {
    PassthroughSubject<int> subject;
    std::vector<std::string> out;
    // Of 10, 20, 30, 40 and 50 the filter takes out 20, and compactMap drops 10 and 30 because
    // they are not above 30. The results are there right after send, with no queue in between.
    auto sink = subject.map([](int v) { return v * 10; })
                    .filter([](int v) { return v != 20; })
                    .compactMap([](int v) { return v > 30 ? std::optional<std::string>(std::to_string(v)) : std::nullopt; })
                    .sink([&](const std::string& s) { out.push_back(s); });
    for (int v : {1, 2, 3, 4, 5}) subject.send(v);
    EXPECT_EQ(out, (std::vector<std::string>{"40", "50"}));
}

TEST(Operators, SubjectDeliversInSubscriptionOrderAndLosesValuesWithoutSubscribers) {
    PassthroughSubject<int> subject;
    // Nobody is subscribed yet, and the subject keeps no value for later, so 1 is seen by neither
    // sink.
    subject.send(1);
    std::vector<std::string> out;
    auto a = subject.sink([&](int v) { out.push_back("a" + std::to_string(v)); });
    auto b = subject.sink([&](int v) { out.push_back("b" + std::to_string(v)); });
    subject.send(2);
    EXPECT_EQ(out, (std::vector<std::string>{"a2", "b2"}));
}

TEST(Operators, DebounceRestartsOnEachValueAndPassesOnlyTheNewest) {
    ManualClock clock;
    PassthroughSubject<int> subject;
    Recorder recorder{clock, {}};
    auto sink = subject.debounce(0.1, DispatchQueue::main()).sink([&](int v) {
        EXPECT_TRUE(platform::isMainThread());
        recorder(v);
    });
    play(clock, subject, {{0.0, 1}, {0.05, 2}, {0.12, 3}, {0.5, 4}, {0.55, 4}}, 1.0);
    // Values at 0, 50 and 120 ms each restart the 100 ms wait, so only 3 gets through, at 120 +
    // 100 = 220. The repeated 4 restarts it as well: 550 + 100 = 650, not 600.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"3@220", "4@650"}));
}

TEST(Operators, DebounceDelaysThePublishedCurrentValueToo) {
    ManualClock clock;
    platform::Published<int> level{7};
    Recorder recorder{clock, {}};
    // The current value is sent on subscribing, at time 0, and waits out the delay like any other.
    // std::ref is needed because a copied recorder would fill its own log and leave this one
    // empty.
    auto sink = level.publisher().debounce(0.1, DispatchQueue::main()).sink(std::ref(recorder));
    clock.advance(0.099);
    EXPECT_TRUE(recorder.log.empty());
    clock.advance(0.001);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"7@100"}));
}

TEST(Operators, RemoveDuplicatesBeforeOrAfterDebounce) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, int>> script;
        std::vector<std::string> dedupeThenDebounce;
        std::vector<std::string> debounceThenDedupe;
    };
    // In the first script, 1 at 280 ms follows 2 when duplicates go first, so it passes and
    // arrives at 380. Debounced first, the 2 never gets out, and the 1 at 380 equals the 1
    // delivered at 100. In the second, the last repeat at 200 ms pushes the debounced value to
    // 300.
    const Case cases[] = {
        // A change and back inside the window: only the first order delivers the repeat again.
        {"a, then b and back to a", {{0.0, 1}, {0.2, 1}, {0.25, 2}, {0.28, 1}}, {"1@100", "1@380"}, {"1@100"}},
        // The same value keeps coming: repeats hold the debounce shut unless removed first.
        {"steady repeats", {{0.0, 1}, {0.05, 1}, {0.1, 1}, {0.15, 1}, {0.2, 1}}, {"1@100"}, {"1@300"}},
    };
    for (const auto& c : cases) {
        for (bool dedupeFirst : {true, false}) {
            // Made anew for each order, so both runs start at time 0 and share no remembered
            // value.
            ManualClock clock;
            PassthroughSubject<int> subject;
            Recorder recorder{clock, {}};
            auto chain = dedupeFirst ? subject.removeDuplicates().debounce(0.1, DispatchQueue::main())
                                     : subject.debounce(0.1, DispatchQueue::main()).removeDuplicates();
            auto sink = chain.sink(std::ref(recorder));
            play(clock, subject, c.script, 1.0);
            EXPECT_EQ(recorder.log, dedupeFirst ? c.dedupeThenDebounce : c.debounceThenDedupe)
                << c.name << (dedupeFirst ? ", duplicates removed first" : ", debounced first");
        }
    }
}

TEST(Operators, RemoveDuplicatesComparesWithTheLastValuePassedOn) {
    PassthroughSubject<std::optional<int>> subject;
    std::vector<std::optional<int>> out;
    auto sink = subject.removeDuplicates().sink([&](const std::optional<int>& v) { out.push_back(v); });
    // An empty optional is a value like any other: the first one passes, which means that "nothing
    // passed on yet" must not be confused with it. It passes again after 1, since only the last
    // value counts.
    for (auto v : {std::optional<int>(), std::optional<int>(), std::optional<int>(1), std::optional<int>(1),
                   std::optional<int>(), std::optional<int>(2)}) {
        subject.send(v);
    }
    EXPECT_EQ(out, (std::vector<std::optional<int>>{std::nullopt, 1, std::nullopt, 2}));
}

TEST(Operators, CombineLatestWaitsForBothSides) {
    PassthroughSubject<int> numbers;
    PassthroughSubject<std::string> names;
    std::vector<std::string> out;
    auto sink = numbers.combineLatest(names).sink([&](const std::pair<int, std::string>& p) {
        out.push_back(std::to_string(p.first) + p.second);
    });
    numbers.send(1);
    numbers.send(2);
    EXPECT_TRUE(out.empty());
    // The first name completes the pair and is joined with 2, the newest number; the 1 is lost.
    // From then on each send from either side gives one pair with the other side's latest value.
    names.send("a");
    numbers.send(3);
    names.send("b");
    EXPECT_EQ(out, (std::vector<std::string>{"2a", "3a", "3b"}));
}

TEST(Operators, CombineLatestOfTwoPublishedValuesSendsAtOnce) {
    platform::Published<std::optional<int>> buffer;
    platform::Published<std::optional<int>> poses;
    int pairs = 0;
    auto sink = buffer.publisher().combineLatest(poses.publisher()).sink([&](const auto& p) {
        EXPECT_FALSE(p.first.has_value());
        EXPECT_FALSE(p.second.has_value());
        ++pairs;
    });
    // Both properties send their current, empty value on subscribing, and together that makes
    // exactly one pair, not one for each side.
    EXPECT_EQ(pairs, 1);
}

TEST(Operators, EachMainQueueHopIsOneTurn) {
    ManualClock clock;
    PassthroughSubject<int> subject;
    std::vector<std::string> out;
    auto main = DispatchQueue::main();
    auto one = subject.receive(main).sink([&](int v) { out.push_back("one " + std::to_string(v)); });
    auto two = subject.receive(main).receive(main).sink([&](int v) { out.push_back("two " + std::to_string(v)); });
    auto three = subject.receive(main).sink([&](int v) { out.push_back("three " + std::to_string(v)); });
    subject.send(1);
    subject.send(2);
    EXPECT_TRUE(out.empty());
    // One turn runs the blocks already waiting, and those queued meanwhile are left for the next
    // turn. The first hop of "two" runs here between "one" and "three" but only queues its second
    // hop, so its output comes a turn later.
    platform::RunLoop::main().runPendingBlocks();
    EXPECT_EQ(out, (std::vector<std::string>{"one 1", "three 1", "one 2", "three 2"}));
    platform::RunLoop::main().runPendingBlocks();
    EXPECT_EQ(out.back(), "two 2");
    EXPECT_EQ(out.size(), 6u);
}

TEST(Operators, CancelledSubscriptionsIgnoreWorkAlreadyQueued) {
    ManualClock clock;
    PassthroughSubject<int> subject;
    int hops = 0;
    int debounced = 0;
    auto hop = subject.receive(DispatchQueue::main()).sink([&] { ++hops; });
    auto wait = subject.debounce(0.1, DispatchQueue::main()).sink([&] { ++debounced; });
    subject.send(1);
    hop.cancel();
    // Assigning an empty cancellable lets go of the old one, which must end the subscription just
    // as cancel() does for the hop. Both had work waiting from the send above.
    wait = platform::AnyCancellable();
    clock.advance(1.0);
    EXPECT_EQ(hops, 0);
    EXPECT_EQ(debounced, 0);
}

// Publisher values built alike in two places (a view's body, evaluated again) are one publisher.
TEST(PublisherIdentity, PublishersBuiltAlikeFromOneSourceAreTheSame) {
    using platform::TimerPublisher;
    struct Owner {
        platform::Published<int> value{0};
    };
    Owner a, b;
    PassthroughSubject<int> subject;
    DispatchQueue serial("identity");
    // Named once so that both chains get the same closure type; two lambda expressions have
    // different types even when their text is identical.
    auto square = [](int v) { return v * v; };
    // Built from a plain closure with no source or operator to compare, so only copies of this
    // very publisher match it.
    auto bare = AnyPublisher<int>([](AnyPublisher<int>::Receiver) { return platform::AnyCancellable(); });
    struct Case {
        const char* name;
        platform::PublisherIdentity first, second;
        bool same;
    };
    // Publishers match when source, operators and their arguments all agree; another property,
    // delay, queue or interval tells them apart. Auto-connected timers are compared by interval,
    // whereas each connectable timer is a publisher of its own.
    const Case cases[] = {
        {"one property, asked twice", a.value.publisher().identity(), a.value.publisher().identity(), true},
        {"two properties", a.value.publisher().identity(), b.value.publisher().identity(), false},
        {"one subject and a copy", subject.identity(), PassthroughSubject<int>(subject).identity(), true},
        {"the same chain", a.value.publisher().map(square).debounce(0.1, DispatchQueue::main()).identity(),
         a.value.publisher().map(square).debounce(0.1, DispatchQueue::main()).identity(), true},
        {"another delay", a.value.publisher().debounce(0.1, DispatchQueue::main()).identity(),
         a.value.publisher().debounce(0.2, DispatchQueue::main()).identity(), false},
        {"another queue", a.value.publisher().receive(DispatchQueue::main()).identity(),
         a.value.publisher().receive(serial).identity(), false},
        {"another operator", a.value.publisher().map(square).identity(), a.value.publisher().filter([](int) { return true; }).identity(),
         false},
        {"combined with another source", a.value.publisher().combineLatest(subject.eraseToAnyPublisher()).identity(),
         a.value.publisher().combineLatest(b.value.publisher()).identity(), false},
        {"auto-connected timers of one interval", TimerPublisher(1).autoconnect().identity(), TimerPublisher(1).autoconnect().identity(), true},
        {"auto-connected timers of two intervals", TimerPublisher(1).autoconnect().identity(), TimerPublisher(2).autoconnect().identity(),
         false},
        {"two connectable timers", TimerPublisher(1).identity(), TimerPublisher(1).identity(), false},
        {"a bare publisher and a copy", bare.identity(), AnyPublisher<int>(bare).identity(), true},
        {"two bare publishers", bare.identity(), AnyPublisher<int>([](AnyPublisher<int>::Receiver) { return platform::AnyCancellable(); }).identity(),
         false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.first == c.second, c.same) << c.name;
}

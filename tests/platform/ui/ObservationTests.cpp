#include <gtest/gtest.h>

#include <cmath>

#include "platform/combine/Published.hpp"
#include "platform/combine/TimerPublisher.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/ui/ObservedObject.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Transaction.hpp"
#include "platform/ui/TreeHost.hpp"

using namespace platform;

namespace {

class Session : public ObservableObject {
public:
    Published<int> frame{*this, 0};
    AnyPublisher<int> pub_frame() const { return frame.publisher(); }
};

struct Counts {
    int made = 0;
    int received = 0;
    std::vector<int> values;
};

// Observes a session it does not own, and owns a helper object of its own.
struct FrameView : View<FrameView> {
    ObservedObject<Session> session;
    StateObject<Session> own;
    std::shared_ptr<Counts> counts;
    FrameView(std::shared_ptr<Session> s, std::shared_ptr<Counts> c)
        : session(std::move(s)), own([c] {
              ++c->made;
              return std::make_shared<Session>();
          }),
          counts(std::move(c)) {}
    AnyView body() const override {
        auto c = counts;
        return Text::verbatim(std::to_string(session->frame.get()))
            .onReceive(session->pub_frame().debounce(0.1, DispatchQueue::main()),
                       [c](const int& v) {
                           ++c->received;
                           c->values.push_back(v);
                       });
    }
};

// A timer made in the body, at each evaluation; the session's frames evaluate the body again.
struct Ticker : View<Ticker> {
    ObservedObject<Session> session;
    double interval;
    std::shared_ptr<std::vector<long>> ticks;  // milliseconds of the manual clock
    Ticker(std::shared_ptr<Session> s, double interval, std::shared_ptr<std::vector<long>> ticks)
        : session(std::move(s)), interval(interval), ticks(std::move(ticks)) {}
    AnyView body() const override {
        auto ticks = this->ticks;
        return Text::verbatim(std::to_string(session->frame.get()))
            .onReceive(AnyPublisher<Date>(TimerPublisher(interval).autoconnect()), [ticks](const Date&) {
                ticks->push_back(std::lround(secondsOf(Clock::current()->now().time_since_epoch()) * 1000));
            });
    }
};

// Its timer's action changes state plainly and then in an animation, which brings the plain change
// in first and evaluates the body again while the action still runs with what it captured.
struct Stepper : View<Stepper> {
    State<int> plain{0};
    State<int> animated{0};
    std::shared_ptr<std::vector<int>> seen;
    explicit Stepper(std::shared_ptr<std::vector<int>> seen) : seen(std::move(seen)) {}
    AnyView body() const override {
        return Text::verbatim(std::to_string(*plain + *animated))
            .onReceive(AnyPublisher<Date>(TimerPublisher(1).autoconnect()), [view = *this](const Date&) {
                view.plain.set(*view.plain + 1);
                withAnimation([&] { view.animated.set(*view.animated + 1); });
                view.seen->push_back(*view.plain + *view.animated);
            });
    }
};

}  // namespace

TEST(Observation, PublishedChangesEvaluateTheBodyAgain) {
    ManualClock clock;
    auto session = std::make_shared<Session>();
    auto counts = std::make_shared<Counts>();
    TreeHost host(FrameView(session, counts), {100, 100});
    ASSERT_NE(host.findText("0"), nullptr);
    session->frame = 7;
    EXPECT_TRUE(host.graph().needsUpdate());
    EXPECT_NE(host.findText("7"), nullptr);
}

TEST(Observation, StateObjectIsMadeOncePerIdentity) {
    ManualClock clock;
    auto session = std::make_shared<Session>();
    auto counts = std::make_shared<Counts>();
    TreeHost host(FrameView(session, counts), {100, 100});
    host.update();
    for (int i = 1; i <= 5; ++i) {
        session->frame = i;
        host.update();
    }
    EXPECT_EQ(counts->made, 1);
    host.setRootView(VStack({FrameView(session, counts)}));  // another identity
    host.update();
    EXPECT_EQ(counts->made, 2);
}

TEST(Observation, OnReceiveKeepsItsSubscriptionAcrossFrameRateRebuilds) {
    ManualClock clock;
    auto session = std::make_shared<Session>();
    auto counts = std::make_shared<Counts>();
    TreeHost host(FrameView(session, counts), {100, 100});
    host.update();
    // Thirty rebuilds a second for a third of a second: a debounce made anew each time would never fire.
    for (int i = 1; i <= 10; ++i) {
        session->frame = i;
        host.update();
        clock.advance(1.0 / 30);
    }
    EXPECT_EQ(counts->received, 0);
    clock.advance(0.1);
    host.update();
    EXPECT_EQ(counts->values, (std::vector<int>{10}));
    std::size_t before = host.graph().bodyEvaluations();
    session->frame = 11;
    host.update();
    EXPECT_EQ(host.graph().bodyEvaluations(), before + 1);  // only the observing view
}

TEST(Observation, ABindingIntoAPublishedValueWritesTheObject) {
    auto session = std::make_shared<Session>();
    ObservedObject<Session> observed(session);
    auto frame = observed.binding(&Session::frame);
    frame.set(12);
    EXPECT_EQ(session->frame.get(), 12);
    EXPECT_EQ(frame.get(), 12);
}

TEST(Observation, OnReceiveKeepsATimerMadeInTheBodyAndResubscribesOnlyForAnotherOne) {
    ManualClock clock;
    auto session = std::make_shared<Session>();
    auto ticks = std::make_shared<std::vector<long>>();
    TreeHost host(Ticker(session, 1, ticks), {100, 100});
    host.update();
    const long start = std::lround(secondsOf(clock.now().time_since_epoch()) * 1000);
    // Three seconds of frame-rate rebuilds, each making a new timer publisher of the same interval.
    for (int i = 1; i <= 100; ++i) {
        session->frame = i;
        host.update();
        clock.advance(1.0 / 30);
    }
    for (long& t : *ticks) t -= start;
    EXPECT_EQ(*ticks, (std::vector<long>{1000, 2000, 3000}));
    // Another interval is another publisher: the first timer stops, the new one ticks from now.
    ticks->clear();
    host.setRootView(Ticker(session, 0.4, ticks));
    host.update();
    clock.advance(1.0);
    EXPECT_EQ(ticks->size(), 2u);
}

TEST(Observation, AnOnReceiveActionKeepsWhatItCapturedWhileItsChangesEvaluateTheBody) {
    ManualClock clock;
    auto seen = std::make_shared<std::vector<int>>();
    TreeHost host(Stepper(seen), {100, 100});
    host.update();
    clock.advance(2.0);
    host.update();
    EXPECT_EQ(*seen, (std::vector<int>{2, 4}));
    EXPECT_NE(host.findText("4"), nullptr);
}

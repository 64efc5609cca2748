#pragma once

#include "platform/combine/AnyPublisher.hpp"
#include "platform/dispatch/Clock.hpp"
#include "platform/foundation/Date.hpp"

#include <memory>

namespace platform {

// A repeating timer as a connectable publisher (`Timer.publish(every:on: .main, in: .common)`): it
// sends the date of each tick on the main run loop, but only while connected. The first tick comes
// one interval after connect().
class TimerPublisher : public AnyPublisher<Date> {
public:
    explicit TimerPublisher(TimeInterval interval);

    // Starts the timer, or, while a connection runs, gives that same connection. Every holder of a
    // connection can stop it with cancel(); it also stops once no one holds it any more.
    [[nodiscard]] std::shared_ptr<Cancellable> connect() const;

    class Autoconnect;
    // Connects on the first subscription and lets go of the connection when the last one ends.
    Autoconnect autoconnect() const;

    TimeInterval interval() const;

    struct Core;

private:
    explicit TimerPublisher(std::shared_ptr<Core> core);
    std::shared_ptr<Core> core_;
};

class TimerPublisher::Autoconnect : public AnyPublisher<Date> {
public:
    // The timer publisher it connects; `upstream().connect()->cancel()` stops the running timer.
    const TimerPublisher& upstream() const { return upstream_; }

private:
    friend class TimerPublisher;
    explicit Autoconnect(TimerPublisher upstream);
    TimerPublisher upstream_;
};

}  // namespace platform

/*
 * Turns a repeating timer into a publisher that ticks only while connected. Subscribers join the
 * core's list, connect() schedules a timer that sends the current date to that list, and letting
 * go of the last reference to the connection invalidates the timer. Autoconnect counts its
 * subscriptions and holds the connection for them.
 */
#include "platform/combine/TimerPublisher.hpp"

#include "platform/combine/SubscriberList.hpp"
#include "platform/dispatch/Timer.hpp"

#include <mutex>
#include <utility>

namespace platform {

namespace {
class Connection final : public Cancellable {
public:
    explicit Connection(std::shared_ptr<Timer> timer) : timer_(std::move(timer)) {}
    ~Connection() override { timer_->invalidate(); }
    void cancel() override { timer_->invalidate(); }
    bool isRunning() const { return timer_->isValid(); }

private:
    std::shared_ptr<Timer> timer_;
};

// Shared by the subscriptions of one auto-connecting publisher.
struct AutoconnectState {
    std::mutex mutex;
    int subscribers = 0;
    std::shared_ptr<Cancellable> connection;
};
}  // namespace

struct TimerPublisher::Core {
    explicit Core(TimeInterval every) : interval(every) {}
    const TimeInterval interval;
    const std::shared_ptr<detail::SubscriberList<Date>> subscribers = std::make_shared<detail::SubscriberList<Date>>();
    std::mutex mutex;
    // Weak, so that the holders of the connection alone decide how long the timer runs.
    std::weak_ptr<Connection> connection;
};

TimerPublisher::TimerPublisher(TimeInterval interval) : TimerPublisher(std::make_shared<Core>(interval)) {}

TimerPublisher::TimerPublisher(std::shared_ptr<Core> core)
    : AnyPublisher<Date>([weak = std::weak_ptr(core)](Receiver receiver) {
          AnyCancellable cancellable;
          if (auto core = weak.lock()) core->subscribers->add(std::move(receiver), cancellable);
          return cancellable;
      }, PublisherIdentity::ofSource(core)),
      core_(std::move(core)) {}

TimeInterval TimerPublisher::interval() const { return core_->interval; }

std::shared_ptr<Cancellable> TimerPublisher::connect() const {
    std::lock_guard lock(core_->mutex);
    // A cancelled connection may still be held somewhere, so being alive is not enough: a stopped
    // one is replaced with a new timer.
    if (auto running = core_->connection.lock(); running && running->isRunning()) return running;
    auto timer = Timer::scheduledTimer(core_->interval, true, [subscribers = std::weak_ptr(core_->subscribers)](Timer&) {
        if (auto list = subscribers.lock()) list->send(Date::now());
    });
    auto connection = std::make_shared<Connection>(std::move(timer));
    core_->connection = connection;
    return connection;
}

TimerPublisher::Autoconnect TimerPublisher::autoconnect() const { return Autoconnect(*this); }

TimerPublisher::Autoconnect::Autoconnect(TimerPublisher upstream)
    : AnyPublisher<Date>([upstream, shared = std::make_shared<AutoconnectState>()](Receiver receiver) {
          // Subscribes before connecting, so the receiver is already listed when the timer starts.
          auto subscription = std::make_shared<AnyCancellable>(upstream.subscribe(std::move(receiver)));
          {
              std::lock_guard lock(shared->mutex);
              // Two subscriptions take the count from 0 to 1 to 2; only the first step connects,
              // and the second shares that timer.
              if (shared->subscribers++ == 0) shared->connection = upstream.connect();
          }
          return AnyCancellable([shared, subscription] {
              subscription->cancel();
              // Declared before the lock and so destroyed after it: the connection's destructor
              // runs with the mutex free.
              std::shared_ptr<Cancellable> released;  // let go of outside the lock
              std::lock_guard lock(shared->mutex);
              if (--shared->subscribers == 0) released = std::exchange(shared->connection, nullptr);
          });
      }, PublisherIdentity::ofValue("autoconnected timer", {upstream.interval()})),
      upstream_(std::move(upstream)) {}

}  // namespace platform

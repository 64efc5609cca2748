#pragma once

#include "platform/combine/AnyCancellable.hpp"
#include "platform/combine/PublisherIdentity.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/functional/Closure.hpp"

#include <atomic>
#include <concepts>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace platform {

template <class T>
class Published;

// A publisher of values of type T that never fails and never finishes. Each subscription gets its own
// chain of operator state. Operators are chained methods that read in the order the values flow:
//
//   cancellable = detector->pub_level()
//                     .removeDuplicates()
//                     .debounce(0.1, DispatchQueue::main())
//                     .sink([weak = weak_from_this()](Level level) { ... });
//
// Operators ahead of a hop (receive, debounce) run on the thread that sends.
template <class T>
class AnyPublisher {
public:
    using Output = T;
    using Receiver = Closure<void(const T&)>;
    using SubscribeFunction = Closure<AnyCancellable(Receiver)>;

    // A publisher that never sends.
    AnyPublisher() : AnyPublisher([](Receiver) { return AnyCancellable(); }) {}
    // Without an identity, the publisher is the same only as its copies (see PublisherIdentity).
    explicit AnyPublisher(SubscribeFunction subscribe, PublisherIdentity identity = {})
        : subscribe_(std::make_shared<const SubscribeFunction>(std::move(subscribe))), identity_(std::move(identity)) {}

    const PublisherIdentity& identity() const { return identity_; }

    [[nodiscard]] AnyCancellable subscribe(Receiver receiver) const { return (*subscribe_)(std::move(receiver)); }

    // What keeps the publisher's source (and whatever it holds, a timer say) alive, shared by its copies.
    std::shared_ptr<const void> source() const { return subscribe_; }

    AnyPublisher<T> eraseToAnyPublisher() const { return *this; }

    // Calls `receiveValue` with each value (or with nothing, if it takes no argument), on the thread
    // that delivers it.
    template <class F>
    [[nodiscard]] AnyCancellable sink(F receiveValue) const {
        if constexpr (std::is_invocable_v<const F&, const T&>) {
            return subscribe([receiveValue = std::move(receiveValue)](const T& value) { receiveValue(value); });
        } else {
            static_assert(std::is_invocable_v<const F&>, "sink takes a function of the value or of nothing");
            return subscribe([receiveValue = std::move(receiveValue)](const T&) { receiveValue(); });
        }
    }

    template <class F>
    auto map(F transform) const {
        using U = std::decay_t<std::invoke_result_t<const F&, const T&>>;
        return AnyPublisher<U>([upstream = *this, transform = std::move(transform)](
                                   typename AnyPublisher<U>::Receiver down) {
            return upstream.subscribe([transform, down = std::move(down)](const T& value) { down(transform(value)); });
        }, identity_.derived("map"));
    }

    // `transform` gives a std::optional; empty results are dropped.
    template <class F>
    auto compactMap(F transform) const {
        using Optional = std::decay_t<std::invoke_result_t<const F&, const T&>>;
        using U = typename Optional::value_type;
        return AnyPublisher<U>([upstream = *this, transform = std::move(transform)](
                                   typename AnyPublisher<U>::Receiver down) {
            return upstream.subscribe([transform, down = std::move(down)](const T& value) {
                if (auto result = transform(value)) down(*result);
            });
        }, identity_.derived("compactMap"));
    }

    template <class F>
    AnyPublisher<T> filter(F isIncluded) const {
        return AnyPublisher<T>([upstream = *this, isIncluded = std::move(isIncluded)](Receiver down) {
            return upstream.subscribe([isIncluded, down = std::move(down)](const T& value) {
                if (isIncluded(value)) down(value);
            });
        }, identity_.derived("filter"));
    }

    // Drops a value equal to the last value passed on; the first value always passes.
    AnyPublisher<T> removeDuplicates() const
        requires std::equality_comparable<T>
    {
        return removeDuplicates([](const T& previous, const T& next) { return previous == next; });
    }

    template <class F>
    AnyPublisher<T> removeDuplicates(F isDuplicate) const {
        return AnyPublisher<T>([upstream = *this, isDuplicate = std::move(isDuplicate)](Receiver down) {
            struct State {
                std::mutex mutex;
                std::optional<T> last;
            };
            auto state = std::make_shared<State>();
            return upstream.subscribe([state, isDuplicate, down = std::move(down)](const T& value) {
                {
                    std::lock_guard lock(state->mutex);
                    if (state->last && isDuplicate(*state->last, value)) return;
                    state->last = value;
                }
                down(value);
            });
        }, identity_.derived("removeDuplicates"));
    }

    // Passes a value on `scheduler` once `dueTime` seconds have gone by without a newer value, and
    // then only the newest: every value restarts the wait. Duplicates are not removed.
    AnyPublisher<T> debounce(TimeInterval dueTime, DispatchQueue scheduler) const {
        return AnyPublisher<T>([upstream = *this, dueTime, scheduler](Receiver down) {
            struct State {
                std::mutex mutex;
                std::uint64_t generation = 0;
                std::optional<T> latest;
            };
            auto state = std::make_shared<State>();
            std::weak_ptr<State> weak = state;
            auto cancellable = std::make_shared<AnyCancellable>(
                upstream.subscribe([weak, dueTime, scheduler, down = std::move(down)](const T& value) {
                    auto current = weak.lock();
                    if (!current) return;
                    std::uint64_t generation;
                    {
                        std::lock_guard lock(current->mutex);
                        generation = ++current->generation;
                        current->latest = value;
                    }
                    scheduler.asyncAfter(dueTime, [weak, generation, down] {
                        auto live = weak.lock();
                        if (!live) return;
                        std::optional<T> newest;
                        {
                            std::lock_guard lock(live->mutex);
                            if (live->generation != generation) return;
                            newest.swap(live->latest);
                        }
                        if (newest) down(*newest);
                    });
                }));
            // Owning the state here means that once the subscription ends, pending waits do nothing.
            return AnyCancellable([state, cancellable] { cancellable->cancel(); });
        }, identity_.derived("debounce", {dueTime}, {scheduler}));
    }

    // Hands each value over to `queue` as one block of its own, in the order they came
    // (`receive(on:)`). A block that runs after the subscription ended does nothing.
    AnyPublisher<T> receive(DispatchQueue on) const {
        return AnyPublisher<T>([upstream = *this, queue = on](Receiver down) {
            auto alive = std::make_shared<std::atomic<bool>>(true);
            std::weak_ptr<std::atomic<bool>> weak = alive;
            auto cancellable = std::make_shared<AnyCancellable>(
                upstream.subscribe([weak, queue, down = std::move(down)](const T& value) {
                    queue.async([weak, down, value] {
                        auto live = weak.lock();
                        if (live && live->load()) down(value);
                    });
                }));
            return AnyCancellable([alive, cancellable] {
                alive->store(false);
                cancellable->cancel();
            });
        }, identity_.derived("receive", {}, {on}));
    }

    // Sends (latest of this, latest of other) whenever either sends, once both have sent.
    template <class U>
    AnyPublisher<std::pair<T, U>> combineLatest(AnyPublisher<U> other) const {
        using Pair = std::pair<T, U>;
        return AnyPublisher<Pair>([first = *this, second = other](
                                      typename AnyPublisher<Pair>::Receiver down) {
            struct State {
                std::mutex mutex;
                std::optional<T> a;
                std::optional<U> b;
            };
            auto state = std::make_shared<State>();
            auto emit = [state, down = std::move(down)](auto update) {
                std::optional<Pair> pair;
                {
                    std::lock_guard lock(state->mutex);
                    update(*state);
                    if (state->a && state->b) pair.emplace(*state->a, *state->b);
                }
                if (pair) down(*pair);
            };
            auto firstCancellable = std::make_shared<AnyCancellable>(
                first.subscribe([emit](const T& value) { emit([&value](State& s) { s.a = value; }); }));
            auto secondCancellable = std::make_shared<AnyCancellable>(
                second.subscribe([emit](const U& value) { emit([&value](State& s) { s.b = value; }); }));
            return AnyCancellable([firstCancellable, secondCancellable] {
                firstCancellable->cancel();
                secondCancellable->cancel();
            });
        }, identity_.derived("combineLatest", {}, {}, {other.identity()}));
    }

    // Assigns each value, on the delivering thread, through the published property's setter of an
    // object held strongly for the subscription's life (`assign(to:on:)`).
    template <class Owner, class Object, class V>
    [[nodiscard]] AnyCancellable assign(Published<V> Owner::*to, std::shared_ptr<Object> on) const {
        return subscribe([to, object = std::move(on)](const T& value) { ((*object).*to).set(value); });
    }

    // Hands each value to the main queue and there assigns it through the published property's setter
    // of an object held weakly (`weakAssign(to:on:)`). Once the object is gone, values are dropped; the
    // subscription itself lives until its handle is released.
    template <class Owner, class Object, class V>
    [[nodiscard]] AnyCancellable weakAssign(Published<V> Owner::*to, std::weak_ptr<Object> on) const {
        return receive(DispatchQueue::main()).subscribe([to, object = std::move(on)](const T& value) {
            if (auto target = object.lock()) ((*target).*to).set(value);
        });
    }
    template <class Owner, class Object, class V>
    [[nodiscard]] AnyCancellable weakAssign(Published<V> Owner::*to, const std::shared_ptr<Object>& on) const {
        return weakAssign(to, std::weak_ptr<Object>(on));
    }

private:
    std::shared_ptr<const SubscribeFunction> subscribe_;
    PublisherIdentity identity_;
};

}  // namespace platform

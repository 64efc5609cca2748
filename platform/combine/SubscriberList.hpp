#pragma once

#include "platform/combine/AnyCancellable.hpp"
#include "platform/functional/Closure.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::detail {

// The subscribers of a subject, in the order they subscribed. send() delivers on the calling thread
// to the subscribers present when it starts, outside the lock, so a subscriber may subscribe, cancel
// or send again while it receives.
template <class T>
class SubscriberList : public std::enable_shared_from_this<SubscriberList<T>> {
public:
    using Receiver = Closure<void(const T&)>;

    struct Entry {
        explicit Entry(Receiver r) : receive(std::move(r)) {}
        const Receiver receive;
        std::atomic<bool> active{true};
    };

    // The cancellable also keeps the entry (and what its receiver holds) alive.
    std::shared_ptr<Entry> add(Receiver receiver, AnyCancellable& cancellable) {
        auto entry = std::make_shared<Entry>(std::move(receiver));
        {
            std::lock_guard lock(mutex_);
            entries_.push_back(entry);
        }
        cancellable = AnyCancellable([list = this->weak_from_this(), entry] {
            entry->active.store(false);
            if (auto self = list.lock()) self->remove(entry);
        });
        return entry;
    }

    void send(const T& value) const {
        std::vector<std::shared_ptr<Entry>> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = entries_;
        }
        for (const auto& entry : snapshot) {
            if (entry->active.load()) entry->receive(value);
        }
    }

    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }

private:
    void remove(const std::shared_ptr<Entry>& entry) {
        std::lock_guard lock(mutex_);
        entries_.erase(std::remove(entries_.begin(), entries_.end(), entry), entries_.end());
    }

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace platform::detail

/*
 * Keeps two maps in step: one orders closures by deadline and id, the other finds an id's deadline
 * so that remove() can rebuild the full key.
 */
#include "platform/dispatch/PendingWork.hpp"

namespace platform {

Clock::WorkId PendingWork::add(TimePoint deadline, std::function<void()> fire) {
    const Clock::WorkId id = nextId_++;
    // The id breaks ties: of two entries with the same deadline and ids 3 and 4, 3 comes out
    // first.
    work_.emplace(std::make_pair(deadline, id), std::move(fire));
    deadlines_.emplace(id, deadline);
    return id;
}

std::function<void()> PendingWork::remove(Clock::WorkId id) {
    auto found = deadlines_.find(id);
    if (found == deadlines_.end()) return nullptr;
    auto entry = work_.find(std::make_pair(found->second, id));
    std::function<void()> fire = std::move(entry->second);
    work_.erase(entry);
    deadlines_.erase(found);
    return fire;
}

std::function<void()> PendingWork::takeFirst() {
    auto first = work_.begin();
    std::function<void()> fire = std::move(first->second);
    // Erased before the work entry, because the id is read from that entry's key.
    deadlines_.erase(first->first.second);
    work_.erase(first);
    return fire;
}

PendingWork::Table PendingWork::takeAll() {
    Table taken;
    taken.swap(work_);
    deadlines_.clear();
    return taken;
}

}  // namespace platform

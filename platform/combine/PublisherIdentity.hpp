#pragma once

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/Export.hpp"

#include <memory>
#include <string>
#include <vector>

namespace platform {

// What a publisher value stands for, so that values built alike count as one publisher (a view that
// makes its publisher in its body, again at every evaluation, keeps its one subscription):
// - copies of a publisher value are the same publisher;
// - the publishers of one source object (a published property, a subject, an object's will-change
//   announcements, a connectable timer) are the same;
// - auto-connecting timers of one interval are the same: each is a timer ticking on the main run
//   loop from its subscription;
// - a publisher made by an operator is the same as one made by that operator, with equal parameters
//   and queues, from the same upstream (both upstreams for combineLatest); the functions handed to
//   operators (map, filter, ...) are not compared.
// A publisher made from a bare subscribe function is the same only as its copies.
class OVRIX_API PublisherIdentity {
public:
    // An identity equal only to its copies.
    PublisherIdentity();
    // Every publisher of `source`; held weakly, so a source made later at the same address differs.
    static PublisherIdentity ofSource(std::weak_ptr<const void> source);
    // A publisher fully described by a kind and numbers.
    static PublisherIdentity ofValue(std::string kind, std::vector<double> parameters);
    PublisherIdentity derived(std::string kind, std::vector<double> parameters = {}, std::vector<DispatchQueue> queues = {},
                              std::vector<PublisherIdentity> otherUpstreams = {}) const;

    bool operator==(const PublisherIdentity& other) const;

private:
    struct Description;
    explicit PublisherIdentity(std::shared_ptr<const Description> description);
    std::shared_ptr<const Description> description_;
};

}  // namespace platform

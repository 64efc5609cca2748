/*
 * Decides whether two publisher values count as one by comparing immutable descriptions, which
 * copies share. A description is either a leaf, made from a source or from a kind and numbers, or
 * a node that derived() puts on top of its upstreams. Equality therefore walks two chains of
 * operators from the last one back to their sources.
 */
#include "platform/combine/PublisherIdentity.hpp"

namespace platform {

struct PublisherIdentity::Description {
    bool unique = false;
    std::string kind;
    std::vector<double> parameters;
    std::weak_ptr<const void> source;
    bool hasSource = false;
    std::vector<DispatchQueue> queues;
    std::vector<PublisherIdentity> upstreams;
};

PublisherIdentity::PublisherIdentity() {
    auto d = std::make_shared<Description>();
    d->unique = true;
    description_ = std::move(d);
}

PublisherIdentity::PublisherIdentity(std::shared_ptr<const Description> description) : description_(std::move(description)) {}

PublisherIdentity PublisherIdentity::ofSource(std::weak_ptr<const void> source) {
    auto d = std::make_shared<Description>();
    d->source = std::move(source);
    d->hasSource = true;
    return PublisherIdentity(std::move(d));
}

PublisherIdentity PublisherIdentity::ofValue(std::string kind, std::vector<double> parameters) {
    auto d = std::make_shared<Description>();
    d->kind = std::move(kind);
    d->parameters = std::move(parameters);
    return PublisherIdentity(std::move(d));
}

PublisherIdentity PublisherIdentity::derived(std::string kind, std::vector<double> parameters, std::vector<DispatchQueue> queues,
                                             std::vector<PublisherIdentity> otherUpstreams) const {
    auto d = std::make_shared<Description>();
    d->kind = std::move(kind);
    d->parameters = std::move(parameters);
    d->queues = std::move(queues);
    // This identity goes first, so combining a with b differs from combining b with a unless the
    // two are equal.
    d->upstreams.push_back(*this);
    for (auto& other : otherUpstreams) d->upstreams.push_back(std::move(other));
    return PublisherIdentity(std::move(d));
}

bool PublisherIdentity::operator==(const PublisherIdentity& other) const {
    const Description& a = *description_;
    const Description& b = *other.description_;
    if (&a == &b) return true;
    if (a.unique || b.unique) return false;
    // Neither pointer ordering before the other means one shared control block; this still tells
    // sources apart after they expire, when lock() would give null for both.
    if (a.hasSource != b.hasSource || a.source.owner_before(b.source) || b.source.owner_before(a.source)) return false;
    return a.kind == b.kind && a.parameters == b.parameters && a.queues == b.queues && a.upstreams == b.upstreams;
}

}  // namespace platform

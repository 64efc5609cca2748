// Part of View.hpp, which includes it at its end (hence the guard after the include).
#include "platform/ui/View.hpp"
#ifndef PLATFORM_UI_EVENTMODIFIERS_HPP
#define PLATFORM_UI_EVENTMODIFIERS_HPP
#include <functional>
#include <string>

#include "platform/combine/AnyPublisher.hpp"

#include "platform/ui/Gesture.hpp"
#include "platform/ui/LayoutModifiers.hpp"
#include "platform/ui/Shapes.hpp"
#include "platform/ui/TapGesture.hpp"

namespace platform {

// Runs `event` after the current reconciliation, in order with the other lifecycle events.
void queueLifecycleEvent(Node& node, std::function<void()> event);

// Runs its action each time the view is inserted (not when its body is evaluated again).
class OnAppearModifier : public ContentModifier<OnAppearModifier> {
public:
    OnAppearModifier(AnyView content, std::function<void()> action) : ContentModifier(std::move(content)), action(std::move(action)) {}
    std::string name() const override { return "OnAppear"; }
    bool isTransparent() const override { return true; }
    bool showsInDump() const override { return false; }
    void mount(Node& node) const override {
        if (action) queueLifecycleEvent(node, action);
    }
    bool sameLayout(const OnAppearModifier&) const { return true; }
    std::function<void()> action;
};

// Runs its action when the view is removed.
class OnDisappearModifier : public ContentModifier<OnDisappearModifier> {
public:
    OnDisappearModifier(AnyView content, std::function<void()> action) : ContentModifier(std::move(content)), action(std::move(action)) {}
    std::string name() const override { return "OnDisappear"; }
    bool isTransparent() const override { return true; }
    bool showsInDump() const override { return false; }
    void unmount(Node& node) const override {
        if (action) queueLifecycleEvent(node, action);
    }
    bool sameLayout(const OnDisappearModifier&) const { return true; }
    std::function<void()> action;
};

// Runs its action with the new value when the value differs (==) from the previous evaluation's;
// never for the first value.
template <class Value>
class OnChangeModifier : public ContentModifier<OnChangeModifier<Value>> {
public:
    OnChangeModifier(AnyView content, Value value, std::function<void(const Value&)> action)
        : ContentModifier<OnChangeModifier<Value>>(std::move(content)), value(std::move(value)), action(std::move(action)) {}
    std::string name() const override { return "OnChange"; }
    bool isTransparent() const override { return true; }
    bool showsInDump() const override { return false; }
    void update(Node& node, const ViewStorage& previous) const override {
        const Value& old = static_cast<const ui_detail::ViewStorageOf<OnChangeModifier>&>(previous).value.value;
        if (!(old == value) && action) {
            queueLifecycleEvent(node, [action = action, value = value] { action(value); });
        }
    }
    bool sameLayout(const OnChangeModifier&) const { return true; }
    Value value;
    std::function<void(const Value&)> action;
};

namespace ui_detail {
// Hands a received value to the node's current view value (after the update when one is running);
// nothing once the node is gone.
using ReceivedCall = std::function<void(const ViewStorage&)>;
std::function<void(ReceivedCall)> receiver(Node& node);
// Keeps the subscription, and the publisher it came from (a timer made in a body lives only as long
// as its publisher value), in the node until it is removed or given another publisher.
void keepSubscription(Node& node, const PublisherIdentity& identity, std::shared_ptr<const void> publisher,
                      AnyCancellable subscription);
void releaseSubscription(Node& node);
// True when the node is mounted and keeps no subscription to a publisher of that identity.
bool needsSubscriptionTo(Node& node, const PublisherIdentity& identity);
}  // namespace ui_detail

// Subscribes to a publisher when inserted and keeps the subscription while the view lives, across
// evaluations of its body; a different publisher (PublisherIdentity) replaces it. Values go to the
// action of the latest evaluation.
template <class T>
class OnReceiveModifier : public ContentModifier<OnReceiveModifier<T>> {
public:
    OnReceiveModifier(AnyView content, AnyPublisher<T> publisher, std::function<void(const T&)> action)
        : ContentModifier<OnReceiveModifier<T>>(std::move(content)), publisher(std::move(publisher)), action(std::move(action)) {}
    std::string name() const override { return "OnReceive"; }
    bool isTransparent() const override { return true; }
    bool showsInDump() const override { return false; }
    void mount(Node& node) const override { subscribe(node); }
    void update(Node& node, const ViewStorage&) const override {
        if (ui_detail::needsSubscriptionTo(node, publisher.identity())) subscribe(node);
    }
    void unmount(Node& node) const override { ui_detail::releaseSubscription(node); }
    bool sameLayout(const OnReceiveModifier&) const { return true; }
    AnyPublisher<T> publisher;
    std::function<void(const T&)> action;

private:
    void subscribe(Node& node) const {
        ui_detail::releaseSubscription(node);
        auto deliver = ui_detail::receiver(node);
        auto subscription = publisher.sink([deliver](const T& value) {
            deliver([value](const ViewStorage& storage) {
                if (storage.type() != typeid(OnReceiveModifier)) return;
                const auto& modifier = static_cast<const ui_detail::ViewStorageOf<OnReceiveModifier>&>(storage).value;
                // The action runs from a copy: what it changes can evaluate the body again and
                // replace this modifier, with the values its action captured, before it returns.
                if (auto action = modifier.action) action(value);
            });
        });
        ui_detail::keepSubscription(node, publisher.identity(), std::make_shared<const AnyPublisher<T>>(publisher),
                                    std::move(subscription));
    }
};

// A gesture on the view: it sees touches that hit drawn content inside. `mask` says whether the
// gesture itself and the gestures and buttons inside stay enabled.
class GestureModifier : public ContentModifier<GestureModifier> {
public:
    GestureModifier(AnyView content, AnyGesture gesture, GestureMask mask = GestureMask::all)
        : ContentModifier(std::move(content)), gesture(std::move(gesture)), mask(mask) {}
    std::string name() const override { return "Gesture"; }
    bool isTransparent() const override { return true; }
    bool showsInDump() const override { return false; }
    bool sameLayout(const GestureModifier&) const { return true; }
    AnyGesture gesture;
    GestureMask mask;
};

// The shape, in the view's frame, where touches hit the view: its empty parts included, nothing
// drawn outside it.
class ContentShapeModifier : public ContentModifier<ContentShapeModifier> {
public:
    ContentShapeModifier(AnyView content, AnyShape shape) : ContentModifier(std::move(content)), shape(std::move(shape)) {}
    std::string name() const override { return "ContentShape"; }
    bool hitsContent(const Node& node, Point point) const override { return contains(node, point); }
    bool sameLayout(const ContentShapeModifier&) const { return true; }
    // `point` in the node's layout space.
    bool contains(const Node& node, Point point) const;
    AnyShape shape;
};

// A name for tests to find the view by.
class AccessibilityIdentifierModifier : public ContentModifier<AccessibilityIdentifierModifier> {
public:
    AccessibilityIdentifierModifier(AnyView content, std::string identifier)
        : ContentModifier(std::move(content)), identifier(std::move(identifier)) {}
    std::string name() const override { return "AccessibilityIdentifier"; }
    bool isTransparent() const override { return true; }
    bool showsInDump() const override { return false; }
    bool sameLayout(const AccessibilityIdentifierModifier& o) const { return identifier == o.identifier; }
    std::string identifier;
};

}  // namespace platform
#endif  // PLATFORM_UI_EVENTMODIFIERS_HPP

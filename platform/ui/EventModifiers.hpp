// Part of View.hpp, which includes it at its end (hence the guard after the include).
#include "platform/functional/Closure.hpp"
#include "platform/ui/View.hpp"
#ifndef PLATFORM_UI_EVENTMODIFIERS_HPP
#define PLATFORM_UI_EVENTMODIFIERS_HPP
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/combine/AnyPublisher.hpp"

#include "platform/ui/Gesture.hpp"
#include "platform/ui/LayoutModifiers.hpp"
#include "platform/ui/Shapes.hpp"
#include "platform/ui/TapGesture.hpp"

namespace platform {

// Runs `event` after the current reconciliation, in order with the other lifecycle events.
void queueLifecycleEvent(Node& node, Closure<void()> event);

// Runs its action each time the view is inserted (not when its body is evaluated again).
class OnAppearModifier : public ContentModifier<OnAppearModifier> {
public:
    OnAppearModifier(AnyView content, Closure<void()> action) : ContentModifier(std::move(content)), action(std::move(action)) {}
    std::string name() const override { return "OnAppear"; }
    bool isTransparent() const override { return true; }
    bool showsInDump() const override { return false; }
    void mount(Node& node) const override {
        if (action) queueLifecycleEvent(node, action);
    }
    bool sameLayout(const OnAppearModifier&) const { return true; }
    Closure<void()> action;
};

// Runs its action when the view is removed.
class OnDisappearModifier : public ContentModifier<OnDisappearModifier> {
public:
    OnDisappearModifier(AnyView content, Closure<void()> action) : ContentModifier(std::move(content)), action(std::move(action)) {}
    std::string name() const override { return "OnDisappear"; }
    bool isTransparent() const override { return true; }
    bool showsInDump() const override { return false; }
    void unmount(Node& node) const override {
        if (action) queueLifecycleEvent(node, action);
    }
    bool sameLayout(const OnDisappearModifier&) const { return true; }
    Closure<void()> action;
};

namespace ui_detail {
// The value an onChange watches and its action, of one value type behind a common face, so that the
// modifier itself is compiled once.
class ChangeHandler {
public:
    virtual ~ChangeHandler() = default;
    // The type that stands for the modifier's in its identity: a new value type makes a new view.
    virtual const std::type_info& identityType() const = 0;
    // True when the value differs (==) from `previous`'s (of the same type) and there is an action.
    virtual bool changedFrom(const ChangeHandler& previous) const = 0;
    // The action with the value.
    virtual void run() const = 0;
};

template <class Value>
class ChangeHandlerOf final : public ChangeHandler {
public:
    ChangeHandlerOf(const Value& value, Closure<void(const Value&)> action) : value(value), action(std::move(action)) {}
    const std::type_info& identityType() const override { return typeid(ChangeHandlerOf); }
    bool changedFrom(const ChangeHandler& previous) const override {
        return action && !(static_cast<const ChangeHandlerOf&>(previous).value == value);
    }
    void run() const override { action(value); }
    Value value;
    Closure<void(const Value&)> action;
};
}  // namespace ui_detail

// Runs its action with the new value when the value differs (==) from the previous evaluation's;
// never for the first value.
class OnChangeModifier : public ContentModifier<OnChangeModifier> {
public:
    OnChangeModifier(AnyView content, std::unique_ptr<const ui_detail::ChangeHandler> handler);
    std::string name() const override { return "OnChange"; }
    bool isTransparent() const override { return true; }
    bool showsInDump() const override { return false; }
    void update(Node& node, const ViewStorage& previous) const override;
    bool sameLayout(const OnChangeModifier&) const { return true; }
    const std::type_info& identityType() const { return handler->identityType(); }
    std::shared_ptr<const ui_detail::ChangeHandler> handler;
};

namespace ui_detail {
// Hands a received value to the node's current view value (after the update when one is running);
// nothing once the node is gone.
using ReceivedCall = Closure<void(const ViewStorage&)>;
Closure<void(ReceivedCall)> receiver(Node& node);
// Keeps the subscription, and the publisher it came from (a timer made in a body lives only as long
// as its publisher value), in the node until it is removed or given another publisher.
void keepSubscription(Node& node, const PublisherIdentity& identity, std::shared_ptr<const void> publisher,
                      AnyCancellable subscription);
void releaseSubscription(Node& node);
// True when the node is mounted and keeps no subscription to a publisher of that identity.
bool needsSubscriptionTo(Node& node, const PublisherIdentity& identity);

// The publisher an onReceive subscribes to and its action, of one value type behind a common face.
class ReceiveHandler {
public:
    virtual ~ReceiveHandler() = default;
    // The type that stands for the modifier's in its identity.
    virtual const std::type_info& identityType() const = 0;
    virtual const PublisherIdentity& identity() const = 0;
    // What keeps the publisher's source alive while the node keeps the subscription.
    virtual std::shared_ptr<const void> source() const = 0;
    // Each value goes to `deliver` as a call of the action of the node's current view with it.
    virtual AnyCancellable subscribe(Closure<void(ReceivedCall)> deliver) const = 0;
};
// The handler of the OnReceiveModifier in `storage`.
const ReceiveHandler& receiveHandlerIn(const ViewStorage& storage);

template <class T>
class ReceiveHandlerOf final : public ReceiveHandler {
public:
    ReceiveHandlerOf(AnyPublisher<T> publisher, Closure<void(const T&)> action)
        : publisher(std::move(publisher)), action(std::move(action)) {}
    const std::type_info& identityType() const override { return typeid(ReceiveHandlerOf); }
    const PublisherIdentity& identity() const override { return publisher.identity(); }
    std::shared_ptr<const void> source() const override { return publisher.source(); }
    AnyCancellable subscribe(Closure<void(ReceivedCall)> deliver) const override {
        return publisher.subscribe([deliver = std::move(deliver)](const T& value) {
            deliver([value](const ViewStorage& storage) {
                if (storage.type() != typeid(ReceiveHandlerOf)) return;
                // The action runs from a copy: what it changes can evaluate the body again and
                // replace this modifier, with the values its action captured, before it returns.
                if (auto action = static_cast<const ReceiveHandlerOf&>(receiveHandlerIn(storage)).action) action(value);
            });
        });
    }
    AnyPublisher<T> publisher;
    Closure<void(const T&)> action;
};
}  // namespace ui_detail

// Subscribes to a publisher when inserted and keeps the subscription while the view lives, across
// evaluations of its body; a different publisher (PublisherIdentity) replaces it. Values go to the
// action of the latest evaluation.
class OnReceiveModifier : public ContentModifier<OnReceiveModifier> {
public:
    OnReceiveModifier(AnyView content, std::unique_ptr<const ui_detail::ReceiveHandler> handler);
    std::string name() const override { return "OnReceive"; }
    bool isTransparent() const override { return true; }
    bool showsInDump() const override { return false; }
    void mount(Node& node) const override;
    void update(Node& node, const ViewStorage&) const override;
    void unmount(Node& node) const override;
    bool sameLayout(const OnReceiveModifier&) const { return true; }
    const std::type_info& identityType() const { return handler->identityType(); }
    std::shared_ptr<const ui_detail::ReceiveHandler> handler;

private:
    void subscribe(Node& node) const;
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

PLATFORM_UI_MODIFIER_ELSEWHERE(OnAppearModifier);
PLATFORM_UI_MODIFIER_ELSEWHERE(OnDisappearModifier);
PLATFORM_UI_MODIFIER_ELSEWHERE(GestureModifier);
PLATFORM_UI_MODIFIER_ELSEWHERE(ContentShapeModifier);
PLATFORM_UI_MODIFIER_ELSEWHERE(AccessibilityIdentifierModifier);
PLATFORM_UI_MODIFIER_ELSEWHERE(OnChangeModifier);
PLATFORM_UI_MODIFIER_ELSEWHERE(OnReceiveModifier);

}  // namespace platform
#endif  // PLATFORM_UI_EVENTMODIFIERS_HPP

#pragma once
#include <concepts>
#include <memory>
#include <typeindex>

#include "platform/dispatch/Clock.hpp"
#include "platform/foundation/Export.hpp"
#include "platform/graphics/Geometry.hpp"

namespace platform {

// Which gestures stay enabled where a gesture is attached: its own, those of the views inside it,
// both (the default) or neither.
enum class GestureMask : unsigned { none = 0, gesture = 1, subviews = 2, all = 3 };
constexpr bool contains(GestureMask set, GestureMask part) { return (unsigned(set) & unsigned(part)) == unsigned(part); }

// Where a gesture's locations are measured: the attached view's own space, or the root's.
enum class CoordinateSpace { local, global };

// One point of a touch as a gesture sees it.
struct TouchSample {
    Point local;   // the attached view's layout space, as the view was drawn when the touch began
    Point global;  // the root's space
    TimePoint time;
};

class GestureBody;

// Follows one touch for one gesture. The dispatcher hands every event the gesture's latest value, so
// actions see the closures of the latest evaluation.
class OVRIX_API GestureRecognizer {
public:
    enum class Phase {
        possible,    // still watching
        active,      // has taken the touch (a drag past its minimum distance)
        recognized,  // finished successfully
        failed,      // gave up, or lost the touch to another gesture
    };
    virtual ~GestureRecognizer() = default;
    Phase phase() const { return phase_; }
    bool isLive() const { return phase_ == Phase::possible || phase_ == Phase::active; }

    // Takes what must outlive one touch (taps counted so far) from the previous touch's recognizer
    // of the same gesture.
    virtual void carryFrom(const GestureRecognizer&) {}
    virtual void began(const TouchSample& sample, const GestureBody& latest) = 0;
    virtual void moved(const TouchSample& sample, const GestureBody& latest) = 0;
    virtual void ended(const TouchSample& sample, const GestureBody& latest) = 0;
    // The touch was cancelled (by the system), or another gesture took it.
    virtual void cancelled(const GestureBody& latest) = 0;

protected:
    Phase phase_ = Phase::possible;
};

// A gesture value: what a view attaches with `.gesture(...)`.
class OVRIX_API GestureBody {
public:
    virtual ~GestureBody() = default;
    virtual std::unique_ptr<GestureRecognizer> makeRecognizer() const = 0;
};

// A type-erased gesture; copying shares the value.
class AnyGesture {
public:
    template <class G>
        requires std::derived_from<G, GestureBody>
    AnyGesture(G gesture) : body_(std::make_shared<G>(std::move(gesture))) {}

    const GestureBody& body() const { return *body_; }
    std::type_index type() const {
        const GestureBody& body = *body_;
        return typeid(body);
    }

private:
    std::shared_ptr<const GestureBody> body_;
};

}  // namespace platform

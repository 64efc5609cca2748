#pragma once
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/AffineTransform.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/ui/Alignment.hpp"

namespace platform {

enum class Edge;

// One part of a transition, shown at a phase between 0 (the view fully out) and 1 (in place).
struct TransitionEffect {
    enum class Kind { opacity, scale, offset, move };
    Kind kind = Kind::opacity;
    double scale = 1;                      // scale: the size at phase 0
    UnitPoint anchor = UnitPoint::center();
    Size offset;                           // offset: the displacement at phase 0
    int edge = 0;                          // move: the Edge it leaves through
};

// How a view enters (insertion) and leaves (removal) when it is inserted or removed inside an
// animated change. Outside one, views appear and go at once.
class OVRIX_API AnyTransition {
public:
    static AnyTransition identity();
    static AnyTransition opacity();
    // From (insertion) or to (removal) `scale` times the size, about `anchor`.
    static AnyTransition scale(double scale = 0, UnitPoint anchor = UnitPoint::center());
    static AnyTransition offset(double x, double y);
    // In from, and out through, `edge`: moved by the view's own width or height.
    static AnyTransition move(Edge edge);
    // In from the leading edge, out through the trailing edge.
    static AnyTransition slide();
    static AnyTransition asymmetric(const AnyTransition& insertion, const AnyTransition& removal);
    // Both at once.
    AnyTransition combined(const AnyTransition& other) const;

    const std::vector<TransitionEffect>& insertion() const { return insertion_; }
    const std::vector<TransitionEffect>& removal() const { return removal_; }

    // What `effects` do at `phase` to a view laid out in `frame`: a transform of its drawing
    // (mapping its space to its parent's) and an opacity factor.
    static void apply(const std::vector<TransitionEffect>& effects, double phase, const Rect& frame,
                      AffineTransform& transform, double& opacity);

private:
    static AnyTransition symmetric(TransitionEffect effect);
    std::vector<TransitionEffect> insertion_;
    std::vector<TransitionEffect> removal_;
};

}  // namespace platform

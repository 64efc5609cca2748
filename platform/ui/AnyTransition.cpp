/*
 * Builds enter and leave transitions as two lists of effects, and turns one such list into a
 * transform and an opacity for a given phase. The simple factories put the same effect in both
 * lists, while asymmetric and combined pick or join the lists of existing values. apply does not
 * know which list it was given: the direction comes from how the caller moves the phase.
 */
#include "platform/ui/AnyTransition.hpp"

#include <algorithm>

#include "platform/ui/View.hpp"

namespace platform {

AnyTransition AnyTransition::symmetric(TransitionEffect effect) {
    AnyTransition t;
    t.insertion_.push_back(effect);
    t.removal_.push_back(effect);
    return t;
}

// Both lists stay empty, so apply leaves the transform and opacity as it got them.
AnyTransition AnyTransition::identity() { return {}; }

AnyTransition AnyTransition::opacity() {
    TransitionEffect e;
    e.kind = TransitionEffect::Kind::opacity;
    return symmetric(e);
}

AnyTransition AnyTransition::scale(double scale, UnitPoint anchor) {
    TransitionEffect e;
    e.kind = TransitionEffect::Kind::scale;
    e.scale = scale;
    e.anchor = anchor;
    return symmetric(e);
}

AnyTransition AnyTransition::offset(double x, double y) {
    TransitionEffect e;
    e.kind = TransitionEffect::Kind::offset;
    e.offset = Size{x, y};
    return symmetric(e);
}

AnyTransition AnyTransition::move(Edge edge) {
    TransitionEffect e;
    e.kind = TransitionEffect::Kind::move;
    e.edge = static_cast<int>(edge);
    return symmetric(e);
}

AnyTransition AnyTransition::slide() { return asymmetric(move(Edge::leading), move(Edge::trailing)); }

AnyTransition AnyTransition::asymmetric(const AnyTransition& insertion, const AnyTransition& removal) {
    AnyTransition t;
    t.insertion_ = insertion.insertion_;
    t.removal_ = removal.removal_;
    return t;
}

// The other's effects run after this one's, and order matters. At phase 0.5, offset(100, 0) then
// scale(0) shifts the anchor by 25, since the 50 is halved too; the reverse order shifts it by 50.
AnyTransition AnyTransition::combined(const AnyTransition& other) const {
    AnyTransition t = *this;
    t.insertion_.insert(t.insertion_.end(), other.insertion_.begin(), other.insertion_.end());
    t.removal_.insert(t.removal_.end(), other.removal_.begin(), other.removal_.end());
    return t;
}

// Accumulates into transform and opacity, so the caller must initialise both.
void AnyTransition::apply(const std::vector<TransitionEffect>& effects, double phase, const Rect& frame,
                          AffineTransform& transform, double& opacity) {
    const double out = 1 - phase;
    for (const auto& e : effects) {
        switch (e.kind) {
            // Clamped, unlike the geometry: at phase 1.1 a scale from 0 overshoots to 1.1.
            case TransitionEffect::Kind::opacity: opacity *= std::clamp(phase, 0.0, 1.0); break;
            case TransitionEffect::Kind::scale: {
                double s = e.scale + (1 - e.scale) * phase;
                // Moving the anchor to the origin and back keeps it fixed while the rest scales.
                Point a = frame.point(e.anchor);
                transform = transform.concatenating(AffineTransform::translation(-a.x, -a.y))
                                .concatenating(AffineTransform::scale(s, s))
                                .concatenating(AffineTransform::translation(a.x, a.y));
                break;
            }
            case TransitionEffect::Kind::offset:
                transform = transform.concatenating(AffineTransform::translation(e.offset.width * out, e.offset.height * out));
                break;
            case TransitionEffect::Kind::move: {
                double dx = 0, dy = 0;
                switch (static_cast<Edge>(e.edge)) {
                    case Edge::top: dy = -frame.height(); break;
                    case Edge::bottom: dy = frame.height(); break;
                    case Edge::leading: dx = -frame.width(); break;
                    case Edge::trailing: dx = frame.width(); break;
                }
                transform = transform.concatenating(AffineTransform::translation(dx * out, dy * out));
                break;
            }
        }
    }
}

}  // namespace platform

#pragma once

namespace ovrix {

class ConfettiView;

// Told about an emitter view's bursts; every member is optional (the defaults do nothing).
class ConfettiDelegate {
public:
    virtual ~ConfettiDelegate() = default;
    // At the end of a start that took effect.
    virtual void confettiDidStartAnimatingWithView(ConfettiView&) {}
    // On every stop.
    virtual void confettiDidStopAnimatingWithView(ConfettiView&) {}
    // When a stopped burst's emitter layer has been removed.
    virtual void confettiDidEndAnimatingWithView(ConfettiView&) {}
};

}  // namespace ovrix

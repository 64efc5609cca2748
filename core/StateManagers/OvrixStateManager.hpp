#pragma once

#include "core/StateManagers/OvrixState.hpp"
#include "platform/combine/AnyPublisher.hpp"
#include "platform/combine/ObservableObject.hpp"

namespace ovrix {

// What every step manager offers: its confirmation time, its state and its publisher, and the
// operations that begin and end its step.
class OvrixStateManager : public platform::ObservableObject {
public:
    // Seconds a good verdict must hold before the step finishes (the countdowns carry one unused).
    virtual double waitTime() const = 0;
    virtual OvrixState state() const = 0;
    virtual platform::AnyPublisher<OvrixState> pub_state() const = 0;
    // Begins the step: the manager becomes running.
    virtual void start() = 0;
    // Ends the step: the manager becomes finished, also when it was never started.
    virtual void stop() = 0;
};

}  // namespace ovrix

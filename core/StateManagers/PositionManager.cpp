/*
 * Creates the positioning step in two moves: subscribe() runs once a shared_ptr owns the manager,
 * not in the constructor.
 */
#include "core/StateManagers/PositionManager.hpp"

namespace ovrix {

std::shared_ptr<PositionManager> PositionManager::create(DetectionSource source, double waitTime) {
    std::shared_ptr<PositionManager> manager(new PositionManager(std::move(source), VisionDetectionState::position, waitTime));
    manager->subscribe();
    return manager;
}

}  // namespace ovrix

/*
 * Creates the pose step in two moves: a shared_ptr owns the manager first, then it subscribes.
 */
#include "core/StateManagers/PoseManager.hpp"

namespace ovrix {

std::shared_ptr<PoseManager> PoseManager::create(DetectionSource source, double waitTime) {
    std::shared_ptr<PoseManager> manager(new PoseManager(std::move(source), VisionDetectionState::pose, waitTime));
    manager->subscribe();
    return manager;
}

}  // namespace ovrix

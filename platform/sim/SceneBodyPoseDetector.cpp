/*
 * Answers body-pose requests from the geometry of the scene instead of looking at pixels.
 * registerPicture records the state and camera behind a rendered picture; detectHumanBodyPoses
 * looks that record up by pixel address and size, or builds a camera for the scene's current
 * moment, and hands either pair to observe. The mutex guards the list of records, while observe
 * works on its arguments alone.
 */
#include "platform/sim/SceneBodyPoseDetector.hpp"

#include <algorithm>
#include <cmath>

#include "platform/sim/Skeleton.hpp"

namespace platform::sim {
namespace {

constexpr std::size_t rememberedPictures = 32;
using J = SkeletonJoint;

bool isFaceJoint(J joint) {
    return joint == J::nose || joint == J::leftEye || joint == J::rightEye;
}
bool isEar(J joint) { return joint == J::leftEar || joint == J::rightEar; }

// How well the camera sees a joint of this body.
float confidenceOf(const Skeleton& body, J joint, Vector3 camera) {
    const Vector3 toward = (camera - body.position(joint)).normalized();
    // Positive when the body faces the camera, near zero in profile, negative when it is turned
    // away.
    const double chest = body.forward().dot(toward);
    // A joint that is its own mirror image lies on the body's midline, so it has no near or far
    // side.
    const bool centre = mirroredJoint(joint) == joint;
    const double side = centre ? 0.0 : body.facing(joint, camera);
    if (isFaceJoint(joint)) {
        // With chest at 0.3 the nose is partly hidden, at 0.1 hidden. An eye can also be hidden by
        // its side value while the chest still passes.
        if (chest < 0.15) return SceneBodyPoseDetector::hiddenConfidence;
        if (!centre && side < -0.55) return SceneBodyPoseDetector::hiddenConfidence;  // the far eye in profile
        return chest < 0.45 ? SceneBodyPoseDetector::partlyHiddenConfidence : SceneBodyPoseDetector::visibleConfidence;
    }
    if (isEar(joint)) {
        // Ears depend on their side alone, so they can stay visible on someone whose face is
        // turned away.
        if (side < -0.5) return SceneBodyPoseDetector::hiddenConfidence;
        return side < -0.2 ? SceneBodyPoseDetector::partlyHiddenConfidence : SceneBodyPoseDetector::visibleConfidence;
    }
    if (!centre && side < -0.7) return SceneBodyPoseDetector::partlyHiddenConfidence;
    return SceneBodyPoseDetector::visibleConfidence;
}

}  // namespace

SceneBodyPoseDetector::SceneBodyPoseDetector(std::shared_ptr<const SceneTimeline> timeline,
                                             std::function<double()> sceneTime)
    : timeline_(std::move(timeline)), sceneTime_(std::move(sceneTime)) {}

void SceneBodyPoseDetector::registerPicture(const platform::Bitmap& picture, const SceneState& state,
                                            const PinholeCamera& camera) {
    std::lock_guard lock(mutex_);
    // Newest first: when a buffer's address is used again, the search meets the latest record
    // before any stale one.
    pictures_.push_front({picture.data(), picture.pixelWidth(), picture.pixelHeight(), state, camera});
    if (pictures_.size() > rememberedPictures) pictures_.pop_back();
}

std::optional<std::vector<platform::vision::HumanBodyPoseObservation>> SceneBodyPoseDetector::detectHumanBodyPoses(
    const platform::Bitmap& image) {
    {
        std::lock_guard lock(mutex_);
        for (const auto& picture : pictures_) {
            if (picture.pixels == image.data() && picture.width == image.pixelWidth() &&
                picture.height == image.pixelHeight() && picture.pixels != nullptr) {
                // Runs under the lock because `picture` refers into the deque, where a concurrent
                // registration could drop that entry.
                return observe(picture.state, picture.camera);
            }
        }
    }
    if (image.isEmpty()) return std::vector<platform::vision::HumanBodyPoseObservation>{};
    const SceneState state = timeline_->stateAt(sceneTime_ ? sceneTime_() : 0);
    CameraIntrinsics intrinsics;
    // Both focal lengths scale with the width: half the default width gives half of each. The
    // height only moves the centre, so another aspect ratio shows more or less of the scene
    // without stretching it.
    const double scale = image.pixelWidth() / static_cast<double>(intrinsics.width);
    intrinsics = {intrinsics.fx * scale, intrinsics.fy * scale, image.pixelWidth() / 2.0, image.pixelHeight() / 2.0,
                  image.pixelWidth(), image.pixelHeight()};
    return observe(state, PinholeCamera(intrinsics, timeline_->scene().cameraHeight, state.gravity, true));
}

std::vector<platform::vision::HumanBodyPoseObservation> SceneBodyPoseDetector::observe(const SceneState& state,
                                                                                       const PinholeCamera& camera) {
    std::vector<const PersonState*> people;
    for (const auto& p : state.people) people.push_back(&p);
    // Distances 3.0, 1.2, 2.0 come out as 3.0, 2.0, 1.2; people equally far away keep the scene's
    // order.
    std::stable_sort(people.begin(), people.end(),
                     [](const PersonState* a, const PersonState* b) { return a->distance > b->distance; });

    const auto& intrinsics = camera.intrinsics();
    std::vector<platform::vision::HumanBodyPoseObservation> observations;
    for (const PersonState* person : people) {
        const Skeleton body(*person);
        std::vector<platform::vision::JointName> names;
        std::vector<platform::vision::RecognizedPoint> points;
        for (int i = 0; i < skeletonJointCount; ++i) {
            const auto joint = static_cast<J>(i);
            // The name a detector gives this joint by how it looks in the picture.
            const J seenAs = camera.isMirrored() ? mirroredJoint(joint) : joint;
            names.emplace_back(std::string(jointRawName(static_cast<J>(i))));
            const auto projection = camera.project(body.position(joint));
            if (!projection.inFrame) continue;
            platform::vision::RecognizedPoint point;
            point.identifier = std::string(jointRawName(seenAs));
            // Locations run from 0 to 1 with y upward, so a pixel a quarter of the way down gets y
            // = 0.75.
            point.location = {projection.pixel.x / intrinsics.width, 1 - projection.pixel.y / intrinsics.height};
            // Judged on the body's real joint, not the swapped name, since mirroring does not
            // change what the camera can see.
            point.confidence = confidenceOf(body, joint, camera.position());
            points.push_back(std::move(point));
        }
        if (points.empty()) continue;
        observations.emplace_back(std::move(names), std::move(points));
    }
    return observations;
}

}  // namespace platform::sim

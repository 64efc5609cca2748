#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/CameraKit/Posing/Detection/PoseTheme.hpp"
#include "platform/graphics/AffineTransform.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/vision/HumanBodyPoseObservation.hpp"
#include "platform/vision/JointName.hpp"
#include "platform/vision/JointsGroupName.hpp"
#include "platform/vision/KeypointsMultiArray.hpp"
#include "platform/vision/RecognizedPoint.hpp"

namespace platform {
class Canvas;
}

namespace ovrix {

using JointName = platform::vision::JointName;
using JointsGroupName = platform::vision::JointsGroupName;

// Whether each body part is acceptable under the current verdict; a missing group counts as acceptable.
using AcceptabilityMap = std::map<JointsGroupName, bool>;

// One person in one camera frame, as the vision service detected them. Locations are normalized image
// coordinates: (0, 0) bottom-left, (1, 1) top-right, y up.
class Pose {
public:
    // One joint kept from an observation.
    class Landmark {
    public:
        // No landmark when the confidence is below the theme's threshold (compared as 32-bit floats) or
        // is not a number, or when the location is not finite.
        static std::optional<Landmark> make(const platform::vision::RecognizedPoint& point,
                                            std::shared_ptr<const PoseTheme> theme);
        static std::optional<Landmark> make(const platform::vision::RecognizedPoint& point, const PoseTheme& theme);

        const JointName& name() const noexcept { return name_; }
        platform::Point location() const noexcept { return location_; }
        const PoseTheme& theme() const noexcept { return *theme_; }

        // A filled, outlined circle at the location mapped by `transform` (identity when absent).
        void drawToContext(platform::Canvas& context, const std::optional<platform::AffineTransform>& transform,
                           double scale = 1.0) const;

    private:
        Landmark(JointName name, platform::Point location, std::shared_ptr<const PoseTheme> theme);
        JointName name_;
        platform::Point location_;
        std::shared_ptr<const PoseTheme> theme_;
    };

    // One skeleton segment between two landmarks of the same pose.
    class Connection {
    public:
        Connection(platform::Point point1, platform::Point point2, JointsGroupName group,
                   std::shared_ptr<const PoseTheme> theme);
        Connection(platform::Point point1, platform::Point point2, JointsGroupName group, const PoseTheme& theme);

        JointsGroupName group() const noexcept { return group_; }
        const PoseTheme& theme() const noexcept { return *theme_; }

        // Equal when both end points are equal; the group and theme take no part.
        friend bool operator==(const Connection& a, const Connection& b) noexcept {
            return a.point1_.x == b.point1_.x && a.point1_.y == b.point1_.y && a.point2_.x == b.point2_.x &&
                   a.point2_.y == b.point2_.y;
        }

        // A band of the theme's line width × scale from point1 to point2, filled with the acceptable or
        // the unacceptable gradient.
        void drawToContext(platform::Canvas& context, const std::optional<platform::AffineTransform>& transform,
                           double scale, bool acceptable) const;

    private:
        platform::Point point1_;
        platform::Point point2_;
        JointsGroupName group_;
        std::shared_ptr<const PoseTheme> theme_;
    };

    struct JointPair {
        JointName joint1;
        JointName joint2;
        JointsGroupName group;
    };
    // The thirteen possible segments, in the order `connections` lists them.
    static const std::array<JointPair, 13> jointPairs;

    using Observations = std::optional<std::vector<platform::vision::HumanBodyPoseObservation>>;

    // The poses of one frame: no value for no observations; observations without a kept joint are
    // left out.
    static std::optional<std::vector<Pose>> from(const Observations& observations, platform::Size size,
                                                 const PoseTheme& theme);
    // No pose when no joint of the observation reaches the threshold.
    static std::optional<Pose> make(const platform::vision::HumanBodyPoseObservation& observation,
                                    platform::Size size, std::shared_ptr<const PoseTheme> theme);
    static std::optional<Pose> make(const platform::vision::HumanBodyPoseObservation& observation,
                                    platform::Size size, const PoseTheme& theme);

    // Bounding-box area of the landmarks' locations; 0 for none.
    static double areaEstimateOfLandmarks(const std::vector<Landmark>& landmarks);

    // Fills `connections` from the landmarks unless it already holds a list (an empty one included).
    void buildConnections();

    const std::vector<Landmark>& landmarks() const noexcept { return landmarks_; }
    const std::shared_ptr<const platform::vision::KeypointsMultiArray>& multiArray() const noexcept {
        return multiArray_;
    }
    double area() const noexcept { return area_; }
    const PoseTheme& theme() const noexcept { return *theme_; }
    // Pixel size of the frame the pose was found in.
    platform::Size size() const noexcept { return size_; }

    std::optional<std::vector<Connection>> connections;

    // Segments first, then the joint circles (not for the head joints and `root`).
    void drawWireframeToContext(platform::Canvas& context, const std::optional<platform::AffineTransform>& transform,
                                const AcceptabilityMap& acceptability) const;

private:
    Pose(std::vector<Landmark> landmarks, std::shared_ptr<const platform::vision::KeypointsMultiArray> multiArray,
         double area, std::shared_ptr<const PoseTheme> theme, platform::Size size);

    double drawingScale() const;

    std::vector<Landmark> landmarks_;
    std::shared_ptr<const platform::vision::KeypointsMultiArray> multiArray_;
    double area_;
    std::shared_ptr<const PoseTheme> theme_;
    platform::Size size_;
};

}  // namespace ovrix

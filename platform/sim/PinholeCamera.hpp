#pragma once

#include <optional>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/sim/Vector3.hpp"

namespace platform::sim {

// Pinhole intrinsics of a portrait frame, in pixels.
struct OVRIX_API CameraIntrinsics {
    double fx = 1100;
    double fy = 1100;
    double px = 360;
    double py = 640;
    int width = 720;
    int height = 1280;

    bool operator==(const CameraIntrinsics&) const = default;
};

// Where a room point lands in the frame: pixels from the top-left corner, and its depth along the
// optical axis in metres.
struct Projection {
    platform::Point pixel;
    double depth = 0;
    bool inFrame = false;  // in front of the camera and inside the picture
};

// The phone's front camera: at `heightAboveFloor` above the room's origin, oriented by the phone's
// gravity reading (x right, y towards the top of the phone, z out of the screen, in g), looking out of
// the screen. The picture is mirrored left-right when `mirrored` is set, as a front camera's
// connection delivers it.
class OVRIX_API PinholeCamera {
public:
    PinholeCamera(CameraIntrinsics intrinsics, double heightAboveFloor, Vector3 gravity, bool mirrored);

    const CameraIntrinsics& intrinsics() const { return intrinsics_; }
    bool isMirrored() const { return mirrored_; }
    Vector3 position() const { return {0, height_, 0}; }

    // The point in the camera's own axes: x right and y down in the unmirrored picture, z along the
    // optical axis.
    Vector3 cameraCoordinates(Vector3 room) const;
    Projection project(Vector3 room) const;
    // The room direction of the ray through a pixel (for shading the floor and wall).
    Vector3 rayDirection(platform::Point pixel) const;

private:
    CameraIntrinsics intrinsics_;
    double height_;
    bool mirrored_;
    // The room's axes expressed in the camera's axes.
    Vector3 roomX_, roomY_, roomZ_;
};

}  // namespace platform::sim

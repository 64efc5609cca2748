#include "platform/sim/PinholeCamera.hpp"

#include <cmath>

namespace platform::sim {

PinholeCamera::PinholeCamera(CameraIntrinsics intrinsics, double heightAboveFloor, Vector3 gravity, bool mirrored)
    : intrinsics_(intrinsics), height_(heightAboveFloor), mirrored_(mirrored) {
    // Device axes: x right, y up the phone, z out of the screen (the optical axis of the front
    // camera). Seen from the camera, the device's x points to the picture's left.
    Vector3 up = (gravity * -1.0).normalized();
    if (!up.isFinite() || up.length() == 0) up = {0, 1, 0};
    const Vector3 axis{0, 0, 1};
    Vector3 ahead = axis - up * axis.dot(up);
    // Lying flat: the view's horizontal direction is along the phone's length, away from its top when
    // the screen faces up.
    if (ahead.length() < 1e-9) ahead = Vector3{0, up.z > 0 ? -1.0 : 1.0, 0};
    ahead = ahead.normalized();
    const Vector3 right = ahead.cross(up);  // the room's x, in device axes
    // Device → camera axes: x_c = -x_d, y_c = -y_d, z_c = z_d.
    auto toCamera = [](Vector3 d) { return Vector3{-d.x, -d.y, d.z}; };
    roomX_ = toCamera(right);
    roomY_ = toCamera(up);
    roomZ_ = toCamera(ahead);
}

Vector3 PinholeCamera::cameraCoordinates(Vector3 room) const {
    const Vector3 r = room - position();
    return roomX_ * r.x + roomY_ * r.y + roomZ_ * r.z;
}

Projection PinholeCamera::project(Vector3 room) const {
    const Vector3 c = cameraCoordinates(room);
    Projection out;
    out.depth = c.z;
    if (!(c.z > 1e-6)) return out;
    double u = intrinsics_.fx * c.x / c.z + intrinsics_.px;
    const double v = intrinsics_.fy * c.y / c.z + intrinsics_.py;
    if (mirrored_) u = intrinsics_.width - u;
    out.pixel = {u, v};
    out.inFrame = u >= 0 && u <= intrinsics_.width && v >= 0 && v <= intrinsics_.height;
    return out;
}

Vector3 PinholeCamera::rayDirection(platform::Point pixel) const {
    double u = pixel.x;
    if (mirrored_) u = intrinsics_.width - u;
    const Vector3 c{(u - intrinsics_.px) / intrinsics_.fx, (pixel.y - intrinsics_.py) / intrinsics_.fy, 1};
    // The room axes are orthonormal, so the inverse is the transpose.
    return Vector3{roomX_.dot(c), roomY_.dot(c), roomZ_.dot(c)}.normalized();
}

}  // namespace platform::sim

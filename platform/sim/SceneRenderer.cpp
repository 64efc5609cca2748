/*
 * Builds a synthetic camera picture and a matching depth map from the same geometry. The empty
 * room comes from casting one ray per sample to the floor or wall, and is kept until the view
 * changes. People become projected capsules, discs and polygons. renderPicture copies the room and
 * paints those pieces over it far to near, while renderDepth starts from the room's depths and
 * keeps the smaller value wherever a piece covers a sample. The kept rooms are shared by all
 * callers in the process and guarded by mutexes.
 */
#include "platform/sim/SceneRenderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <new>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/FrameBuffers.hpp"
#include "platform/graphics/Path.hpp"
#include "platform/sim/Skeleton.hpp"

namespace platform::sim {
namespace {

using J = SkeletonJoint;

const platform::Color skin = platform::Color::rgb8(214, 170, 138);
const platform::Color hair = platform::Color::rgb8(58, 42, 32);
const platform::Color shoes = platform::Color::rgb8(38, 36, 40);

// Factors above 1 lighten and below 1 darken; alpha is left alone. The clamp matters for light
// colours: 0.9 * 1.18 is 1.062, which becomes 1.
platform::Color shade(platform::Color c, double f) {
    auto clamp = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return {clamp(c.red * f), clamp(c.green * f), clamp(c.blue * f), c.alpha};
}

// One drawable piece of a person, already projected: a capsule from a to b, a disc at a, or a
// polygon. Radii in picture pixels; depth in metres along the optical axis.
struct Piece {
    enum class Shape { capsule, disc, polygon } shape = Shape::capsule;
    // Two points for a capsule, one for a disc, the corners in outline order for a polygon.
    // drawPiece and renderDepth index them without checking.
    std::vector<platform::Point> points;
    double radius = 0;
    double depth = 0;
    platform::Color color;
    // Read for discs only: false fills with the flat colour, as for eyes and nose.
    bool shaded = true;
};

// Turns 3D shapes into pieces, leaving out a whole piece when one of its points is nearer than
// 0.05 m or behind the camera, where dividing by depth would blow up. Holds the camera by
// reference, so it must not outlive it.
class Projector {
public:
    explicit Projector(const PinholeCamera& camera) : camera_(camera) {}

    bool capsule(std::vector<Piece>& out, Vector3 a, Vector3 b, double radius, platform::Color color) const {
        const auto pa = camera_.project(a), pb = camera_.project(b);
        if (pa.depth < 0.05 || pb.depth < 0.05) return false;
        const double depth = (pa.depth + pb.depth) / 2;
        // Pixel radius is fy * metres / depth: with fy 1000, a 0.05 m limb at a mean depth of 2 m
        // gets 25 pixels. One radius serves both ends, so a limb doesn't taper with perspective.
        out.push_back({Piece::Shape::capsule, {pa.pixel, pb.pixel}, camera_.intrinsics().fy * radius / depth, depth, color});
        return true;
    }
    // depthBias moves only the stored depth, which decides the drawing order and goes into the
    // depth map; the radius still uses the real distance. A negative bias brings the disc forward.
    void disc(std::vector<Piece>& out, Vector3 centre, double radius, platform::Color color, bool shaded = true,
              double depthBias = 0) const {
        const auto p = camera_.project(centre);
        if (p.depth < 0.05) return;
        out.push_back({Piece::Shape::disc, {p.pixel}, camera_.intrinsics().fy * radius / p.depth, p.depth + depthBias,
                       color, shaded});
    }
    void polygon(std::vector<Piece>& out, const std::vector<Vector3>& corners, platform::Color color,
                 double depthBias = 0) const {
        Piece piece{Piece::Shape::polygon, {}, 0, 0, color};
        for (const auto& c : corners) {
            const auto p = camera_.project(c);
            if (p.depth < 0.05) return;
            piece.points.push_back(p.pixel);
            // Adds up the mean corner depth, so the polygon sorts as one flat piece. The piece is
            // appended only after the loop, so an early return leaves nothing half built in the
            // list.
            piece.depth += p.depth / static_cast<double>(corners.size());
        }
        piece.depth += depthBias;
        out.push_back(std::move(piece));
    }

private:
    const PinholeCamera& camera_;
};

// Lists a person's body parts in no useful depth order; drawPeople sorts them, and renderDepth
// needs no order because it takes minimums. Sizes are metres for a 1.75 m person, scaled by s: at
// 1.40 m, s is 0.8 and the thigh radius 0.075 becomes 0.06.
std::vector<Piece> personPieces(const PersonState& person, const PinholeCamera& camera) {
    const Skeleton body(person);
    const double s = person.height / 1.75;
    const Projector project(camera);
    auto at = [&body](J joint) { return body.position(joint); };
    std::vector<Piece> pieces;

    // Legs and feet.
    for (const auto& [hip, knee, ankle] : {std::tuple{J::leftHip, J::leftKnee, J::leftAnkle},
                                           std::tuple{J::rightHip, J::rightKnee, J::rightAnkle}}) {
        project.capsule(pieces, at(hip), at(knee), 0.075 * s, person.trousers);
        project.capsule(pieces, at(knee), at(ankle), 0.055 * s, person.trousers);
        // The shoe runs from just under the ankle to a point 0.13 m ahead and 0.05 m below it,
        // along the body's forward direction, so the feet turn with the person.
        const Vector3 toe = at(ankle) + body.forward() * (0.13 * s) + Vector3{0, -0.05 * s, 0};
        project.capsule(pieces, at(ankle) + Vector3{0, -0.04 * s, 0}, toe, 0.045 * s, shoes);
    }
    project.capsule(pieces, at(J::leftHip), at(J::rightHip), 0.09 * s, person.trousers);

    // Torso: a tapered block from the shoulders to the hips, slightly behind the arms.
    const Vector3 out = body.leftward() * (0.03 * s);
    project.polygon(pieces,
                    {at(J::leftShoulder) + out, at(J::rightShoulder) - out, at(J::rightHip) - out * 0.5,
                     at(J::leftHip) + out * 0.5},
                    person.shirt, 0.02);
    project.capsule(pieces, at(J::leftShoulder), at(J::rightShoulder), 0.06 * s, person.shirt);

    // Arms and hands.
    for (const auto& [shoulder, elbow, wrist] : {std::tuple{J::leftShoulder, J::leftElbow, J::leftWrist},
                                                 std::tuple{J::rightShoulder, J::rightElbow, J::rightWrist}}) {
        project.capsule(pieces, at(shoulder), at(elbow), 0.05 * s, person.shirt);
        project.capsule(pieces, at(elbow), at(wrist), 0.038 * s, skin);
        // There is no hand joint here, so the hand carries on 0.07 m past the wrist in the
        // direction of the forearm.
        const Vector3 hand = at(wrist) + (at(wrist) - at(elbow)).normalized() * (0.07 * s);
        project.capsule(pieces, at(wrist), hand, 0.04 * s, skin);
    }

    // Neck and head; hair covers the back of the head, so a person facing away shows only hair.
    const Vector3 headCentre = (at(J::leftEar) + at(J::rightEar)) * 0.5 + Vector3{0, 0.025 * s, 0};
    project.capsule(pieces, at(J::neck), headCentre, 0.05 * s, skin);
    const Vector3 towardCamera = (camera.position() - headCentre).normalized();
    // The dot product is the cosine of the angle between facing and camera, for a unit forward
    // vector. The limit of -0.05 lies near 93 degrees, so a person in profile still counts as
    // showing the face.
    const bool faceVisible = body.forward().dot(towardCamera) > -0.05;
    const Vector3 hairCentre = headCentre - body.forward() * (0.025 * s) + Vector3{0, 0.025 * s, 0};
    // The bias backs up the shift of the hair centre: facing the camera, hair sorts behind the
    // skin disc and shows as a rim; facing away, it sorts in front and covers it. Its top is 0.025
    // + 0.108 = 0.133 m above the head centre, against 0.1 for skin.
    project.disc(pieces, hairCentre, 0.108 * s, hair, true, faceVisible ? 0.01 : -0.01);
    project.disc(pieces, headCentre, 0.1 * s, skin, true, 0);
    // Stricter than faceVisible: a cosine of 0.25 is about 75 degrees, so eyes and nose vanish
    // before the face does. Their negative biases lift them over the head disc, whose stored depth
    // is that of its centre.
    if (body.forward().dot(towardCamera) > 0.25) {
        for (const J eye : {J::leftEye, J::rightEye}) project.disc(pieces, at(eye), 0.012 * s, hair, false, -0.05);
        project.disc(pieces, at(J::nose), 0.016 * s, shade(skin, 0.85), false, -0.06);
    }
    return pieces;
}

void drawPiece(platform::Canvas& canvas, const Piece& piece) {
    using platform::Point;
    switch (piece.shape) {
        case Piece::Shape::capsule: {
            const Point a = piece.points[0], b = piece.points[1];
            // A vector at right angles to the limb, scaled to its radius, so the gradient spans
            // the limb's width. For a = (0,0), b = (10,0) and radius 5 it is (0,5), and the light
            // runs from y = -5 to y = 5. Swapping a and b would swap the lit side.
            Point across{-(b.y - a.y), b.x - a.x};
            const double length = std::hypot(across.x, across.y);
            // A limb pointing straight at the camera projects to almost one point; a fixed
            // sideways vector avoids dividing by zero.
            across = length > 1e-9 ? across * (piece.radius / length) : Point{piece.radius, 0};
            const Point mid = (a + b) * 0.5;
            platform::LinearGradientPaint paint{
                platform::Gradient({shade(piece.color, 1.18), piece.color, shade(piece.color, 0.62)}),
                mid - across, mid + across};
            platform::Path path;
            path.moveTo(a);
            path.addLineTo(b);
            canvas.stroke(path, paint, {2 * piece.radius, platform::LineCap::round, platform::LineJoin::round});
            break;
        }
        case Piece::Shape::disc: {
            const Point c = piece.points[0];
            const double r = piece.radius;
            const auto ellipse = platform::Path::ellipse({c.x - r, c.y - r, 2 * r, 2 * r});
            if (piece.shaded) {
                canvas.fill(ellipse, platform::LinearGradientPaint{
                                         platform::Gradient({shade(piece.color, 1.15), shade(piece.color, 0.7)}),
                                         {c.x - r, c.y - r}, {c.x + r, c.y + r}});
            } else {
                canvas.fill(ellipse, piece.color);
            }
            break;
        }
        case Piece::Shape::polygon: {
            platform::Path path;
            path.addLines(piece.points);
            path.closeSubpath();
            double minX = piece.points[0].x, maxX = minX;
            for (const auto& p : piece.points) {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
            }
            // Both gradient ends share this y, so the shading runs purely sideways and any y would
            // do.
            const double midY = piece.points[0].y;
            canvas.fill(path, platform::LinearGradientPaint{
                                  platform::Gradient({shade(piece.color, 1.12), piece.color, shade(piece.color, 0.68)}),
                                  {minX, midY}, {maxX, midY}});
            break;
        }
    }
}

// Where the ray through a pixel meets the room: the floor (y = 0) or the back wall.
struct Hit {
    bool floor = false;
    Vector3 point;
    double depth = 0;  // along the optical axis
};

// Takes the nearer of floor and wall along the ray. From a height of 1.2 at z = 0, ray (0, -0.3,
// 1) meets the floor at t = 4, before the wall at 4.8; ray (0, -0.2, 1) would need t = 6, so it
// hits the wall at y = 0.24. The ray needn't be unit length, since depth is measured from the hit
// point.
Hit hitRoom(const PinholeCamera& camera, platform::Point pixel) {
    const Vector3 ray = camera.rayDirection(pixel);
    const Vector3 origin = camera.position();
    Hit hit;
    double t = std::numeric_limits<double>::infinity();
    // Only a ray going down can meet the floor and only one with positive z the wall; the small
    // limits keep near-parallel rays from dividing by almost zero.
    if (ray.y < -1e-9) t = -origin.y / ray.y;
    if (ray.z > 1e-9) {
        const double tw = (SceneRenderer::wallDistance - origin.z) / ray.z;
        if (tw < t) t = tw;
    }
    // A ray that meets neither surface gets a finite far point, so the colour and depth sums never
    // see infinity.
    if (!std::isfinite(t)) t = 20;
    hit.point = origin + ray * t;
    // The tolerances absorb rounding in the hit point; where floor and wall meet, the wall wins.
    hit.floor = hit.point.y < 1e-6 && hit.point.z < SceneRenderer::wallDistance - 1e-6;
    hit.depth = camera.cameraCoordinates(hit.point).z;
    return hit;
}

platform::Color roomColor(const Scene& scene, const Hit& hit) {
    if (hit.floor) {
        // Planks are 0.18 m wide stripes along z. At x = 0.20 the plank number is 1, so grain is
        // 0.93; at z = 2 fade is also 0.93, giving 0.865. floor() rather than truncation keeps
        // plank -1 apart from plank 0.
        const double plank = std::floor(hit.point.x / 0.18);
        const double grain = (static_cast<long long>(plank) % 2 == 0) ? 1.0 : 0.93;
        const double fade = 1.05 - 0.06 * std::min(hit.point.z, SceneRenderer::wallDistance);
        return shade(scene.floor, grain * fade);
    }
    if (hit.point.y < 0.1) return shade(scene.wall, 1.12);  // skirting board
    const double light = 1.08 - 0.1 * std::clamp(hit.point.y / 2.6, 0.0, 1.0) -
                         0.05 * std::min(std::abs(hit.point.x) / 3.0, 1.0);
    return shade(scene.wall, light);
}

// Runs rows(first, last) over bands of [0, height), on the calling thread and the background pool:
// each row is worked out on its own, so the result is the same however the rows are split. Bands are
// claimed one at a time, so the caller never waits for a band nobody has started (the pool may be busy).
template <typename Rows>
void inBands(int height, const Rows& rows) {
    // Asked once: the answer is read from the file system.
    static const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // At least 16 rows a band once there are several, and at most 8 bands: 64 rows on 8 cores make
    // 4. The lower limit of 1 also covers hardware_concurrency() returning 0.
    const int bands = std::clamp(cores, 1, std::clamp(height / 16, 1, 8));
    struct Claims {
        std::atomic<int> next{0};
        int finished = 0;
        std::mutex mutex;
        std::condition_variable allFinished;
    };
    // Shared: a pool block that starts after the last band is claimed finds nothing to do.
    const auto claims = std::make_shared<Claims>();
    // rows is captured as a pointer to the caller's object, valid only until inBands returns. A
    // late helper never follows it, because its first claim is already past the last band.
    const std::function<void()> work = [claims, bands, height, rows = &rows] {
        for (int band; (band = claims->next.fetch_add(1)) < bands;) {
            (*rows)(height * band / bands, height * (band + 1) / bands);
            std::lock_guard lock(claims->mutex);
            if (++claims->finished == bands) claims->allFinished.notify_all();
        }
    };
    try {
        for (int helper = 1; helper < bands; ++helper) platform::DispatchQueue::global().async(work);
    } catch (const std::bad_alloc&) {
        // A helper that could not be queued: this thread takes its bands, and still waits below for
        // the bands the queued ones took, which read `rows`.
    }
    work();
    std::unique_lock lock(claims->mutex);
    // Waits for finished bands, not claimed ones: helpers may still be writing through rows. The
    // mutex also makes their results visible to this thread.
    claims->allFinished.wait(lock, [&] { return claims->finished == bands; });
}

std::uint8_t byte(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

// What the empty room looks like from a camera: the same for every frame while the phone and the
// room stay as they are (most frames only move the people).
struct RoomView {
    Vector3 gravityAxes;
    CameraIntrinsics intrinsics;
    double height;
    bool mirrored;
    platform::Color wall, floor;
    bool operator==(const RoomView&) const = default;

    static RoomView of(const Scene& scene, const PinholeCamera& camera) {
        // Two corner rays, weighted differently, stand for the camera's orientation in a single
        // vector.
        return {camera.rayDirection({0, 0}) + camera.rayDirection({1, 1}) * 2.0, camera.intrinsics(),
                camera.position().y, camera.isMirrored(), scene.wall, scene.floor};
    }
};

// The last value made for one key, shared by every camera (frames of one phone come one after another).
template <typename Key, typename Value>
class LastMade {
public:
    template <typename Make>
    Value get(const Key& key, Make make) {
        {
            std::lock_guard lock(mutex_);
            if (last_ && last_->first == key) return last_->second;
        }
        // Made without the lock, so other threads can still fetch the kept value meanwhile. Two
        // threads that miss together both make one, and the later store stays. With one slot,
        // alternating keys remake the value each time.
        Value value = make();
        std::lock_guard lock(mutex_);
        last_.emplace(key, value);
        return value;
    }

private:
    std::mutex mutex_;
    std::optional<std::pair<Key, Value>> last_;
};

// The empty room, worked out at half resolution (it is smooth enough) and scaled up to the picture,
// into memory kept from one tilt to the next.
platform::Bitmap roomPicture(const Scene& scene, const PinholeCamera& camera) {
    // Never destroyed, as the other kept rooms: a camera's frame thread may still draw while the
    // process exits.
    static auto& last = *new LastMade<RoomView, platform::Bitmap>;
    struct Kept {
        std::mutex mutex;
        std::optional<platform::FrameBuffers> frames;
    };
    static auto& kept = *new Kept;
    return last.get(RoomView::of(scene, camera), [&] {
        // make can run on two threads at once, so this lock keeps them from drawing into the same
        // kept buffers.
        std::lock_guard lock(kept.mutex);
        auto& frames = kept.frames;
        // Rounded up so an odd size keeps its last column: 641 pixels give 321.
        const int width = (camera.intrinsics().width + 1) / 2, height = (camera.intrinsics().height + 1) / 2;
        std::vector<std::uint8_t> halfPixels(static_cast<std::size_t>(width) * height * 4);
        std::uint8_t* pixels = halfPixels.data();
        inBands(height, [&](int first, int last) {
            for (int y = first; y < last; ++y) {
                for (int x = 0; x < width; ++x) {
                    // Samples the middle of each 2 × 2 block of picture pixels: x = 0 looks at 1,
                    // the centre of 0 to 2.
                    const auto color = roomColor(scene, hitRoom(camera, {2.0 * x + 1, 2.0 * y + 1}));
                    std::uint8_t* px = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
                    // Bytes go blue, green, red, alpha. With alpha at 255, premultiplied and plain
                    // colours are the same.
                    px[0] = byte(color.blue);
                    px[1] = byte(color.green);
                    px[2] = byte(color.red);
                    px[3] = 255;
                }
            }
        });
        const auto half = platform::Bitmap::fromPremultipliedARGB(std::move(halfPixels), width, height);
        const int fullWidth = camera.intrinsics().width, fullHeight = camera.intrinsics().height;
        auto& buffers = platform::FrameBuffers::ofSize(frames, fullWidth, fullHeight, 1);
        return buffers.draw(false, [&](platform::Canvas& canvas) {
            // Opaque, scaled over every pixel: copied over whatever an earlier tilt left.
            canvas.setBlendMode(platform::BlendMode::copy);
            canvas.drawImage(half, {0, 0, static_cast<double>(fullWidth), static_cast<double>(fullHeight)});
        }, /*coversOpaquely=*/true);
    });
}

// The empty room's depth map, `width` × `height` covering the picture.
std::vector<float> roomDepths(const Scene& scene, const PinholeCamera& camera, int width, int height) {
    struct Key {
        RoomView view;
        int width, height;
        bool operator==(const Key&) const = default;
    };
    // Holds a shared pointer, so a lookup copies no depths under the lock. The final return copies
    // the vector, because renderDepth writes people into its result and must leave the kept room
    // untouched.
    static auto& last = *new LastMade<Key, std::shared_ptr<const std::vector<float>>>;
    const auto depths = last.get(Key{RoomView::of(scene, camera), width, height}, [&] {
        auto made = std::make_shared<std::vector<float>>(static_cast<std::size_t>(width) * height);
        const double sx = static_cast<double>(camera.intrinsics().width) / width;
        const double sy = static_cast<double>(camera.intrinsics().height) / height;
        inBands(height, [&](int first, int last) {
            for (int y = first; y < last; ++y) {
                for (int x = 0; x < width; ++x) {
                    (*made)[static_cast<std::size_t>(y) * width + x] =
                        static_cast<float>(hitRoom(camera, {(x + 0.5) * sx, (y + 0.5) * sy}).depth);
                }
            }
        });
        return std::shared_ptr<const std::vector<float>>(std::move(made));
    });
    return *depths;
}

// The pointers lead into state.people, so they hold only while state lives unchanged. People at
// equal distance keep their list order.
std::vector<const PersonState*> farthestFirst(const SceneState& state) {
    std::vector<const PersonState*> people;
    for (const auto& p : state.people) people.push_back(&p);
    std::stable_sort(people.begin(), people.end(),
                     [](const PersonState* a, const PersonState* b) { return a->distance > b->distance; });
    return people;
}

// Each person over the room, farthest first: a soft shadow on the floor, then the pieces far to near.
void drawPeople(platform::Canvas& canvas, const SceneState& state, const PinholeCamera& camera) {
    for (const PersonState* person : farthestFirst(state)) {
        // A soft shadow on the floor under the person.
        const Skeleton body(*person);
        const Vector3 feet = (body.position(J::leftAnkle) + body.position(J::rightAnkle)) * 0.5;
        platform::Path shadow;
        bool visible = true;
        for (int i = 0; i < 24 && visible; ++i) {
            const double a = i * 2 * M_PI / 24;
            const auto p = camera.project({feet.x + 0.42 * std::cos(a), 0, feet.z + 0.25 * std::sin(a)});
            // One outline point too near the camera drops the whole shadow, as its projection
            // would be meaningless.
            visible = p.depth > 0.05;
            if (i == 0) shadow.moveTo(p.pixel); else shadow.addLineTo(p.pixel);
        }
        if (visible) {
            shadow.closeSubpath();
            canvas.fill(shadow, platform::Color::black().opacity(0.22));
        }
        auto pieces = personPieces(*person, camera);
        std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.depth > b.depth; });
        for (const auto& piece : pieces) drawPiece(canvas, piece);
    }
}

}  // namespace

platform::Bitmap SceneRenderer::renderPicture(const Scene& scene, const SceneState& state, const PinholeCamera& camera) {
    // Starts with no kept buffers, so each call to this overload makes its own.
    std::optional<platform::FrameBuffers> frames;
    return renderPicture(scene, state, camera, frames);
}

platform::Bitmap SceneRenderer::renderPicture(const Scene& scene, const SceneState& state, const PinholeCamera& camera,
                                              std::optional<platform::FrameBuffers>& frames) {
    const int width = camera.intrinsics().width, height = camera.intrinsics().height;
    const platform::Bitmap room = roomPicture(scene, camera);
    auto& buffers = platform::FrameBuffers::ofSize(frames, width, height, 1);
    return buffers.draw(false, [&](platform::Canvas& canvas) {
        // The room covers every pixel: copied over whatever an earlier frame left.
        canvas.setBlendMode(platform::BlendMode::copy);
        canvas.drawImage(room, {0, 0, static_cast<double>(width), static_cast<double>(height)});
        // People need normal blending: in copy mode the shadow's 0.22 black would replace the
        // floor instead of darkening it.
        canvas.setBlendMode(platform::BlendMode::normal);
        drawPeople(canvas, state, camera);
    }, /*coversOpaquely=*/true);
}

platform::av::DepthDataMap SceneRenderer::renderDepth(const Scene& scene, const SceneState& state,
                                                      const PinholeCamera& camera, int width, int height) {
    platform::av::DepthDataMap map;
    map.width = width;
    map.height = height;
    map.depths = roomDepths(scene, camera, width, height);
    const double sx = static_cast<double>(camera.intrinsics().width) / width;
    const double sy = static_cast<double>(camera.intrinsics().height) / height;
    for (const PersonState* person : farthestFirst(state)) {
        for (const auto& piece : personPieces(*person, camera)) {
            // Capsules and discs cover the points within their radius; polygons their inside.
            const double r = piece.radius;
            std::vector<std::pair<platform::Point, platform::Point>> segments;
            if (piece.shape == Piece::Shape::polygon) {
                for (std::size_t i = 0; i < piece.points.size(); ++i) {
                    segments.push_back({piece.points[i], piece.points[(i + 1) % piece.points.size()]});
                }
            } else {
                segments.push_back({piece.points.front(), piece.points.back()});
            }
            double minX = 1e18, maxX = -1e18, minY = 1e18, maxY = -1e18;
            for (const auto& p : piece.points) {
                minX = std::min(minX, p.x - r), maxX = std::max(maxX, p.x + r);
                minY = std::min(minY, p.y - r), maxY = std::max(maxY, p.y + r);
            }
            // Limits the test to cells the piece may touch. With sx = 6, a span of 30 to 61 gives
            // cells 5 to 11; a piece wholly outside the map gives an empty loop.
            const int x0 = std::max(0, static_cast<int>(std::floor(minX / sx)));
            const int x1 = std::min(width - 1, static_cast<int>(std::ceil(maxX / sx)));
            const int y0 = std::max(0, static_cast<int>(std::floor(minY / sy)));
            const int y1 = std::min(height - 1, static_cast<int>(std::ceil(maxY / sy)));
            for (int y = y0; y <= y1; ++y) {
                for (int x = x0; x <= x1; ++x) {
                    const platform::Point p{(x + 0.5) * sx, (y + 0.5) * sy};
                    bool inside = false;
                    if (piece.shape == Piece::Shape::polygon) {
                        // Even-odd crossing test.
                        for (const auto& [a, b] : segments) {
                            // The first test passes only for edges that cross the point's row,
                            // which also rules out b.y == a.y in the division. In a square from 0
                            // to 10, the point (4,5) has one edge to its right, so it flips once
                            // and is inside.
                            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) {
                                inside = !inside;
                            }
                        }
                    } else {
                        const auto [a, b] = segments.front();
                        const platform::Point ab = b - a, ap = p - a;
                        const double len2 = ab.x * ab.x + ab.y * ab.y;
                        // Nearest point on the segment, clamped to its ends, which gives capsules
                        // round caps. For (0,0) to (10,0), the point (13,4) clamps to (10,0), at
                        // distance 5. A disc has both ends equal, so len2 is 0 and t stays 0.
                        const double t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0, 1.0) : 0.0;
                        const platform::Point nearest = a + ab * t;
                        inside = std::hypot(p.x - nearest.x, p.y - nearest.y) <= piece.radius;
                    }
                    if (!inside) continue;
                    float& d = map.depths[static_cast<std::size_t>(y) * width + x];
                    // The minimum lets the nearest surface win whatever the order of pieces. The
                    // whole piece gets one depth, biases included.
                    d = std::min(d, static_cast<float>(piece.depth));
                }
            }
        }
    }
    return map;
}

}  // namespace platform::sim

#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/Color.hpp"
#include "platform/sim/PersonState.hpp"
#include "platform/sim/Track.hpp"
#include "platform/sim/Vector3.hpp"

namespace platform::sim {

// The camera permission the simulated phone starts with, spelled as in scene files.
enum class ScenePermission { notDetermined, restricted, denied, authorized };
OVRIX_API std::string_view rawValue(ScenePermission permission);
OVRIX_API std::optional<ScenePermission> scenePermissionFromRawValue(std::string_view text);

// One person: where they are at each moment, and whether they are in the room at all.
struct OVRIX_API ScenePerson {
    struct Pose {
        PersonState state;
        bool present = true;
    };
    std::string name;
    Track<Pose> track;

    // Someone who stands still for the whole scene.
    static ScenePerson standing(PersonState state, std::string name = "person");
};

inline ScenePerson::Pose blend(const ScenePerson::Pose& a, const ScenePerson::Pose& b, double f) {
    return {blend(a.state, b.state, f), a.present};
}

// The scene at one moment.
struct SceneState {
    Vector3 gravity{0, -1, 0};
    std::optional<double> volume;     // none when the scene leaves the volume alone
    std::vector<PersonState> people;  // only those present
    bool operator==(const SceneState&) const = default;
};

// One timeline that drives every simulated device: the phone's tilt, its camera permission and
// depth camera, the system volume, and the people in front of the camera. Scenes are JSON files of
// keyframes (docs/simulation.md) or are built in code.
struct OVRIX_API Scene {
    std::string name = "scene";
    double duration = 0;  // how long the scene is meant to run; the last keyframes hold afterwards

    ScenePermission permission = ScenePermission::authorized;
    bool grantsAccess = true;       // the answer when the permission is asked for
    bool hasDepthCamera = true;     // a front depth camera is present
    bool hasDeviceMotion = true;
    double cameraHeight = 1.0;      // metres above the floor
    platform::Color wall = platform::Color::rgb8(196, 190, 178);
    platform::Color floor = platform::Color::rgb8(122, 104, 88);

    Track<Vector3> gravity = Track<Vector3>::constant({0, -1, 0});
    Track<double> volume;  // empty: the scene leaves the output volume alone
    std::vector<ScenePerson> people;

    SceneState stateAt(double time) const;

    // The words the scene's cued keyframes wait for, each once, in the order they first appear.
    std::vector<std::string> cues() const;
    // The scene with every cued keyframe at a fixed time: `heardAt(cue)` is the scene time at which
    // the phone first began to say the cue's words, or none while it has not.
    Scene resolved(const std::function<std::optional<double>(const std::string&)>& heardAt) const;

    // Every time in a scene (its duration, a keyframe's time) is at most an hour: a scan takes a
    // minute or two, and a scene's duration bounds how long a host runs it.
    static constexpr double maximumTime = 3600;

    // Where a person can stand, in metres: in front of the back wall (4.8 m away, the body takes some
    // depth) and within a room's width either side. Scenes are held to these, and so is steering.
    static constexpr double nearestDistance = 0.3;
    static constexpr double farthestDistance = 4.5;
    static constexpr double widestOffset = 5;

    // The people a scene may hold. Each one is drawn for every camera frame, and a close one costs
    // some milliseconds: with more, the virtual clock falls towards real time on a small machine
    // (docs/simulation.md has the figures).
    static constexpr std::size_t maximumPeople = 4;

    // A scene file is a short script of keyframes (the shipped ones are about 1 KB); a keyframe for
    // every camera frame of a one-minute scene (some 1,800 of about 100 bytes) fits five times over.
    static constexpr std::int64_t maximumFileSize = 1 << 20;

    // Throws SceneFileError naming the file and the field at fault. Only a regular file of at most
    // maximumFileSize bytes is read; anything else is refused without blocking. A member the format
    // does not know is refused too. A file that cannot be opened for want of descriptors throws a
    // PosixError (EMFILE, ENFILE: running out, platform::isExhaustion), never a SceneFileError.
    static Scene load(const std::filesystem::path& path);
    // `source` names the text in errors (normally its path).
    static Scene parse(std::string_view json, const std::string& source);
    // The scene as it plays: every number within its physical range (docs/simulation.md), gravity by
    // its direction alone. Else throws SceneFileError naming `source` and the field as a scene file
    // places it ("people[3].keyframes[0].distance"). A file's scene goes through it as it is read,
    // one built in code as a SimulatedWorld is made of it.
    static Scene checked(Scene scene, const std::string& source);
};

// Gravity of a phone standing upright and tilted by `degrees` about its horizontal axis; positive
// leans the top back so the screen faces upward, as the leveling step reads it.
OVRIX_API Vector3 gravityForTilt(double degrees);

}  // namespace platform::sim

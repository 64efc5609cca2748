#include "platform/sim/Scene.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <numbers>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/JSONError.hpp"
#include "platform/foundation/JSONReader.hpp"
#include "platform/sim/SceneFileError.hpp"

namespace platform::sim {
namespace {

using platform::JSONReader;

// Reads the fields of one scene file, turning every problem into a SceneFileError that names the file
// and the field.
class SceneReader {
public:
    explicit SceneReader(std::string file) : file_(std::move(file)) {}

    [[noreturn]] void fail(const std::string& field, const std::string& detail) const {
        throw SceneFileError(SceneError::invalidField, file_, field, detail);
    }

    static std::string pathOf(const JSONReader& object, std::string_view key) {
        return object.codingPath().empty() ? std::string(key) : object.codingPath() + "." + std::string(key);
    }

    template <class F>
    auto guarded(const std::string& field, F&& read) const -> decltype(read()) {
        try {
            return read();
        } catch (const platform::TypedError<platform::JSONError>& error) {
            fail(field, std::string(platform::describe(error.code())));
        }
    }

    std::optional<JSONReader> member(const JSONReader& object, std::string_view key) const {
        return guarded(object.codingPath().empty() ? std::string("top level") : object.codingPath(),
                       [&] { return object.optional(key); });
    }

    std::optional<double> number(const JSONReader& object, std::string_view key) const {
        const auto value = member(object, key);
        if (!value) return std::nullopt;
        return guarded(pathOf(object, key), [&] { return value->number(); });
    }
    double requiredNumber(const JSONReader& object, std::string_view key) const {
        const auto value = number(object, key);
        if (!value) fail(pathOf(object, key), "missing");
        return *value;
    }
    std::optional<bool> boolean(const JSONReader& object, std::string_view key) const {
        const auto value = member(object, key);
        if (!value) return std::nullopt;
        return guarded(pathOf(object, key), [&] { return value->boolean(); });
    }
    std::optional<std::string> text(const JSONReader& object, std::string_view key) const {
        const auto value = member(object, key);
        if (!value) return std::nullopt;
        return guarded(pathOf(object, key), [&] { return value->string(); });
    }
    std::vector<JSONReader> array(const JSONReader& object, std::string_view key) const {
        const auto value = member(object, key);
        if (!value) return {};
        return guarded(pathOf(object, key), [&] { return value->elements(); });
    }
    std::optional<platform::Color> color(const JSONReader& object, std::string_view key) const {
        const auto value = text(object, key);
        if (!value) return std::nullopt;
        const auto parsed = platform::Color::fromHex(*value);
        if (!parsed) fail(pathOf(object, key), "expected a colour like \"#3468aa\"");
        return parsed;
    }
    std::optional<Vector3> vector(const JSONReader& object, std::string_view key) const {
        const auto value = member(object, key);
        if (!value) return std::nullopt;
        const auto items = guarded(pathOf(object, key), [&] { return value->elements(); });
        if (items.size() != 3) fail(pathOf(object, key), "expected three numbers");
        Vector3 v;
        v.x = guarded(items[0].codingPath(), [&] { return items[0].number(); });
        v.y = guarded(items[1].codingPath(), [&] { return items[1].number(); });
        v.z = guarded(items[2].codingPath(), [&] { return items[2].number(); });
        return v;
    }

    Interpolation interpolation(const JSONReader& object) const {
        const auto value = text(object, "ease");
        if (!value || *value == "linear") return Interpolation::linear;
        if (*value == "smooth") return Interpolation::smooth;
        if (*value == "hold") return Interpolation::hold;
        fail(pathOf(object, "ease"), "expected \"linear\", \"smooth\" or \"hold\"");
    }

    // When a keyframe comes: `t` seconds from the start of the scene, or, with "heard", from the
    // moment the phone is first given those words to say. Times count in order from the same moment;
    // once a track waits for words, no keyframe after can be at a fixed time.
    struct Timing {
        double time = 0;
        std::string cue;
    };
    Timing timing(const JSONReader& keyframe, const std::optional<Timing>& previous) const {
        Timing timing;
        timing.cue = text(keyframe, "heard").value_or("");
        if (member(keyframe, "heard") && timing.cue.empty()) fail(pathOf(keyframe, "heard"), "must name some words");
        timing.time = requiredNumber(keyframe, "t");
        if (!std::isfinite(timing.time) || timing.time < 0 || timing.time > Scene::maximumTime) {
            fail(pathOf(keyframe, "t"), "must be a time between 0 s and an hour");
        }
        if (previous && !previous->cue.empty() && timing.cue.empty()) {
            fail(pathOf(keyframe, "heard"), "a keyframe after one that waits for words must wait for words too");
        }
        if (previous && previous->cue == timing.cue && timing.time < previous->time) {
            fail(pathOf(keyframe, "t"), "keyframes must be in time order");
        }
        return timing;
    }

    void check(bool ok, const JSONReader& object, std::string_view key, const std::string& detail) const {
        if (!ok) fail(pathOf(object, key), detail);
    }

    const std::string& file() const { return file_; }

private:
    std::string file_;
};

PersonState readPersonFields(const SceneReader& in, const JSONReader& k, PersonState s) {
    auto take = [&](std::string_view key, double& field) {
        if (const auto v = in.number(k, key)) field = *v;
    };
    take("distance", s.distance);
    take("offset", s.lateralOffset);
    take("height", s.height);
    take("turn", s.turn);
    take("arms", s.armSpread);
    take("legs", s.legSpread);
    take("lean", s.lean);
    take("elbows", s.elbowBend);
    in.check(s.distance > 0, k, "distance", "must be above 0 m");
    in.check(s.height > 0.3 && s.height < 3, k, "height", "must be between 0.3 and 3 m");
    in.check(std::abs(s.armSpread) <= 180, k, "arms", "must be between -180 and 180 degrees");
    in.check(std::abs(s.legSpread) <= 80, k, "legs", "must be between -80 and 80 degrees");
    in.check(std::abs(s.lean) <= 90, k, "lean", "must be between -90 and 90 degrees");
    return s;
}

ScenePerson readPerson(const SceneReader& in, const JSONReader& p, std::size_t index) {
    ScenePerson person;
    person.name = in.text(p, "name").value_or("person " + std::to_string(index + 1));
    PersonState state;
    if (const auto c = in.color(p, "shirt")) state.shirt = *c;
    if (const auto c = in.color(p, "trousers")) state.trousers = *c;
    const auto keyframes = in.array(p, "keyframes");
    if (keyframes.empty()) in.fail(SceneReader::pathOf(p, "keyframes"), "needs at least one keyframe");
    std::vector<Keyframe<ScenePerson::Pose>> frames;
    std::optional<SceneReader::Timing> previous;
    for (const auto& k : keyframes) {
        Keyframe<ScenePerson::Pose> frame;
        previous = in.timing(k, previous);
        frame.time = previous->time;
        frame.cue = previous->cue;
        state = readPersonFields(in, k, state);
        frame.value.state = state;
        frame.value.present = in.boolean(k, "present").value_or(true);
        frame.interpolation = in.interpolation(k);
        frames.push_back(frame);
    }
    person.track = Track<ScenePerson::Pose>(std::move(frames));
    return person;
}

Track<Vector3> readGravity(const SceneReader& in, const JSONReader& root) {
    std::vector<Keyframe<Vector3>> frames;
    std::optional<SceneReader::Timing> previous;
    for (const auto& k : in.array(root, "phone")) {
        Keyframe<Vector3> frame;
        previous = in.timing(k, previous);
        frame.time = previous->time;
        frame.cue = previous->cue;
        const auto gravity = in.vector(k, "gravity");
        const auto tilt = in.number(k, "tilt");
        if (gravity.has_value() == tilt.has_value()) {
            in.fail(k.codingPath(), "give either \"gravity\" or \"tilt\"");
        }
        if (gravity) {
            in.check(gravity->isFinite() && gravity->length() > 0, k, "gravity", "must be a non-zero vector");
            frame.value = *gravity;
        } else {
            in.check(std::abs(*tilt) <= 180, k, "tilt", "must be between -180 and 180 degrees");
            frame.value = gravityForTilt(*tilt);
        }
        frame.interpolation = in.interpolation(k);
        frames.push_back(frame);
    }
    if (frames.empty()) return Track<Vector3>::constant({0, -1, 0});
    return Track<Vector3>(std::move(frames));
}

Track<double> readVolume(const SceneReader& in, const JSONReader& root) {
    std::vector<Keyframe<double>> frames;
    std::optional<SceneReader::Timing> previous;
    for (const auto& k : in.array(root, "volume")) {
        Keyframe<double> frame;
        previous = in.timing(k, previous);
        frame.time = previous->time;
        frame.cue = previous->cue;
        frame.value = in.requiredNumber(k, "volume");
        in.check(frame.value >= 0 && frame.value <= 1, k, "volume", "must be between 0 and 1");
        frame.interpolation = in.interpolation(k);
        frames.push_back(frame);
    }
    return Track<double>(std::move(frames));
}

}  // namespace

std::string_view rawValue(ScenePermission permission) {
    switch (permission) {
        case ScenePermission::notDetermined: return "notDetermined";
        case ScenePermission::restricted: return "restricted";
        case ScenePermission::denied: return "denied";
        case ScenePermission::authorized: return "authorized";
    }
    return "authorized";
}

std::optional<ScenePermission> scenePermissionFromRawValue(std::string_view text) {
    for (auto p : {ScenePermission::notDetermined, ScenePermission::restricted, ScenePermission::denied,
                   ScenePermission::authorized}) {
        if (rawValue(p) == text) return p;
    }
    return std::nullopt;
}

ScenePerson ScenePerson::standing(PersonState state, std::string name) {
    ScenePerson person;
    person.name = std::move(name);
    person.track = Track<Pose>::constant(Pose{state, true});
    return person;
}

Vector3 gravityForTilt(double degrees) {
    const double r = degrees * std::numbers::pi / 180.0;
    return {0, -std::cos(r), -std::sin(r)};
}

SceneState Scene::stateAt(double time) const {
    SceneState state;
    state.gravity = gravity.valueAt(time).value_or(Vector3{0, -1, 0});
    state.volume = volume.valueAt(time);
    for (const auto& person : people) {
        const auto pose = person.track.valueAt(time);
        if (pose && pose->present) state.people.push_back(pose->state);
    }
    return state;
}

std::vector<std::string> Scene::cues() const {
    std::vector<std::string> found;
    auto collect = [&found](const auto& track) {
        for (const auto& keyframe : track.keyframes()) {
            if (!keyframe.cue.empty() && std::find(found.begin(), found.end(), keyframe.cue) == found.end()) {
                found.push_back(keyframe.cue);
            }
        }
    };
    collect(gravity);
    collect(volume);
    for (const auto& person : people) collect(person.track);
    return found;
}

Scene Scene::resolved(const std::function<std::optional<double>(const std::string&)>& heardAt) const {
    Scene scene = *this;
    scene.gravity = gravity.resolved(heardAt);
    scene.volume = volume.resolved(heardAt);
    for (auto& person : scene.people) person.track = person.track.resolved(heardAt);
    return scene;
}

Scene Scene::parse(std::string_view json, const std::string& source) {
    JSONReader root = [&] {
        try {
            return JSONReader::parse(json);
        } catch (const platform::TypedError<platform::JSONError>& error) {
            throw SceneFileError(SceneError::invalidJSON, source, "", error.message());
        }
    }();
    const SceneReader in(source);
    if (!root.isObject()) in.fail("top level", "expected an object");

    Scene scene;
    scene.name = in.text(root, "name").value_or(scene.name);
    scene.duration = in.number(root, "duration").value_or(0);
    in.check(std::isfinite(scene.duration) && scene.duration >= 0 && scene.duration <= Scene::maximumTime, root,
             "duration", "must be between 0 s and an hour");

    if (const auto camera = in.member(root, "camera")) {
        if (const auto text = in.text(*camera, "permission")) {
            const auto permission = scenePermissionFromRawValue(*text);
            if (!permission) {
                in.fail(SceneReader::pathOf(*camera, "permission"),
                        "expected \"notDetermined\", \"restricted\", \"denied\" or \"authorized\"");
            }
            scene.permission = *permission;
        }
        scene.grantsAccess = in.boolean(*camera, "grantsAccess").value_or(scene.grantsAccess);
        scene.hasDepthCamera = in.boolean(*camera, "available").value_or(scene.hasDepthCamera);
        scene.cameraHeight = in.number(*camera, "height").value_or(scene.cameraHeight);
        in.check(scene.cameraHeight > 0 && scene.cameraHeight < 5, *camera, "height", "must be between 0 and 5 m");
    }
    if (const auto motion = in.member(root, "motion")) {
        scene.hasDeviceMotion = in.boolean(*motion, "available").value_or(scene.hasDeviceMotion);
    }
    if (const auto room = in.member(root, "room")) {
        scene.wall = in.color(*room, "wall").value_or(scene.wall);
        scene.floor = in.color(*room, "floor").value_or(scene.floor);
    }
    scene.gravity = readGravity(in, root);
    scene.volume = readVolume(in, root);
    const auto people = in.array(root, "people");
    for (std::size_t i = 0; i < people.size(); ++i) scene.people.push_back(readPerson(in, people[i], i));
    return scene;
}

Scene Scene::load(const std::filesystem::path& path) {
    const auto refuse = [&path](const std::string& why) {
        return SceneFileError(SceneError::unreadableFile, path.string(), "", why);
    };
    // Without blocking: a FIFO would wait for a writer, and a device would be read without end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw refuse(std::strerror(errno));
    std::string text;
    struct stat info {};
    const char* problem = nullptr;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = "not a regular file";
    } else if (info.st_size > maximumFileSize) {
        problem = "larger than a scene can be";
    } else {
        // One byte more than allowed tells a file that grew since.
        text.resize(static_cast<std::size_t>(maximumFileSize) + 1);
        std::size_t length = 0;
        while (length < text.size()) {
            const ssize_t n = ::read(fd, text.data() + length, text.size() - length);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n < 0) problem = "cannot be read";
                break;
            }
            length += static_cast<std::size_t>(n);
        }
        if (!problem && length > static_cast<std::size_t>(maximumFileSize)) problem = "larger than a scene can be";
        text.resize(length);
    }
    ::close(fd);
    if (problem) throw refuse(problem);
    return parse(text, path.string());
}

}  // namespace platform::sim

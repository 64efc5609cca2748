/*
 * Turns a JSON scene file into a Scene and works out what that scene shows at a given time. load
 * reads a regular file of limited size and hands its text to parse, which walks the JSON through a
 * SceneReader and builds keyframe tracks for gravity, volume and the people. parse ends in
 * checked, which judges the numbers against their ranges and brings gravity to unit length.
 * Afterwards cues lists the words that keyframes wait for, resolved makes a copy with those words
 * matched to times, and stateAt samples the tracks.
 */
#include "platform/sim/Scene.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <locale>
#include <numbers>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/Exhaustion.hpp"
#include "platform/foundation/FileError.hpp"
#include "platform/foundation/JSONError.hpp"
#include "platform/foundation/JSONReader.hpp"
#include "platform/sim/SceneFileError.hpp"

namespace platform::sim {
namespace {

using platform::JSONReader;

// The physical range of a value in a scene file, as its error names it: "between 0.3 and 4.5 m".
struct Range {
    double lowest;
    double highest;
    std::string_view unit;  // after the numbers; none for a plain fraction

    // Both ends count as inside. NaN fails both comparisons, so it is outside whatever the range.
    bool contains(double value) const { return value >= lowest && value <= highest; }
};

// Bounds the scene's duration and the time of each keyframe, whether that counts from the start or
// from heard words.
constexpr Range timeRange{0, Scene::maximumTime, "s"};
// From a phone propped up on the floor to one held above the head.
constexpr Range cameraHeightRange{0.1, 2.5, "m"};
// A phone at rest reads 1 g; a length far from it is a slip, such as metres per second squared.
constexpr Range gravityLengthRange{0.5, 2, "g"};
constexpr Range tiltRange{-180, 180, "degrees"};
constexpr Range volumeRange{0, 1, ""};
constexpr Range distanceRange{Scene::nearestDistance, Scene::farthestDistance, "m"};
constexpr Range offsetRange{-Scene::widestOffset, Scene::widestOffset, "m"};
constexpr Range heightRange{0.3, 3, "m"};
// Twice round either way from facing the camera.
constexpr Range turnRange{-720, 720, "degrees"};
constexpr Range armsRange{-180, 180, "degrees"};
constexpr Range legsRange{-80, 80, "degrees"};
constexpr Range leanRange{-90, 90, "degrees"};
// As far as an elbow bends.
constexpr Range elbowsRange{-150, 150, "degrees"};

// The stream's default of six significant digits keeps messages short: 0.1 is written "0.1" and
// 1e200 is written "1e+200".
std::string numberText(double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());  // a host's locale would write "0,3"
    out << value;
    return out.str();
}

std::string rangeText(const Range& range) {
    std::string text = "between " + numberText(range.lowest) + " and " + numberText(range.highest);
    // Without this test a unitless range would end in a stray space; volume reads "between 0 and
    // 1".
    if (!range.unit.empty()) text += " " + std::string(range.unit);
    return text;
}

// A value outside its range names the range and the value, so the author knows what to change.
std::string outsideText(double value, const Range& range) {
    return "must be " + rangeText(range) + ", not " + numberText(value);
}

// The length and direction of a vector, worked out on the vector divided by its largest component:
// squaring 1e200 overflows and squaring 1e-300 underflows, either of which would misjudge it.
struct Direction {
    double length = 0;
    Vector3 unit;
};
// For {3, 4, 0} the largest component is 4, the scaled vector {0.75, 1, 0} has length 1.25, and
// the result is length 5 with unit {0.6, 0.8, 0}.
Direction directionOf(Vector3 v) {
    const double largest = std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
    // Zero and infinity cannot serve as the divisor. They come back as the length itself with a
    // default direction, which checked never uses because it refuses such a length first.
    if (!(largest > 0) || !std::isfinite(largest)) return {largest, {}};
    const Vector3 scaled = v * (1.0 / largest);
    const double scaledLength = scaled.length();
    return {largest * scaledLength, scaled * (1.0 / scaledLength)};
}

// Reads the fields of one scene file, turning every problem into a SceneFileError that names the file
// and the field.
class SceneReader {
public:
    explicit SceneReader(std::string file) : file_(std::move(file)) {}

    // Being noreturn, it lets interpolation end in a call to it without a return value, and lets
    // callers dereference an optional right after the test that calls it.
    [[noreturn]] void fail(const std::string& field, const std::string& detail) const {
        throw SceneFileError(SceneError::invalidField, file_, field, detail);
    }

    // With a coding path of "camera" the key "height" gives "camera.height"; at the root, where
    // the path is empty, the key stands alone without a leading dot.
    static std::string pathOf(const JSONReader& object, std::string_view key) {
        return object.codingPath().empty() ? std::string(key) : object.codingPath() + "." + std::string(key);
    }
    // Used when the problem lies with the object itself rather than one member, so that an error
    // at the root still names a place.
    static std::string placeOf(const JSONReader& object) {
        return object.codingPath().empty() ? std::string("top level") : object.codingPath();
    }

    // Runs one read and turns a JSONError into a SceneFileError for the given field. Other
    // exceptions pass through unchanged, including a SceneFileError that already names its own
    // field.
    template <class F>
    auto guarded(const std::string& field, F&& read) const -> decltype(read()) {
        try {
            return read();
        } catch (const platform::TypedError<platform::JSONError>& error) {
            fail(field, std::string(platform::describe(error.code())));
        }
    }

    // An absent member is no error here: it gives nullopt, and the caller decides between a
    // default and a refusal. A JSON error in the lookup is reported against the object, not the
    // key.
    std::optional<JSONReader> member(const JSONReader& object, std::string_view key) const {
        return guarded(placeOf(object), [&] { return object.optional(key); });
    }

    // A member the format does not know is refused: a misspelt one ("distnace") would be passed
    // over, and the scene would play without what its author meant. So is one given twice: only
    // the last would count, and the author may have meant the first.
    void onlyKnown(const JSONReader& object, std::initializer_list<std::string_view> known) const {
        refuseUnknown(object, [&](const std::string& key) { return std::find(known.begin(), known.end(), key) != known.end(); });
    }
    // A keyframe knows when it comes and how it moves on, besides what it moves.
    template <class IsMoved>
    void onlyKnownInKeyframe(const JSONReader& keyframe, IsMoved isMoved) const {
        refuseUnknown(keyframe, [&](const std::string& key) { return key == "t" || key == "heard" || key == "ease" || isMoved(key); });
    }

    // Keeps absence apart from a wrong type: a missing member gives nullopt, while one that is not
    // a number fails under its own path. boolean, text and array look up and convert in the same
    // two steps.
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
    // A missing list and an empty one look the same to callers. readPerson refuses both, whereas
    // readGravity falls back to a constant.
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
        // Must come before the indexing below, which relies on exactly three elements.
        if (items.size() != 3) fail(pathOf(object, key), "expected three numbers");
        Vector3 v;
        // Each component is read under its own coding path, so an error points at the one that is
        // not a number rather than at the whole vector.
        v.x = guarded(items[0].codingPath(), [&] { return items[0].number(); });
        v.y = guarded(items[1].codingPath(), [&] { return items[1].number(); });
        v.z = guarded(items[2].codingPath(), [&] { return items[2].number(); });
        return v;
    }

    // Without "ease" a keyframe is linear; any other word than the three is refused rather than
    // taken for the default.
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
        // An absent "heard" and an empty one both leave the cue empty, so the member is looked up
        // again to refuse only the second.
        if (member(keyframe, "heard") && timing.cue.empty()) fail(pathOf(keyframe, "heard"), "must name some words");
        timing.time = requiredNumber(keyframe, "t");
        // Once the previous keyframe has a cue this one needs one too, though it may be a
        // different cue. The rule carries along the track because each keyframe is compared with
        // the one before it.
        if (previous && !previous->cue.empty() && timing.cue.empty()) {
            fail(pathOf(keyframe, "heard"), "a keyframe after one that waits for words must wait for words too");
        }
        // Times are compared only under the same cue, as different cues count from different
        // moments. After "hello" at 2, "hello" at 1 is refused but "goodbye" at 0 is accepted;
        // equal times are accepted too.
        if (previous && previous->cue == timing.cue && timing.time < previous->time) {
            fail(pathOf(keyframe, "t"), "keyframes must be in time order");
        }
        return timing;
    }

    const std::string& file() const { return file_; }

private:
    template <class IsKnown>
    void refuseUnknown(const JSONReader& object, IsKnown isKnown) const {
        // Unknown names are looked for before repeated ones, so a misspelt member given twice is
        // reported as unknown.
        for (const auto& key : guarded(placeOf(object), [&] { return object.keys(); })) {
            if (!isKnown(key)) fail(placeOf(object), "unknown member \"" + key + "\"");
        }
        for (const auto& key : object.repeatedKeys()) fail(placeOf(object), "member \"" + key + "\" given twice");
    }

    std::string file_;
};

// A person keyframe's numbers: their names in a scene file, and their ranges.
struct PersonField {
    std::string_view name;
    double PersonState::*value;
    Range range;
};
// One table serves three places: readPersonFields fills the state from it, readPerson takes the
// allowed keys from it, and checked takes the ranges from it. A number added here is read,
// accepted and judged without further changes.
constexpr PersonField personFields[] = {
    {"distance", &PersonState::distance, distanceRange}, {"offset", &PersonState::lateralOffset, offsetRange},
    {"height", &PersonState::height, heightRange},       {"turn", &PersonState::turn, turnRange},
    {"arms", &PersonState::armSpread, armsRange},        {"legs", &PersonState::legSpread, legsRange},
    {"lean", &PersonState::lean, leanRange},             {"elbows", &PersonState::elbowBend, elbowsRange},
};

// Takes the previous state by value and overwrites only the numbers this keyframe gives, so the
// others carry over. Ranges are not judged here but in checked.
PersonState readPersonFields(const SceneReader& in, const JSONReader& k, PersonState s) {
    for (const auto& field : personFields) {
        if (const auto v = in.number(k, field.name)) s.*field.value = *v;
    }
    return s;
}

ScenePerson readPerson(const SceneReader& in, const JSONReader& p, std::size_t index) {
    in.onlyKnown(p, {"name", "shirt", "trousers", "keyframes"});
    ScenePerson person;
    // Unnamed people are counted from one: index 0 becomes "person 1".
    person.name = in.text(p, "name").value_or("person " + std::to_string(index + 1));
    PersonState state;
    // Colours belong to the person, not to a keyframe. They are set on the running state before
    // the loop, and each pose then copies them.
    if (const auto c = in.color(p, "shirt")) state.shirt = *c;
    if (const auto c = in.color(p, "trousers")) state.trousers = *c;
    const auto keyframes = in.array(p, "keyframes");
    if (keyframes.empty()) in.fail(SceneReader::pathOf(p, "keyframes"), "needs at least one keyframe");
    std::vector<Keyframe<ScenePerson::Pose>> frames;
    std::optional<SceneReader::Timing> previous;
    for (const auto& k : keyframes) {
        in.onlyKnownInKeyframe(k, [](const std::string& key) {
            return key == "present" ||
                   std::any_of(std::begin(personFields), std::end(personFields), [&](const auto& f) { return f.name == key; });
        });
        Keyframe<ScenePerson::Pose> frame;
        previous = in.timing(k, previous);
        frame.time = previous->time;
        frame.cue = previous->cue;
        // The state runs on from keyframe to keyframe: after one with "distance" 2 and "arms" 90,
        // one that gives only "distance" 3 still has the arms at 90.
        state = readPersonFields(in, k, state);
        frame.value.state = state;
        // Unlike the numbers, presence does not carry over: someone absent at one keyframe is
        // present at the next unless that one says false again.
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
        in.onlyKnownInKeyframe(k, [](const std::string& key) { return key == "tilt" || key == "gravity"; });
        Keyframe<Vector3> frame;
        previous = in.timing(k, previous);
        frame.time = previous->time;
        frame.cue = previous->cue;
        const auto gravity = in.vector(k, "gravity");
        const auto tilt = in.number(k, "tilt");
        // The two flags are equal when both members are given and when neither is, so this refuses
        // both cases and leaves exactly one to read below.
        if (gravity.has_value() == tilt.has_value()) {
            in.fail(k.codingPath(), "give either \"gravity\" or \"tilt\"");
        }
        if (gravity) {
            frame.value = *gravity;  // judged with the scene, by its length
        } else {
            // Judged here because only the vector goes on to checked, and a tilt of 540 degrees
            // gives practically the same unit vector as 180.
            if (!tiltRange.contains(*tilt)) in.fail(SceneReader::pathOf(k, "tilt"), outsideText(*tilt, tiltRange));
            frame.value = gravityForTilt(*tilt);
        }
        frame.interpolation = in.interpolation(k);
        frames.push_back(frame);
    }
    // Without phone keyframes the phone stands upright throughout, with the same vector that
    // stateAt falls back to.
    if (frames.empty()) return Track<Vector3>::constant({0, -1, 0});
    return Track<Vector3>(std::move(frames));
}

Track<double> readVolume(const SceneReader& in, const JSONReader& root) {
    std::vector<Keyframe<double>> frames;
    std::optional<SceneReader::Timing> previous;
    for (const auto& k : in.array(root, "volume")) {
        in.onlyKnownInKeyframe(k, [](const std::string& key) { return key == "volume"; });
        Keyframe<double> frame;
        previous = in.timing(k, previous);
        frame.time = previous->time;
        frame.cue = previous->cue;
        // Needed in each keyframe, since volume has no earlier value to carry over as a person's
        // numbers do.
        frame.value = in.requiredNumber(k, "volume");
        frame.interpolation = in.interpolation(k);
        frames.push_back(frame);
    }
    // With no keyframes the track stays empty instead of getting a default as gravity does.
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
    // Reached only by a value outside the four enumerators, such as one made by a cast.
    return "authorized";
}

// Compares against rawValue, so the two directions share one spelling, and case counts. An
// enumerator added later has to join this list as well, or its text will not be recognised.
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

// The result has length 1. At 0 degrees it is {0, -1, 0}, the upright phone; at 30 it is about {0,
// -0.866, -0.5}; at 90 gravity points along -z, the phone on its back.
Vector3 gravityForTilt(double degrees) {
    const double r = degrees * std::numbers::pi / 180.0;
    return {0, -std::cos(r), -std::sin(r)};
}

SceneState Scene::stateAt(double time) const {
    SceneState state;
    state.gravity = gravity.valueAt(time).value_or(Vector3{0, -1, 0});
    // Passed on without a fallback, so an empty result stays visible to the caller, unlike gravity
    // on the line above.
    state.volume = volume.valueAt(time);
    for (const auto& person : people) {
        const auto pose = person.track.valueAt(time);
        // People who are absent are left out, so positions here need not match those in the scene:
        // if the first of three is away, the second comes at index 0.
        if (pose && pose->present) state.people.push_back(pose->state);
    }
    return state;
}

// Gives each cue once, in the order it is first met: gravity, then volume, then the people in
// turn. That is the order of the tracks, not of time.
std::vector<std::string> Scene::cues() const {
    std::vector<std::string> found;
    // Generic because the tracks carry different value types.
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

// Works on a copy, so this scene keeps its unresolved tracks and can be resolved again when other
// words have been heard.
Scene Scene::resolved(const std::function<std::optional<double>(const std::string&)>& heardAt) const {
    Scene scene = *this;
    scene.gravity = gravity.resolved(heardAt);
    scene.volume = volume.resolved(heardAt);
    for (auto& person : scene.people) person.track = person.track.resolved(heardAt);
    return scene;
}

Scene Scene::parse(std::string_view json, const std::string& source) {
    // Parsing gets its own catch because broken JSON has no field to name: the error carries an
    // empty field and the parser's detail.
    JSONReader root = [&] {
        try {
            return JSONReader::parse(json);
        } catch (const platform::TypedError<platform::JSONError>& error) {
            throw SceneFileError(SceneError::invalidJSON, source, "", error.detail());
        }
    }();
    const SceneReader in(source);
    // Comes before onlyKnown, which asks the root for its keys.
    if (!root.isObject()) in.fail("top level", "expected an object");
    in.onlyKnown(root, {"name", "duration", "camera", "motion", "room", "phone", "volume", "people"});

    Scene scene;
    // Here and below, a member the file leaves out keeps the value the Scene was constructed with.
    scene.name = in.text(root, "name").value_or(scene.name);
    scene.duration = in.number(root, "duration").value_or(0);

    if (const auto camera = in.member(root, "camera")) {
        in.onlyKnown(*camera, {"permission", "grantsAccess", "available", "height"});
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
    }
    if (const auto motion = in.member(root, "motion")) {
        in.onlyKnown(*motion, {"available"});
        scene.hasDeviceMotion = in.boolean(*motion, "available").value_or(scene.hasDeviceMotion);
    }
    if (const auto room = in.member(root, "room")) {
        in.onlyKnown(*room, {"wall", "floor"});
        scene.wall = in.color(*room, "wall").value_or(scene.wall);
        scene.floor = in.color(*room, "floor").value_or(scene.floor);
    }
    scene.gravity = readGravity(in, root);
    scene.volume = readVolume(in, root);
    const auto people = in.array(root, "people");
    for (std::size_t i = 0; i < people.size(); ++i) scene.people.push_back(readPerson(in, people[i], i));
    // Ranges come last, so a wrong type or unknown member anywhere in the file is reported before
    // a number out of range.
    return checked(std::move(scene), source);
}

// Throws at the first value outside its range; otherwise returns the scene it was given, changed
// only in its gravity vectors.
Scene Scene::checked(Scene scene, const std::string& source) {
    const auto within = [&source](double value, const Range& range, const std::string& field) {
        if (!range.contains(value)) throw SceneFileError(SceneError::invalidField, source, field, outsideText(value, range));
    };
    // Keyframes are named as a scene file places them.
    const auto place = [](const std::string& list, std::size_t index) { return list + "[" + std::to_string(index) + "]"; };

    within(scene.duration, timeRange, "duration");
    within(scene.cameraHeight, cameraHeightRange, "camera.height");

    // A copy, because values may be replaced by their unit vectors before the track is rebuilt
    // from it: {0, -2, 0}, just within the range at 2 g, comes out as {0, -1, 0}.
    std::vector<Keyframe<Vector3>> gravity = scene.gravity.keyframes();
    for (std::size_t i = 0; i < gravity.size(); ++i) {
        auto& keyframe = gravity[i];
        within(keyframe.time, timeRange, place("phone", i) + ".t");
        // Judged, and played, by its direction: the phone reads it as 1 g whatever its length.
        const Direction direction = directionOf(keyframe.value);
        // Also stops zero, infinite and NaN vectors, whose length comes out as 0, infinity or NaN,
        // before their direction could be used.
        if (!gravityLengthRange.contains(direction.length)) {
            throw SceneFileError(SceneError::invalidField, source, place("phone", i) + ".gravity",
                                 "its length must be " + rangeText(gravityLengthRange) +
                                     " (only its direction counts), not " + numberText(direction.length));
        }
        // A vector already of unit length is kept as given, to the last bit.
        if (std::abs(direction.length - 1) > 4 * std::numeric_limits<double>::epsilon()) keyframe.value = direction.unit;
    }
    scene.gravity = Track<Vector3>(std::move(gravity));

    const auto& volume = scene.volume.keyframes();
    for (std::size_t i = 0; i < volume.size(); ++i) {
        within(volume[i].time, timeRange, place("volume", i) + ".t");
        within(volume[i].value, volumeRange, place("volume", i) + ".volume");
    }

    // Counted before the loop below, so an overlong list is refused without walking its keyframes.
    if (scene.people.size() > maximumPeople) {
        throw SceneFileError(SceneError::invalidField, source, "people",
                             "at most " + std::to_string(maximumPeople) + " people, not " +
                                 std::to_string(scene.people.size()));
    }
    for (std::size_t p = 0; p < scene.people.size(); ++p) {
        const auto& keyframes = scene.people[p].track.keyframes();
        for (std::size_t i = 0; i < keyframes.size(); ++i) {
            // Gives the prefix of a path such as "people[0].keyframes[2].distance", with both
            // indices counted from zero.
            const std::string at = place(place("people", p) + ".keyframes", i) + ".";
            within(keyframes[i].time, timeRange, at + "t");
            for (const auto& field : personFields) {
                within(keyframes[i].value.state.*field.value, field.range, at + std::string(field.name));
            }
        }
    }
    return scene;
}

Scene Scene::load(const std::filesystem::path& path) {
    const auto refuse = [&path](const std::string& why) {
        return SceneFileError(SceneError::unreadableFile, path.string(), "", why);
    };
    // Without blocking: a FIFO would wait for a writer, and a device would be read without end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // No descriptor left says nothing of the file: running out, not a scene that cannot be read.
        if (isDescriptorShortage(errno)) throwFileSystemError(errno, path.string());
        throw refuse(std::strerror(errno));
    }
    std::string text;
    struct stat info {};
    // Noted rather than thrown on the spot, so that the descriptor is closed before the refusal.
    const char* problem = nullptr;
    // Asks the open descriptor rather than the path, so the file judged is the one that is read
    // even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = "not a regular file";
    } else if (info.st_size > maximumFileSize) {
        problem = "larger than a scene can be";
    } else {
        // One byte more than allowed tells a file that grew since.
        text.resize(static_cast<std::size_t>(maximumFileSize) + 1);
        std::size_t length = 0;
        // One read may return fewer bytes than asked for, so this goes on until the end of the
        // file or a full buffer.
        while (length < text.size()) {
            const ssize_t n = ::read(fd, text.data() + length, text.size() - length);
            // A signal interrupted the call before it read anything, so it is simply tried again.
            if (n < 0 && errno == EINTR) continue;
            // Zero is the end of the file and leaves no problem noted; only a negative result is a
            // failure.
            if (n <= 0) {
                if (n < 0) problem = "cannot be read";
                break;
            }
            length += static_cast<std::size_t>(n);
        }
        // A file of exactly the maximum size passes; only the extra byte being filled shows that
        // there was more.
        if (!problem && length > static_cast<std::size_t>(maximumFileSize)) problem = "larger than a scene can be";
        // Cuts off the unfilled rest of the buffer, whose zero bytes would otherwise reach the
        // JSON parser.
        text.resize(length);
    }
    ::close(fd);
    if (problem) throw refuse(problem);
    return parse(text, path.string());
}

}  // namespace platform::sim

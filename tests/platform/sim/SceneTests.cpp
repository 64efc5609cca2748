#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdlib.h>
#include <string>
#include <vector>

#include "platform/foundation/Exhaustion.hpp"
#include "platform/sim/Scene.hpp"
#include "platform/sim/SceneFileError.hpp"
#include "platform/sim/SceneTimeline.hpp"
#include "platform/sim/SimulatedWorld.hpp"
#include "tests/support/OpenDescriptors.hpp"

using namespace platform::sim;

namespace {

const std::filesystem::path scenesDir = std::filesystem::path(OVRIX_SOURCE_DIR) / "resources" / "scenes";

// `json`, read as `file`, is refused as an invalid field at `field`, its message holding `said`.
void expectRefusedAt(const char* json, const std::string& file, const std::string& field, const std::string& said) {
    try {
        (void)Scene::parse(json, file);
        ADD_FAILURE() << "no error for " << json;
    } catch (const SceneFileError& error) {
        EXPECT_EQ(error.code(), SceneError::invalidField) << error.what();
        EXPECT_EQ(error.field(), field) << error.what();
        EXPECT_NE(std::string(error.what()).find(said), std::string::npos) << error.what();
    }
}

}  // namespace

TEST(Scene, ParsesKeyframesAndCarriesUnchangedFieldsForward) {
    const auto scene = Scene::parse(R"({
        "name": "walk", "duration": 10,
        "camera": { "permission": "denied", "grantsAccess": false, "available": false, "height": 0.8 },
        "motion": { "available": false },
        "phone": [ { "t": 0, "tilt": 90 }, { "t": 2, "gravity": [0, -1, 0] } ],
        "volume": [ { "t": 0, "volume": 0.2 }, { "t": 4, "volume": 0.6 } ],
        "people": [ { "name": "a", "shirt": "#ff0000", "keyframes": [
            { "t": 1, "distance": 4, "offset": 1, "arms": 10 },
            { "t": 3, "distance": 2, "ease": "hold" },
            { "t": 5, "present": false } ] } ]
    })", "walk.json");
    EXPECT_EQ(scene.name, "walk");
    EXPECT_EQ(scene.permission, ScenePermission::denied);
    EXPECT_FALSE(scene.grantsAccess);
    EXPECT_FALSE(scene.hasDepthCamera);
    EXPECT_FALSE(scene.hasDeviceMotion);
    EXPECT_DOUBLE_EQ(scene.cameraHeight, 0.8);

    const auto at1 = scene.stateAt(1);
    EXPECT_NEAR(at1.gravity.y, -0.5 * std::cos(M_PI / 2) - 0.5, 1e-9);
    EXPECT_NEAR(at1.gravity.z, -0.5, 1e-9);
    EXPECT_DOUBLE_EQ(*at1.volume, 0.3);
    ASSERT_EQ(at1.people.size(), 1u);
    EXPECT_DOUBLE_EQ(at1.people[0].distance, 4);
    EXPECT_DOUBLE_EQ(at1.people[0].shirt.red, 1);

    const auto at2 = scene.stateAt(2);
    EXPECT_DOUBLE_EQ(at2.people[0].distance, 3);
    EXPECT_DOUBLE_EQ(at2.people[0].lateralOffset, 1);  // carried from the first keyframe
    EXPECT_DOUBLE_EQ(at2.people[0].armSpread, 10);
    EXPECT_DOUBLE_EQ(scene.stateAt(4.9).people[0].distance, 2);  // held
    EXPECT_TRUE(scene.stateAt(5).people.empty());
}

// A keyframe may wait for words the phone says: it comes that long after they are first heard, and
// until then the value before it holds. Cues heard out of order never put a keyframe before the one
// before it.
TEST(Scene, KeyframesCuedByWordsComeWhenTheWordsAreHeard) {
    const auto scene = Scene::parse(R"({
        "people": [ { "keyframes": [
            { "t": 0, "distance": 4, "ease": "hold" },
            { "t": 2, "distance": 3, "ease": "hold" },
            { "heard": "step back", "t": 1, "distance": 3 },
            { "heard": "step back", "t": 3, "distance": 2, "ease": "hold" },
            { "heard": "turn", "t": 0, "turn": 0 },
            { "heard": "turn", "t": 10, "turn": 360 } ] } ]
    })", "cued.json");
    EXPECT_EQ(scene.cues(), (std::vector<std::string>{"step back", "turn"}));
    auto distanceAt = [](const Scene& s, double t) { return s.stateAt(t).people.at(0).distance; };
    auto turnAt = [](const Scene& s, double t) { return s.stateAt(t).people.at(0).turn; };
    // Nothing heard: the fixed times play, then the value holds for ever.
    EXPECT_DOUBLE_EQ(distanceAt(scene, 1), 4);
    EXPECT_DOUBLE_EQ(distanceAt(scene, 500), 3);

    struct Case {
        std::optional<double> stepBack, turn;  // when each was heard
        double time, distance, turnAngle;
    };
    const Case cases[] = {
        {20.0, std::nullopt, 21.0, 3, 0},    // the walk begins a second after the words
        {20.0, std::nullopt, 22.0, 2.5, 0},  // halfway
        {20.0, std::nullopt, 90.0, 2, 0},    // the turn waits
        {20.0, 30.0, 35.0, 2, 180},
        {0.5, std::nullopt, 1.6, 4, 0},      // heard while the fixed keyframes play: not before them
        {0.5, std::nullopt, 2.75, 2.5, 0},
        {std::nullopt, 30.0, 35.0, 3, 0},    // a later cue waits for the keyframes before it
        {40.0, 30.0, 41.0, 3, 0},
        {40.0, 30.0, 48.0, 2, 360},          // ... and what was due meanwhile comes at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const Scene told = scene.resolved([&](const std::string& cue) { return cue == "turn" ? c.turn : c.stepBack; });
        EXPECT_NEAR(distanceAt(told, c.time), c.distance, 1e-9);
        EXPECT_NEAR(turnAt(told, c.time), c.turnAngle, 1e-9);
    }
}

TEST(Scene, ABadFileGivesAnErrorNamingTheFileAndTheField) {
    struct Case {
        const char* json;
        SceneError code;
        const char* field;
    };
    const Case cases[] = {
        {R"({"people": [ {"keyframes": [ {"t": 0}, {"distance": 2} ]} ]})", SceneError::invalidField,
         "people[0].keyframes[1].t"},
        {R"({"people": [ {"keyframes": [ {"t": 0, "height": "tall"} ]} ]})", SceneError::invalidField,
         "people[0].keyframes[0].height"},
        {R"({"people": [ {"keyframes": [ {"t": 0, "height": -1} ]} ]})", SceneError::invalidField,
         "people[0].keyframes[0].height"},
        {R"({"people": [ {"keyframes": [ {"t": 3}, {"t": 1} ]} ]})", SceneError::invalidField,
         "people[0].keyframes[1].t"},
        {R"({"people": [ {"keyframes": []} ]})", SceneError::invalidField, "people[0].keyframes"},
        {R"({"people": [ {"shirt": "blue", "keyframes": [ {"t": 0} ]} ]})", SceneError::invalidField,
         "people[0].shirt"},
        {R"({"people": {"t": 0}})", SceneError::invalidField, "people"},
        {R"({"camera": {"permission": "maybe"}})", SceneError::invalidField, "camera.permission"},
        {R"({"camera": 3})", SceneError::invalidField, "camera"},
        {R"({"phone": [ {"t": 0, "gravity": [0, -1]} ]})", SceneError::invalidField, "phone[0].gravity"},
        {R"({"phone": [ {"t": 0, "gravity": [0, 0, 0]} ]})", SceneError::invalidField, "phone[0].gravity"},
        {R"({"phone": [ {"t": 0, "tilt": 3, "gravity": [0, -1, 0]} ]})", SceneError::invalidField, "phone[0]"},
        {R"({"phone": [ {"t": 0, "tilt": 0, "ease": "bouncy"} ]})", SceneError::invalidField, "phone[0].ease"},
        {R"({"volume": [ {"t": 0, "volume": 2} ]})", SceneError::invalidField, "volume[0].volume"},
        // Times: at most an hour; words to wait for, in order from the same words, never followed by
        // a fixed time.
        {R"({"duration": 3601})", SceneError::invalidField, "duration"},
        {R"({"duration": 1e300})", SceneError::invalidField, "duration"},
        {R"({"phone": [ {"t": 3600.5, "tilt": 0} ]})", SceneError::invalidField, "phone[0].t"},
        {R"({"people": [ {"keyframes": [ {"t": 0}, {"heard": "Turn now", "t": 4000} ]} ]})", SceneError::invalidField,
         "people[0].keyframes[1].t"},
        {R"({"people": [ {"keyframes": [ {"t": 0}, {"heard": "", "t": 1} ]} ]})", SceneError::invalidField,
         "people[0].keyframes[1].heard"},
        {R"({"people": [ {"keyframes": [ {"t": 0}, {"heard": 3, "t": 1} ]} ]})", SceneError::invalidField,
         "people[0].keyframes[1].heard"},
        {R"({"people": [ {"keyframes": [ {"heard": "Go", "t": 2}, {"heard": "Go", "t": 1} ]} ]})",
         SceneError::invalidField, "people[0].keyframes[1].t"},
        {R"({"people": [ {"keyframes": [ {"heard": "Go", "t": 2}, {"t": 30} ]} ]})", SceneError::invalidField,
         "people[0].keyframes[1].heard"},
        {R"([1, 2])", SceneError::invalidField, "top level"},
        {R"({"people": [ )", SceneError::invalidJSON, ""},
    };
    for (const auto& c : cases) {
        try {
            (void)Scene::parse(c.json, "scenes/bad.json");
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const SceneFileError& error) {
            EXPECT_EQ(error.code(), c.code) << c.json;
            EXPECT_EQ(error.file(), "scenes/bad.json");
            EXPECT_EQ(error.field(), c.field) << error.what();
            EXPECT_NE(std::string(error.what()).find("scenes/bad.json"), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.field), std::string::npos) << error.what();
        }
    }
}

// A member the format does not know is refused, named with the object it stands in, wherever that
// is: a misspelt one would otherwise be passed over and the scene played without it.
TEST(Scene, AMemberTheFormatDoesNotKnowIsRefusedWithItsPlace) {
    struct Case {
        const char* json;
        const char* field;
        const char* member;
    };
    const Case cases[] = {
        {R"({"name": "x", "nmae": "y"})", "top level", "nmae"},
        {R"({"camera": {"height": 1, "hieght": 2}})", "camera", "hieght"},
        {R"({"motion": {"availible": false}})", "motion", "availible"},
        {R"({"room": {"wall": "#ffffff", "ceiling": "#000000"}})", "room", "ceiling"},
        {R"({"phone": [ {"t": 0, "tilt": 0}, {"t": 1, "tlit": 3} ]})", "phone[1]", "tlit"},
        {R"({"volume": [ {"t": 0, "volume": 0.5, "loud": true} ]})", "volume[0]", "loud"},
        {R"({"people": [ {"shrit": "#ff0000", "keyframes": [ {"t": 0} ]} ]})", "people[0]", "shrit"},
        {R"({"people": [ {"keyframes": [ {"t": 0}, {"t": 1}, {"t": 2, "distnace": 4} ]} ]})",
         "people[0].keyframes[2]", "distnace"},
        // A member of another object is unknown here, and an empty name too.
        {R"({"people": [ {"keyframes": [ {"t": 0, "tilt": 3} ]} ]})", "people[0].keyframes[0]", "tilt"},
        {R"({"": 1})", "top level", ""},
    };
    for (const auto& c : cases) {
        expectRefusedAt(c.json, "scenes/typo.json", c.field,
                        std::string(c.field) + ": unknown member \"" + c.member + "\"");
    }
}

// A member given twice in one object is refused like an unknown one, named with its place: only the
// last would count, and the author may have meant the first.
TEST(Scene, AMemberGivenTwiceIsRefusedWithItsPlace) {
    struct Case {
        const char* json;
        const char* field;
        const char* member;
    };
    const Case cases[] = {
        {R"({"name": "x", "duration": 10, "name": "y"})", "top level", "name"},
        {R"({"camera": {"height": 1, "height": 2}})", "camera", "height"},
        {R"({"room": {"wall": "#ffffff", "wall": "#000000"}})", "room", "wall"},
        {R"({"phone": [ {"t": 0, "tilt": 0}, {"t": 1, "tilt": 3, "t": 2} ]})", "phone[1]", "t"},
        {R"({"volume": [ {"t": 0, "volume": 0.5, "volume": 1} ]})", "volume[0]", "volume"},
        {R"({"people": [ {"keyframes": [ {"t": 0} ]}, {"name": "a", "name": "b", "keyframes": [ {"t": 0} ]} ]})",
         "people[1]", "name"},
        {R"({"people": [ {"keyframes": [ {"t": 0}, {"t": 4, "distance": 2.5, "distance": 1} ]} ]})",
         "people[0].keyframes[1]", "distance"},
    };
    for (const auto& c : cases) {
        expectRefusedAt(c.json, "scenes/twice.json", c.field,
                        std::string("scenes/twice.json: ") + c.field + ": member \"" + c.member + "\" given twice");
    }
}

// A file that is not JSON names the line and column where reading stopped, and what was wrong there.
TEST(Scene, AFileThatIsNotJSONNamesTheLineAndColumn) {
    try {
        (void)Scene::parse("{\n  \"name\": \"x\",\n  \"duration\": 10,\n}\n", "scenes/comma.json");
        ADD_FAILURE() << "no error";
    } catch (const SceneFileError& error) {
        EXPECT_EQ(error.code(), SceneError::invalidJSON);
        EXPECT_EQ(std::string(error.what()),
                  "scene file is not valid JSON: scenes/comma.json: line 4, column 1: syntax error while parsing object "
                  "key - unexpected '}'; expected string literal");
    }
}

std::string crowdOf(std::size_t count) {
    std::string json = R"({"people": [)";
    for (std::size_t i = 0; i < count; ++i) {
        json += (i ? ", " : "") + std::string(R"({"keyframes": [ {"t": 0, "offset": )") + std::to_string(-2 + 0.5 * static_cast<double>(i % 9)) + "} ]}";
    }
    return json + "]}";
}

// A value no room, phone or person could have is refused: the error names the field, the range and
// the value given, so the author knows what to change.
TEST(Scene, AValueOutsideItsPhysicalRangeIsRefusedNamingTheRange) {
    struct Case {
        std::string json;
        const char* field;
        std::string fragment;
    };
    const Case cases[] = {
        {R"({"people": [ {"keyframes": [ {"t": 0, "distance": 1.2e28} ]} ]})", "people[0].keyframes[0].distance",
         "must be between 0.3 and 4.5 m, not 1.2e+28"},
        {R"({"people": [ {"keyframes": [ {"t": 0}, {"t": 1, "distance": 0.1} ]} ]})", "people[0].keyframes[1].distance",
         "between 0.3 and 4.5 m, not 0.1"},
        {R"({"people": [ {"keyframes": [ {"t": 0, "offset": -7} ]} ]})", "people[0].keyframes[0].offset",
         "between -5 and 5 m, not -7"},
        {R"({"people": [ {"keyframes": [ {"t": 0, "height": 3.5} ]} ]})", "people[0].keyframes[0].height",
         "between 0.3 and 3 m, not 3.5"},
        {R"({"people": [ {"keyframes": [ {"t": 0, "turn": 1000} ]} ]})", "people[0].keyframes[0].turn",
         "between -720 and 720 degrees, not 1000"},
        {R"({"people": [ {"keyframes": [ {"t": 0, "elbows": 400} ]} ]})", "people[0].keyframes[0].elbows",
         "between -150 and 150 degrees, not 400"},
        {R"({"people": [ {"keyframes": [ {"t": 0, "legs": -90} ]} ]})", "people[0].keyframes[0].legs",
         "between -80 and 80 degrees, not -90"},
        {R"({"camera": {"height": 7}})", "camera.height", "between 0.1 and 2.5 m, not 7"},
        {R"({"phone": [ {"t": 0, "tilt": 200} ]})", "phone[0].tilt", "between -180 and 180 degrees, not 200"},
        {R"({"phone": [ {"t": -1, "tilt": 0} ]})", "phone[0].t", "between 0 and 3600 s, not -1"},
        // Gravity's length is judged on the vector scaled down (or up) first: neither overflows.
        {R"({"phone": [ {"t": 0, "gravity": [1e200, 1e200, 1e200]} ]})", "phone[0].gravity",
         "between 0.5 and 2 g (only its direction counts), not 1.73205e+200"},
        {R"({"phone": [ {"t": 0, "gravity": [1e-300, -1e-300, 0]} ]})", "phone[0].gravity", "not 1.41421e-300"},
        {R"({"phone": [ {"t": 0, "gravity": [0, -9.81, 0]} ]})", "phone[0].gravity", "not 9.81"},
        {R"({"volume": [ {"t": 0, "volume": 1.5} ]})", "volume[0].volume", "between 0 and 1, not 1.5"},
        {R"({"duration": 1e300})", "duration", "between 0 and 3600 s, not 1e+300"},
        {crowdOf(Scene::maximumPeople + 1), "people",
         "at most " + std::to_string(Scene::maximumPeople) + " people, not " + std::to_string(Scene::maximumPeople + 1)},
        {crowdOf(200), "people", "not 200"},
    };
    for (const auto& c : cases) {
        try {
            (void)Scene::parse(c.json, "scenes/bad.json");
            ADD_FAILURE() << "no error for " << c.json.substr(0, 100);
        } catch (const SceneFileError& error) {
            EXPECT_EQ(error.code(), SceneError::invalidField) << error.what();
            EXPECT_EQ(error.field(), c.field) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.fragment), std::string::npos) << error.what();
        }
    }
}

TEST(Scene, ValuesAtTheEdgesOfTheirRangesAreRead) {
    const auto low = Scene::parse(R"({
        "duration": 3600, "camera": { "height": 0.1 },
        "phone": [ { "t": 0, "tilt": -180 }, { "t": 3600, "gravity": [0, -0.5, 0] } ],
        "volume": [ { "t": 0, "volume": 0 } ],
        "people": [ { "keyframes": [ { "t": 0, "distance": 0.3, "offset": -5, "height": 0.3, "turn": -720,
                                       "arms": -180, "legs": -80, "lean": -90, "elbows": -150 } ] } ]
    })", "low.json");
    EXPECT_DOUBLE_EQ(low.cameraHeight, 0.1);
    EXPECT_EQ(low.stateAt(3600).gravity, (Vector3{0, -1, 0}));
    EXPECT_EQ(low.stateAt(0).people.at(0),
              (PersonState{.distance = 0.3, .lateralOffset = -5, .height = 0.3, .turn = -720, .armSpread = -180,
                           .legSpread = -80, .lean = -90, .elbowBend = -150}));
    const auto high = Scene::parse(R"({
        "camera": { "height": 2.5 },
        "phone": [ { "t": 0, "tilt": 180 }, { "t": 1, "gravity": [2, 0, 0] } ],
        "volume": [ { "t": 0, "volume": 1 } ],
        "people": [ { "keyframes": [ { "t": 0, "distance": 4.5, "offset": 5, "height": 3, "turn": 720,
                                       "arms": 180, "legs": 80, "lean": 90, "elbows": 150 } ] } ]
    })", "high.json");
    EXPECT_EQ(high.stateAt(1).gravity, (Vector3{1, 0, 0}));
    EXPECT_EQ(high.stateAt(0).people.at(0),
              (PersonState{.distance = 4.5, .lateralOffset = 5, .height = 3, .turn = 720, .armSpread = 180,
                           .legSpread = 80, .lean = 90, .elbowBend = 150}));
    EXPECT_EQ(Scene::parse(crowdOf(Scene::maximumPeople), "crowd.json").stateAt(0).people.size(), Scene::maximumPeople);
}

// The phone reads gravity by its direction: vectors that differ only in length play alike, at 1 g.
TEST(Scene, GravityPlaysByItsDirection) {
    const auto scene = Scene::parse(R"({"phone": [ {"t": 0, "gravity": [0.6, 0.6, 0.6], "ease": "hold"},
                                                   {"t": 1, "gravity": [1.1, 1.1, 1.1], "ease": "hold"},
                                                   {"t": 2, "gravity": [0, -0.7, -0.7]} ]})", "tilted.json");
    const Vector3 first = scene.stateAt(0).gravity;
    EXPECT_NEAR(first.length(), 1, 1e-12);
    EXPECT_NEAR(first.x, 1 / std::sqrt(3.0), 1e-12);
    const Vector3 second = scene.stateAt(1).gravity;
    EXPECT_NEAR(second.x - first.x, 0, 1e-12);
    EXPECT_NEAR(second.z - first.z, 0, 1e-12);
    // As a tilt of 45 degrees reads.
    const Vector3 leaning = scene.stateAt(2).gravity, tilted = gravityForTilt(45);
    EXPECT_NEAR(leaning.y, tilted.y, 1e-12);
    EXPECT_NEAR(leaning.z, tilted.z, 1e-12);
}

// However long the key is held, the steered person stays where a scene could put them.
TEST(SceneTimeline, SteeringKeepsThePersonWithinTheRoom) {
    auto scene = std::make_shared<Scene>();
    scene->people.push_back(ScenePerson::standing({}));
    SceneTimeline timeline(scene);
    timeline.steer({.distance = 100, .lateralOffset = -100});
    EXPECT_DOUBLE_EQ(timeline.stateAt(0).people.at(0).distance, Scene::farthestDistance);
    EXPECT_DOUBLE_EQ(timeline.stateAt(0).people.at(0).lateralOffset, -Scene::widestOffset);
    timeline.steer({.distance = -1000, .lateralOffset = 1000});
    EXPECT_DOUBLE_EQ(timeline.stateAt(0).people.at(0).distance, Scene::nearestDistance);
    EXPECT_DOUBLE_EQ(timeline.stateAt(0).people.at(0).lateralOffset, Scene::widestOffset);
}

TEST(Scene, AMissingFileNamesItsPath) {
    try {
        (void)Scene::load("/nonexistent/scene.json");
        FAIL();
    } catch (const SceneFileError& error) {
        EXPECT_EQ(error.code(), SceneError::unreadableFile);
        EXPECT_EQ(error.file(), "/nonexistent/scene.json");
    }
}

// A scene file that cannot be opened for want of descriptors is running out (the sample ends on it),
// never a scene that cannot be read (the sample would call it a usage error).
TEST(Scene, NoDescriptorLeftIsRunningOutNotAnUnreadableScene) {
    if (!ovrix::testing::descriptorsMayRunOut()) GTEST_SKIP() << ovrix::testing::kSanitizerNeedsDescriptors;
    ovrix::testing::DescriptorsRunOut runOut;
    for (const auto& load : std::vector<std::function<void()>>{[] { (void)Scene::load(scenesDir / "good-capture.json"); },
                                                               [] { (void)SimulatedWorld::shippedScene("good-capture"); }}) {
        ovrix::testing::expectRunningOutOfDescriptors(load);
    }
}

// Only a regular file of at most maximumFileSize bytes is read: a scene at the size loads, one byte
// more, a folder or a device is refused with the file named.
TEST(Scene, OnlyARegularFileOfASceneSizeIsRead) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ovrix-scene-XXXXXX").string();
    const std::filesystem::path folder = ::mkdtemp(pattern.data());
    const std::string json = R"({"name": "padded", "duration": 3})";
    const auto write = [&](const std::string& name, std::size_t size) {
        std::ofstream(folder / name) << json << std::string(size - json.size(), ' ');
        return folder / name;
    };
    const auto atTheSize = write("at.json", static_cast<std::size_t>(Scene::maximumFileSize));
    EXPECT_EQ(Scene::load(atTheSize).name, "padded");
    for (const std::filesystem::path& path :
         {write("over.json", static_cast<std::size_t>(Scene::maximumFileSize) + 1), folder, std::filesystem::path("/dev/null")}) {
        try {
            (void)Scene::load(path);
            ADD_FAILURE() << "no error for " << path;
        } catch (const SceneFileError& error) {
            EXPECT_EQ(error.code(), SceneError::unreadableFile) << path;
            EXPECT_EQ(error.file(), path.string());
        }
    }
    std::filesystem::remove_all(folder);
}

TEST(Scene, TheShippedScenesLoad) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scenesDir)) {
        if (entry.path().extension() != ".json") continue;
        const auto scene = Scene::load(entry.path());
        EXPECT_EQ(scene.name + ".json", entry.path().filename().string());
        EXPECT_GT(scene.duration, 0);
        ++count;
    }
    EXPECT_GE(count, 6);
    const auto good = Scene::load(scenesDir / "good-capture.json");
    EXPECT_EQ(good.permission, ScenePermission::notDetermined);
    // Out of the picture at first, in place and in the stance later; once around when told to turn,
    // whenever that is.
    EXPECT_GT(good.stateAt(0).people.at(0).lateralOffset, 1.5);
    EXPECT_DOUBLE_EQ(good.stateAt(15).people.at(0).lateralOffset, 0);
    EXPECT_DOUBLE_EQ(good.stateAt(15).people.at(0).armSpread, 22);
    EXPECT_DOUBLE_EQ(good.stateAt(100).people.at(0).turn, 0);
    EXPECT_EQ(good.cues(), std::vector<std::string>{"Turn now"});
    const auto told = good.resolved([](const std::string&) { return 70.0; });
    EXPECT_DOUBLE_EQ(told.stateAt(70.2).people.at(0).turn, 0);
    EXPECT_NEAR(told.stateAt(75.45).people.at(0).turn, 180, 1e-9);
    EXPECT_DOUBLE_EQ(told.stateAt(100).people.at(0).turn, 360);
    // The guided person walks in, takes the stance and turns, each when told.
    const auto guided = Scene::load(scenesDir / "guided-capture.json");
    EXPECT_EQ(guided.cues(), (std::vector<std::string>{"Step back", "feet apart", "Turn now"}));
    EXPECT_GT(guided.stateAt(100).people.at(0).lateralOffset, 1.5);
    EXPECT_TRUE(Scene::load(scenesDir / "empty-room.json").stateAt(5).people.empty());
    EXPECT_EQ(Scene::load(scenesDir / "two-people.json").stateAt(5).people.size(), 2u);
}

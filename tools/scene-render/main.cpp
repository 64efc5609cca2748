// scene-render: renders a scene's camera frames to PNG files and a contact sheet, with the joints the
// simulated body-pose service reports drawn on top and, per frame, the verdicts of the framing and
// stance rules. Usage:
//   scene-render SCENE [--out DIR] [--every SECONDS | --times T1,T2,...] [--columns N] [--no-frames]
// SCENE is a scene file or the name of a shipped scene ("good-capture"). Status 2 for a usage error,
// a scene that cannot be read or used included.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/CameraKit/Posing/Approval/PoseApprover.hpp"
#include "core/CameraKit/Posing/Approval/PositionApprover.hpp"
#include "core/CameraKit/Posing/Detection/Pose.hpp"
#include "core/CameraKit/Posing/Detection/PoseTheme.hpp"
#include "platform/foundation/PrintableText.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/Font.hpp"
#include "platform/graphics/TextLayout.hpp"
#include "platform/sim/SceneBodyPoseDetector.hpp"
#include "platform/sim/SceneDepthCamera.hpp"
#include "platform/sim/SceneFileError.hpp"
#include "platform/sim/SceneRenderer.hpp"
#include "platform/sim/SimulatedWorld.hpp"

namespace {

using namespace platform::sim;
namespace fs = std::filesystem;

// What the command line asks for, with the defaults for what it leaves out. An empty `scene` means
// none was given, and a non-empty `times` takes the place of `every`.
struct Options {
    std::string scene;
    fs::path out = "scene-frames";
    double every = 1.0;
    std::vector<double> times;
    int columns = 6;
    bool frames = true;
};

[[noreturn]] void usage(const std::string& problem) {
    std::cerr << "scene-render: " << problem << "\n"
              << "usage: scene-render SCENE [--out DIR] [--every SECONDS | --times T1,T2,...] [--columns N] "
                 "[--no-frames]\n";
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the option and moves the loop's own index past it, so that it
        // is not read again as an option or a scene. Whatever follows is taken, even a word that
        // starts with a dash.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(arg + " needs a value");
            return argv[++i];
        };
        try {
            if (arg == "--out") o.out = value();
            else if (arg == "--every") o.every = std::stod(value());
            else if (arg == "--columns") o.columns = std::stoi(value());
            else if (arg == "--no-frames") o.frames = false;
            else if (arg == "--times") {
                std::stringstream list(value());
                // "0,1.5,3" gives three times. An empty item between commas makes stod throw and
                // ends in the usage message, while a single comma at the end adds nothing. A
                // second --times adds to the first.
                for (std::string t; std::getline(list, t, ',');) o.times.push_back(std::stod(t));
            } else if (!arg.empty() && arg[0] == '-') usage("unknown option " + arg);
            else if (o.scene.empty()) o.scene = arg;
            else usage("one scene at a time");
        } catch (const std::logic_error&) {
            usage("bad number for " + arg);
        }
    }
    if (o.scene.empty()) usage("no scene given");
    // Written as a negation so that NaN, which stod accepts, is refused as well: `every <= 0`
    // would be false for it.
    if (!(o.every > 0) || o.columns < 1) usage("--every and --columns must be positive");
    return o;
}

std::string verdicts(const std::vector<platform::vision::HumanBodyPoseObservation>& observations) {
    const ovrix::PoseTheme theme({}, {}, {}, {}, {}, {}, {});
    // The size is that of the frames drawn in main.
    const auto poses = ovrix::Pose::from(observations, {720, 1280}, theme);
    return "framing " + ovrix::PositionApprover::determinePositionAcceptability(poses).description() + ", stance " +
           ovrix::PoseApprover::determinePoseAcceptability(poses).description();
}

// The reported joints: green when a landmark would be kept, red when its confidence is too low.
void drawJoints(platform::Canvas& canvas, const std::vector<platform::vision::HumanBodyPoseObservation>& observations) {
    for (const auto& observation : observations) {
        for (const auto& name : observation.availableJointNames()) {
            // Inside the loop, so that a joint without a point costs only itself and the rest are
            // still drawn.
            try {
                const auto& point = observation.recognizedPoint(name);
                // Locations run from 0 to 1 with y upwards, while the canvas counts y downwards,
                // hence the flip. (0.25, 0.75) lands at (180, 320).
                const platform::Point p{point.location.x * 720, (1 - point.location.y) * 1280};
                // A confidence of exactly 0.2 counts as kept.
                const bool kept = point.confidence >= 0.2f;
                const auto ring = platform::Path::ellipse({p.x - 9, p.y - 9, 18, 18});
                canvas.fill(ring, (kept ? platform::Color::systemGreen() : platform::Color::systemRed()).opacity(0.85));
                canvas.stroke(ring, platform::Color::white(), {2});
                // Searching backwards from position 0 can match only at the very start, so this is
                // a prefix test. Joints with neither prefix get a ring and no letter.
                const bool left = point.identifier.rfind("left", 0) == 0;
                if (left || point.identifier.rfind("right", 0) == 0) {
                    canvas.drawText(platform::TextLayout(left ? "L" : "R", platform::Font::system(14)),
                                    {p.x + 10, p.y - 8}, platform::Color::white());
                }
            } catch (const platform::Error&) {
                // A joint outside the picture has no point.
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    Scene scene;
    try {
        // An existing path wins: a file in the working directory named like a shipped scene is
        // loaded in its place.
        scene = fs::exists(options.scene) ? Scene::load(options.scene) : SimulatedWorld::shippedScene(options.scene);
    } catch (const platform::Error& error) {
        // The message may hold what the file says (a member's name): escaped, it cannot command the
        // terminal.
        std::cerr << "scene-render: " << platform::printableText(error.what()) << "\n";
        return 2;
    }
    std::vector<double> times = options.times;
    if (times.empty()) {
        // A scene that states no positive duration is sampled over ten seconds.
        const double end = scene.duration > 0 ? scene.duration : 10;
        // Each time is a product, not a running sum, so rounding errors do not pile up. The small
        // allowance keeps the last frame: with steps of 0.1 and a duration of 0.3, 3 × 0.1 comes
        // out slightly above 0.3 and would otherwise be dropped.
        for (int i = 0; i * options.every <= end + 1e-9; ++i) times.push_back(i * options.every);
    }
    fs::create_directories(options.out);

    constexpr double thumbScale = 0.25;
    // With fewer frames than columns the sheet narrows to the frames there are.
    const int columns = std::min<int>(options.columns, static_cast<int>(times.size()));
    // Rounds up, so that a part-filled last row gets its space: 11 frames in 6 columns need (11 +
    // 5) / 6 = 2 rows.
    const int rows = (static_cast<int>(times.size()) + columns - 1) / columns;
    const int thumbW = static_cast<int>(720 * thumbScale), thumbH = static_cast<int>(1280 * thumbScale);
    // Each cell is a 180 × 320 thumbnail with a strip of 22 below it for the caption. The 22 comes
    // back in the row offset below and has to change with it.
    platform::Canvas sheet(columns * thumbW, rows * (thumbH + 22));
    sheet.fill(platform::Path::rect({0, 0, sheet.size().width, sheet.size().height}), platform::Color::gray(0.12));

    for (std::size_t i = 0; i < times.size(); ++i) {
        const double t = times[i];
        const SceneState state = scene.stateAt(t);
        // Built anew for each frame, because gravity, and with it the camera's tilt, belongs to
        // the state at that time.
        const PinholeCamera camera(CameraIntrinsics{}, scene.cameraHeight, state.gravity, true);
        const auto picture = SceneRenderer::renderPicture(scene, state, camera);
        // Uses the same state and camera as the picture, which is what makes the joints fall on
        // the people drawn.
        const auto observations = SceneBodyPoseDetector::observe(state, camera);

        platform::Canvas frame(720, 1280);
        frame.drawImage(picture, {0, 0, 720, 1280});
        drawJoints(frame, observations);
        // Taken once the joints are on it and used for both the file and the thumbnail, so the two
        // agree.
        const auto drawn = frame.makeBitmap();
        char name[64];
        // Padded with zeros to six characters, 1.5 becoming 001.50, so that names sort by time up
        // to 999.99. Times that agree to two decimals share a name.
        std::snprintf(name, sizeof name, "frame_%06.2f.png", t);
        if (options.frames) drawn.writePNG(options.out / name);

        const double x = static_cast<double>(i % columns) * thumbW;
        // The division is between integers and drops the remainder. With 6 columns, frame 7 is in
        // column 1 of row 1, at (180, 342).
        const double y = static_cast<double>(i / columns) * (thumbH + 22);
        sheet.drawImage(drawn, {x, y, static_cast<double>(thumbW), static_cast<double>(thumbH)});
        char caption[32];
        std::snprintf(caption, sizeof caption, "t = %.2f s", t);
        sheet.drawText(platform::TextLayout(caption, platform::Font::system(12)), {x + 6, y + thumbH + 3},
                       platform::Color::white());
        const auto g = state.gravity;
        // The angle between gravity and the camera's z axis, less 90: gravity at right angles to
        // the axis reads 0, along +z it reads -90 and along -z +90. The clamp catches a quotient
        // that rounding has pushed past ±1, for which acos would give NaN.
        std::printf("t=%6.2f  people %zu  tilt %+5.1f deg  %s\n", t, state.people.size(),
                    std::acos(std::clamp(g.z / std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z), -1.0, 1.0)) * 180 / M_PI - 90,
                    verdicts(observations).c_str());
    }
    // Written with --no-frames too; that option leaves out the single frames only.
    sheet.makeBitmap().writePNG(options.out / "contact-sheet.png");
    std::printf("wrote %s\n", (options.out / "contact-sheet.png").c_str());
    return 0;
}

/*
 * Tests a gallery that shows interface screens from a catalogue in three ways: as still images, as
 * numbered recordings of frames, and in a window driven by keys. The picture tests render to PNG
 * files in a temporary folder, then compare whole files or load them again and probe single
 * pixels. Recordings take their time from a clock stepped per frame, so frame k stands for k / fps
 * seconds.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "apps/gallery/Catalogue.hpp"
#include "apps/gallery/Options.hpp"
#include "apps/gallery/Recorder.hpp"
#include "apps/gallery/WindowGallery.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/Button.hpp"
#include "tests/support/TemporaryFolder.hpp"

using namespace platform;
using ovrix::testing::TemporaryFolder;

namespace {

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

gallery::Entry entryNamed(const std::string& name) {
    for (auto& entry : gallery::catalogue()) {
        if (entry.name == name) return entry;
    }
    throw std::runtime_error("no entry " + name);
}

}  // namespace

TEST(GalleryOptions, ReadsModesAndRecordingsAndRefusesWhatItCannotUse) {
    auto parse = [](std::vector<std::string> a) { return gallery::Options::parse(a); };
    EXPECT_EQ(parse({}).stillsFolder, "gallery-out");
    EXPECT_EQ(parse({"out"}).stillsFolder, "out");
    EXPECT_FALSE(parse({"out"}).recording);

    const auto recording = parse({"--record", "r", "--seconds", "1.5", "--fps", "24", "--screen", "confetti", "--screen", "blur"});
    ASSERT_TRUE(recording.recording);
    EXPECT_EQ(recording.recording->folder, "r");
    // 1.5 s at 24 frames a second; --screen may repeat and its order is kept.
    EXPECT_EQ(recording.recording->frameCount(), 36);
    EXPECT_EQ(recording.screens, (std::vector<std::string>{"confetti", "blur"}));
    EXPECT_EQ(parse({"--record", "r"}).recording->frameCount(), 60);  // 2 s at 30 frames a second

    const auto window = parse({"--window", "--scale", "2"});
    EXPECT_TRUE(window.window);
    EXPECT_EQ(window.scale, 2);

    // Refused are a missing value, timing without --record, a rate that is zero or not a number,
    // trailing text after a number, a negative scale and an unknown option.
    for (const auto& bad : std::vector<std::vector<std::string>>{{"--record"},
                                                                 {"--seconds", "2"},
                                                                 {"--record", "r", "--fps", "0"},
                                                                 {"--record", "r", "--fps", "nan"},
                                                                 {"--record", "r", "--seconds", "2s"},
                                                                 {"--scale", "-1"},
                                                                 {"--bogus"}}) {
        EXPECT_THROW(parse(bad), std::invalid_argument) << bad.front();
    }
}

// The recorder steps a manual clock by 1 ÷ fps: the same frames on every run, and motion lands on
// known frames (the pager turns on its own at 1.5 s, for 0.35 s).
TEST(GalleryRecorder, RecordsTheSameFramesEveryTimeWithTheMotionOnKnownFrames) {
    TemporaryFolder first, second;
    const auto pages = entryNamed("page-turn");
    gallery::recordOffscreen(pages, {.folder = first.path(), .seconds = 2, .fps = 10}, 1);
    gallery::recordOffscreen(pages, {.folder = second.path(), .seconds = 2, .fps = 10}, 1);
    // At 10 frames a second the turn runs from 1.5 to 1.85 s: frame 14 lies before it, 15 at its
    // start, 16 within it and 19 after it.
    for (int k : {0, 14, 15, 16, 19}) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%04d.png", k);
        EXPECT_EQ(contents(first.path() / "page-turn" / name), contents(second.path() / "page-turn" / name)) << name;
    }
    // 2 s at 10 frames a second gives 20 frames, numbered 0 to 19, so a frame 20 would be one too
    // many.
    EXPECT_FALSE(std::filesystem::exists(first.path() / "page-turn" / "frame-0020.png"));

    auto frame = [&](int k) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%04d.png", k);
        return Bitmap::loadPNG(first.path() / "page-turn" / name);
    };
    // Red page at half opacity over blue, then the green one sliding in from the right.
    const Pixel red = frame(14).pixel(370, 400);
    EXPECT_GT(red.red, 100);
    const Bitmap turning = frame(16);
    // 0.1 s into the turn the left edge still shows the red page while the green one has already
    // reached the right edge; by frame 19 the red has left the left edge too.
    EXPECT_GT(turning.pixel(20, 400).red, 100);
    EXPECT_LT(turning.pixel(370, 400).red, 60);
    EXPECT_GT(turning.pixel(370, 400).green, 140);
    EXPECT_LT(frame(19).pixel(20, 400).red, 60);
}

namespace {
// A square that turns red when tapped.
struct TapToRed : View<TapToRed> {
    State<bool> red{false};
    AnyView body() const override {
        // The closure holds a copy of the state; copies share one value, so setting it there
        // changes what body reads the next time.
        return Button([red = red] { red.set(true); }, ColorView(*red ? Color::systemRed() : Color::white()));
    }
};
}  // namespace

TEST(GalleryRecorder, PlaysAnEntrysTouchesOnTheClockOfItsStillsAndRecordings) {
    TemporaryFolder folder;
    const gallery::Entry entry{.name = "tap",
                               .make = [] { return AnyView(TapToRed()); },
                               .size = {100, 100},
                               .safeArea = {},
                               .posterTime = 0.7,
                               .touches = {{.time = 0.45, .phase = PreviewTouch::Phase::began, .point = {50, 50}},
                                           {.time = 0.5, .phase = PreviewTouch::Phase::ended, .point = {50, 50}}}};
    // Frames fall every 0.1 s, so frame 4 at 0.4 s precedes the press at 0.45, and frame 5 at 0.5
    // s already shows the effect of the release. The still is taken at 0.7 s, after both touches.
    gallery::recordOffscreen(entry, {.folder = folder.path(), .seconds = 1, .fps = 10}, 1);
    auto redAt = [&](int k) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%04d.png", k);
        // Green tells the two apart, since white has a full red channel as well.
        return Bitmap::loadPNG(folder.path() / "tap" / name).pixel(50, 50).green < 100;
    };
    EXPECT_FALSE(redAt(4));
    EXPECT_TRUE(redAt(5));
    EXPECT_LT(Bitmap::loadPNG(gallery::renderStill(entry, folder.path(), 1)).pixel(50, 50).green, 100);
}

// Under SDL's dummy video driver: the keys walk through the screens, wrapping, and q quits.
TEST(GalleryWindow, KeysSwitchScreensAndQuit) {
    // SDL reads this when video starts, so it must be set before the gallery is constructed.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const auto entries = gallery::catalogue();
    gallery::WindowGallery gallery(entries, 0, 1);
    // Queues the key and runs the host's loop once, so its effect can be checked as soon as press
    // returns.
    auto press = [&](SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
        gallery.host().runOnce(0);
    };
    EXPECT_EQ(gallery.currentName(), entries[0].name);
    press(SDLK_RIGHT);
    EXPECT_EQ(gallery.currentName(), entries[1].name);
    // p steps back from the second screen to the first, and the left key then wraps to the last; n
    // wraps forward again.
    press(SDLK_p);
    press(SDLK_LEFT);
    EXPECT_EQ(gallery.currentName(), entries.back().name);
    press(SDLK_n);
    EXPECT_EQ(gallery.currentName(), entries[0].name);
    EXPECT_FALSE(gallery.quitAsked());
    press(SDLK_q);
    EXPECT_TRUE(gallery.quitAsked());
}

// A preview registered in both colour schemes is two entries; the dark one stands on black and
// resolves its named colours dark.
TEST(GalleryPreviews, ShowPreviewsInTheLightAndTheDarkAppearance) {
    TemporaryFolder folder;
    auto squareColour = [&](const std::string& name) {
        return Bitmap::loadPNG(gallery::renderStill(entryNamed(name), folder.path(), 1)).pixel(176, 428);
    };
    const Pixel light = squareColour("CloseButton_Previews");
    const Pixel dark = squareColour("CloseButton_Previews-dark");
    // 0.8 x 255 = 204, and for the dark red value 0x1B, 0.8 x 27 = 21.6; the tolerance of 2
    // absorbs rounding.
    EXPECT_NEAR(light.red, 204, 2);  // the framework's white (#FFFFFF) at 80 % over black
    EXPECT_NEAR(dark.red, 22, 2);    // its dark value (#1B1D21) at 80 % over black
    EXPECT_EQ(entryNamed("CloseButton_Previews-dark").colorScheme, ColorScheme::dark);
    EXPECT_EQ(entryNamed("CloseButton_Previews").colorScheme, ColorScheme::light);
}

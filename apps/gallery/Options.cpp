/*
 * Turns the command-line arguments into an Options value in a single pass, then checks the
 * combinations that depend on more than one option. Bad input ends in std::invalid_argument with a
 * message fit to print. Asking for help merely sets a flag, so a mistake elsewhere on the line
 * still throws.
 */
#include "Options.hpp"

#include <cmath>
#include <stdexcept>

namespace gallery {

// The defaults quoted here are plain text; the folder's, for one, is set in Options, and the two
// have to be changed together.
const char* const kUsage =
    "usage: gallery [options] [FOLDER]\n"
    "  FOLDER                 still PNG of every screen into FOLDER (default gallery-out)\n"
    "  --window               show the screens in a window: right/n next, left/p previous, q/Escape quits\n"
    "  --record DIR           PNG sequence per screen into DIR/<screen>/frame-NNNN.png on a manual clock\n"
    "                         (with --window: the frames the window draws, of the first screen shown)\n"
    "  --seconds S            length of a recording (default 2)\n"
    "  --fps F                frames per second of a recording (default 30)\n"
    "  --screen NAME          only this screen (repeatable; in a window: the one shown first)\n"
    "  --scale S              pixels per point (default 3 off screen, the display's in a window)\n"
    "  --list                 print the screens' names\n";

namespace {

double positiveNumber(const std::string& option, const std::string& text) {
    std::size_t used = 0;
    double value = 0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stod accepts a numeric prefix, so the count of used characters must match the length: "2x"
    // uses 1 of 2 and is refused. Text it cannot parse leaves the count at 0, and an empty text,
    // where 0 does match, fails because the value is still 0. "inf" parses but is not finite.
    if (used != text.size() || !std::isfinite(value) || !(value > 0)) {
        throw std::invalid_argument(option + " needs a positive number, not '" + text + "'");
    }
    return value;
}

}  // namespace

Options Options::parse(const std::vector<std::string>& arguments) {
    Options options;
    // Gathered apart from the options so that --fps may come before --record; it is copied over at
    // the end if a recording was asked for.
    Recording recording;
    bool recordingAsked = false;
    bool timingGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Takes the next argument whatever it looks like and moves the loop past it. So "--seconds
        // -1" reaches positiveNumber and gets its message, not the one for an unknown option.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) throw std::invalid_argument(a + " needs a value");
            return arguments[++i];
        };
        if (a == "--window") {
            options.window = true;
        } else if (a == "--list") {
            options.list = true;
        } else if (a == "--help" || a == "-h") {
            options.help = true;
        } else if (a == "--record") {
            recording.folder = value();
            recordingAsked = true;
        } else if (a == "--seconds") {
            recording.seconds = positiveNumber(a, value());
            timingGiven = true;
        } else if (a == "--fps") {
            recording.fps = positiveNumber(a, value());
            timingGiven = true;
        } else if (a == "--screen") {
            options.screens.push_back(value());
        } else if (a == "--scale") {
            options.scale = positiveNumber(a, value());
        } else if (!a.empty() && a[0] == '-') {
            throw std::invalid_argument("unknown option " + a);
        } else {
            // The last folder given wins.
            options.stillsFolder = a;
        }
    }
    if (timingGiven && !recordingAsked) throw std::invalid_argument("--seconds and --fps go with --record");
    if (recordingAsked) options.recording = recording;
    return options;
}

}  // namespace gallery

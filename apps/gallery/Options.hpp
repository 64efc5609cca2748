#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Recorder.hpp"

namespace gallery {

extern const char* const kUsage;

// What the command line asks for.
struct Options {
    std::filesystem::path stillsFolder = "gallery-out";
    bool window = false;
    bool list = false;
    bool help = false;
    std::optional<Recording> recording;
    std::vector<std::string> screens;  // names to show or record; empty: all
    double scale = 0;                  // 0: 3 off screen, the display's factor in a window

    // Throws std::invalid_argument with a message for the user.
    static Options parse(const std::vector<std::string>& arguments);
};

}  // namespace gallery

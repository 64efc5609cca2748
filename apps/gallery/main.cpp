// The gallery: the sample screens and the registered previews as still PNGs, PNG sequences on a
// manual clock, or in a window. `gallery --help` lists the options.
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "Catalogue.hpp"
#include "Options.hpp"
#include "Recorder.hpp"
#include "WindowGallery.hpp"

namespace {

// The chosen entries in the order asked, or every entry.
std::vector<gallery::Entry> chosen(const std::vector<gallery::Entry>& all, const std::vector<std::string>& names) {
    if (names.empty()) return all;
    std::vector<gallery::Entry> out;
    for (const auto& name : names) {
        bool found = false;
        for (const auto& entry : all) {
            if (entry.name != name) continue;
            out.push_back(entry);
            found = true;
        }
        if (!found) throw std::invalid_argument("no screen named '" + name + "' (see --list)");
    }
    return out;
}

int run(const gallery::Options& options) {
    const auto all = gallery::catalogue();
    if (options.list) {
        for (const auto& entry : all) std::printf("%s\n", entry.name.c_str());
        return 0;
    }
    const auto entries = chosen(all, options.screens);
    if (options.window) {
        // Every screen stays reachable with the keys; the first chosen one is shown first.
        std::size_t first = 0;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i].name == entries.front().name) first = i;
        }
        gallery::WindowGallery window(all, first, options.scale);
        if (options.recording) {
            window.record(*options.recording);
        } else {
            window.run();
        }
        return 0;
    }
    const double scale = options.scale > 0 ? options.scale : 3;
    for (const auto& entry : entries) {
        if (options.recording) {
            gallery::recordOffscreen(entry, *options.recording, scale);
        } else {
            std::printf("%s\n", gallery::renderStill(entry, options.stillsFolder, scale).c_str());
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const auto options = gallery::Options::parse(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            std::fputs(gallery::kUsage, stdout);
            return 0;
        }
        return run(options);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "gallery: %s\n%s", e.what(), gallery::kUsage);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gallery: %s\n", e.what());
        return 1;
    }
}

// Renders the sample screens to PNG files: gallery [output folder] (default "gallery-out").
#include <cstdio>
#include <filesystem>

#include "Screens.hpp"
#include "platform/ui/OffscreenHost.hpp"
#include "platform/ui/Preview.hpp"

int main(int argc, char** argv) {
    std::filesystem::path out = argc > 1 ? argv[1] : "gallery-out";
    std::filesystem::create_directories(out);
    auto session = std::make_shared<gallery::FakeSession>();
    session->frame = gallery::cameraPicture(0);
    session->overlay = gallery::skeletonOverlay(0);
    for (auto& sample : gallery::samples(session)) {
        // A phone-sized screen with the notch and home-indicator insets.
        platform::OffscreenHost host(sample.view, {390, 844}, 3, platform::EdgeInsets{47, 0, 34, 0});
        auto path = out / (sample.name + ".png");
        host.render().writePNG(path);
        std::printf("%s\n", path.c_str());
    }
    // Previews that modules registered with the shared registry.
    for (const auto& preview : platform::PreviewRegistry::shared().previews()) {
        platform::OffscreenHost host(preview.make(), preview.size, 3, preview.safeArea);
        auto path = out / (preview.name + ".png");
        host.render().writePNG(path);
        std::printf("%s\n", path.c_str());
    }
    return 0;
}

#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/View.hpp"

namespace platform {

// A design-time preview: a named view the gallery renders (a phone-sized screen by default), in the
// light appearance or the dark one (named colours resolve in it; the screen behind is white or black).
struct Preview {
    std::string name;
    std::function<AnyView()> make;
    Size size{390, 844};
    EdgeInsets safeArea{47, 0, 34, 0};
    ColorScheme colorScheme = ColorScheme::light;
};

// The previews a module registers (from an explicit registration function it exports, so that a
// static library's registrations are not dropped by the linker).
class PreviewRegistry {
public:
    static PreviewRegistry& shared();
    void add(Preview preview);
    // The preview as "<name>" in the light appearance and "<name>-dark" in the dark one.
    void addInBothColorSchemes(Preview preview);
    const std::vector<Preview>& previews() const { return previews_; }

private:
    std::vector<Preview> previews_;
};

}  // namespace platform

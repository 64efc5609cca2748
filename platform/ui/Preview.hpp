#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/functional/Closure.hpp"
#include "platform/ui/View.hpp"

namespace platform {

// A touch played on a preview `time` seconds after it is shown, at a point of its screen (a
// scripted drag): the gallery's stills and recordings play them on their clock.
struct PreviewTouch {
    enum class Phase { began, moved, ended };
    double time = 0;
    Phase phase = Phase::began;
    Point point;
};

// A design-time preview: a named view the gallery renders (a phone-sized screen by default), in the
// light appearance or the dark one (named colours resolve in it). It stands on `canvasColor`, by
// default the screen's colour (white, black in the dark): a view made to lie on a card is shown on
// the card's colour, one made to lie over the camera's picture on black. Its still is taken
// `posterTime` seconds after it is shown (once what it animates on appearing has settled).
struct Preview {
    std::string name;
    Closure<AnyView()> make;
    Size size{390, 844};
    EdgeInsets safeArea{47, 0, 34, 0};
    ColorScheme colorScheme = ColorScheme::light;
    double posterTime = 0;
    std::vector<PreviewTouch> touches{};
    std::optional<Color> canvasColor{};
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

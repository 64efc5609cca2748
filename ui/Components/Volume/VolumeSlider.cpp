#include "ui/Components/Volume/VolumeSlider.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/DragGesture.hpp"
#include "platform/ui/GeometryReader.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "ui/Components/Volume/VolumeSliderGeometry.hpp"
#include "ui/Components/Volume/VolumeTick.hpp"

namespace ovrix {

using namespace platform;

namespace {

// The host application's format of the label (its main bundle), the number put in without printf.
constexpr const char* kPercentageKey = "%lld%%";

AnyView thumb(const OvrixThemeConfiguration& theme, double diameter, std::int64_t percent, bool pressed) {
    AnyView label = Text(kPercentageKey, percent)
                        .foregroundColor(theme.textColor())
                        .font(theme.bodyFont().withWeight(FontWeight::medium));
    return Circle()
        .strokeBorder(theme.borderColor(), 2)
        .background(Circle().fill(theme.backgroundColor()))
        .overlay(label)
        .frame(diameter, diameter)
        .scaleEffect(pressed ? 1.1 : 1);
}

}  // namespace

VolumeSlider::VolumeSlider(std::shared_ptr<AudioPlayer> audioPlayer, double value, double lastCoordinateValue,
                           ClosedRange<double> sliderRange)
    : value(value), lastCoordinateValue(lastCoordinateValue), sliderRange(sliderRange), audioPlayer(std::move(audioPlayer)) {}

std::int64_t VolumeSlider::percentage(double value) {
    if (!std::isfinite(value)) return 0;
    // Far beyond any range in use, and well within what the integer holds.
    return std::llround(std::clamp(value * 100, -1e15, 1e15));
}

Animation VolumeSlider::animation() const {
    return *isActive ? Animation::spring() : Animation::spring(0.5, 0.5, 0.6);
}

AnyView VolumeSlider::body() const {
    const OvrixThemeConfiguration style = *theme;
    const ClosedRange<double> range = sliderRange;
    const double shown = *value;
    const bool pressed = *isActive;
    const Animation pressAnimation = animation();
    auto valueState = value;
    auto anchor = lastCoordinateValue;
    auto active = isActive;
    std::weak_ptr<AudioPlayer> player = audioPlayer.get();

    AnyView layers = GeometryReader([=](const GeometryProxy& proxy) -> AnyView {
        const VolumeSliderGeometry geometry(proxy.size, range);
        const double thumbOffset = geometry.thumbOffset(shown);
        const double corner = style.cardCornerRadius();

        auto drag = DragGesture(0, CoordinateSpace::local)
                        .updating(active,
                                  [anchor, thumbOffset](const DragGesture::Value&, bool& isActive) {
                                      // Anchored once, as the drag begins: the thumb then follows the finger.
                                      if (!isActive) anchor.set(thumbOffset);
                                      isActive = true;
                                  })
                        .onChanged([geometry, anchor, valueState, player](const DragGesture::Value& drag) {
                            const auto next = geometry.draggedValue(*anchor, drag.translation.width);
                            if (!next) return;
                            if (*next != *valueState) valueState.set(*next);
                            // Every change sends the finger's value, so the last one is where the system ends.
                            if (auto audio = player.lock()) audio->setVolume(static_cast<float>(*next));
                        });

        AnyView row = HStack({thumb(style, geometry.thumbDiameter, percentage(geometry.bounded(shown)), pressed)
                                  .offset(thumbOffset, 0),
                              Spacer()})
                          .animation(pressAnimation, pressed)
                          .gesture(drag);
        // A new value moves the thumb, its label and the fill at once, even inside a container that
        // animates every change (the alert card does): the thumb stays under the finger.
        return ZStack(Alignment::leading(),
                      {
                          RoundedRectangle(corner).foregroundColor(style.backgroundColor()).frame(std::nullopt, kTrackHeight),
                          RoundedRectangle(corner)
                              .foregroundColor(style.primaryColor())
                              .frame(geometry.fillWidth(thumbOffset), kTrackHeight),
                          VolumeTick().offset(geometry.tickOffset(), 0).padding(Edges::top, 2),
                          row,
                      })
            .animation(std::nullopt);
    });

    return layers.frame(std::nullopt, kHeight)
        .onReceive(audioPlayer->pub_volume(), [valueState, range](const float& volume) {
            if (!std::isfinite(volume)) return;
            const double next = range.clamped(static_cast<double>(volume));
            if (next != *valueState) valueState.set(next);
        });
}

AnyView VolumeSlider_Previews::previews() {
    return VStack({VolumeSlider(AudioPlayer::make()).padding()});
}

}  // namespace ovrix

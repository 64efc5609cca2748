#include "VolumeDragScreen.hpp"

#include <algorithm>
#include <memory>

#include "Screens.hpp"
#include "platform/av/SimulatedVolumeBackend.hpp"
#include "platform/av/SystemVolume.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/GeometryReader.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/Window.hpp"
#include "ui/Components/Blurs/BlurView.hpp"
#include "ui/Components/Card/OvrixCardAlert.hpp"
#include "ui/Components/Volume/VolumeCard.hpp"
#include "ui/Components/Volume/VolumeSlider.hpp"
#include "ui/Components/Volume/VolumeSliderGeometry.hpp"

using namespace platform;

namespace gallery {

namespace {

constexpr double kTouchAt = 0.6;
constexpr double kDragSeconds = 1.0;
constexpr double kLiftAt = 1.9;
constexpr int kMoves = 30;

// Sends one touch to the window showing `hosting`, at a point of the slider found there: `fraction`
// of the thumb's travel from its start (beyond 1: past the end).
void touchSlider(const std::weak_ptr<PlatformView>& hosting, Window::TouchPhase phase, double fraction) {
    auto view = std::dynamic_pointer_cast<HostingView>(hosting.lock());
    if (!view || !view->window()) return;
    Node* slider = view->host().findType<ovrix::VolumeSlider>();
    if (!slider) return;
    const Rect frame = slider->frame();
    const ovrix::VolumeSliderGeometry geometry(frame.size, {0, 1});
    const Point point{frame.minX() + fraction * geometry.maximumOffset + geometry.thumbDiameter / 2, frame.midY()};
    view->window()->sendTouch(phase, point);
}

struct VolumeDrag : View<VolumeDrag> {
    Environment<EmbeddingViewKey> hosting;
    State<bool> showAudio{true};
    std::shared_ptr<ovrix::AudioPlayer> player;

    explicit VolumeDrag(std::shared_ptr<ovrix::AudioPlayer> p) : player(std::move(p)) {}

    AnyView body() const override {
        auto presented = showAudio.binding();
        auto audio = player;
        AnyView camera = GeometryReader([picture = cameraPicture(0)](const GeometryProxy& p) {
                             return AnyView(Image(picture).resizable().scaledToFill().frame(p.size.width, p.size.height).clipped());
                         }).ignoresSafeArea();
        AnyView backdrop = ZStack({camera, ovrix::BlurView(BlurStyle::systemMaterialDark).ignoresSafeArea()});
        std::weak_ptr<PlatformView> view = *hosting;
        return ovrix::cardAlert(backdrop, presented, [presented, audio] { return AnyView(ovrix::VolumeCard(presented, audio)); },
                                nullptr)
            .onAppear([view] {
                DispatchQueue main = DispatchQueue::main();
                main.asyncAfter(kTouchAt, [view] { touchSlider(view, Window::TouchPhase::began, 0.2); });
                for (int k = 1; k <= kMoves; ++k) {
                    // Eased in and out, from 20 % to 10 % of the travel past the end.
                    const double t = static_cast<double>(k) / kMoves;
                    const double eased = t * t * (3 - 2 * t);
                    main.asyncAfter(kTouchAt + t * kDragSeconds,
                                    [view, eased] { touchSlider(view, Window::TouchPhase::moved, 0.2 + 0.9 * eased); });
                }
                main.asyncAfter(kLiftAt, [view] { touchSlider(view, Window::TouchPhase::ended, 1.1); });
            });
    }
};

}  // namespace

AnyView volumeDragScreen() {
    if (auto simulated = av::SystemVolume::shared().simulatedBackend()) simulated->apply(0.2f);
    return VolumeDrag(ovrix::AudioPlayer::make());
}

}  // namespace gallery

/*
 * Builds three gallery screens that put platform views and a view controller into the declarative
 * view tree: a confetti emitter, a page-curling pager and a pair of blur views. A representable
 * makes the wrapped object and later carries changes into it. The confetti runs by itself on its
 * layer's clock. The pager shares one page index with the buttons, a timer and the swipe callback:
 * the index flows down through updateViewController, and a finished swipe writes it back through
 * the coordinator.
 */
#include "BridgedScreens.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Screens.hpp"
#include "platform/combine/TimerPublisher.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/EmitterLayer.hpp"
#include "platform/ui/GeometryReader.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/PageViewController.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/ViewControllerRepresentable.hpp"
#include "platform/ui/ViewRepresentable.hpp"
#include "platform/ui/VisualEffectView.hpp"

using namespace platform;

namespace gallery {

namespace {

// --- Confetti ---------------------------------------------------------------------------------

constexpr double kSideFactor = 0.03;     // particle width ÷ the screen's shorter side
// The cell gets the inverse, 1 / 0.5 = 2, as its contentsScale, and the emitter's offset uses the
// constant directly, so changing it moves both together.
constexpr double kContentsScale = 0.5;
constexpr double kScaleRange = 1.0;
constexpr double kBurst = 1.0;           // seconds of births
constexpr double kBurstEvery = 6.0;

// A white shape `width` points wide at the screen's scale, then tinted flat (source-atop) with
// `color`, as the framework prepares a confetti image.
Bitmap particleImage(int shape, double width, Color color) {
    const double height = shape == 0 ? width / 2 : width;
    Canvas canvas = Canvas::ofSize({width, height}, Screen::main().scale());
    const Rect r{0, 0, width, height};
    Path path;
    switch (shape) {
        case 0: path = Path::rect(r); break;
        case 1: path = Path::ellipse(r); break;
        case 2:
            path.moveTo({width / 2, 0});
            path.addLineTo({width, height});
            path.addLineTo({0, height});
            path.closeSubpath();
            break;
        default:
            // Half a ring: the outer arc runs from 180 to 360 degrees and the inner one, at half
            // the radius, runs back. Drawn in the same direction, the joining line would cut
            // across the hole.
            path.addArc(r.center(), width / 2, Angle::degrees(180), Angle::degrees(360), false);
            path.addArc(r.center(), width / 4, Angle::degrees(360), Angle::degrees(180), true);
            path.closeSubpath();
            break;
    }
    canvas.fill(path, Color::white());
    // Source-atop paints just where the canvas already has coverage, so the full rectangle below
    // recolours the shape and keeps its smoothed edges.
    canvas.setBlendMode(BlendMode::sourceAtop);
    canvas.fill(Path::rect(r), color);
    return canvas.makeBitmap();
}

class ConfettiView : public PlatformView {
public:
    ConfettiView() : emitter_(std::make_shared<EmitterLayer>()) {
        isUserInteractionEnabled = false;
        const double width = std::min(Screen::main().bounds().width(), Screen::main().bounds().height()) * kSideFactor;
        const std::vector<Color> colors{Color::systemRed(), Color::systemYellow(), Color::systemBlue(), Color::systemGreen()};
        const int shapes = 4;
        std::vector<EmitterCell> cells;
        for (const Color& color : colors) {
            for (int shape = 0; shape < shapes; ++shape) {
                EmitterCell cell;
                // The total of 100 births a second is shared among 4 * 4 = 16 cells, 6.25 for
                // each, so another colour or shape would leave the sum unchanged.
                cell.birthRate = 100.0f / static_cast<float>(colors.size()) / static_cast<float>(shapes);
                cell.lifetime = 14;
                cell.velocity = 600;
                cell.velocityRange = 200;
                cell.spin = 4;
                cell.spinRange = 2;
                cell.contentsScale = 1 / kContentsScale;
                cell.scaleRange = kScaleRange;
                cell.scaleSpeed = -0.05;
                cell.emissionLongitude = std::numbers::pi;
                cell.emissionRange = std::numbers::pi / 2;
                cell.contents = particleImage(shape, width, color);
                cell.color = color;
                cells.push_back(std::move(cell));
            }
        }
        emitter_->emitterShape = EmitterShape::line;
        emitter_->setEmitterCells(std::move(cells));
        // On a screen whose shorter side is 390 points the width is 11.7, which gives 11.7 * (0.5
        // + 1.0) = 17.55 points; layoutSubviews raises the emitting line by this much above the
        // top edge.
        offset_ = width * (kContentsScale + kScaleRange);
        layer().addSublayer(emitter_);
    }

    // True even between bursts, when the emitter's lifetime is zero: particles already born are
    // still falling, and prepareForRender has to notice when the next burst is due.
    bool isAnimating() const override { return true; }

protected:
    // A burst of kBurst seconds every kBurstEvery seconds; between bursts the particles fall on.
    void prepareForRender() override {
        // The phase is worked out from the layer's own time, so no timer or start date is kept: at
        // 12.4 s the remainder is 0.4 and particles are born, at 13.2 s it is 1.2 and births have
        // stopped.
        const bool releasing = std::fmod(emitter_->localTime(), kBurstEvery) < kBurst;
        // The layer's lifetime doubles as the record of the current phase, so the setter is called
        // on a change of phase and not on each frame.
        if (releasing != (emitter_->lifetime() > 0)) emitter_->setLifetime(releasing ? 1 : 0);
    }

    void layoutSubviews() override {
        const Rect b = bounds();
        emitter_->setFrame(b);
        emitter_->emitterPosition = {b.width() / 2, -offset_};
        emitter_->emitterSize = {b.width(), 0};
    }

private:
    std::shared_ptr<EmitterLayer> emitter_;
    double offset_ = 0;
};

struct Confetti : ViewRepresentable<Confetti, ConfettiView> {
    std::shared_ptr<ConfettiView> makeView(Context&) const { return std::make_shared<ConfettiView>(); }
    void updateView(ConfettiView&, Context&) const {}
};

// --- Pages ------------------------------------------------------------------------------------

const std::vector<Color> kPageColors{Color::systemRed(), Color::systemGreen(), Color::systemBlue()};

AnyView demoPage(Color color, Binding<int> current) {
    // Makes the action for one button. The binding is captured by value because the action
    // outlives this call. The new index is written unchecked: Previous on the first page writes
    // -1, which updateViewController then ignores.
    auto step = [current](int by) { return [current, by] { current.set(current.get() + by); }; };
    return ZStack({ColorView(color.opacity(0.5)).ignoresSafeArea(),
                   // White on the labels: the default button style paints over a colour set around it.
                   HStack({Button(step(-1), Text::verbatim("Previous Page").foregroundColor(Color::white())),
                           Button(step(1), Text::verbatim("Next Page").foregroundColor(Color::white()))})})
        .ignoresSafeArea();
}

struct PagesCoordinator : PageViewControllerDataSource, PageViewControllerDelegate {
    std::vector<std::shared_ptr<ViewController>> pages;
    std::optional<Binding<int>> current;

    long indexOf(const ViewController& page) const {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (pages[i].get() == &page) return static_cast<long>(i);
        }
        return -1;
    }
    // Gives nullptr past either end and for an unknown page, so swiping stops at the first and
    // last page, unlike the timer, which wraps. With three pages, index 2 and a step of 1 give 3,
    // hence nullptr.
    std::shared_ptr<ViewController> neighbour(ViewController& page, int by) {
        const long i = indexOf(page);
        if (i < 0) return nullptr;
        const long j = i + by;
        return j < 0 || j >= static_cast<long>(pages.size()) ? nullptr : pages[static_cast<std::size_t>(j)];
    }
    std::shared_ptr<ViewController> viewControllerBefore(PageViewController&, ViewController& p) override { return neighbour(p, -1); }
    std::shared_ptr<ViewController> viewControllerAfter(PageViewController&, ViewController& p) override { return neighbour(p, 1); }
    // A swipe that turned the page moves the index with it.
    void didFinishAnimating(PageViewController& pager, bool, const std::vector<std::shared_ptr<ViewController>>&,
                            bool completed) override {
        // An abandoned swipe arrives with completed false and leaves the index alone. After a
        // completed one the front controller already is the target, so the update that follows
        // returns without turning the page again.
        if (completed && current && !pager.viewControllers().empty()) current->set(static_cast<int>(indexOf(*pager.viewControllers().front())));
    }
};

struct Pages : ViewControllerRepresentable<Pages, PageViewController, PagesCoordinator> {
    Binding<int> current;
    explicit Pages(Binding<int> current) : current(std::move(current)) {}

    std::shared_ptr<PageViewController> makeViewController(Context& context) const {
        auto& coordinator = *context.coordinator;
        // The page controllers are created here once and kept by the coordinator, because indexOf
        // and updateViewController recognise a page by its address; rebuilding them on update
        // would break both.
        for (const Color& color : kPageColors) coordinator.pages.push_back(std::make_shared<HostingController>(demoPage(color, current)));
        auto pager = std::make_shared<PageViewController>(PageTransitionStyle::pageCurl);
        pager->dataSource = context.coordinator;
        pager->delegate = context.coordinator;
        pager->setViewControllers({coordinator.pages.front()}, PageNavigationDirection::forward, false);
        return pager;
    }

    // Indices outside the pages leave the page on screen.
    void updateViewController(PageViewController& pager, Context& context) const {
        auto& coordinator = *context.coordinator;
        // Refreshed ahead of the early returns below, so that a later swipe writes through the
        // latest binding even when this update turns no page.
        coordinator.current = current;
        const int target = current.get();
        if (target < 0 || target >= static_cast<int>(coordinator.pages.size())) return;
        const auto& page = coordinator.pages[static_cast<std::size_t>(target)];
        if (pager.viewControllers().empty() || pager.viewControllers().front() == page) return;
        // The direction follows the indices, not the way the index was reached: from page 0 to 1
        // the pager turns forward, but the timer's wrap from 2 to 0 turns in reverse.
        const bool forward = target > coordinator.indexOf(*pager.viewControllers().front());
        pager.setViewControllers({page}, forward ? PageNavigationDirection::forward : PageNavigationDirection::reverse, true);
    }
};

struct PageTurnScreen : View<PageTurnScreen> {
    State<int> page{0};

    AnyView body() const override {
        return ZStack({ColorView(Color::systemBlue()).ignoresSafeArea(), Pages(page.binding()).ignoresSafeArea()})
            .onReceive(AnyPublisher<Date>(TimerPublisher(1.5).autoconnect()), [page = page](const Date&) {
                // Counts on from wherever a button or swipe left the index; with three pages, 2
                // becomes (2 + 1) % 3 = 0.
                page.set((page.get() + 1) % static_cast<int>(kPageColors.size()));
            });
    }
};

// --- Blur -------------------------------------------------------------------------------------

struct BlurPanel : ViewRepresentable<BlurPanel, VisualEffectView> {
    BlurStyle style;
    explicit BlurPanel(BlurStyle style) : style(style) {}
    std::shared_ptr<VisualEffectView> makeView(Context&) const { return std::make_shared<VisualEffectView>(BlurEffect{style}); }
    // Assigns the effect again so that a changed style reaches the view that already exists.
    void updateView(VisualEffectView& view, Context&) const { view.effect = BlurEffect{style}; }
};

AnyView blurPanel(BlurStyle style, const std::string& caption, Color ink) {
    return ZStack({BlurPanel(style), Text::verbatim(caption).font(Font::headline()).foregroundColor(ink)});
}

}  // namespace

AnyView confettiScreen() {
    return ZStack({ColorView(Color::white()).ignoresSafeArea(),
                   Text::verbatim("Capture complete").font(Font::title().bold()),
                   Confetti().ignoresSafeArea()});
}

AnyView pageTurnScreen() { return PageTurnScreen(); }

AnyView blurScreen() {
    // The picture is fetched once and captured, so a new layout size scales and crops the same
    // picture again.
    AnyView picture = GeometryReader([picture = cameraPicture(0)](const GeometryProxy& p) {
        return AnyView(Image(picture).resizable().scaledToFill().frame(p.size.width, p.size.height).clipped());
    }).ignoresSafeArea();
    AnyView panels = VStack(0.0, {Spacer(),
                                  HStack(0.0, {blurPanel(BlurStyle::systemMaterialDark, "Dark material", Color::white()),
                                               blurPanel(BlurStyle::systemMaterialLight, "Light material", Color::black())})
                                      .frame(std::nullopt, 260.0)})
                         .ignoresSafeArea();
    // The order matters: the panels come last because a blur view works on what lies behind it,
    // here the picture.
    return ZStack({ColorView(Color::black()).ignoresSafeArea(), picture, panels});
}

}  // namespace gallery

/*
 * Builds a stacked camera screen whose only changing input is the session's current frame. The
 * body reads that frame while assembling the layers, so a newly published frame reaches the screen
 * through another evaluation of the body. The other layers are built from constants, and the
 * button's action does nothing.
 */
#include "bench/ui/CameraPage.hpp"

#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/ObservedObject.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"

using namespace platform;

namespace bench {

namespace {

// Slanted stripes across the rectangle, every `period` points.
struct Stripes : Shape<Stripes> {
    // Must be above zero, since the loop in path advances by it and would otherwise never end.
    double period = 12;
    Path path(const Rect& rect) const override {
        Path p;
        const double h = rect.height();
        // Starts one height left of the edge because each stripe leans right by its height. At 260
        // × 14 the first x is -14, which puts that stripe's top edge at 0 to 6; starting at 0
        // would leave the upper left corner bare.
        for (double x = -h; x < rect.width(); x += period) {
            p.addLines({{x, h}, {x + h, 0}, {x + h + period / 2, 0}, {x + period / 2, h}});
            p.closeSubpath();
        }
        return p;
    }
};

struct CameraPage : View<CameraPage> {
    ObservedObject<gallery::FakeSession> session;
    explicit CameraPage(std::shared_ptr<gallery::FakeSession> s) : session(std::move(s)) {}

    AnyView body() const override {
        // Filling can overflow the frame, so the clip has to come after it.
        AnyView picture = Image(session->frame.get()).resizable().scaledToFill().frame(390, 844).clipped().ignoresSafeArea();
        // The group confines the erasing to the veil; without it the cut-out would also erase the
        // picture beneath.
        AnyView veil = ZStack({Rectangle().fill(Color::black().opacity(0.55)),
                               RoundedRectangle(28, CornerStyle::continuous).fill(Color::black()).frame(300, 520)
                                   .blendMode(BlendMode::destinationOut)})
                           .compositingGroup()
                           .ignoresSafeArea();
        AnyView viewfinder = ZStack({Rectangle().fill(Color::white()).frame(44, 3), Rectangle().fill(Color::white()).frame(3, 44)})
                                 .opacity(0.8);
        AnyView levelBar = ZStack({Rectangle().fill(Color::black()), Stripes().fill(Color::systemYellow())})
                               .frame(260, 14)
                               .mask(Capsule());
        // Padding before the background makes room inside the card; the last padding keeps it off
        // the screen edges.
        AnyView card = VStack(12.0, {Text::verbatim("Step back").font(Font::headline()),
                                     Text::verbatim("Move back until your whole body fits inside the frame.")
                                         .font(Font::callout())
                                         .multilineTextAlignment(TextAlignment::center),
                                     Button([] {}, Text::verbatim("Continue")
                                                       .font(Font::body().bold())
                                                       .foregroundColor(Color::white())
                                                       .frame(FlexFrame{.maxWidth = infinity})
                                                       .padding(Edges::vertical, 16)
                                                       .background(RoundedRectangle(14).fill(Color::systemBlue())))})
                           .padding(20)
                           .background(RoundedRectangle(20).fill(Color::white()))
                           .overlay(RoundedRectangle(20).strokeBorder(Color::systemGray(), 1))
                           .padding(16);
        // Listed back to front. The spacer pushes the bar and card apart.
        return ZStack({ColorView(Color::black()).ignoresSafeArea(), picture, veil, viewfinder,
                       VStack({levelBar.padding(Edges::top, 24), Spacer(), card})});
    }
};

}  // namespace

AnyView cameraPage(std::shared_ptr<gallery::FakeSession> session) { return CameraPage(std::move(session)); }

}  // namespace bench

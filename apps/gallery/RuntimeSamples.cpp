/*
 * Builds three gallery screens that exercise text, perspective turns and sliders. The text screen
 * holds no state, while the other two get their changing parts from Spinner and SliderDemo, views
 * whose State values feed their body. A slider writes to the state through a binding, and the body
 * computes the pie and the labels from that same state, so they follow the slider without being
 * told.
 */
#include "RuntimeSamples.hpp"

#include <cmath>

#include "Screens.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Transaction.hpp"

using namespace platform;

namespace gallery {

namespace {

const Color kInk = Color::rgb8(28, 28, 30);
const Color kCaption = Color::systemGray();
const Color kAccent = Color::rgb8(88, 86, 214);

AnyView heading(const char* text) {
    return Text::verbatim(text).font(Font::headline()).foregroundColor(kInk).frame(FlexFrame{.maxWidth = infinity, .alignment = Alignment::leading()});
}

AnyView caption(const char* text) { return Text::verbatim(text).font(Font::caption()).foregroundColor(kCaption); }

AnyView upperCased(const char* text, const char* locale) {
    return VStack(2.0, {Text::verbatim(text).textCase(TextCase::uppercase).font(Font::headline()).foregroundColor(kInk).environment<LocaleKey>(Locale(locale)),
                        caption(locale)});
}

// A card with a figure standing in it: what the turning illustrations show.
AnyView figureCard(double width, double height) {
    // The parts scale with the card: at 140 by 200 a unit is about 23.3, which gives a head 28
    // across and a body about 37 by 64.
    double unit = width / 6;
    AnyView figure = VStack(unit * 0.2, {Circle().fill(Color::white()).frame(unit * 1.2, unit * 1.2),
                                         Capsule().fill(Color::white()).frame(unit * 1.6, height * 0.32),
                                         HStack(unit * 0.3, {Capsule().fill(Color::white()).frame(unit * 0.6, height * 0.25),
                                                             Capsule().fill(Color::white()).frame(unit * 0.6, height * 0.25)})});
    return ZStack({RoundedRectangle(width / 8).fill(LinearGradient{Gradient(std::vector<Color>{kAccent, Color::systemTeal()}),
                                                                    UnitPoint::topLeading(), UnitPoint::bottomTrailing()}),
                   figure})
        .frame(width, height);
}

struct Spinner : View<Spinner> {
    State<double> angle{0};
    AnyView body() const override {
        auto turn = angle;
        // The change from 0 to 180 on appearing is what starts the motion; the repeat then turns
        // the card back and forth with no further change of state. The closure takes a copy of the
        // state and not a pointer to this view, so it doesn't rely on the view value staying
        // alive.
        return figureCard(140, 200)
            .padding()
            .rotation3DEffect(Angle::degrees(*angle), {0, 1, 0})
            .animation(Animation::easeInOut(4).repeatForever(true), *angle)
            .onAppear([turn] { withAnimation([&] { turn.set(180); }); });
    }
};

struct SliderDemo : View<SliderDemo> {
    State<double> progress{0.3};
    State<double> steps{4};
    AnyView body() const override {
        double p = *progress;
        // A circle can only be trimmed within 0 to 1, so the arc uses the clamped value, while the
        // label rounds the value as it is: 0.3 gives 30%.
        double fraction = std::clamp(p, 0.0, 1.0);
        // The quarter turn back starts the arc at the top instead of at the right. The padding of
        // 8 is half the line width, so the stroke, which is centred on its path, stays within the
        // 160 point square.
        AnyView pie = ZStack({Circle().fill(kAccent.opacity(0.15)),
                              Circle().trim(0, fraction).stroke(kAccent, StrokeStyle{.lineWidth = 16}).rotationEffect(Angle::degrees(-90)).padding(8),
                              Text("%lld%%", std::llround(p * 100)).font(Font::title().bold()).foregroundColor(kInk)})
                          .frame(160, 160);
        return VStack(24.0, {
            heading("Slider"),
            Slider(progress.binding()),
            pie,
            heading("In steps of 1, from 0 to 10"),
            Slider(steps.binding(), {0, 10}, 1.0),
            Text::verbatim(std::to_string(static_cast<int>(*steps))).font(Font::title2()).foregroundColor(kInk),
            Spacer(),
        })
            .padding(24);
    }
};

}  // namespace

AnyView textScreen() {
    // Both boxes allow 130 points: one text has dots between its parts, the other is a single long
    // word that has to be split between letters.
    AnyView wrapped = HStack(16.0, {Text::verbatim("DetectionError.Text.MoveClose").font(Font::body()).foregroundColor(kInk)
                                        .frame(FlexFrame{.maxWidth = 130, .alignment = Alignment::leading()})
                                        .padding(8)
                                        .overlay(RoundedRectangle(8).stroke(kCaption, 1)),
                                    Text::verbatim("Donaudampfschifffahrtsgesellschaftskapit\u00E4n").font(Font::body()).foregroundColor(kInk)
                                        .frame(FlexFrame{.maxWidth = 130, .alignment = Alignment::leading()})
                                        .padding(8)
                                        .overlay(RoundedRectangle(8).stroke(kCaption, 1))});
    // The same word under two locales shows the difference: Turkish gives istanbul a dotted
    // capital I, and Greek drops the accent. The picture's 60 by 106 frame nearly matches the
    // proportions of its 720 by 1280 pixels, so fitting it leaves next to no margin.
    return VStack(18.0, {
        Text::verbatim("Text").font(Font::largeTitle().bold()).foregroundColor(kInk),
        heading("Upper case by locale"),
        HStack(18.0, {upperCased("Stra\u00DFe", "de"), upperCased("istanbul", "tr"), upperCased("istanbul", "en")}),
        HStack(18.0, {upperCased("\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1", "el"),
                      upperCased("\u03C4\u03C3\u03AC\u03B9", "el"), upperCased("\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1", "en")}),
        heading("A whole number in a format"),
        HStack(18.0, {Text("%lld%%", 0), Text("%lld%%", 75), Text("%lld%%", 100)}).font(Font::title2()).foregroundColor(kInk),
        heading("Long words wrap without hyphens"),
        wrapped,
        heading("A labelled picture"),
        Image(cameraPicture(0)).resizable().scaledToFit().frame(60, 106).cornerRadius(8).accessibilityLabel("Raw Camera feed"),
        Spacer(),
    })
        .padding(24);
}

AnyView turnScreen() {
    auto turned = [](double degrees) {
        return VStack(6.0, {figureCard(60, 86).rotation3DEffect(Angle::degrees(degrees), {0, 1, 0}),
                            caption((std::to_string(static_cast<int>(degrees)) + "\u00B0").c_str())});
    };
    // Of the fixed angles, -50 turns the other way, and 150 is past edge-on at 90, so that card is
    // seen from behind.
    return VStack(20.0, {
        Text::verbatim("Turn").font(Font::largeTitle().bold()).foregroundColor(kInk),
        HStack(16.0, {turned(0), turned(35), turned(70), turned(-50), turned(150)}),
        Spinner(),
        caption("Perspective 1: the eye as far in front as the view's larger side"),
        Spacer(),
    })
        .padding(24);
}

AnyView sliderScreen() { return SliderDemo(); }

}  // namespace gallery

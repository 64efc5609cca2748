/*
 * Layers the session's two picture streams with the theme's colours and decides when each stream
 * gets a view. The streams are used twice: whole, by the bridged picture views, and reduced to a
 * has-a-picture flag that drives this view's state. A flag change evaluates `body` again and
 * inserts or removes the matching layer.
 */
#include "ui/Components/Camera/CameraPreview.hpp"

#include "platform/ui/AnyTransition.hpp"
#include "platform/ui/GeometryReader.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "ui/Components/Camera/CameraFrame.hpp"

namespace ovrix {

using namespace platform;

namespace {

using Pictures = AnyPublisher<std::optional<Bitmap>>;

// Both pictures are given the same size from the same geometry, which keeps the overlay aligned
// with the camera picture under it.
AnyView picture(const Pictures& pictures, const char* label, const Size& size) {
    return CameraFrame(pictures).accessibilityLabel(Text(label)).frame(size.width, size.height);
}

// Whether a picture has come yet: a change once, not one per picture.
AnyPublisher<bool> presence(const Pictures& pictures) {
    // For the sequence nothing, picture, picture, nothing this gives false, true, false: the
    // second picture is dropped as a duplicate.
    return pictures.map([](const std::optional<Bitmap>& p) { return p.has_value(); }).removeDuplicates();
}

}  // namespace

// The flags start from what the session holds now, so pictures already there show at the first
// evaluation. They read the member `session`, since `s` has been moved from; `session` must
// therefore stay declared before them.
CameraPreview::CameraPreview(std::shared_ptr<CaptureSession> s)
    : session(std::move(s)),
      hasRawFrame(session->rawFrame.get().has_value()),
      hasPreviewFrame(session->previewFrame.get().has_value()) {}

AnyView CameraPreview::body() const {
    const Pictures rawFrames = session->pub_rawFrame();
    const Pictures previewFrames = session->pub_previewFrame();
    // The flags are read here and captured by value, so the geometry closure works with the values
    // of this evaluation.
    const bool showsRaw = *hasRawFrame;
    const bool showsPreview = *hasPreviewFrame;
    const Color overlay = theme->overlayColor();
    AnyView layers = GeometryReader([=](const GeometryProxy& geometry) {
        return AnyView(ZStack({
            If(showsRaw, picture(rawFrames, "Raw Camera feed", geometry.size)),
            ColorView(overlay).ignoresSafeArea(),
            If(showsPreview, picture(previewFrames, "Camera feed", geometry.size).transition(AnyTransition::opacity())),
        }));
    });
    // Skips a value the flag already holds, such as the one seeded in the constructor, so it
    // causes no state write.
    auto follow = [](State<bool> flag) {
        return [flag](const bool& has) {
            if (*flag != has) flag.set(has);
        };
    };
    return ZStack({ColorView(theme->backgroundColor()).edgesIgnoringSafeArea(Edges::all),
                   layers.edgesIgnoringSafeArea(Edges::all)})
        .onReceive(presence(rawFrames), follow(hasRawFrame))
        .onReceive(presence(previewFrames), follow(hasPreviewFrame));
}

AnyView CameraPreview_Previews::previews() {
    return CameraPreview(CaptureSession::make(CaptureSessionConfiguration(std::nullopt)));
}

}  // namespace ovrix

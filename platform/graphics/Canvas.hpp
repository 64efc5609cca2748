#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/AffineTransform.hpp"
#include "platform/graphics/Bitmap.hpp"
#include "platform/graphics/BlendMode.hpp"
#include "platform/graphics/Gradient.hpp"
#include "platform/graphics/Path.hpp"
#include "platform/graphics/ProjectiveTransform.hpp"
#include "platform/graphics/Resampling.hpp"
#include "platform/graphics/StrokeStyle.hpp"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace platform {

struct PixelPlane;
class TextLayout;

// A blurred copy of what is drawn, under it. Radius and offset are in points and are not affected by
// the transform; the blur's standard deviation is half the radius.
struct Shadow {
    Color color = Color::black().opacity(0.33);
    double radius = 0;
    Size offset;
};

// Draws into a transparent ARGB32 image of a fixed pixel size. User space is in points with the origin
// at the top-left and y down (one point = `scale` pixels).
//
// Calls with NaN or infinite geometry (points, rectangles, transforms, widths, dashes, opacities) are
// refused: they draw nothing and leave the canvas as it was, and `refusedCalls()` counts them. A
// transform that squashes the plane (scale 0) is accepted and draws nothing until the state is restored.
// A canvas is used from one thread at a time.
//
// An opaque picture drawn over every pixel (normal blend, no shadow, not in a layer, axis-aligned,
// within a clip holding the canvas) is held back, with fills of a colour over all of it that follow:
// a blur of the whole canvas then works from the picture's own pixels at its reduced size
// (BlockMeans) and sets every pixel once, and what it hides is never drawn. Anything else that draws
// or reads the pixels (makeBitmap, another canvas compositing this one) draws what was held first,
// exactly as it would have been drawn.
class OVRIX_API Canvas {
public:
    // Throws TypedError<GraphicsError>::invalidSize for negative or oversized dimensions or a bad scale.
    Canvas(int pixelWidth, int pixelHeight, double scale = 1);
    // A canvas covering `size` points at `scale` (pixel sizes rounded up).
    static Canvas ofSize(Size size, double scale = 1);
    Canvas(Canvas&&) noexcept;
    Canvas& operator=(Canvas&&) noexcept;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas();

    int pixelWidth() const;
    int pixelHeight() const;
    double scale() const;
    Size size() const;

    // Graphics state: transform, clip, shadow and blend mode.
    void save();
    void restore();  // an unmatched restore is refused
    void translate(double x, double y);
    void scaleBy(double sx, double sy);
    void rotate(Angle angle);
    void concatenate(const AffineTransform& transform);
    // User space → pixels with the origin at the bottom-left and y up, as the phone platform reports
    // a context's transform: concatenating its inverse leaves a bottom-left, y-up pixel space.
    AffineTransform currentTransform() const;
    // User space → pixels with the origin at the top-left and y down.
    AffineTransform transformToPixels() const;
    void setShadow(std::optional<Shadow> shadow);
    void setBlendMode(BlendMode mode);
    // Intersects the clip with the path's interior.
    void clip(const Path& path, FillRule rule = FillRule::nonZero);

    void fill(const Path& path, const Paint& paint, FillRule rule = FillRule::nonZero);
    void stroke(const Path& path, const Paint& paint, const StrokeStyle& style = {});
    // The image's pixels scaled into `rect` (in user space) by the content mode.
    void drawImage(const Bitmap& image, const Rect& rect, ImageFilter filter = ImageFilter::bilinear,
                   ContentMode mode = ContentMode::stretch, double opacity = 1);
    // The image's pixels scaled into `rect` (in user space) and painted with no outline of their own:
    // the image's edges fade out over one of its pixels as the filter reaches past them. Meant for
    // small pictures drawn turned (particles): no coverage mask is made, several times cheaper than
    // drawImage under a rotation. Under another blend mode than normal it is drawImage.
    void drawSprite(const Bitmap& image, const Rect& rect, ImageFilter filter = ImageFilter::bilinear);
    // The image used as an alpha mask, painted with `paint` (a template image tinted).
    void drawTemplateImage(const Bitmap& image, const Rect& rect, const Paint& paint,
                           ImageFilter filter = ImageFilter::bilinear);
    // Text with its layout box's top-left at `origin`.
    void drawText(const TextLayout& text, Point origin, const Paint& paint);

    // Drawing until the matching end goes into an offscreen layer, which is then composited with
    // `opacity` and `mode` (and the current shadow). Inside, the shadow is off and the blend mode normal,
    // so a destination-out shape erases only what the layer itself holds.
    // The layer covers the clip; `pixelBounds` (top-left pixels, widened to whole pixels), when given,
    // narrows it to where its drawing can reach, so it costs what it holds. Drawing outside is lost;
    // the shadow of what it holds is not.
    void beginTransparencyLayer(double opacity = 1, BlendMode mode = BlendMode::normal,
                                const std::optional<Rect>& pixelBounds = std::nullopt);
    void endTransparencyLayer();
    // Composites another canvas's pixels, its top-left pixel at (`pixelX`, `pixelY`) of this one, as a
    // transparency layer holding them would be: with `opacity` and `mode`, within the clip and
    // `pixelBounds` (widened to whole pixels) when given.
    void drawLayer(const Canvas& picture, int pixelX, int pixelY, double opacity = 1, BlendMode mode = BlendMode::normal,
                   const std::optional<Rect>& pixelBounds = std::nullopt);
    // Draws `content` and keeps it only where `mask` draws (by the mask's alpha). `pixelBounds` as for
    // a layer: where both can draw.
    void drawMasked(const std::function<void(Canvas&)>& content, const std::function<void(Canvas&)>& mask,
                    const std::optional<Rect>& pixelBounds = std::nullopt);
    // Draws `content` seen through `projection` (from the current space to itself). An affine
    // projection is drawn exactly; otherwise the content is drawn flat, within `bounds`, at the
    // device's resolution (up to twice that where the projection magnifies), and each device pixel
    // the clip lets through is taken back to that picture and sampled there (ProjectiveResampler):
    // exact up to bilinear sampling. What lies behind the eye (or would be magnified more than 16
    // times) is not drawn; a picture seen edge-on draws nothing.
    void drawProjected(const std::function<void(Canvas&)>& content, const ProjectiveTransform& projection,
                       const Rect& bounds);
    // The resolution (pixels a point) drawProjected draws the flat picture of `bounds` at, here and
    // now: the device's, finer (up to twice) where the projection magnifies. 0 when nothing would be
    // drawn (an affine projection, nothing in front of the eye or in the clip, edge-on).
    double projectedPictureScale(const ProjectiveTransform& projection, const Rect& bounds) const;
    // drawProjected from a flat picture drawn beforehand: `flat` holds `bounds` (its top-left pixel
    // at the rectangle's top-left) at its own scale. Only for a projection that is not affine.
    void drawProjectedPicture(const Canvas& flat, const ProjectiveTransform& projection, const Rect& bounds);
    // What drawProjectedPicture draws, over every pixel of this canvas the projection reaches
    // (whatever the clip), into `projected` (its pixels reused when they have the size), kept to be
    // drawn again (drawProjectedPixels) while the projection into this canvas's pixels (`toPixels`)
    // stays the same. Emptied when nothing would be drawn. Resampling::inMotion for a picture that
    // turns: within a twentieth of a pixel of what drawProjectedPicture draws, for less.
    struct ProjectedPixels {
        std::unique_ptr<Canvas> pixels;  // its pixel (0, 0) is this canvas's (x, y)
        // What `pixels` draws into, kept as the size changes with each moment of a turn, with room
        // for as many pixels as the flat picture has: a buffer made anew as a turn magnifies the
        // picture faults all its pages in at once (milliseconds in a frame); this one's come in as
        // they are first drawn.
        std::unique_ptr<std::uint8_t[]> memory;
        std::size_t capacity = 0;
        int x = 0, y = 0;
        ProjectiveTransform toPixels;
        Resampling resampling = Resampling::atRest;
    };
    void projectPicture(const Canvas& flat, const ProjectiveTransform& projection, const Rect& bounds,
                        ProjectedPixels& projected, Resampling resampling = Resampling::atRest) const;
    // The projection from the current space to this canvas's pixels `projection` makes.
    ProjectiveTransform projectionToPixels(const ProjectiveTransform& projection) const;
    void drawProjectedPixels(const ProjectedPixels& projected);
    // Composites another canvas's pixels mapped onto this one's by `pictureToPixels` (its pixels to
    // this canvas's top-left pixels), with `opacity` and `mode`, within the clip: filtered
    // bilinearly, and through a box filter where it shrinks the picture below three quarters (no
    // aliasing however small). A mapping without inverse draws nothing.
    void drawPicture(const Canvas& picture, const AffineTransform& pictureToPixels, double opacity = 1,
                     BlendMode mode = BlendMode::normal);
    // Blurs what has been drawn in the rectangle's pixel bounds (for a backdrop blur); the clip does not
    // apply. `radius` is in points; sigma = radius / 2. Wide blurs are computed at a reduced resolution.
    // With a `tint`, the rectangle is then filled with it (as fill() does): over whole pixels inside
    // the clip, with a normal blend and no shadow, in the blur's own pass (within a level of filling).
    void blur(const Rect& rect, double radius, const std::optional<Color>& tint = std::nullopt);

    // Off: every drawing is made at once, nothing held back (the plain way, kept to check the other
    // against). Turning it off draws what is held.
    void setHoldsCovers(bool holds);

    // A copy of the pixels drawn so far.
    Bitmap makeBitmap() const;
    std::size_t refusedCalls() const;
    // The pixel width and height of a canvas covering `size` points at `scale` (a window's too).
    static std::pair<int, int> pixelSizeOf(Size size, double scale);

private:
    // Draws into `pixels` (rows of 4 × width bytes, kept as they are), which outlive the canvas.
    Canvas(std::uint8_t* pixels, int pixelWidth, int pixelHeight, double scale);
    // Throws invalidSize for what no canvas takes.
    static void checkSize(int pixelWidth, int pixelHeight, double scale);
    friend class FrameBuffers;

    struct State;
    struct Impl;
    bool refuse();
    bool drawable() const;
    // True when the clip in force lets every pixel of `device` (a rectangle in pixels) through whole.
    bool clipHolds(const Rect& device) const;
    void setSource(const Paint& paint);
    void paintShape(const std::function<void()>& addGeometry, bool strokeIt, const Paint& paint);
    // A gradient stroke drawn again where it was drawn before, laid from what it adds (kept): true when done.
    bool layKeptStroke(const Path& path, const Paint& paint, const StrokeStyle& style);
    void withEffects(const std::optional<Rect>& deviceBounds, const std::function<void()>& draw);
    // This canvas's pixels, everything held drawn, to be read.
    PixelPlane pixelPlane() const;
    // Composites a projection's pixels (`shown`, its top-left at device pixel (x0, y0)) with the effects.
    void drawShown(cairo_surface_t* shown, int x0, int y0);
    void compositeLayer(void* pattern, double opacity, BlendMode mode, const std::optional<Shadow>& shadow);
    void applyMatrix();
    // Saves the context and narrows its clip to whole pixels covering `pixelBounds` (a no-op
    // save without bounds); the caller restores.
    void saveClippedTo(const std::optional<Rect>& pixelBounds);
    // Ends the innermost layer's drawing and gives its group (a cairo pattern the caller destroys).
    void* popLayer();
    void recover();
    // Held back instead of drawn (CanvasCover.cpp): true when it is.
    bool holdCover(const Bitmap& image, const Rect& dest, ImageFilter filter);
    bool holdFill(const Path& path, const Paint& paint, FillRule rule);
    // The blur of the whole canvas worked out from what is held, when it can be: true when done.
    bool blurHeld(const Rect& device, double radius, const std::optional<Color>& tint);
    // Draws what is held, as it would have been drawn then.
    void drawHeld() const;
    // Draws what is held unless a drawing reaching `device` (pixels) touches only what blurs set since.
    void drawHeldBeneath(const Rect& device) const;
    cairo_t* context() const;
    friend class SvgImage;

    std::unique_ptr<Impl> impl_;
};

}  // namespace platform

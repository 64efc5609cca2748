#pragma once
#include <array>
#include <memory>
#include <string>
#include <variant>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/Path.hpp"
#include "platform/graphics/StrokeStyle.hpp"
#include "platform/ui/Primitive.hpp"

namespace platform {

// How a shape, text or template image is painted: the foreground colour in force, a colour, or a
// gradient laid over the view's frame.
struct ForegroundStyle {
    bool operator==(const ForegroundStyle&) const = default;
};
using ShapeStyle = std::variant<ForegroundStyle, Color, LinearGradient, AngularGradient>;
// The paint of `style` over `rect`.
OVRIX_API Paint resolvePaint(const ShapeStyle& style, const Rect& rect, const EnvironmentValues& env);

namespace ui_detail {
// A shape's `animatableData()`: a double or an array of them.
inline void appendAnimatable(AnimatableData& out, double v) { out.push(v); }
template <std::size_t N>
void appendAnimatable(AnimatableData& out, const std::array<double, N>& v) {
    for (double x : v) out.push(x);
}
inline void readAnimatable(const AnimatableData& in, std::size_t& i, double& v) { v = in.at(i++); }
template <std::size_t N>
void readAnimatable(const AnimatableData& in, std::size_t& i, std::array<double, N>& v) {
    for (double& x : v) x = in.at(i++);
}
}  // namespace ui_detail

// A shape's outline in a rectangle of its own space; the rectangle's origin is (0, 0). A shape
// animates through its animatable data (`animatableData()` / `setAnimatableData(v)` on a `Shape`);
// one without jumps to its new outline.
class OVRIX_API ShapeBase {
public:
    virtual ~ShapeBase() = default;
    virtual Path path(const Rect& rect) const = 0;
    virtual void appendShapeValues(AnimatableData&) const {}
    // Reads its values from `in` at `index` (advanced past them).
    virtual void applyShapeValues(const AnimatableData& /*in*/, std::size_t& /*index*/) {}
    virtual std::shared_ptr<ShapeBase> cloneShape() const { return nullptr; }
};

class AnyShape {
public:
    template <class S>
        requires std::derived_from<S, ShapeBase>
    AnyShape(S shape) : shape_(std::make_shared<S>(std::move(shape))) {}
    Path path(const Rect& rect) const { return shape_->path(rect); }
    void appendValues(AnimatableData& out) const { shape_->appendShapeValues(out); }
    // The same shape showing the values in `in` from `index`.
    AnyShape withValues(const AnimatableData& in, std::size_t& index) const {
        auto copy = shape_->cloneShape();
        if (!copy) return *this;
        copy->applyShapeValues(in, index);
        return AnyShape(std::shared_ptr<const ShapeBase>(std::move(copy)));
    }

private:
    explicit AnyShape(std::shared_ptr<const ShapeBase> shape) : shape_(std::move(shape)) {}
    std::shared_ptr<const ShapeBase> shape_;
};

class TrimmedShape;

// A shape view filled, stroked or stroked inside its outline.
class OVRIX_API ShapeView : public PrimitiveValue<ShapeView> {
public:
    enum class Mode { fill, stroke, strokeBorder };
    ShapeView(AnyShape outlined, ShapeStyle paint, Mode how, StrokeStyle stroke = {}, std::string nameOfShape = "Shape")
        : shape(std::move(outlined)), style(std::move(paint)), mode(how), strokeStyle(std::move(stroke)),
          shapeName(std::move(nameOfShape)) {}
    bool sameLayout(const ShapeView&) const { return true; }
    // The path filled or stroked in the view's own rectangle.
    Path outline(const Rect& local) const;

    AnyShape shape;
    ShapeStyle style;
    Mode mode;
    StrokeStyle strokeStyle;
    std::string shapeName;
};

namespace ui_detail {
// A shape view's drawing and hit test on a node, shared by ShapeView and every Shape.
OVRIX_API void drawShape(const ShapeView& view, Node& node, DisplayListBuilder& builder);
OVRIX_API bool shapeHits(const ShapeView& view, const Node& node, Point p);
}  // namespace ui_detail

// Base of shapes: `struct Checkmark : Shape<Checkmark> { Path path(const Rect&) const override; }`.
// As a view a shape fills the proposed size with the foreground style.
template <class Self>
class OVRIX_API Shape : public PrimitiveView<Self>, public ShapeBase {
public:
    std::string name() const override { return ui_detail::typeName(typeid(Self)); }
    Size sizeThatFits(Node&, ProposedSize proposal) const override { return proposal.replacingUnspecified(); }
    void place(Node&, const Rect&) const override {}
    void draw(Node& node, DisplayListBuilder& builder) const override {
        ui_detail::drawShape(asView(ForegroundStyle{}, ShapeView::Mode::fill), node, builder);
    }
    bool hitsContent(const Node& node, Point p) const override {
        return ui_detail::shapeHits(asView(ForegroundStyle{}, ShapeView::Mode::fill), node, p);
    }
    bool sameLayout(const Self&) const { return true; }
    void animatableValues(AnimatableData& out) const override { appendShapeValues(out); }
    void setAnimatableValues(const AnimatableData& v) {
        std::size_t i = 0;
        applyShapeValues(v, i);
    }
    void appendShapeValues(AnimatableData& out) const override {
        if constexpr (requires(const Self& s) { s.animatableData(); }) {
            ui_detail::appendAnimatable(out, static_cast<const Self&>(*this).animatableData());
        }
    }
    void applyShapeValues(const AnimatableData& in, std::size_t& index) override {
        if constexpr (requires(const Self& s) { s.animatableData(); }) {
            auto v = static_cast<const Self&>(*this).animatableData();
            ui_detail::readAnimatable(in, index, v);
            static_cast<Self&>(*this).setAnimatableData(v);
        }
    }
    std::shared_ptr<ShapeBase> cloneShape() const override { return std::make_shared<Self>(static_cast<const Self&>(*this)); }

    AnyView fill(ShapeStyle style = ForegroundStyle{}) const { return AnyView(asView(std::move(style), ShapeView::Mode::fill)); }
    AnyView stroke(ShapeStyle style, double lineWidth = 1) const {
        StrokeStyle s;
        s.lineWidth = lineWidth;
        return stroke(std::move(style), s);
    }
    AnyView stroke(ShapeStyle style, const StrokeStyle& strokeStyle) const {
        return AnyView(asView(std::move(style), ShapeView::Mode::stroke, strokeStyle));
    }
    AnyView strokeBorder(ShapeStyle style, double lineWidth = 1) const {
        StrokeStyle s;
        s.lineWidth = lineWidth;
        return AnyView(asView(std::move(style), ShapeView::Mode::strokeBorder, s));
    }
    TrimmedShape trim(double from, double to) const;

private:
    ShapeView asView(ShapeStyle style, ShapeView::Mode mode, StrokeStyle stroke = {}) const {
        return ShapeView(AnyShape(static_cast<const Self&>(*this)), std::move(style), mode, std::move(stroke), name());
    }
};

class OVRIX_API Rectangle : public Shape<Rectangle> {
public:
    std::string name() const override { return "Rectangle"; }
    Path path(const Rect& rect) const override { return Path::rect(rect); }
};

class OVRIX_API RoundedRectangle : public Shape<RoundedRectangle> {
public:
    explicit RoundedRectangle(double radius, CornerStyle corners = CornerStyle::circular)
        : cornerRadius(radius), style(corners) {}
    std::string name() const override { return "RoundedRectangle"; }
    Path path(const Rect& rect) const override { return Path::roundedRect(rect, cornerRadius, style); }
    double cornerRadius;
    CornerStyle style;
};

// The largest circle centred in the rectangle.
class OVRIX_API Circle : public Shape<Circle> {
public:
    std::string name() const override { return "Circle"; }
    Path path(const Rect& rect) const override;
};

class OVRIX_API Ellipse : public Shape<Ellipse> {
public:
    std::string name() const override { return "Ellipse"; }
    Path path(const Rect& rect) const override { return Path::ellipse(rect); }
};

// A rounded rectangle whose radius is half the shorter side.
class OVRIX_API Capsule : public Shape<Capsule> {
public:
    std::string name() const override { return "Capsule"; }
    Path path(const Rect& rect) const override;
};

// The part of a shape's outline between two fractions of its length.
class OVRIX_API TrimmedShape : public Shape<TrimmedShape> {
public:
    TrimmedShape(AnyShape shape, double start, double end) : base(std::move(shape)), from(start), to(end) {}
    std::string name() const override { return "TrimmedShape"; }
    Path path(const Rect& rect) const override { return base.path(rect).trimmedPath(from, to); }
    void appendShapeValues(AnimatableData& out) const override {
        out.push(from);
        out.push(to);
        base.appendValues(out);
    }
    void applyShapeValues(const AnimatableData& in, std::size_t& index) override {
        from = in.at(index++);
        to = in.at(index++);
        base = base.withValues(in, index);
    }
    AnyShape base;
    double from;
    double to;
};

template <class Self>
TrimmedShape Shape<Self>::trim(double from, double to) const {
    return TrimmedShape(AnyShape(static_cast<const Self&>(*this)), from, to);
}

PLATFORM_UI_VALUE_ELSEWHERE(ShapeView);
PLATFORM_UI_SHAPE_ELSEWHERE(Rectangle);
PLATFORM_UI_SHAPE_ELSEWHERE(RoundedRectangle);
PLATFORM_UI_SHAPE_ELSEWHERE(Circle);
PLATFORM_UI_SHAPE_ELSEWHERE(Ellipse);
PLATFORM_UI_SHAPE_ELSEWHERE(Capsule);
PLATFORM_UI_SHAPE_ELSEWHERE(TrimmedShape);

}  // namespace platform

#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/ui/Primitives.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/TreeHost.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix::testing {

// A theme whose colours tell the containers' parts apart in what is drawn.
inline const platform::Color kCardColor = platform::Color::rgb8(20, 40, 200);
inline const platform::Color kOverlayColor = platform::Color::rgb8(0, 0, 0, 0.5);
inline OvrixThemeConfiguration containerTheme() {
    return OvrixThemeConfiguration({.overlayColor = kOverlayColor, .backgroundColor = kCardColor,
                                    .cardCornerRadius = 12, .sheetCornerRadius = 20});
}

// What a screen with a presenter saw: its flag, and the taps and dismissals.
struct PresenterLog {
    std::optional<platform::State<bool>> flag;
    int beneath = 0;
    int inside = 0;
    std::vector<bool> flagAtDismiss;  // the flag as each onDismiss found it
};

// Where a fill of one colour was drawn (root points) and at which opacity.
struct Drawn {
    platform::Rect rect;
    double opacity = 1;
};

inline platform::Rect transformed(const platform::Rect& r, const platform::AffineTransform& t) {
    double xs[4], ys[4];
    const platform::Point corners[4] = {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.minX(), r.maxY()}, {r.maxX(), r.maxY()}};
    for (int i = 0; i < 4; ++i) {
        xs[i] = t.a * corners[i].x + t.c * corners[i].y + t.tx;
        ys[i] = t.b * corners[i].x + t.d * corners[i].y + t.ty;
    }
    const double x0 = *std::min_element(xs, xs + 4), x1 = *std::max_element(xs, xs + 4);
    const double y0 = *std::min_element(ys, ys + 4), y1 = *std::max_element(ys, ys + 4);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Every fill of `color` in the host's display list, in drawing order.
inline std::vector<Drawn> drawnFills(platform::TreeHost& host, const platform::Color& color) {
    using Kind = platform::DisplayItem::Kind;
    std::vector<Drawn> out;
    std::vector<platform::AffineTransform> transforms{platform::AffineTransform::identity()};
    std::vector<double> opacities{1};
    std::vector<Kind> pushes;
    for (const auto& item : host.record().items()) {
        switch (item.kind) {
            case Kind::pushTransform:
                transforms.push_back(item.transform.concatenating(transforms.back()));
                pushes.push_back(item.kind);
                break;
            case Kind::pushLayer:
                opacities.push_back(opacities.back() * item.opacity);
                pushes.push_back(item.kind);
                break;
            case Kind::pushClip:
            case Kind::pushShadow:
            case Kind::pushProjection:  // fills inside are not mapped through it
            case Kind::pushMask: pushes.push_back(item.kind); break;
            case Kind::pop:
                if (pushes.back() == Kind::pushTransform) transforms.pop_back();
                if (pushes.back() == Kind::pushLayer) opacities.pop_back();
                pushes.pop_back();
                break;
            case Kind::fill:
                if (const auto* c = std::get_if<platform::Color>(&item.paint); c && *c == color) {
                    out.push_back({transformed(item.path.boundingRect(), transforms.back()), opacities.back()});
                }
                break;
            default: break;
        }
    }
    return out;
}

// Where the node was drawn last (root points).
inline platform::Rect drawnFrame(platform::TreeHost& host, platform::Node& node) {
    host.record();
    return transformed(node.frame(), node.drawTransform);
}

// The layout frame of the first colour view of `color`, if any.
inline std::optional<platform::Rect> colorFrame(platform::TreeHost& host, const platform::Color& color) {
    platform::Node* node = host.find([&](platform::Node& n) {
        const auto* view = n.view().as<platform::ColorView>();
        return view && view->color == color;
    });
    if (!node) return std::nullopt;
    return node->frame();
}

}  // namespace ovrix::testing

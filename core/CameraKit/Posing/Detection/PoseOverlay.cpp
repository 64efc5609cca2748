/*
 * Paints a pose as a wireframe coloured by the current verdict. mapPoseResultToAcceptability turns
 * the verdict into a flag per body part, drawWireframeToContext looks up each connection's part in
 * that map, and the flag picks the gradient of its band. Sizes are the theme's times a scale
 * derived from the pose's area, so a small area gives thinner lines and smaller circles. Segments
 * are painted only if buildConnections has run, as Pose::make sees to.
 */
#include "core/CameraKit/Posing/Detection/PoseOverlay.hpp"

#include <cmath>
#include <map>
#include <vector>

#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/Path.hpp"

namespace ovrix {
namespace {

using G = JointsGroupName;
using F = DetectionFailure;

// Both tables are built on the first call and reused; `all` has to be declared first because the
// mapping copies it. A failure without a row marks no body part.
const std::map<DetectionFailure, std::vector<JointsGroupName>>& detectionErrorMapping() {
    static const std::vector<JointsGroupName> all(ALL_BODY_SEGMENTS.begin(), ALL_BODY_SEGMENTS.end());
    static const std::map<DetectionFailure, std::vector<JointsGroupName>> mapping{
        {F::tooFar, all},
        {F::tooClose, all},
        {F::tooFarLeft, all},
        {F::tooFarRight, all},
        {F::backward, all},
        {F::cameraTooHigh, all},
        {F::cameraTooLow, all},
        {F::emptySpaceTop, all},
        {F::emptySpaceBottom, all},
        {F::notUpright, {G::torso}},
        {F::badLegPose, {G::rightLeg, G::leftLeg}},
        {F::badArmPose, {G::rightArm, G::leftArm}},
        {F::rightArmRaised, {G::leftArm}},
        {F::leftArmRaised, {G::rightArm}},
        {F::rightArmTooHigh, {G::leftArm}},
        {F::leftArmTooHigh, {G::rightArm}},
        {F::rightArmTooLow, {G::leftArm}},
        {F::leftArmTooLow, {G::rightArm}},
        {F::badArmAlignment, {G::rightArm, G::leftArm}},
    };
    return mapping;
}

// These joints are only left unpainted: they still count in the area that sets the drawing scale.
bool isUndrawnJoint(const JointName& name) {
    return name == JointName::root || name == JointName::leftEye || name == JointName::rightEye ||
           name == JointName::nose || name == JointName::leftEar || name == JointName::rightEar;
}

}  // namespace

AcceptabilityMap uniformAcceptability(bool acceptable) {
    AcceptabilityMap map;
    for (JointsGroupName group : ALL_BODY_SEGMENTS) map[group] = acceptable;
    return map;
}

AcceptabilityMap mapPoseResultToAcceptability(const DetectionFeedback& detectionFeedback) {
    switch (detectionFeedback.kind()) {
        case DetectionFeedback::Kind::approved: return uniformAcceptability(true);
        case DetectionFeedback::Kind::emptyFrame:
        case DetectionFeedback::Kind::incompleteData:
        case DetectionFeedback::Kind::multiplePeople: return uniformAcceptability(false);
        case DetectionFeedback::Kind::failed: break;
    }
    // Starts from all acceptable and switches off only the parts in the failure's row: badArmPose
    // leaves torso and legs true. The lookup dereferences failure(), so a failed verdict must
    // carry one.
    AcceptabilityMap map = uniformAcceptability(true);
    const auto& mapping = detectionErrorMapping();
    if (auto row = mapping.find(*detectionFeedback.failure()); row != mapping.end()) {
        for (JointsGroupName group : row->second) map[group] = false;
    }
    return map;
}

// Grows linearly from 0.6 for an area of 0 to 1 at 0.35 and stays there. An area of 0.175 gives s
// = 0.5 and a scale of 0.5 * 0.4 + 0.6 = 0.8.
double Pose::drawingScale() const {
    const double s = area_ / 0.35;
    if (s >= 1) return 1;
    // A NaN area gives the smallest scale rather than NaN sizes.
    if (std::isnan(s) || s < 0) return 0.6;
    return s * 0.4 + 0.6;
}

void Pose::drawWireframeToContext(platform::Canvas& context, const std::optional<platform::AffineTransform>& transform,
                                  const AcceptabilityMap& acceptability) const {
    const double scale = drawingScale();
    if (connections) {
        for (const auto& connection : *connections) {
            const auto entry = acceptability.find(connection.group());
            connection.drawToContext(context, transform, scale, entry == acceptability.end() || entry->second);
        }
    }
    for (const auto& landmark : landmarks_) {
        if (!isUndrawnJoint(landmark.name())) landmark.drawToContext(context, transform, scale);
    }
}

void Pose::Connection::drawToContext(platform::Canvas& context, const std::optional<platform::AffineTransform>& transform,
                                     double scale, bool acceptable) const {
    const auto t = transform.value_or(platform::AffineTransform::identity());
    // The end points are mapped first and the width is applied afterwards, so the line width does
    // not grow with the transform.
    const platform::Point p1 = point1_.applying(t);
    const platform::Point p2 = point2_.applying(t);
    const double length = std::hypot(p2.x - p1.x, p2.y - p1.y);
    const double halfWidth = theme_->lineWidth * scale / 2;
    // The outline of a butt-capped stroke is the band along the segment; a point has none.
    if (!(length > 0) || !(halfWidth > 0)) return;
    // Perpendicular to the segment and half a line width long. From (0, 0) to (10, 0) with half
    // width 2 it is (0, 2), so the band's corners are (0, 2), (10, 2), (10, -2) and (0, -2).
    const platform::Point normal{-(p2.y - p1.y) / length * halfWidth, (p2.x - p1.x) / length * halfWidth};

    platform::Path band;
    band.moveTo(p1 + normal);
    band.addLineTo(p2 + normal);
    band.addLineTo(p2 - normal);
    band.addLineTo(p1 - normal);
    band.closeSubpath();

    // Save and restore bracket the clip; without them the next segment would be cut to this band.
    context.save();
    context.clip(band, platform::FillRule::nonZero);
    platform::LinearGradientPaint paint{acceptable ? theme_->acceptableGradient : theme_->unacceptableGradient, p1, p2,
                                        /*drawsBeforeStart=*/false, /*drawsAfterEnd=*/true};
    context.fill(band, paint);
    context.restore();
}

void Pose::Landmark::drawToContext(platform::Canvas& context, const std::optional<platform::AffineTransform>& transform,
                                   double scale) const {
    const auto t = transform.value_or(platform::AffineTransform::identity());
    const platform::Point p = location_.applying(t);
    const double r = theme_->pointRadius * scale;
    // The rectangle is origin and size: centre (100, 50) with r = 4 gives origin (96, 46) and
    // sides of 8.
    const auto circle = platform::Path::ellipse({{p.x - r, p.y - r}, {2 * r, 2 * r}});
    context.fill(circle, theme_->pointFillColor);
    // The context's default line width of one pixel.
    context.stroke(circle, theme_->pointStrokeColor, platform::StrokeStyle{});
}

}  // namespace ovrix

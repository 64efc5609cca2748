#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/CameraKit/Posing/Approval/DetectionFeedback.hpp"
#include "platform/ui/DisplayList.hpp"
#include "platform/ui/EnvironmentValues.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TreeHost.hpp"

namespace platform {
inline void PrintTo(const Color& color, std::ostream* out) {
    *out << "rgba(" << color.red << ", " << color.green << ", " << color.blue << ", " << color.alpha << ")";
}
}  // namespace platform

namespace ovrix::testing {

// One input of a feedback banner: a verdict, or none, with a name to trace it by.
struct FeedbackInput {
    std::string name;
    std::optional<DetectionFeedback> value;
};

// The 24 inputs: none, the four verdicts without a failure, then every failure in its order.
inline std::vector<FeedbackInput> allFeedbackInputs() {
    std::vector<FeedbackInput> inputs{
        {"none", std::nullopt},
        {"emptyFrame", DetectionFeedback::emptyFrame()},
        {"incompleteData", DetectionFeedback::incompleteData()},
        {"multiplePeople", DetectionFeedback::multiplePeople()},
        {"approved", DetectionFeedback::approved()},
    };
    for (int i = 0; i <= static_cast<int>(DetectionFailure::badArmAlignment); ++i) {
        const auto failure = static_cast<DetectionFailure>(i);
        inputs.push_back({"failed(" + std::string(rawValue(failure)) + ")", DetectionFeedback::failed(failure)});
    }
    return inputs;
}

// An environment in the given appearance.
inline platform::EnvironmentValues inScheme(platform::ColorScheme scheme) {
    platform::EnvironmentValues environment;
    environment.set<platform::ColorSchemeKey>(scheme);
    return environment;
}

// A text as drawn: its words and its colour.
struct DrawnText {
    std::string text;
    platform::Color color;
};

inline std::vector<DrawnText> drawnTexts(platform::TreeHost& host) {
    std::vector<DrawnText> out;
    for (const auto& item : host.record().items()) {
        if (item.kind != platform::DisplayItem::Kind::text) continue;
        const auto* color = std::get_if<platform::Color>(&item.paint);
        out.push_back({item.text->text(), color ? *color : platform::Color{-1, -1, -1, -1}});
    }
    return out;
}

// The keys of the texts in the tree, in tree order.
inline std::vector<std::string> textKeys(platform::TreeHost& host) {
    std::vector<std::string> keys;
    for (auto* node : host.findAll([](platform::Node& n) { return n.view().type() == typeid(platform::Text); })) {
        keys.push_back(node->view().as<platform::Text>()->key);
    }
    return keys;
}

// Whether a node found before a change is the same view after it (kept, not replaced).
struct Tracked {
    std::weak_ptr<platform::NodeToken> token;
    static Tracked of(platform::Node* node) { return {node ? std::weak_ptr(node->token()) : std::weak_ptr<platform::NodeToken>()}; }
    bool isStill(platform::Node* node) const {
        auto alive = token.lock();
        return node && alive && alive == node->token();
    }
};

}  // namespace ovrix::testing

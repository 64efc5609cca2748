/*
 * Translates detection verdicts and detection failures into pairs of localisation keys, one for
 * the screen and one for speech. Verdicts go through a switch, while failures index a table
 * directly by their enum value. A failed verdict yields empty keys, so a caller that wants words
 * for it must look up the failure itself through the DetectionFailure overloads.
 */
#include "ui/Other/LocalizedBodyError.hpp"

#include <array>
#include <cstddef>

namespace ovrix {

namespace {

// Both pointers refer to string literals, which live for the whole process, so a Keys can be
// copied and returned freely.
struct Keys {
    const char* text;
    const char* voice;
};

// By case, in declaration order. The framing failures name the movement asked of the person (left and
// right swap sides); the stance failures use the case name.
constexpr std::array<Keys, 19> failureKeys{{
    {"DetectionError.Text.MoveClose", "DetectionError.Voice.MoveClose"},
    {"DetectionError.Text.MoveBack", "DetectionError.Voice.MoveBack"},
    {"DetectionError.Text.MoveRight", "DetectionError.Voice.MoveRight"},
    {"DetectionError.Text.MoveLeft", "DetectionError.Voice.MoveLeft"},
    {"DetectionError.Text.FaceForward", "DetectionError.Voice.FaceForward"},
    {"DetectionError.Text.CameraTooHigh", "DetectionError.Voice.CameraTooHigh"},
    {"DetectionError.Text.CameraTooLow", "DetectionError.Voice.CameraTooLow"},
    {"DetectionError.Text.EmptySpaceTop", "DetectionError.Voice.EmptySpaceTop"},
    {"DetectionError.Text.EmptySpaceBottom", "DetectionError.Voice.EmptySpaceBottom"},
    {"DetectionError.Text.notUpright", "DetectionError.Voice.notUpright"},
    {"DetectionError.Text.badLegPose", "DetectionError.Voice.badLegPose"},
    {"DetectionError.Text.badArmPose", "DetectionError.Voice.badArmPose"},
    {"DetectionError.Text.rightArmRaised", "DetectionError.Voice.rightArmRaised"},
    {"DetectionError.Text.leftArmRaised", "DetectionError.Voice.leftArmRaised"},
    {"DetectionError.Text.rightArmTooHigh", "DetectionError.Voice.rightArmTooHigh"},
    {"DetectionError.Text.leftArmTooHigh", "DetectionError.Voice.leftArmTooHigh"},
    {"DetectionError.Text.rightArmTooLow", "DetectionError.Voice.rightArmTooLow"},
    {"DetectionError.Text.leftArmTooLow", "DetectionError.Voice.leftArmTooLow"},
    {"DetectionError.Text.badArmAlignment", "DetectionError.Voice.badArmAlignment"},
}};

// Picks both keys together, so the text and the spoken prompt of a verdict come from the same
// case.
Keys feedbackKeys(const DetectionFeedback& feedback) {
    switch (feedback.kind()) {
        case DetectionFeedback::Kind::failed: return {"", ""};
        case DetectionFeedback::Kind::approved:
            return {"Positioning.Text.Complete.Message", "Positioning.Voice.Complete.Message"};
        case DetectionFeedback::Kind::emptyFrame:
            return {"DetectionError.Text.NotInFrame", "DetectionError.Voice.NotInFrame"};
        case DetectionFeedback::Kind::incompleteData:
            return {"DetectionError.Text.IncompleteData", "DetectionError.Voice.IncompleteData"};
        case DetectionFeedback::Kind::multiplePeople:
            return {"DetectionError.Text.MultiplePoses", "DetectionError.Voice.MultiplePoses"};
    }
    // Reached only when kind() gives a value that no case above names; the result is then the same
    // empty pair as for a failed verdict.
    return {"", ""};
}

}  // namespace

platform::LocalizedStringKey localizedText(const DetectionFeedback& feedback) { return feedbackKeys(feedback).text; }
platform::LocalizedStringKey localizedVoice(const DetectionFeedback& feedback) { return feedbackKeys(feedback).voice; }

// The enum value is the table row, unchecked: 0 gives the MoveClose keys and 18 the
// badArmAlignment keys. Adding, removing or reordering a DetectionFailure case needs the same
// change in failureKeys, or the cases after it take a neighbour's words.
platform::LocalizedStringKey localizedText(DetectionFailure failure) {
    return failureKeys[static_cast<std::size_t>(failure)].text;
}
platform::LocalizedStringKey localizedVoice(DetectionFailure failure) {
    return failureKeys[static_cast<std::size_t>(failure)].voice;
}

}  // namespace ovrix

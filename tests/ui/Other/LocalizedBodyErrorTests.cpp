/*
 * Pins the localization keys that detection results map to, one for shown text and one for speech.
 * Single failures and overall verdicts go through separate overloads of the same two functions, so
 * each kind has its own table of cases. Only keys are compared, never the translated words.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/Other/LocalizedBodyError.hpp"

using ovrix::DetectionFailure;
using ovrix::DetectionFeedback;

TEST(LocalizedBodyError, EachFailureHasItsTextAndVoiceKey) {
    struct Case {
        DetectionFailure failure;
        // One suffix serves both keys: "MoveClose" stands for DetectionError.Text.MoveClose and
        // DetectionError.Voice.MoveClose. The comparison is exact, so the mix of upper-case and
        // lower-case first letters matters. For position failures the suffix names the remedy, so
        // tooFarLeft maps to MoveRight.
        const char* suffix;
    };
    const Case cases[] = {
        {DetectionFailure::tooFar, "MoveClose"},
        {DetectionFailure::tooClose, "MoveBack"},
        {DetectionFailure::tooFarLeft, "MoveRight"},
        {DetectionFailure::tooFarRight, "MoveLeft"},
        {DetectionFailure::backward, "FaceForward"},
        {DetectionFailure::cameraTooHigh, "CameraTooHigh"},
        {DetectionFailure::cameraTooLow, "CameraTooLow"},
        {DetectionFailure::emptySpaceTop, "EmptySpaceTop"},
        {DetectionFailure::emptySpaceBottom, "EmptySpaceBottom"},
        {DetectionFailure::notUpright, "notUpright"},
        {DetectionFailure::badLegPose, "badLegPose"},
        {DetectionFailure::badArmPose, "badArmPose"},
        {DetectionFailure::rightArmRaised, "rightArmRaised"},
        {DetectionFailure::leftArmRaised, "leftArmRaised"},
        {DetectionFailure::rightArmTooHigh, "rightArmTooHigh"},
        {DetectionFailure::leftArmTooHigh, "leftArmTooHigh"},
        {DetectionFailure::rightArmTooLow, "rightArmTooLow"},
        {DetectionFailure::leftArmTooLow, "leftArmTooLow"},
        {DetectionFailure::badArmAlignment, "badArmAlignment"},
    };
    // The count is a literal, so adding or removing a row means changing it too.
    ASSERT_EQ(std::size(cases), 19u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        EXPECT_EQ(ovrix::localizedText(c.failure).key(), std::string("DetectionError.Text.") + c.suffix);
        EXPECT_EQ(ovrix::localizedVoice(c.failure).key(), std::string("DetectionError.Voice.") + c.suffix);
        // A failed verdict has no words of its own: they are its failure's.
        EXPECT_EQ(ovrix::localizedText(DetectionFeedback::failed(c.failure)).key(), "");
        EXPECT_EQ(ovrix::localizedVoice(DetectionFeedback::failed(c.failure)).key(), "");
    }
}

TEST(LocalizedBodyError, EachVerdictHasItsTextAndVoiceKey) {
    struct Case {
        DetectionFeedback feedback;
        // Whole keys are listed because the verdicts share no single pattern: approval uses the
        // Positioning prefix and a Message ending, while the other three sit under DetectionError.
        const char* text;
        const char* voice;
    };
    const Case cases[] = {
        {DetectionFeedback::approved(), "Positioning.Text.Complete.Message", "Positioning.Voice.Complete.Message"},
        {DetectionFeedback::emptyFrame(), "DetectionError.Text.NotInFrame", "DetectionError.Voice.NotInFrame"},
        {DetectionFeedback::incompleteData(), "DetectionError.Text.IncompleteData", "DetectionError.Voice.IncompleteData"},
        {DetectionFeedback::multiplePeople(), "DetectionError.Text.MultiplePoses", "DetectionError.Voice.MultiplePoses"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.feedback.description());
        EXPECT_EQ(ovrix::localizedText(c.feedback).key(), c.text);
        EXPECT_EQ(ovrix::localizedVoice(c.feedback).key(), c.voice);
    }
}

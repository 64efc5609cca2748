/*
 * Shows the capture flow's page for the current state of a CaptureSession. States arrive from the
 * session's publisher, are stored in the view's own state and from there select one of three
 * pages. The pages share one speech object, which is also handed back with the screen.
 */
#include "StepPagesScreen.hpp"

#include "platform/ui/Primitives.hpp"
#include "platform/ui/State.hpp"
#include "ui/Audio/SpeechSynthesizer.hpp"
#include "ui/CaptureFlow/Pages/PosingPageView.hpp"
#include "ui/CaptureFlow/Pages/PositioningPageView.hpp"
#include "ui/CaptureFlow/Pages/RecordingPageView.hpp"

using namespace platform;
using ovrix::CaptureSession;
using ovrix::CaptureSessionState;

namespace gallery {

namespace {

// The page of the session's state, inserted when the state comes.
struct StepPages : View<StepPages> {
    std::shared_ptr<CaptureSession> session;
    std::shared_ptr<ovrix::SpeechSynthesizer> speech;
    State<CaptureSessionState> state{CaptureSessionState::idle};
    StepPages(std::shared_ptr<CaptureSession> s, std::shared_ptr<ovrix::SpeechSynthesizer> v)
        : session(std::move(s)), speech(std::move(v)) {}

    AnyView body() const override {
        auto expression = [s = session] { return s; };
        AnyView page = EmptyView();
        switch (*state) {
            case CaptureSessionState::positioning: page = ovrix::PositioningPageView(expression, speech); break;
            case CaptureSessionState::posing: page = ovrix::PosingPageView(expression, speech); break;
            case CaptureSessionState::recording: page = ovrix::RecordingPageView(expression, speech); break;
            default: break;
        }
        // The state's number tells the pages apart, so a new state brings in a new page instead of
        // updating the old one; states without a page show an empty view.
        return Switch(static_cast<std::size_t>(*state), page)
            .onReceive(session->pub_state().removeDuplicates(), [box = state, s = session](const CaptureSessionState& next) {
                box.set(next);
                // Leveling has no page here, so the view itself moves the session on. With
                // duplicates removed, leveling reported twice in a row starts the step once.
                if (next == CaptureSessionState::leveling) s->startStep();
            });
    }
};

}  // namespace

CaptureSample::Screen stepPagesScreen(const std::shared_ptr<CaptureSession>& session) {
    auto speech = ovrix::SpeechSynthesizer::make();
    return {StepPages(session, speech), speech};
}

}  // namespace gallery

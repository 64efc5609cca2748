#include "ui/Components/Volume/OutputVolumeChanges.hpp"

#include <memory>

#include "platform/av/AudioSession.hpp"
#include "platform/dispatch/DispatchQueue.hpp"

namespace ovrix {

using platform::av::AudioSession;

platform::AnyPublisher<float> outputVolumeChanges() {
    platform::AnyPublisher<float> reports(
        [](platform::AnyPublisher<float>::Receiver down) {
            auto observation = std::make_shared<platform::av::VolumeObservation>(
                AudioSession::sharedInstance().observeOutputVolume([down = std::move(down)](float reported) { down(reported); }));
            return platform::AnyCancellable([observation] { observation->cancel(); });
        },
        platform::PublisherIdentity::ofValue("OutputVolumeChanges", {}));
    // The session's volume at the time of handling: a later change may already have overtaken the report.
    return reports.receive(platform::DispatchQueue::main()).map([](float) { return AudioSession::sharedInstance().outputVolume(); });
}

}  // namespace ovrix

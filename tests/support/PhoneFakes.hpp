#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/AudioMixer.hpp"
#include "platform/av/SpeechEngine.hpp"
#include "platform/device/IdleTimer.hpp"
#include "platform/foundation/DesignTimePreview.hpp"
#include "testing/doubles/RecordingAnalyticsClient.hpp"
#include "tests/support/TemporaryFolder.hpp"

namespace ovrix::testing {

// What a capture on the simulated phone runs with in a test, put in place while this lives and taken
// away after: a Documents folder of its own (named in OVRIX_DOCUMENTS_DIR, removed with all it holds),
// the recording analytics client and idle timer; for the screens also their speech engine and sound
// mixer, with the design-time preview off.
class PhoneFakes {
public:
    struct Screens {
        std::shared_ptr<platform::av::SpeechEngine> speech;
        std::shared_ptr<platform::av::AudioMixer> mixer;
    };

    PhoneFakes(const std::string& name, std::shared_ptr<platform::analytics::AnalyticsClient> analytics,
               std::shared_ptr<platform::device::IdleTimer> idleTimer, std::optional<Screens> screens = std::nullopt)
        : screens_(screens.has_value()), documents_("ovrix-" + name) {
        if (screens) {
            platform::DesignTimePreview::setOverride(false);
            platform::av::SpeechEngine::setShared(screens->speech);
            platform::av::AudioMixer::setShared(screens->mixer);
        }
        nameDocuments();
        platform::analytics::AnalyticsClient::install(std::move(analytics));
        platform::device::IdleTimer::install(std::move(idleTimer));
    }
    ~PhoneFakes() {
        platform::analytics::AnalyticsClient::install(nullptr);
        platform::device::IdleTimer::install(nullptr);
        if (screens_) {
            platform::av::SpeechEngine::setShared(nullptr);
            platform::av::AudioMixer::setShared(nullptr);
            platform::DesignTimePreview::setOverride(std::nullopt);
        }
        ::unsetenv("OVRIX_DOCUMENTS_DIR");
    }
    PhoneFakes(const PhoneFakes&) = delete;
    PhoneFakes& operator=(const PhoneFakes&) = delete;

    const std::filesystem::path& documents() const { return documents_.path(); }
    // What is in the Documents folder, sorted.
    std::vector<std::string> documentNames() const { return documents_.names(); }
    // Names the folder in OVRIX_DOCUMENTS_DIR again (after a test pointed it elsewhere).
    void nameDocuments() const { ::setenv("OVRIX_DOCUMENTS_DIR", documents_.path().c_str(), 1); }

private:
    bool screens_;
    TemporaryFolder documents_;
};

}  // namespace ovrix::testing

/*
 * Maps events to their wire names and back; the reverse lookup compares against rawValue, so the
 * strings are spelled in one place.
 */
#include "Analytics/AnalyticEvents.hpp"

namespace ovrix {

std::string_view rawValue(AnalyticEvents event) {
    switch (event) {
        case AnalyticEvents::captureClosed: return "capture_closed";
        case AnalyticEvents::captureStatus: return "capture_status";
    }
    // Reached just for a value outside the enumerators, such as a cast integer.
    return {};
}

std::optional<AnalyticEvents> analyticEventsFromRawValue(std::string_view text) {
    for (auto event : {AnalyticEvents::captureClosed, AnalyticEvents::captureStatus}) {
        if (rawValue(event) == text) return event;
    }
    return std::nullopt;
}

}  // namespace ovrix

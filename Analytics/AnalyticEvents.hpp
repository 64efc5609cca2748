#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ovrix {

// The events the framework sends; raw values are the event types.
enum class AnalyticEvents {
    captureClosed,  // "capture_closed"
    captureStatus,  // "capture_status"
};

std::string_view rawValue(AnalyticEvents event);
// Case-sensitive, whole text; no value for any other text.
std::optional<AnalyticEvents> analyticEventsFromRawValue(std::string_view text);

// One event property with its value; the raw value is the property key.
class AnalyticProperties {
public:
    static AnalyticProperties status(std::string value) { return AnalyticProperties("status", std::move(value)); }

    const std::string& rawValue() const noexcept { return key_; }
    const std::string& value() const noexcept { return value_; }

private:
    AnalyticProperties(std::string key, std::string value) : key_(std::move(key)), value_(std::move(value)) {}
    std::string key_;
    std::string value_;
};

}  // namespace ovrix

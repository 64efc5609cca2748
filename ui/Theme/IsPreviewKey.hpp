#pragma once

#include "platform/ui/EnvironmentValues.hpp"

namespace ovrix {

// Design-time preview mode: true when the process environment holds the variable
// "XCODE_RUNNING_FOR_PREVIEWS" with the value "1" exactly. Read from the process environment afresh
// on every read; the flag holds no state, so no write to the view environment can change it.
//   platform::Environment<IsPreviewKey> isPreview;  ...  if (*isPreview) ...
struct PreviewFlag {
    bool value() const;
    explicit operator bool() const { return value(); }
};

struct IsPreviewKey {
    using Value = PreviewFlag;
    static Value defaultValue() { return {}; }
};

// The flag as the environment `environment` gives it.
bool isPreview(const platform::EnvironmentValues& environment);

}  // namespace ovrix

#pragma once

#include "platform/ui/EnvironmentValues.hpp"

namespace ovrix {

// Design-time preview mode as platform::DesignTimePreview says (OVRIX_DESIGN_TIME_PREVIEW exactly "1",
// or switched in code), asked afresh on every read; the flag holds no state, so no write to the view
// environment can change it.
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

#pragma once

#include <string>

#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/Locale.hpp"

namespace ovrix {

// The framework's own resource bundle (colours, icons, sounds, particle images, strings tables):
// found once, on first use, from any thread, and the same bundle ever after (`Bundle.ovrix`). Its
// strings come from one language, chosen then from the user's locale (see ovrixLanguage), so every
// text shown and every prompt spoken is in that language.
const platform::Bundle& ovrixBundle();

// The language of the framework's texts for `locale`: its bare language code when `bundle` has a
// "<code>.lproj" folder, else English ("en"). The locale's code is already a safe path component
// (2–3 letters), and names such as "C", "POSIX" or "../x" have none.
std::string ovrixLanguage(const platform::Bundle& bundle, const platform::Locale& locale);

// The language ovrixBundle() speaks and shows, as a locale ("en").
platform::Locale ovrixLocale();

}  // namespace ovrix

#pragma once

#include <string>
#include <string_view>

#include "Shared/OvrixBundle.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/Locale.hpp"
#include "platform/ui/LocalizedStringKey.hpp"

namespace ovrix {

// The key text a LocalizedStringKey was made from.
std::string stringKey(const platform::LocalizedStringKey& key);

// The text of `key` in the language of `locale`, from the framework bundle; see localizedString.
std::string stringValue(const platform::LocalizedStringKey& key, const platform::Locale& locale = ovrixLocale());

// Looks `key` up in the "<code>.lproj" folder of the locale's bare language code in `bundle`, or in
// the English folder when the bundle has none for that language. A key the table lacks gives the key
// text, the empty key gives "". The default locale is the language of the texts on screen, so shown
// and spoken texts agree. Never fails; safe from any thread.
std::string localizedString(std::string_view key, const platform::Locale& locale = ovrixLocale(),
                            const platform::Bundle& bundle = ovrixBundle());

}  // namespace ovrix

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Export.hpp"

namespace platform {

// A language and region, taken from text such as "de", "de_DE", "pt-BR", "zh-Hans-CN" or a POSIX
// locale name "de_DE.UTF-8@euro". Only a well-formed name has a language: 2–3 letters, optionally a
// 4-letter script and a region of 2 letters or 3 digits. Anything else ("C", "POSIX", "../x") has no
// language code, so a code can safely become part of a path ("<code>.lproj").
class OVRIX_API Locale {
public:
    Locale() = default;  // no language
    explicit Locale(std::string_view identifier);

    // The user's locale, read afresh at each call: the override if one is set, else the first
    // non-empty of LC_ALL, LC_MESSAGES and LANG.
    static Locale current();
    // The user's languages, best first, as "de-DE": the override alone if set; else the entries of
    // LANGUAGE (colon-separated), then the current locale. Malformed entries are skipped.
    static std::vector<std::string> preferredLanguages();
    // Replaces the environment as the source of `current()` (tests and hosts); nullopt restores it.
    static void setCurrentOverride(std::optional<Locale> locale);

    // "de_DE", "zh_Hans_CN", or "" when there is no language.
    std::string identifier() const;
    // Lower-case language code ("de"), absent when none.
    const std::optional<std::string>& languageCode() const noexcept { return language_; }
    const std::optional<std::string>& scriptCode() const noexcept { return script_; }
    // Upper-case region code ("DE"), absent when none.
    const std::optional<std::string>& regionCode() const noexcept { return region_; }

    bool operator==(const Locale&) const = default;

private:
    std::optional<std::string> language_;
    std::optional<std::string> script_;
    std::optional<std::string> region_;
};

}  // namespace platform

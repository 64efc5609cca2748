/*
 * Parses locale names and finds the user's locale and languages. The constructor does all the
 * checking, and a name it refuses gives a locale without a language, which preferredLanguages then
 * skips. The override is shared by all threads under one mutex and, when set, wins over the
 * environment variables.
 */
#include "platform/foundation/Locale.hpp"

#include "platform/foundation/ProcessInfo.hpp"

#include <cctype>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// True for empty text as well, so callers check the length too; the same holds for asciiAlpha.
bool asciiDigits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool asciiAlpha(std::string_view text) {
    for (char c : text) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    }
    return true;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::mutex overrideMutex;
std::optional<Locale> currentOverride;

// A variable that is set but empty counts as unset, so the search goes on to the next name.
std::optional<std::string> firstNonEmpty(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        auto value = ProcessInfo::environmentValue(name);
        if (value && !value->empty()) return value;
    }
    return std::nullopt;
}

// The locale must have a language code, since it is dereferenced without a check here; add tests
// for it first.
std::string preferredForm(const Locale& locale) {
    std::string text = *locale.languageCode();
    if (locale.scriptCode()) text += "-" + *locale.scriptCode();
    if (locale.regionCode()) text += "-" + *locale.regionCode();
    return text;
}

}  // namespace

Locale::Locale(std::string_view identifier) {
    // A POSIX name may end in ".codeset" and "@modifier"; neither matters here.
    identifier = identifier.substr(0, identifier.find_first_of(".@"));
    // An empty identifier still yields one empty part, so parts[0] exists. "de_" yields "de" and
    // "", and the empty part is then refused as a region.
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t end = identifier.find_first_of("_-", start);
        parts.push_back(identifier.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (parts.size() > 3) return;
    std::string_view language = parts[0];
    if (language.size() < 2 || language.size() > 3 || !asciiAlpha(language)) return;
    std::optional<std::string> script, region;
    size_t next = 1;
    // Four letters can only be a script, so a two-part name such as "de_DE" falls through to the
    // region check with the same part.
    if (next < parts.size() && parts[next].size() == 4 && asciiAlpha(parts[next])) {
        script = upper(parts[next].substr(0, 1)) + lower(parts[next].substr(1));
        ++next;
    }
    if (next < parts.size()) {
        std::string_view r = parts[next];
        bool letters = r.size() == 2 && asciiAlpha(r);
        bool digits = r.size() == 3 && asciiDigits(r);
        if (!letters && !digits) return;
        region = upper(r);
        ++next;
    }
    if (next != parts.size()) return;
    // The members are set only once every part has been accepted, so a name refused halfway, such
    // as "de_Latn_x", leaves all three absent.
    language_ = lower(language);
    script_ = std::move(script);
    region_ = std::move(region);
}

Locale Locale::current() {
    {
        std::lock_guard lock(overrideMutex);
        if (currentOverride) return *currentOverride;
    }
    auto name = firstNonEmpty({"LC_ALL", "LC_MESSAGES", "LANG"});
    return name ? Locale(*name) : Locale();
}

std::vector<std::string> Locale::preferredLanguages() {
    std::vector<std::string> languages;
    auto add = [&](const Locale& locale) {
        if (!locale.languageCode()) return;
        std::string text = preferredForm(locale);
        // Keeps the first place of a repeated language: with LANGUAGE "de_DE:de" and a current
        // locale of de_DE, the result is "de-DE", "de".
        for (const auto& known : languages) {
            if (known == text) return;
        }
        languages.push_back(std::move(text));
    };
    {
        // The lock must end with this block, because current() below takes the same mutex, which
        // is not recursive.
        std::lock_guard lock(overrideMutex);
        if (currentOverride) {
            add(*currentOverride);
            return languages;
        }
    }
    if (auto list = ProcessInfo::environmentValue("LANGUAGE")) {
        size_t start = 0;
        // The condition includes the size so that the last entry is read even when empty. After
        // it, start is one past the size, which ends the loop.
        while (start <= list->size()) {
            size_t end = list->find(':', start);
            if (end == std::string::npos) end = list->size();
            add(Locale(std::string_view(*list).substr(start, end - start)));
            start = end + 1;
        }
    }
    add(current());
    return languages;
}

void Locale::setCurrentOverride(std::optional<Locale> locale) {
    std::lock_guard lock(overrideMutex);
    currentOverride = std::move(locale);
}

std::string Locale::identifier() const {
    if (!language_) return {};
    std::string text = *language_;
    if (script_) text += "_" + *script_;
    if (region_) text += "_" + *region_;
    return text;
}

}  // namespace platform

#include "platform/foundation/CaseMapping.hpp"

#include <glib.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace platform {

namespace {

struct GFree {
    void operator()(gchar* p) const { g_free(p); }
};
using GString = std::unique_ptr<gchar, GFree>;

std::string takeString(gchar* text) {
    GString owned(text);
    return owned ? std::string(owned.get()) : std::string();
}

std::string validUtf8(std::string_view text) {
    return takeString(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
}

std::string utf8(gunichar c) {
    char buffer[6];
    return std::string(buffer, static_cast<std::size_t>(g_unichar_to_utf8(c, buffer)));
}

bool isTurkic(const Locale& locale) {
    const auto& language = locale.languageCode();
    return language && (*language == "tr" || *language == "az");
}

bool isGreek(const Locale& locale) { return locale.languageCode() == std::optional<std::string>("el"); }

// GLib applies the Turkish rules to "i", "I" and "İ" when the process's C locale is Turkish: the
// three are mapped here, by the locale given, so that GLib never sees them.
std::string withDottedIsMapped(const std::string& text, bool upper, bool turkic) {
    std::string out;
    out.reserve(text.size() + 8);
    for (const char* p = text.c_str(); *p;) {
        gunichar c = g_utf8_get_char(p);
        const char* next = g_utf8_next_char(p);
        if (upper && c == U'i') {
            out += turkic ? "\u0130" : "I";
        } else if (!upper && c == U'I') {
            if (turkic && g_utf8_get_char(next) == 0x0307) {  // I with a combining dot above is i
                out += "i";
                next = g_utf8_next_char(next);
            } else {
                out += turkic ? "\u0131" : "i";
            }
        } else if (!upper && c == 0x0130) {
            out += turkic ? "i" : "i\u0307";
        } else {
            out.append(p, next);
        }
        p = next;
    }
    return out;
}

bool isGreekLetter(gunichar c) { return (c >= 0x0370 && c <= 0x03FF) || (c >= 0x1F00 && c <= 0x1FFF); }

// Accents and breathings, dropped from capitals.
bool isGreekAccent(gunichar c) {
    return c == 0x0300 || c == 0x0301 || c == 0x0342 || c == 0x0313 || c == 0x0314 || c == 0x0343;
}

constexpr gunichar kDiaeresis = 0x0308;

// Vowel pairs that are read as one sound unless an accent on the first keeps them apart.
bool formsDiphthong(gunichar first, gunichar second) {
    if (second == 0x0399) return first == 0x0391 || first == 0x0395 || first == 0x039F || first == 0x03A5;  // ΑΙ ΕΙ ΟΙ ΥΙ
    if (second == 0x03A5) return first == 0x0391 || first == 0x0395 || first == 0x0397 || first == 0x039F;  // ΑΥ ΕΥ ΗΥ ΟΥ
    return false;
}

struct Cluster {
    gunichar base = 0;
    std::vector<gunichar> marks;
};

// Greek capitals as Greek readers write them: without accents.
std::string withoutGreekAccents(const std::string& upper) {
    std::string decomposed = takeString(g_utf8_normalize(upper.c_str(), -1, G_NORMALIZE_NFD));
    std::vector<Cluster> clusters;
    for (const char* p = decomposed.c_str(); *p; p = g_utf8_next_char(p)) {
        gunichar c = g_utf8_get_char(p);
        if (!clusters.empty() && g_unichar_combining_class(c) != 0) {
            clusters.back().marks.push_back(c);
        } else {
            clusters.push_back({c, {}});
        }
    }
    auto isLetterAt = [&](std::size_t i) { return i < clusters.size() && g_unichar_isalpha(clusters[i].base); };
    std::string out;
    bool previousLostAccent = false;
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        Cluster& cluster = clusters[i];
        bool lostAccent = false;
        if (isGreekLetter(cluster.base)) {
            // The word "ή" ("or") keeps its accent, to tell it from the article.
            bool lonelyEta = cluster.base == 0x0397 && !(i > 0 && isLetterAt(i - 1)) && !isLetterAt(i + 1);
            auto& marks = cluster.marks;
            auto accent = std::find_if(marks.begin(), marks.end(), isGreekAccent);
            if (accent != marks.end() && !lonelyEta) {
                lostAccent = true;
                marks.erase(std::remove_if(marks.begin(), marks.end(), isGreekAccent), marks.end());
            }
            bool hasDiaeresis = std::find(marks.begin(), marks.end(), kDiaeresis) != marks.end();
            if (i > 0 && previousLostAccent && !hasDiaeresis && formsDiphthong(clusters[i - 1].base, cluster.base)) {
                marks.push_back(kDiaeresis);
            }
        }
        previousLostAccent = lostAccent;
        out += utf8(cluster.base);
        for (gunichar mark : cluster.marks) out += utf8(mark);
    }
    return takeString(g_utf8_normalize(out.c_str(), -1, G_NORMALIZE_NFC));
}

}  // namespace

std::string uppercased(std::string_view text, const Locale& locale) {
    std::string mapped = withDottedIsMapped(validUtf8(text), true, isTurkic(locale));
    std::string upper = takeString(g_utf8_strup(mapped.c_str(), -1));
    return isGreek(locale) ? withoutGreekAccents(upper) : upper;
}

std::string lowercased(std::string_view text, const Locale& locale) {
    std::string mapped = withDottedIsMapped(validUtf8(text), false, isTurkic(locale));
    return takeString(g_utf8_strdown(mapped.c_str(), -1));
}

}  // namespace platform

#include "platform/foundation/CaseMapping.hpp"

#include <gtest/gtest.h>

namespace {

using platform::Locale;

TEST(CaseMapping, UpperCasesAnyTextByTheRulesOfItsLanguage) {
    struct Case {
        const char* locale;
        const char* text;
        const char* upper;
    };
    const Case cases[] = {
        {"en", "Step back", "STEP BACK"},
        {"de", "Stra\u00DFe", "STRASSE"},                           // ß becomes two letters
        {"en", "istanbul \u0131", "ISTANBUL I"},                     // dotless ı is I everywhere
        {"tr", "istanbul \u0131", "\u0130STANBUL I"},                // Turkish: i → İ
        {"az_AZ", "bir", "B\u0130R"},
        {"en", "\u03BA\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 \u03C3\u03B1\u03C2",
         "\u039A\u0391\u039B\u0397\u039C\u0388\u03A1\u0391 \u03A3\u0391\u03A3"},  // καλημέρα σας: accent kept
        {"el", "\u03BA\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 \u03C3\u03B1\u03C2",
         "\u039A\u0391\u039B\u0397\u039C\u0395\u03A1\u0391 \u03A3\u0391\u03A3"},  // Greek: ΚΑΛΗΜΕΡΑ ΣΑΣ
        {"el_GR", "\u03C4\u03C3\u03AC\u03B9", "\u03A4\u03A3\u0391\u03AA"},           // τσάι → ΤΣΑΪ
        {"el", "\u03AC\u03C5\u03BB\u03BF\u03C2", "\u0391\u03AB\u039B\u039F\u03A3"},   // άυλος → ΑΫΛΟΣ
        {"el", "\u03B1\u03AF\u03C1\u03B1", "\u0391\u0399\u03A1\u0391"},               // αίρα: accent on the second, no diaeresis
        {"el", "\u0390", "\u03AA"},                                                  // ΐ → Ϊ
        {"el", "\u03B1 \u03AE \u03B2", "\u0391 \u0389 \u0392"},                     // the word ή keeps its accent
        {"el", "\u1F00\u03BD", "\u0391\u039D"},                                      // breathing dropped
        {"en", "\u0149", "\u02BCN"},                                                 // ŉ → ʼN
        {"", "\uFB01x", "FIX"},                                                      // ligature, no locale
        {"en", "a\xFFz", "A\uFFFDZ"},                                                // invalid UTF-8 repaired
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.text);
        EXPECT_EQ(platform::uppercased(c.text, Locale(c.locale)), c.upper);
    }
}

TEST(CaseMapping, LowerCasesWithTheDottedAndDotlessIOfTurkish) {
    EXPECT_EQ(platform::lowercased("ISTANBUL \u0130", Locale("en")), "istanbul i\u0307");
    EXPECT_EQ(platform::lowercased("ISTANBUL \u0130", Locale("tr_TR")), "\u0131stanbul i");
    EXPECT_EQ(platform::lowercased("I\u0307", Locale("tr")), "i");
    EXPECT_EQ(platform::lowercased("\u039F\u0394\u039F\u03A3 \u03A3\u0391\u03A3", Locale("el")),
              "\u03BF\u03B4\u03BF\u03C2 \u03C3\u03B1\u03C2");  // final sigma
}

}  // namespace

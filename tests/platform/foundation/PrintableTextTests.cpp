#include "platform/foundation/PrintableText.hpp"

#include <gtest/gtest.h>

#include <string>

using platform::printableText;

// Text from outside prints as one inert line: controls and bytes that are not UTF-8 become escapes,
// a backslash is doubled, and everything else (other languages included) is kept.
TEST(PrintableText, EscapesControlsAndBytesThatAreNotUTF8) {
    const struct {
        std::string text;
        std::string printed;
    } cases[] = {
        {"good-capture", "good-capture"},
        {"", ""},
        {"a\nArchive: /x.zip", "a\\nArchive: /x.zip"},
        {"\r\t", "\\r\\t"},
        {"\x1b[2J", "\\x1b[2J"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x7f", "\\x7f"},
        {"C:\\scenes", "C:\\\\scenes"},
        // C1 controls (CSI, NEL) are escaped; the Latin-1 letters after them are kept.
        {"\xc2\x9b" "1m\xc2\x85", "\\u009b1m\\u0085"},
        {"\xc2\xa0\xc3\xa9t\xc3\xa9 \xe2\x80\x94 \xe6\x97\xa5 \xf0\x9f\x99\x82", "\xc2\xa0\xc3\xa9t\xc3\xa9 \xe2\x80\x94 \xe6\x97\xa5 \xf0\x9f\x99\x82"},
        // Not UTF-8: a lone byte of the upper half, a stray continuation, an overlong form, a
        // surrogate, past U+10FFFF, a sequence cut short.
        {"\x9b" "2J", "\\x9b2J"},
        {"\x80", "\\x80"},
        {"\xc0\xaf", "\\xc0\\xaf"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"\xe6\x97", "\\xe6\\x97"},
    };
    for (const auto& c : cases) EXPECT_EQ(printableText(c.text), c.printed) << c.printed;
}

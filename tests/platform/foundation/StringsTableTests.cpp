/*
 * Checks the reading of strings tables: entries with comments, escapes and bare words, the lookup
 * of keys, and the errors for malformed input. Text in memory goes through parse and files through
 * load, and a malformed one is reported with its source and line either way. A file that is not
 * there raises a different error type. For a missing key, find gives no value while lookup answers
 * with the key itself.
 */
#include "platform/foundation/FileError.hpp"
#include "platform/foundation/StringsTable.hpp"

#include <gtest/gtest.h>

namespace {

using platform::StringsTable;
using platform::StringsTableError;
using platform::TypedError;

TEST(StringsTable, ParsesCommentsEscapesAndBareWords) {
    // The text starts with a UTF-8 byte order mark, which must not end up in the first token. Both
    // kinds of comment contain what looks like an entry, to show that they are skipped whole.
    auto table = StringsTable::parse(
        "\xEF\xBB\xBF/* block\n comment \"not = an entry\"; */\n"
        "// line comment \"x\" = \"y\";\n"
        "\"Leveling.Step.Title\" = \"Level the phone\";\n"
        "\"quote\" = \"say \\\"hi\\\" \\\\ done\";  // trailing comment\n"
        "\"lines\"=\"a\\nb\\tc\";\n"
        "\"unicode\" = \"Geh zur\\U00FCck \\u00e9 \\ud83d\\ude00\";\n"
        "\"percent\" = \"%lld%%\";\n"
        "bare.key = bare_value;\n"
        "\"self\";\n"
        "\"multi\n line\" = \"x\";\n"
        "\"dup\" = \"first\"; \"dup\" = \"second\";\n");
    struct Case {
        const char* key;
        const char* value;
    };
    // A \U escape takes four hex digits, so the "c" after 00FC stays text although it is a hex
    // digit too. The surrogates d83d and de00 join into one character of four UTF-8 bytes. A key
    // without a value stands for itself, and the later of two equal keys wins.
    const Case cases[] = {
        {"Leveling.Step.Title", "Level the phone"},
        {"quote", "say \"hi\" \\ done"},
        {"lines", "a\nb\tc"},
        {"unicode", "Geh zur\xC3\xBC" "ck \xC3\xA9 \xF0\x9F\x98\x80"},
        {"percent", "%lld%%"},
        {"bare.key", "bare_value"},
        {"self", "self"},
        {"multi\n line", "x"},
        {"dup", "second"},
    };
    for (const auto& c : cases) EXPECT_EQ(table.find(c.key), c.value) << c.key;
    // The text holds ten entries, but "dup" counts once, which leaves nine.
    EXPECT_EQ(table.size(), std::size(cases));
    EXPECT_FALSE(table.find("x"));  // inside a comment
}

TEST(StringsTable, MissingKeyGivesTheKeyAndEmptyKeyGivesEmpty) {
    // The table does have an entry for the empty key, yet looking that key up still gives empty
    // text.
    auto table = StringsTable::parse("\"\" = \"never used\"; \"a\" = \"A\";");
    EXPECT_EQ(table.lookup("a"), "A");
    EXPECT_EQ(table.lookup("DetectionError.Voice.MoveBack"), "DetectionError.Voice.MoveBack");
    EXPECT_EQ(table.lookup(""), "");
}

TEST(StringsTable, MalformedTextNamesSourceAndLine) {
    struct Case {
        const char* text;
        const char* where;
    };
    const Case cases[] = {
        {"\"a\" = \"b\"", "t:1"},             // no semicolon
        {"\"a\" \"b\";", "t:1"},              // no equals sign
        {"\"a\" = \"b;\n", "t:2"},            // unterminated text
        {"\n/* open comment\n\n", "t:2"},  // where the comment begins
        {"\"a\" = ;", "t:1"},
        {"\"a\" = \"\\u12\";", "t:1"},
        {"\"a\" = \"\\ud83d\";", "t:1"},     // lone surrogate
        {"= \"b\";", "t:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            StringsTable::parse(c.text, "t");
            ADD_FAILURE() << "parsed";
        } catch (const TypedError<StringsTableError>& e) {
            EXPECT_EQ(e.code(), StringsTableError::malformed);
            EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
        }
    }
}

TEST(StringsTable, LoadsFilesAndReportsMalformedFileWithPath) {
    std::string path = std::string(OVRIX_FIXTURES_DIR) + "/foundation/malformed.strings";
    try {
        StringsTable::load(path);
        FAIL();
    } catch (const TypedError<StringsTableError>& e) {
        // The path serves as the source name, so the place reads as the path, a colon and the
        // line.
        EXPECT_NE(std::string(e.what()).find(path + ":4"), std::string::npos) << e.what();
    }
    EXPECT_THROW(StringsTable::load(path + ".missing"), platform::FileError);
}

}  // namespace

#include "platform/foundation/JSONError.hpp"
#include "platform/foundation/JSONReader.hpp"
#include "platform/foundation/JSONWriter.hpp"
#include "tests/support/memory/LargeAllocationsFail.hpp"
#include "tests/support/memory/NthAllocationFails.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::JSONError;
using platform::JSONReader;
using platform::JSONValue;
using platform::JSONWriter;
using platform::TypedError;

template <class F>
F parsed(const std::string& text) {
    F value{};
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

TEST(JSONWriter, NumbersAreShortestRoundTripAndWholeValuesHaveNoFraction) {
    struct Case {
        JSONValue value;
        const char* text;
    };
    const Case cases[] = {
        {1.0, "1"},
        {-1.0, "-1"},
        {-0.0, "-0"},
        {0.1, "0.1"},
        {0.1f, "0.1"},                          // not 0.10000000149011612
        {1.0f / 3.0f, "0.33333334"},
        {1.0 / 3.0, "0.3333333333333333"},
        {1e21, "1e+21"},
        {1e15, "1000000000000000"},
        {1.5e-7, "1.5e-07"},
        {2.5f, "2.5"},
        {int64_t{-9007199254740993}, "-9007199254740993"},
        {uint64_t{18446744073709551615u}, "18446744073709551615"},
        {720, "720"},
        {true, "true"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JSONWriter::write(c.value), c.text);
    }
    // Every double and float read back from the text is the same value.
    for (double d : {0.1, 123.456, 5e-324, 1.7976931348623157e308, -2.2250738585072014e-308}) {
        EXPECT_EQ(parsed<double>(JSONWriter::formatNumber(d)), d);
    }
    for (float f : {0.1f, 123.456f, 1e-45f, 3.4028235e38f, 16777217.0f}) {
        EXPECT_EQ(parsed<float>(JSONWriter::formatNumber(f)), f);
    }
}

TEST(JSONWriter, NonFiniteNumbersFailTheWholeDocument) {
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        JSONValue doc = JSONValue::object().set("poses", JSONValue::array().append(
                                                             JSONValue::object().set("x", bad)));
        try {
            JSONWriter::write(doc);
            FAIL();
        } catch (const TypedError<JSONError>& e) {
            EXPECT_EQ(e.code(), JSONError::invalidValue);
            EXPECT_NE(std::string(e.what()).find("poses[0].x"), std::string::npos);
        }
    }
    EXPECT_THROW(JSONWriter::write(std::numeric_limits<float>::infinity()), TypedError<JSONError>);
}

TEST(JSONWriter, SortedKeysPrettyPrintedEscapedAndAbsentOptionalsLeftOut) {
    std::optional<double> absent;
    std::optional<std::string> present = "frame_000001.jpeg";
    JSONValue doc = JSONValue::object()
                        .set("z", JSONValue::array(std::vector<float>{1.0f, 0.5f}))
                        .set("a", "quote\" back\\ nl\n tab\t bell\x07 é")
                        .set("lookup_table", absent)
                        .set("filename", present)
                        .set("Upper", JSONValue::object())
                        .set("empty", JSONValue::array());
    EXPECT_EQ(JSONWriter::write(doc),
              "{\n"
              "  \"Upper\" : {},\n"
              "  \"a\" : \"quote\\\" back\\\\ nl\\n tab\\t bell\\u0007 é\",\n"
              "  \"empty\" : [],\n"
              "  \"filename\" : \"frame_000001.jpeg\",\n"
              "  \"z\" : [\n"
              "    1,\n"
              "    0.5\n"
              "  ]\n"
              "}");
    EXPECT_THROW(JSONWriter::write(JSONValue("bad \xC3")), TypedError<JSONError>);
}

TEST(JSONReader, StrictTypesRequiredKeysAndOptionals) {
    auto doc = JSONReader::parse(R"({"size": {"height": 1280, "width": 720.0, "frac": 1.5},
        "name": "x", "lookup_table": null, "center": [375, 500.5], "extra": true})");
    EXPECT_EQ(doc["size"]["height"].int64(), 1280);
    EXPECT_EQ(doc["size"]["width"].int64(), 720);
    EXPECT_EQ(doc["center"][1].number(), 500.5);
    EXPECT_EQ(doc["center"].elements().size(), 2u);
    EXPECT_FALSE(doc.optional("lookup_table"));
    EXPECT_FALSE(doc.optional("distortion"));
    EXPECT_EQ(doc["size"]["frac"].float32(), 1.5f);
    EXPECT_EQ(doc.keys(), (std::vector<std::string>{"center", "extra", "lookup_table", "name", "size"}));

    struct Case {
        std::function<void()> read;
        JSONError code;
        const char* path;
    };
    const Case cases[] = {
        {[&] { doc["size"]["frac"].int64(); }, JSONError::typeMismatch, "size.frac"},
        {[&] { doc["name"].number(); }, JSONError::typeMismatch, "name"},
        {[&] { doc["size"]["depth"]; }, JSONError::keyNotFound, "size.depth"},
        {[&] { doc["lookup_table"]; }, JSONError::valueNotFound, "lookup_table"},
        {[&] { doc["center"][2]; }, JSONError::valueNotFound, "center[2]"},
        {[&] { doc["name"]["x"]; }, JSONError::typeMismatch, "name"},
        {[&] { doc["center"].keys(); }, JSONError::typeMismatch, "center"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            c.read();
            ADD_FAILURE() << "no error";
        } catch (const TypedError<JSONError>& e) {
            EXPECT_EQ(e.code(), c.code);
            EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
        }
    }
    for (const char* bad : {"{", "[1,]", "{\"a\":1} x", "", "\"\xC3\""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(JSONReader::parse(bad), TypedError<JSONError>);
    }
}

// Text that is not JSON is refused as before (dataCorrupted, "data is not valid JSON"), and the
// detail says where: the line, the column in characters, and what was wrong there.
TEST(JSONReader, TextThatIsNotJSONIsRefusedNamingTheLineAndColumn) {
    struct Case {
        const char* text;
        const char* place;
        const char* words;
    };
    const Case cases[] = {
        {R"({"a": 1,})", "line 1, column 9: ", "expected string literal"},
        {"{\n  \"a\": [1, 2\n}", "line 3, column 1: ", "unexpected '}'"},
        {"{\n  \"a\": tru\n}", "line 2, column 11: ", "invalid literal"},
        // Columns count characters: "é" is two bytes.
        {"{\"\xC3\xA9\": x}", "line 1, column 7: ", "invalid literal"},
        {R"({"a": 1e999})", "line 1, column 11: ", "number overflow"},
        {R"({"a": 1} x)", "line 1, column 10: ", "expected end of input"},
        {"", "line 1, column 1: ", "unexpected end of input"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            (void)JSONReader::parse(c.text);
            ADD_FAILURE() << "no error";
        } catch (const TypedError<JSONError>& e) {
            EXPECT_EQ(e.code(), JSONError::dataCorrupted);
            EXPECT_TRUE(e.message().starts_with("data is not valid JSON: ")) << e.what();
            EXPECT_TRUE(e.detail().starts_with(c.place)) << e.what();
            EXPECT_NE(e.detail().find(c.words), std::string::npos) << e.what();
            EXPECT_EQ(e.detail().find("json.exception"), std::string::npos) << e.what();
        }
    }
}

// A key given twice in an object is read as the last one gives it, and told to a reader that
// refuses it, wherever the object is (an array's element moves as the array grows).
TEST(JSONReader, TellsTheKeysAnObjectGivesMoreThanOnce) {
    std::string list;
    for (int i = 0; i < 20; ++i) {
        list += std::string(i ? ", " : "") + (i == 0 || i == 17 ? R"({"x": 1, "x": 2})" : R"({"x": 1})");
    }
    const auto doc =
        JSONReader::parse(R"({"a": 1, "b": {"c": 1, "c": 2, "d": 0, "c": 3}, "list": [)" + list + R"(], "a": 2})");
    using Keys = std::vector<std::string>;
    EXPECT_EQ(doc.repeatedKeys(), Keys{"a"});
    EXPECT_EQ(doc["a"].int64(), 2);
    EXPECT_EQ(doc["b"].repeatedKeys(), (Keys{"c", "c"}));
    EXPECT_EQ(doc["b"]["c"].int64(), 3);
    EXPECT_EQ(doc["b"].keys(), (Keys{"c", "d"}));
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(doc["list"][i].repeatedKeys(), i == 0 || i == 17 ? Keys{"x"} : Keys{});
        EXPECT_EQ(doc["list"][i]["x"].int64(), i == 0 || i == 17 ? 2 : 1);
    }
    EXPECT_THROW(doc["list"].repeatedKeys(), TypedError<JSONError>);
}

// The repeats belong to the object that gives them: when a repeated member's earlier value goes, an
// object read later (made where a freed one lay) does not inherit what was noted of the objects in it.
TEST(JSONReader, TellsRepeatsOnlyOfTheObjectThatGivesThem) {
    using Keys = std::vector<std::string>;
    struct Case {
        const char* text;
        const char* object;  // a member of the top level
        Keys repeated;
    };
    const Case cases[] = {
        {R"({"a": {"x": 1, "x": 2}, "a": 1, "b": {"y": 1}})", "b", {}},
        {R"({"a": {"n": {"x": 1, "x": 2}}, "a": 1, "b": {"y": 1}, "c": {"z": 1}})", "b", {}},
        {R"({"a": [{"x": 1, "x": 2}], "a": 1, "b": {"y": 1}})", "b", {}},
        {R"({"a": {"x": 1, "x": 2}, "a": {"y": 1}})", "a", {}},
        {R"({"a": {"x": 1}, "a": {"y": 1, "y": 2}})", "a", {"y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto doc = JSONReader::parse(c.text);
        EXPECT_EQ(doc.repeatedKeys(), Keys{"a"});
        EXPECT_EQ(doc[c.object].repeatedKeys(), c.repeated);
    }
}

// Letting a document go allocates nothing, however deep or wide it is: with no memory left at all,
// its last reader goes without std::terminate (and no depth of nesting overflows the stack).
TEST(JSONReader, LettingADocumentGoAllocatesNothing) {
    constexpr int kDepth = 100000;
    std::string objects;
    for (int i = 0; i < kDepth / 5; ++i) objects += R"({"a": [1, "x"], "b": )";
    objects += "null" + std::string(kDepth / 5, '}');
    std::string wide = R"({"list": [)";
    for (int i = 0; i < 1000; ++i) wide += std::string(i ? ", " : "") + R"({"x": [1, "two", null, {"y": []}], "z": {}})";
    wide += R"(], "list": [[], {}], "name": "text"})";
    const std::string texts[] = {std::string(kDepth, '[') + std::string(kDepth, ']'), objects, wide};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        std::optional<JSONReader> document = JSONReader::parse(text);
        const ovrix::testing::LargeAllocationsFail nothingLeft(1);
        document.reset();
    }
}

// Memory gone for good at any allocation while a document is read is a std::bad_alloc, and what was
// read by then (a repeated member's earlier value too) is let go without memory; with memory back,
// the same text reads whole.
TEST(JSONReader, RunningOutWhileReadingThrowsBadAllocAndLetsGoOfWhatWasRead) {
    // More containers side by side than the first room made for them.
    std::string many = "[";
    for (int i = 0; i < 40; ++i) many += std::string(i ? ", " : "") + R"({"g": [true]})";
    many += "]";
    const std::string texts[] = {
        R"({"a": {"b": [1, {"c": "text long enough to be on the heap"}], "d": {}}, "a": [[]], "e": [[1], {"f": null}]})",
        many,
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        ovrix::testing::failEachAllocation(
            [] {}, [&] { (void)JSONReader::parse(text); },
            [&](long n) { EXPECT_NO_THROW((void)JSONReader::parse(text).isObject()) << "allocation " << n; }, true);
    }
}

TEST(JSONReader, ReadsBackWhatTheWriterWrote) {
    JSONValue doc = JSONValue::object().set("f", 0.1f).set("d", 0.1).set("t", "a\"\\\n");
    auto read = JSONReader::parse(JSONWriter::write(doc));
    EXPECT_EQ(read["f"].float32(), 0.1f);
    EXPECT_EQ(read["d"].number(), 0.1);
    EXPECT_EQ(read["t"].string(), "a\"\\\n");
}

}  // namespace

/*
 * Feeds texts to a JSON reader that forgives some mistakes and checks both what it accepts and
 * what it refuses. Accepted texts go through parseOk, and their trees are compared with a strict
 * parse by nlohmann::json or value by value. Refused ones must give a line, a column and a telling
 * message. Further tests cover the depth and size limits, repeated keys in a large object, and the
 * lookup of where a value stands in the text, which works on offsets recorded during the parse.
 */
#include "platform/json_lenient.h"

#include <gtest/gtest.h>

#include <string>

using engine::parseLenientJson;
using nlohmann::ordered_json;

namespace {

// Returns the tree, or a null value after a failed check, so a test that indexes the result should
// check its size first.
ordered_json parseOk(std::string_view text) {
    auto r = parseLenientJson(text);
    EXPECT_TRUE(r) << "text: " << text << "\nerror: " << r.error.describe();
    return r ? *r.value : ordered_json();
}

}  // namespace

TEST(LenientJson, AcceptsTheLeniencyThatStoredFilesRelyOn) {
    struct Case {
        const char* text;
        const char* expected;  // strict JSON of the same tree
    };
    const Case cases[] = {
        {R"({"a": 1 "b": 2})", R"({"a":1,"b":2})"},                     // missing comma between members
        {R"([1 2 3])", R"([1,2,3])"},                                   // missing comma between elements
        {R"({"a": 1, })", R"({"a":1})"},                                // comma before }
        {R"([1, 2, ])", R"([1,2])"},                                    // comma before ]
        {R"({ "floor": 3, "eventType": "Twirl", })", R"({"floor":3,"eventType":"Twirl"})"},
        {R"({"a": 1, "b": 2, "a": 3})", R"({"a":3,"b":2})"},            // last repeated key wins, first place kept
        {"{\"t\": \"a\tb\rc\"}", R"({"t":"a\tb\rc"})"},                 // raw control characters in text
        {R"({"x": [true false null]})", R"({"x":[true,false,null]})"},
        {"\xEF\xBB\xBF{}", "{}"},                                       // byte order mark skipped
    };
    // ordered_json compares members in order, so these checks also cover the place a repeated key
    // keeps: {"a":3,"b":2} is not equal to {"b":2,"a":3}.
    for (const Case& c : cases) EXPECT_EQ(parseOk(c.text), ordered_json::parse(c.expected)) << c.text;
}

TEST(LenientJson, NumbersWithoutPointOrExponentAreIntegersOthersDoubles) {
    // 9007199254740993 is 2^53 + 1, the first whole number a double can't hold, so it shows that
    // integers don't pass through a double. 160.0 and 1e2 are whole as well, but their point or
    // exponent makes them doubles.
    ordered_json v = parseOk(R"([160, -7, 9007199254740993, 160.0, 1e2, 1E-05, -0.5, 12.5])");
    ASSERT_EQ(v.size(), 8u);
    EXPECT_TRUE(v[0].is_number_integer());
    EXPECT_EQ(v[0].get<int64_t>(), 160);
    EXPECT_EQ(v[1].get<int64_t>(), -7);
    EXPECT_EQ(v[2].get<int64_t>(), 9007199254740993LL) << "64-bit integers keep every digit";
    for (size_t k = 3; k < 8; ++k) EXPECT_TRUE(v[k].is_number_float()) << k;
    EXPECT_EQ(v[4].get<double>(), 100.0);
    EXPECT_EQ(v[5].get<double>(), 1e-5);
    EXPECT_EQ(v[7].get<double>(), 12.5);
    // Too small and too large are treated differently: 1e-400 lies below the smallest double and
    // becomes 0, while 1e999 is refused as out of range in the test of bad input.
    EXPECT_EQ(parseOk("1e-400").get<double>(), 0.0) << "an underflowing number is zero";
}

TEST(LenientJson, EscapesAndUnicode) {
    ordered_json v = parseOk(R"(["q\"b\\s\/n\nt\tr\rb\bf\f", "\u00e9\u4e2d", "\ud83d\ude00", "\ud800x", "é中"])");
    EXPECT_EQ(v[0], "q\"b\\s/n\nt\tr\rb\bf\f");
    EXPECT_EQ(v[1], "\xC3\xA9\xE4\xB8\xAD");
    // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is these four bytes
    // in UTF-8.
    EXPECT_EQ(v[2], "\xF0\x9F\x98\x80") << "a surrogate pair is one code point";
    EXPECT_EQ(v[3], "\xEF\xBF\xBDx") << "a lone surrogate becomes the replacement character";
    EXPECT_EQ(v[4], "\xC3\xA9\xE4\xB8\xAD") << "raw UTF-8 passes through";
}

TEST(LenientJson, RefusesBadInputWithLineAndColumn) {
    struct Case {
        // A std::string, because one row holds a NUL byte: it is built with its length of 7, where
        // a plain C string would end at the NUL.
        std::string text;
        // Both count from 1. Something left open is reported where it was opened: ["abc points at
        // the quote in column 2, not at the end of the text. In {"é": x} the x is in column 7,
        // though the two bytes of é make it the eighth byte.
        int line, column;
        const char* needle;
    };
    const Case cases[] = {
        {"", 1, 1, "empty"},
        {"   \n  ", 2, 3, "empty"},
        {"{\n  \"a\": }", 2, 8, "value was expected"},
        {"{\"a\" 1}", 1, 6, "colon"},
        {"[1,,2]", 1, 4, "comma without"},
        {"{,}", 1, 2, "comma without"},
        {"{\"a\": 1", 1, 1, "not closed"},
        {"[\"abc", 1, 2, "not closed"},
        {"{} x", 1, 4, "after the end"},
        {"\"\\q\"", 1, 2, "unknown escape"},
        {"\"\\u12g4\"", 1, 6, "hexadecimal"},
        {"[\"a\xC3\"]", 1, 4, "invalid UTF-8"},
        {"[\"\xC0\xAF\"]", 1, 3, "invalid UTF-8"},        // overlong
        {"[\"\xED\xA0\x80\"]", 1, 3, "invalid UTF-8"},    // encoded surrogate
        {std::string("[\"a\0b\"]", 7), 1, 4, "NUL"},
        {"[99999999999999999999]", 1, 2, "out of range"},
        {"[1e999]", 1, 2, "out of range"},
        {"[-]", 1, 2, "minus"},
        {"[1.]", 1, 2, "decimal point"},
        {"[1e]", 1, 2, "exponent"},
        {"tru", 1, 1, "value was expected"},
        {"\x89PNG\r\n\x1a\n", 1, 1, "byte 0x89"},
        {"{\"é\": x}", 1, 7, "value was expected"},  // columns count characters
    };
    for (const Case& c : cases) {
        auto r = parseLenientJson(c.text);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error.position.line, c.line) << c.text << ": " << r.error.describe();
        EXPECT_EQ(r.error.position.column, c.column) << c.text << ": " << r.error.describe();
        EXPECT_NE(r.error.message.find(c.needle), std::string::npos) << c.text << ": " << r.error.describe();
    }
}

TEST(LenientJson, DepthAndSizeAreBounded) {
    engine::LenientJsonOptions options;
    // The limit itself is still allowed: eight open brackets pass and the ninth is refused.
    options.maxDepth = 8;
    EXPECT_TRUE(parseLenientJson("[[[[[[[[1]]]]]]]]", options));
    auto deep = parseLenientJson("[[[[[[[[[1]]]]]]]]]", options);
    ASSERT_FALSE(deep);
    EXPECT_NE(deep.error.message.find("nesting deeper than 8"), std::string::npos);

    // The default limit holds against a hostile million-deep text without exhausting the stack.
    std::string hostile(1'000'000, '[');
    auto r = parseLenientJson(hostile);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error.message.find("nesting"), std::string::npos);

    // Resetting the options brings back the default depth, so only the size can fail now: the text
    // has 13 bytes and 10 are allowed.
    options = {};
    options.maxBytes = 10;
    auto big = parseLenientJson("[1,2,3,4,5,6]", options);
    ASSERT_FALSE(big);
    EXPECT_NE(big.error.message.find("at most 10"), std::string::npos);
}

TEST(LenientJson, ManyMembersAndRepeatedKeysInABigObject) {
    std::string text = "{";
    for (int k = 0; k < 5000; ++k) text += "\"k" + std::to_string(k) + "\": " + std::to_string(k) + ", ";
    // Repeats one key from the middle and the last one. The object must keep 5000 members, with
    // the new values in the old places.
    text += "\"k17\": \"last\", \"k4999\": -1}";
    ordered_json v = parseOk(text);
    ASSERT_EQ(v.size(), 5000u);
    EXPECT_EQ(v["k17"], "last");
    EXPECT_EQ(v["k4999"], -1);
    auto it = v.items().begin();
    EXPECT_EQ(it.key(), "k0");
    for (int k = 0; k < 17; ++k) ++it;
    EXPECT_EQ(it.key(), "k17") << "the repeated key stays at its first place";
}

TEST(LenientJson, RecordsPositionsOfValuesByPointer) {
    std::string text = "{\n\t\"settings\":\n\t{\n\t\t\"bpm\": 160\n\t},\n\t\"actions\": [ {\"floor\": 2}, {\"a/b\": 1} ]\n}";
    engine::LenientJsonOptions options;
    // Positions are kept only on request, and offsetOf below depends on them.
    options.recordPositions = true;
    auto r = parseLenientJson(text, options);
    ASSERT_TRUE(r);
    auto at = [&](const std::string& pointer) {
        auto off = r.offsetOf(pointer);
        EXPECT_TRUE(off.has_value()) << pointer;
        return engine::textPositionOf(text, off.value_or(0));
    };
    EXPECT_EQ(at("/settings/bpm").line, 4);
    // A tab counts as one column: two tabs, "bpm", the colon and a space fill columns 1 to 9, so
    // 160 starts in column 10.
    EXPECT_EQ(at("/settings/bpm").column, 10);
    EXPECT_EQ(at("/actions/0/floor").line, 6);
    // In a JSON pointer a slash inside a key is written ~1, so this finds the key "a/b".
    EXPECT_EQ(at("/actions/1/a~1b").line, 6);
    EXPECT_EQ(at("/actions/1/missing").column, at("/actions/1").column) << "falls back to the parent";
}

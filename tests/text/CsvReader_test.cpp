// The CSV reader: what spreadsheets write reads back cell for cell, and a broken row
// is reported with its line and costs only itself.
#include "text/CsvReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Cells = std::vector<std::vector<std::string>>;

// Drops line numbers and problems, so one EXPECT_EQ can compare a whole document. Tests that care
// about those two check them separately.
Cells cellsOf(const csv::Document& d) {
    Cells out;
    for (const csv::Row& r : d.rows) out.push_back(r.cells);
    return out;
}

// Each case must give exactly the listed cells and no problem at all. The checks are EXPECTs, so
// one failing case does not hide the ones after it.
TEST(CsvReader, ReadsWhatSpreadsheetsWrite) {
    struct Case {
        const char* name;
        std::string text;
        Cells cells;
    };
    const Case cases[] = {
        {"plain cells", "a,b,c\n1,2,3\n", {{"a", "b", "c"}, {"1", "2", "3"}}},
        {"no final line end", "a,b", {{"a", "b"}}},
        {"CRLF line ends", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"empty cells keep their place", ",x,,\n", {{"", "x", "", ""}}},
        {"quoted comma", "k,\"one, two\"\n", {{"k", "one, two"}}},
        {"doubled quote", "k,\"say \"\"hi\"\"\"\n", {{"k", "say \"hi\""}}},
        {"line feed inside a quoted cell", "k,\"line 1\nline 2\",z\n", {{"k", "line 1\nline 2", "z"}}},
        {"CRLF inside a quoted cell reads as LF", "k,\"a\r\nb\"\r\n", {{"k", "a\nb"}}},
        {"a lone CR inside a quoted cell reads as LF", "k,\"a\rb\"\n", {{"k", "a\nb"}}},
        {"CR CR LF inside a quoted cell is two line breaks", "\"\r\r\n\"", {{"\n\n"}}},
        {"a lone CR ends a row", "a,b\rc\r\rd", {{"a", "b"}, {"c"}, {"d"}}},
        {"empty quoted cell", "k,\"\",z\n", {{"k", "", "z"}}},
        {"UTF-8 text and a byte order mark", "\xEF\xBB\xBFk,행성,惑星\n", {{"k", "행성", "惑星"}}},
        {"blank lines are not rows", "a\n\n\r\nb\n", {{"a"}, {"b"}}},
        {"spaces are kept for the caller", " a , b \n", {{" a ", " b "}}},
    };
    for (const Case& c : cases) {
        csv::Document d = csv::parse(c.text);
        EXPECT_TRUE(d.problems.empty()) << c.name << ": " << (d.problems.empty() ? "" : d.problems[0].message);
        EXPECT_EQ(cellsOf(d), c.cells) << c.name;
    }
}

// Every cell written back fully quoted reads as the same cells (what the fuzz target
// checks); these inputs once broke that.
TEST(CsvReader, QuotedCellsWrittenBackReadTheSame) {
    // Quotes every cell, even an empty one. A row holding a single empty cell is thus written as
    // "" and not as a blank line, which the reader would skip.
    auto quoted = [](const csv::Document& d) {
        std::string out;
        for (const csv::Row& r : d.rows) {
            for (size_t i = 0; i < r.cells.size(); ++i) {
                out += i ? ",\"" : "\"";
                // A quote is doubled so that it does not end the cell: say "hi" goes out as "say
                // ""hi""". Both branches build a std::string because the conditional needs one
                // common type.
                for (char c : r.cells[i]) out += c == '"' ? std::string("\"\"") : std::string(1, c);
                out += '"';
            }
            out += '\n';
        }
        return out;
    };
    // The second input reads as {k, a+LF} and {b}, the third as {x} and {y, LF}. The comparison is
    // with the first reading and not with the raw input, since CR and CRLF inside quotes have
    // already become LF by then.
    for (std::string in : {std::string("\"\r\r\n\""), std::string("k,\"a\r\"\r\n\rb\n"), std::string("x\ry,\"\r\"")}) {
        csv::Document first = csv::parse(in);
        csv::Document back = csv::parse(quoted(first));
        EXPECT_TRUE(back.problems.empty()) << in;
        EXPECT_EQ(cellsOf(back), cellsOf(first)) << in;
    }
}

TEST(CsvReader, RowsRememberTheLineTheyStartOn) {
    csv::Document d = csv::parse("h\n\"two\nlines\"\nnext\n");
    // An ASSERT, because the lines below index three rows.
    ASSERT_EQ(d.rows.size(), 3u);
    EXPECT_EQ(d.rows[0].line, 1);
    EXPECT_EQ(d.rows[1].line, 2);
    EXPECT_EQ(d.rows[2].line, 4) << "a line feed inside a cell still counts as a line";
}

TEST(CsvReader, ABrokenRowIsReportedWithItsLineAndTheRestIsRead) {
    struct Case {
        const char* name;
        std::string text;
        int problemLine;
        Cells kept;
    };
    const Case cases[] = {
        {"quote inside an unquoted cell", "a,b\nk,say \"hi\"\nc,d\n", 2, {{"a", "b"}, {"c", "d"}}},
        {"text after a closing quote", "a,b\nk,\"x\"y\nc,d\n", 2, {{"a", "b"}, {"c", "d"}}},
        {"quote never closed", "a,b\nk,\"open\nc,d\ne,f\n", 2, {{"a", "b"}, {"c", "d"}, {"e", "f"}}},
        {"quote never closed on the last line", "a,b\nk,\"open", 2, {{"a", "b"}}},
        {"bytes that are not UTF-8", "a,b\nk,\xC3\x28\nc,d\n", 2, {{"a", "b"}, {"c", "d"}}},
        {"overlong UTF-8 form", "a,b\nk,\xC0\xAF\nc,d\n", 2, {{"a", "b"}, {"c", "d"}}},
        {"truncated UTF-8 at the end", "a,b\nk,\xE3\x81", 2, {{"a", "b"}}},
    };
    for (const Case& c : cases) {
        csv::Document d = csv::parse(c.text);
        // Exactly one problem per broken row. This has to stop the test on failure, because
        // problems[0] is read next.
        ASSERT_EQ(d.problems.size(), 1u) << c.name;
        EXPECT_EQ(d.problems[0].line, c.problemLine) << c.name << ": " << d.problems[0].message;
        EXPECT_EQ(cellsOf(d), c.kept) << c.name;
    }
}

TEST(CsvReader, Utf8CheckAcceptsEveryPlaneAndRefusesSurrogates) {
    EXPECT_TRUE(csv::isValidUtf8("plain"));
    EXPECT_TRUE(csv::isValidUtf8("é 한 中 \xF0\x9F\x8E\xB5"));  // up to four bytes
    // Follows the three-byte pattern correctly, so only a check on the decoded value can refuse
    // it.
    EXPECT_FALSE(csv::isValidUtf8("\xED\xA0\x80"));              // U+D800
    // Decodes to U+110000, the first value past the limit.
    EXPECT_FALSE(csv::isValidUtf8("\xF4\x90\x80\x80"));          // above U+10FFFF
    // A continuation byte with no lead byte before it.
    EXPECT_FALSE(csv::isValidUtf8("\x80"));
}

}  // namespace

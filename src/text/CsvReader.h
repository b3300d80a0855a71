// A reader of comma-separated text as spreadsheets write it (RFC 4180): cells in
// double quotes may hold commas, line breaks and doubled quotes; rows end at LF,
// CRLF or a lone CR; a line break inside a quoted cell reads as LF whichever of the
// three the file uses, so no cell holds a CR; a UTF-8 byte order mark at the start
// is skipped.
//
// A row that breaks the rules is left out whole and reported with the line it
// starts on, and reading goes on with the next line, so one bad row never loses
// the rest of the table:
//   - a quote inside a cell that does not start with one;
//   - anything but a comma or the end of the row after a closing quote;
//   - a quoted cell that is never closed (reading resumes on the line after the
//     row's first line);
//   - bytes that are not UTF-8.
// Blank lines are not rows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace csv {

struct Row {
    int line = 0;  ///< 1-based line the row starts on
    std::vector<std::string> cells;
};

struct Problem {
    int line = 0;
    std::string message;
};

struct Document {
    std::vector<Row> rows;
    std::vector<Problem> problems;
};

/// Reads `text`; never throws. Cells are returned as written (not trimmed).
Document parse(std::string_view text, char delimiter = ',');

/// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool isValidUtf8(std::string_view text);

}  // namespace csv

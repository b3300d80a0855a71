/*
 * Splits delimited text into rows of cells and checks each finished row for valid UTF-8. parse
 * makes a Reader for one call; run repeats readRow until the text ends, and each readRow adds a
 * row, adds a problem or skips a blank line. pos_ and line_ must move together: line ends are
 * consumed through takeLineEnd, which keeps the count right, and going back restores both.
 */
#include "text/CsvReader.h"

#include <fmt/format.h>

namespace csv {

bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        unsigned cp = 0;
        if ((c & 0xE0) == 0xC0) extra = 1, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) extra = 2, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0) extra = 3, cp = c & 0x07;
        else return false;
        // The sequence's last byte would be at i + extra, so reaching size means the text is cut
        // short.
        if (i + size_t(extra) >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static constexpr unsigned kMin[] = {0, 0x80, 0x800, 0x10000};
        // The smallest value for each length rules out overlong forms: C0 AF decodes to 0x2F,
        // below 0x80. C3 A9 gives (3 << 6) | 0x29 = 0xE9 and passes.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += size_t(extra) + 1;
    }
    return true;
}

namespace {

class Reader {
public:
    Reader(std::string_view text, char delimiter) : s_(text), delim_(delimiter) {
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    }

    Document run() {
        while (pos_ < s_.size()) readRow();
        return std::move(doc_);
    }

private:
    bool atEnd() const { return pos_ >= s_.size(); }
    // Does no bounds check; callers must rule out atEnd first.
    char peek() const { return s_[pos_]; }
    // A line ends with LF, CRLF or a lone CR (older editors write that).
    bool atLineEnd() const { return peek() == '\n' || peek() == '\r'; }
    // Consumes one line end at pos_.
    void takeLineEnd() {
        // CR followed by LF moves pos_ by two but counts as one line.
        if (peek() == '\r') ++pos_;
        if (!atEnd() && peek() == '\n') ++pos_;
        ++line_;
    }
    // Drops everything up to and including the end of the current physical line.
    void skipLine() {
        while (!atEnd() && !atLineEnd()) ++pos_;
        if (!atEnd()) takeLineEnd();
    }

    void fail(int line, std::string message) { doc_.problems.push_back({line, std::move(message)}); }

    void readRow() {
        const size_t rowStart = pos_;
        const int rowLine = line_;
        if (atLineEnd()) {  // a blank line
            takeLineEnd();
            return;
        }
        Row row;
        row.line = rowLine;
        std::string cell;
        // Each pass reads one cell. After a final delimiter the loop runs once more, so "a," gives
        // "a" and an empty cell.
        for (;;) {
            cell.clear();
            if (!atEnd() && peek() == '"') {
                const int openLine = line_;
                ++pos_;
                bool closed = false;
                while (!atEnd()) {
                    char c = peek();
                    if (c == '"') {
                        // A doubled quote stands for one and does not close the cell: "a""b" reads
                        // as a"b.
                        if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '"') {
                            cell += '"';
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        closed = true;
                        break;
                    }
                    // Any line break inside a cell (LF, CRLF or a lone CR) reads as one
                    // LF, so a cell never holds a CR and writing it back reads the same.
                    if (atLineEnd()) {
                        takeLineEnd();
                        cell += '\n';
                        continue;
                    }
                    cell += c;
                    ++pos_;
                }
                // An unclosed quote has swallowed the rest of the text, so pos_ and line_ both go
                // back to the row's start and the later lines get read as rows. The report names
                // the line where the quote opened, which can come after the row's first line.
                if (!closed) {
                    fail(openLine, "a quoted cell is never closed; the row is left out");
                    // Resume on the line after the row's first line.
                    pos_ = rowStart;
                    line_ = rowLine;
                    skipLine();
                    return;
                }
                // Unlike the unclosed case, skipping starts where the reader stands, so the
                // earlier lines of a multi-line cell are not read again.
                if (!atEnd() && peek() != delim_ && !atLineEnd()) {
                    fail(rowLine, fmt::format("unexpected text after a closing quote (line {}); the row is left out", line_));
                    skipLine();
                    return;
                }
            } else {
                while (!atEnd() && peek() != delim_ && !atLineEnd()) {
                    if (peek() == '"') {
                        fail(rowLine, fmt::format("a quote inside a cell that is not quoted (line {}); the row is left out", line_));
                        skipLine();
                        return;
                    }
                    cell += peek();
                    ++pos_;
                }
            }
            row.cells.push_back(cell);
            if (atEnd()) break;
            if (peek() == delim_) {
                ++pos_;
                continue;
            }
            takeLineEnd();
            break;
        }
        // The row's line end is already consumed, so a rejected row needs no skipLine.
        for (const std::string& c : row.cells)
            if (!isValidUtf8(c)) {
                fail(rowLine, "the row is not UTF-8 text; it is left out");
                return;
            }
        doc_.rows.push_back(std::move(row));
    }

    std::string_view s_;
    char delim_;
    size_t pos_ = 0;
    int line_ = 1;
    Document doc_;
};

}  // namespace

Document parse(std::string_view text, char delimiter) { return Reader(text, delimiter).run(); }

}  // namespace csv

/*
 * Reads JSON text in one forward pass by recursive descent and builds a tree that keeps member
 * order. parseLenientJson gives a Parser the text, options and result; parseValue picks a reader
 * by the first character, and the object and array readers call it again for what they hold. The
 * readers share one cursor, i_, and leave it just past what they consumed. The first failure is
 * stored as a message and byte offset, and false then passes up through all callers. Line and
 * column are worked out from that offset only once, after the parse has failed.
 */
#include "platform/json_lenient.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>

namespace engine {

using ordered_json = nlohmann::ordered_json;

TextPosition textPositionOf(std::string_view text, size_t offset) {
    // An offset past the end is treated as the end of the text.
    offset = std::min(offset, text.size());
    TextPosition p{1, 1};
    for (size_t i = 0; i < offset; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++p.line;
            p.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++p.column;  // continuation bytes do not start a new column
        }
    }
    return p;
}

std::string LenientJsonError::describe() const {
    return fmt::format("line {}, column {}: {}", position.line, position.column, message);
}

std::optional<size_t> LenientJsonResult::offsetOf(std::string pointer) const {
    // Drops one token per round: "/actions/2/floor", then "/actions/2", "/actions" and finally "",
    // the root. A non-empty pointer must begin with a slash, because each cut is made at the last
    // slash left.
    while (true) {
        if (auto it = positions.find(pointer); it != positions.end()) return it->second;
        if (pointer.empty()) return std::nullopt;
        pointer.erase(pointer.rfind('/'));
    }
}

std::string jsonPointerToken(std::string_view token) {
    std::string out;
    out.reserve(token.size());
    // One pass over the input keeps a tilde written for an escape from being escaped again: "a/b~"
    // becomes "a~1b~0".
    for (char c : token) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

namespace {

// Keeps a view of the text and references to the options and the result, so all three must outlive
// it. Cursor, depth and failure flag are never reset, so one instance parses one document.
class Parser {
public:
    Parser(std::string_view text, const LenientJsonOptions& options, LenientJsonResult& result)
        : s_(text), options_(options), result_(result) {}

    bool parseDocument(ordered_json& out) {
        // Checked before any byte is read, so an oversized text costs nothing to refuse.
        if (s_.size() > options_.maxBytes)
            return fail(0, fmt::format("the text is {} bytes long; at most {} are accepted", s_.size(),
                                       options_.maxBytes));
        // The mark is skipped by moving the cursor, not by trimming the text, so all offsets still
        // count from the first byte of the input.
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") {
            result_.hadBom = true;
            i_ = 3;
        }
        skipSpace();
        if (i_ >= s_.size()) return fail(i_, "the document is empty");
        if (!parseValue(out)) return false;
        skipSpace();
        if (i_ < s_.size()) return fail(i_, "unexpected text after the end of the document");
        return true;
    }

private:
    // Only the first failure is kept, since it is nearest to the cause. It returns false so that
    // callers can report and leave in one statement.
    bool fail(size_t at, std::string message) {
        if (!failed_) {
            failed_ = true;
            result_.error.message = std::move(message);
            result_.error.offset = at;
        }
        return false;
    }

    void skipSpace() {
        while (i_ < s_.size()) {
            char c = s_[i_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') ++i_;
            else break;
        }
    }

    void record() {
        // Assigning, not inserting, makes a repeated key point at its last value, the one
        // setMember keeps.
        if (options_.recordPositions) result_.positions[path_] = i_;
    }

    std::string describeChar(size_t at) const {
        unsigned char c = static_cast<unsigned char>(s_[at]);
        // Bytes outside printable ASCII are shown as hex, because a single byte of a multi-byte
        // character would make the message invalid UTF-8.
        if (c >= 0x20 && c < 0x7F) return fmt::format("'{}'", char(c));
        return fmt::format("byte 0x{:02X}", c);
    }

    bool parseValue(ordered_json& out) {
        // The cursor must already stand on the value's first character, with spaces skipped by the
        // caller; the offset is recorded before a reader moves it.
        record();
        if (i_ >= s_.size()) return fail(i_, "a value is missing at the end of the text");
        char c = s_[i_];
        switch (c) {
            case '{': return parseObject(out);
            case '[': return parseArray(out);
            case '"': {
                std::string text;
                if (!parseString(text)) return false;
                out = std::move(text);
                return true;
            }
            case 't': return parseWord("true", ordered_json(true), out);
            case 'f': return parseWord("false", ordered_json(false), out);
            case 'n': return parseWord("null", ordered_json(nullptr), out);
            default:
                if (c == '-' || (c >= '0' && c <= '9')) return parseNumber(out);
                return fail(i_, fmt::format("unexpected {} where a value was expected", describeChar(i_)));
        }
    }

    bool parseWord(std::string_view word, ordered_json value, ordered_json& out) {
        // Only the word's own length is compared, so in "truex" the 'x' is left for the caller to
        // refuse. A cut-off word such as "nul" is reported at its first letter.
        if (s_.substr(i_, word.size()) != word)
            return fail(i_, fmt::format("unexpected {} where a value was expected", describeChar(i_)));
        i_ += word.size();
        out = std::move(value);
        return true;
    }

    bool enter(size_t at) {
        // Each level is a nested call, so this limit also bounds the use of the call stack. Depth
        // goes down only when a container closes properly; after a failure the parse ends and the
        // count no longer matters.
        if (++depth_ > options_.maxDepth)
            return fail(at, fmt::format("nesting deeper than {} levels", options_.maxDepth));
        return true;
    }

    bool parseObject(ordered_json& out) {
        // Kept so that an unclosed object is reported at its opening brace, not at the end of the
        // text.
        size_t open = i_;
        if (!enter(open)) return false;
        ++i_;
        out = ordered_json::object();
        // Works on the object's own storage, so setMember can do the key lookup itself. The value
        // must already be an object for get_ref to succeed.
        auto& members = out.get_ref<ordered_json::object_t&>();
        // Key lookup in the ordered map is linear; big objects get an index so that
        // a text with many members stays linear too.
        std::unordered_map<std::string, size_t> index;
        size_t pathLength = path_.size();
        bool needSeparator = false;  // a member was read; a comma may follow (or not)
        while (true) {
            skipSpace();
            if (i_ >= s_.size()) return fail(open, "this object is not closed");
            char c = s_[i_];
            if (c == '}') {
                ++i_;
                break;
            }
            // A comma is allowed only after a member and is never demanded: {"a":1 "b":2} and
            // {"a":1,} pass, while {,} and {"a":1,,} fail at the comma that follows no member.
            if (c == ',') {
                if (!needSeparator) return fail(i_, "a comma without a member before it");
                needSeparator = false;
                ++i_;
                continue;
            }
            if (c != '"')
                return fail(i_, fmt::format("unexpected {} where a member name was expected", describeChar(i_)));
            std::string key;
            if (!parseString(key)) return false;
            skipSpace();
            if (i_ >= s_.size() || s_[i_] != ':')
                return fail(i_, fmt::format("a colon is missing after the member name \"{}\"", key));
            ++i_;
            skipSpace();
            if (options_.recordPositions) path_ += "/" + jsonPointerToken(key);
            // Parsed into a local first, so a value that fails halfway is never added to the
            // members.
            ordered_json value;
            bool ok = parseValue(value);
            // Cut back before the result is checked, so that the next member's path starts again
            // from this object's own.
            path_.resize(pathLength);
            if (!ok) return false;
            setMember(members, index, std::move(key), std::move(value));
            needSeparator = true;
        }
        --depth_;
        return true;
    }

    // Adds a member; a repeated key keeps its last value at its first place.
    static void setMember(ordered_json::object_t& members, std::unordered_map<std::string, size_t>& index,
                          std::string key, ordered_json value) {
        // Below 16 members a plain scan finds the key. The first call that meets 16 stored members
        // builds the index, and later lookups go through it.
        constexpr size_t kIndexFrom = 16;
        if (members.size() < kIndexFrom) {
            for (auto& m : members)
                if (m.first == key) {
                    m.second = std::move(value);
                    return;
                }
        } else {
            // Stored positions stay right because members are only appended or overwritten in
            // place, never removed or reordered.
            if (index.empty())
                for (size_t k = 0; k < members.size(); ++k) index.emplace((members.begin() + ptrdiff_t(k))->first, k);
            if (auto it = index.find(key); it != index.end()) {
                (members.begin() + ptrdiff_t(it->second))->second = std::move(value);
                return;
            }
        }
        // Must come before the append: members.size() is still the place the new member will take,
        // and the key has not been moved away yet.
        if (!index.empty()) index.emplace(key, members.size());
        members.emplace_back(std::move(key), std::move(value));
    }

    bool parseArray(ordered_json& out) {
        size_t open = i_;
        if (!enter(open)) return false;
        ++i_;
        out = ordered_json::array();
        size_t pathLength = path_.size();
        bool needSeparator = false;
        while (true) {
            skipSpace();
            if (i_ >= s_.size()) return fail(open, "this array is not closed");
            char c = s_[i_];
            if (c == ']') {
                ++i_;
                break;
            }
            // The same comma rule as in objects: [1 2] and [1,2,] both give two elements, and
            // [1,,2] fails at the second comma.
            if (c == ',') {
                if (!needSeparator) return fail(i_, "a comma without an element before it");
                needSeparator = false;
                ++i_;
                continue;
            }
            // The number of elements stored so far is the index of the next one, so the third
            // element gets "/2".
            if (options_.recordPositions) path_ += "/" + std::to_string(out.size());
            ordered_json value;
            bool ok = parseValue(value);
            path_.resize(pathLength);
            if (!ok) return false;
            out.push_back(std::move(value));
            needSeparator = true;
        }
        --depth_;
        return true;
    }

    // Expects a code point up to 0x10FFFF that is not a surrogate; parseString replaces lone
    // surrogates before the call. For example, 0x20AC takes the three-byte branch and gives E2 82
    // AC.
    static void appendUtf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    // Starts at the first digit after the 'u' and moves the cursor only when all four are valid.
    // "00e9" builds up 0, 0, 14 and then 14 * 16 + 9 = 233.
    bool readHex4(uint32_t& value) {
        if (i_ + 4 > s_.size()) return fail(i_, "a \\u escape needs four hexadecimal digits");
        value = 0;
        for (int k = 0; k < 4; ++k) {
            char c = s_[i_ + k];
            uint32_t d;
            if (c >= '0' && c <= '9') d = uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f') d = uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') d = uint32_t(c - 'A' + 10);
            else return fail(i_ + k, "a \\u escape needs four hexadecimal digits");
            value = value * 16 + d;
        }
        i_ += 4;
        return true;
    }

    // Length of the valid UTF-8 sequence starting at `at`, or 0.
    size_t utf8Length(size_t at) const {
        auto b = [&](size_t k) { return static_cast<unsigned char>(s_[at + k]); };
        unsigned char c = b(0);
        size_t n;
        uint32_t cp;
        // Lead bytes C0 and C1 could only begin overlong forms, and those above F4 only values
        // past 0x10FFFF, so both groups fall through to 0, as do stray continuation bytes.
        if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07; }
        else return 0;
        // Must precede the loop, which reads the following bytes without a check of its own.
        if (at + n > s_.size()) return 0;
        for (size_t k = 1; k < n; ++k) {
            if ((b(k) & 0xC0) != 0x80) return 0;
            cp = (cp << 6) | (b(k) & 0x3F);
        }
        if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000)) return 0;  // overlong
        // F4 90 80 80 has a permitted lead byte but decodes to 0x110000, so the range must be
        // tested on the finished value too.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
        return n;
    }

    // Starts on the opening quote and ends just past the closing one. Text is appended to `out`,
    // so callers pass an empty string.
    bool parseString(std::string& out) {
        size_t open = i_;
        ++i_;  // opening quote
        while (true) {
            // Copy the plain run in one go.
            size_t start = i_;
            while (i_ < s_.size()) {
                unsigned char c = static_cast<unsigned char>(s_[i_]);
                // Control characters other than NUL do not stop the run, which is how raw tabs and
                // line breaks get into the value unchanged.
                if (c == '"' || c == '\\' || c >= 0x80 || c == 0) break;
                ++i_;
            }
            out.append(s_.data() + start, i_ - start);
            if (i_ >= s_.size()) return fail(open, "this text is not closed by a double quote");
            unsigned char c = static_cast<unsigned char>(s_[i_]);
            if (c == '"') {
                ++i_;
                return true;
            }
            if (c == 0) return fail(i_, "a NUL byte inside a text");
            if (c >= 0x80) {
                size_t n = utf8Length(i_);
                if (n == 0) return fail(i_, "invalid UTF-8");
                out.append(s_.data() + i_, n);
                i_ += n;
                continue;
            }
            // Backslash escape.
            ++i_;
            if (i_ >= s_.size()) return fail(open, "this text is not closed by a double quote");
            char e = s_[i_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    uint32_t cp;
                    if (!readHex4(cp)) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF && s_.substr(i_, 2) == "\\u") {
                        size_t save = i_;
                        i_ += 2;
                        uint32_t low;
                        if (!readHex4(low)) return false;
                        if (low >= 0xDC00 && low <= 0xDFFF) {
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        } else {
                            i_ = save;  // not a pair: the second escape stands alone
                            cp = 0xFFFD;
                        }
                    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
                        cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default:
                    return fail(i_ - 2, fmt::format("unknown escape \\{}", e >= 0x20 && e < 0x7F ? std::string(1, e)
                                                                                       : describeChar(i_ - 1)));
            }
        }
    }

    // Finds the extent of the number by hand, then converts exactly that span. Leading zeros pass,
    // so 007 is read as 7.
    bool parseNumber(ordered_json& out) {
        size_t start = i_;
        size_t k = i_;
        if (k < s_.size() && s_[k] == '-') ++k;
        size_t digits = k;
        while (k < s_.size() && s_[k] >= '0' && s_[k] <= '9') ++k;
        if (k == digits) return fail(start, "a minus sign without digits");
        bool isFloat = false;
        bool negativeExponent = false;
        if (k < s_.size() && s_[k] == '.') {
            isFloat = true;
            size_t frac = ++k;
            while (k < s_.size() && s_[k] >= '0' && s_[k] <= '9') ++k;
            if (k == frac) return fail(start, "a decimal point without digits after it");
        }
        if (k < s_.size() && (s_[k] == 'e' || s_[k] == 'E')) {
            isFloat = true;
            ++k;
            // Remembered because from_chars reports too large and too small with the same error
            // code.
            if (k < s_.size() && (s_[k] == '+' || s_[k] == '-')) negativeExponent = s_[k++] == '-';
            size_t exp = k;
            while (k < s_.size() && s_[k] >= '0' && s_[k] <= '9') ++k;
            if (k == exp) return fail(start, "an exponent without digits");
        }
        const char* first = s_.data() + start;
        const char* last = s_.data() + k;
        i_ = k;
        if (!isFloat) {
            int64_t v = 0;
            // An integer beyond 64 bits is refused, not turned into a double, which could silently
            // lose digits.
            auto r = std::from_chars(first, last, v);
            if (r.ec != std::errc() || r.ptr != last)
                return fail(start, fmt::format("the integer {} is out of range", std::string_view(first, size_t(last - first)).substr(0, 40)));
            out = v;
            return true;
        }
        double v = 0;
        auto r = std::from_chars(first, last, v, std::chars_format::general);
        // 1e-400 becomes 0 and -1e-400 becomes -0.0, while 1e400 goes on to the error branch.
        if (r.ec == std::errc::result_out_of_range && negativeExponent) {
            v = s_[start] == '-' ? -0.0 : 0.0;  // too small to represent: it is zero
        } else if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v)) {
            return fail(start, fmt::format("the number {} is out of range", std::string_view(first, size_t(last - first)).substr(0, 40)));
        }
        out = v;
        return true;
    }

    std::string_view s_;
    const LenientJsonOptions& options_;
    LenientJsonResult& result_;
    // Byte offset of the next unread character. It moves back only in parseString, when a
    // surrogate pair turns out to be incomplete.
    size_t i_ = 0;
    size_t depth_ = 0;
    bool failed_ = false;
    // JSON pointer of the value being read; it stays empty at the root and whenever positions are
    // not recorded.
    std::string path_;
};

}  // namespace

LenientJsonResult parseLenientJson(std::string_view text, const LenientJsonOptions& options) {
    LenientJsonResult result;
    ordered_json value;
    Parser parser(text, options, result);
    // The tree is handed over only after complete success, so a caller never sees part of a
    // document.
    if (parser.parseDocument(value)) {
        result.value = std::move(value);
    } else {
        // Offsets gathered before the failure would describe values the caller does not get.
        result.positions.clear();
        result.error.position = textPositionOf(text, result.error.offset);
    }
    return result;
}

}  // namespace engine

// A forgiving JSON reader for hand-edited and legacy data files.
//
// It accepts what the strict grammar refuses but stored files rely on:
//   - a missing comma between members or elements, and a comma before "}" or "]";
//   - raw control characters (tab, carriage return, …) inside strings;
//   - a leading UTF-8 byte order mark (skipped, reported in `hadBom`).
// Numbers without a point or exponent become 64-bit integers, others doubles
// (parsed independently of the C locale). A repeated key keeps its last value, at
// the position of its first appearance. Everything else is refused with a message
// that names the line and column: invalid UTF-8, nesting deeper than the limit,
// numbers out of range, trailing text, an empty document, oversized input.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

/// A place in a text: 1-based line and column (columns count code points).
struct TextPosition {
    int line = 0;
    int column = 0;
};

/// Line and column of a byte offset in `text`.
TextPosition textPositionOf(std::string_view text, size_t offset);

struct LenientJsonOptions {
    /// Deepest nesting of arrays and objects accepted.
    size_t maxDepth = 256;
    /// Longest text accepted, in bytes.
    size_t maxBytes = size_t(64) << 20;
    /// Fill LenientJsonResult::positions (costs time and memory; for diagnostics).
    bool recordPositions = false;
};

struct LenientJsonError {
    std::string message;  ///< what went wrong, without the place
    size_t offset = 0;    ///< byte offset where it was found
    TextPosition position;
    /// "line L, column C: message".
    std::string describe() const;
};

struct LenientJsonResult {
    std::optional<nlohmann::ordered_json> value;  ///< empty when the text did not parse
    LenientJsonError error;                       ///< set when `value` is empty
    bool hadBom = false;                          ///< a byte order mark was skipped
    /// Byte offset of every value, keyed by JSON pointer ("" is the root,
    /// "/actions/2/floor" a member). Filled only with `recordPositions`.
    std::unordered_map<std::string, size_t> positions;

    explicit operator bool() const { return value.has_value(); }
    /// Position of the value at `pointer`, or of its nearest recorded parent.
    std::optional<size_t> offsetOf(std::string pointer) const;
};

/// Parses `text` leniently (see the file comment).
LenientJsonResult parseLenientJson(std::string_view text, const LenientJsonOptions& options = {});

/// Escapes one key or array index for use in a JSON pointer ("~" → "~0", "/" → "~1").
std::string jsonPointerToken(std::string_view token);

}  // namespace engine

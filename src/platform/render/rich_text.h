// The rich-text tags of interface texts: <color=…>, <size=…>, <b>, <i>.
//
// Colours are #rgb, #rrggbb, #rrggbbaa or a name (red, white, …). Sizes are pixels of
// the text's own units, or a percentage of the base size. A tag that is malformed or
// unknown is shown as typed, as is a closing tag with nothing open.
#pragma once

#include "platform/math.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct RichSpan {
    std::string text;
    std::optional<Color> color;  ///< none: the text's own colour
    float size = 0;              ///< absolute size; 0: the base size
    float sizeScale = 1;         ///< multiplies the base size when `size` is 0
    bool bold = false;
    bool italic = false;
    bool operator==(const RichSpan&) const = default;
};

/// Splits `text` into spans of equal style. With `rich` false the text is one span.
std::vector<RichSpan> parseRichText(std::string_view text, bool rich = true);

/// A colour by name or #hex as the tags accept it.
std::optional<Color> parseColor(std::string_view value);

/// The text without its tags.
std::string stripRichText(std::string_view text);

/// The first `visible` characters of `text` with every tag kept whole, and the tags
/// opened before the cut closed again (for texts typed in one character at a time).
std::string richTextPrefix(std::string_view text, size_t visible);

}  // namespace engine

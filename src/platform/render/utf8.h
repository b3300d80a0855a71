// UTF-8 decoding and encoding for the text layer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::utf8 {

/// U+FFFD, given for every malformed or truncated sequence.
inline constexpr char32_t kReplacement = 0xFFFD;

/// Decodes the code point at `pos` and advances `pos` past it. Malformed input
/// (stray continuation bytes, overlong forms, surrogates, values above U+10FFFF)
/// yields U+FFFD and advances one byte, so decoding always makes progress.
char32_t next(std::string_view s, size_t& pos);

/// All code points of `s`.
std::u32string decode(std::string_view s);

/// Appends the UTF-8 form of `cp` (U+FFFD for invalid values).
void append(std::string& out, char32_t cp);
std::string encode(std::u32string_view s);

/// Number of code points.
size_t length(std::string_view s);

}  // namespace engine::utf8

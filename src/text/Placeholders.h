// Texts of the string table with holes ("[level]", "[multiplier]") that the caller
// fills in.
#pragma once

#include <string>
#include <string_view>

/// `text` with every `hole` replaced by `with`.
inline std::string Filled(std::string text, std::string_view hole, std::string_view with) {
    if (hole.empty()) return text;
    for (size_t at = text.find(hole); at != std::string::npos; at = text.find(hole, at + with.size()))
        text.replace(at, hole.size(), with);
    return text;
}

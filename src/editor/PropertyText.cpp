/*
 * Converts property and settings values to the text of the editor's fields and reads typed text
 * back. Each reader strips the text with trimmed and accepts a number only when from_chars uses up
 * all of it. Numbers then pass through the property's Validate, while colours are read in pairs of
 * hex digits. No state is kept between calls.
 */
#include "editor/PropertyText.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace Vorlo {

namespace {

// The view points into `text`, so it must not outlive that string.
std::string_view trimmed(const std::string& text) {
    std::string_view s(text);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The shortest text that reads back as the same float.
std::string floatText(float v) { return fmt::format("{}", v); }

}  // namespace

std::string PropertyValueText(const PropertyValue& value) {
    if (const bool* b = std::get_if<bool>(&value)) return *b ? "True" : "False";
    if (const int32_t* i = std::get_if<int32_t>(&value)) return std::to_string(*i);
    if (const float* f = std::get_if<float>(&value)) return floatText(*f);
    if (const std::string* s = std::get_if<std::string>(&value)) return *s;
    if (const EnumValue* e = std::get_if<EnumValue>(&value)) return std::to_string(e->value);
    return {};
}

std::string SettingText(const LevelData& d, EventRegistry::Setting s) {
    switch (s) {
        case EventRegistry::SongFile: return d.songFilename;
        case EventRegistry::Bpm: return floatText(d.bpm);
        case EventRegistry::Offset: return std::to_string(d.offset);
        case EventRegistry::Volume: return std::to_string(d.volume);
        case EventRegistry::Artist: return d.artist;
        case EventRegistry::SongName: return d.song;
        case EventRegistry::Author: return d.author;
        default: return {};
    }
}

int32_t ValidatedInt(const PropertyInfo& info, const std::string& text) {
    const std::string_view s = trimmed(text);
    int32_t v = 0;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, v);
    // Overflow ends here too: "3000000000" does not fit and becomes 0, not the largest int, before
    // the range applies.
    if (ec != std::errc() || ptr != end) v = 0;
    return info.Validate(v);
}

float ValidatedFloat(const PropertyInfo& info, const std::string& text, float previous) {
    const std::string_view s = trimmed(text);
    float v = 0;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, v);
    // "nan" and "inf" parse without an error, so they are caught here, ahead of Validate. "1e99"
    // is a range error instead and becomes 0 below.
    if (ec == std::errc() && ptr == end && !std::isfinite(v)) return previous;
    if (ec != std::errc() || ptr != end) v = 0;
    return info.Validate(v);
}

void ColorFromText(const std::string& text, float rgba[4]) {
    const std::string_view s = trimmed(text);
    if (s.size() != 6 && s.size() != 8) return;
    // "ff8000" gives 255, 128 and 0; with six digits the loop ends before alpha, which keeps the
    // caller's value.
    for (size_t c = 0; c < s.size() / 2; ++c) {
        unsigned v = 0;
        auto [ptr, ec] = std::from_chars(s.data() + 2 * c, s.data() + 2 * c + 2, v, 16);
        if (ec != std::errc() || ptr != s.data() + 2 * c + 2) return;
        rgba[c] = float(v) / 255.f;
    }
}

std::string ColorToText(const float rgba[4]) {
    // Clamping comes first, since a channel above 1 would need more than two digits.
    auto b = [](float f) { return unsigned(std::lround(std::clamp(f, 0.f, 1.f) * 255.f)); };
    return fmt::format("{:02x}{:02x}{:02x}{:02x}", b(rgba[0]), b(rgba[1]), b(rgba[2]), b(rgba[3]));
}

}  // namespace Vorlo

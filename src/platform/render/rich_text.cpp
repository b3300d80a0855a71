/*
 * Splits interface text into styled spans, and cuts such text after a number of shown characters
 * without leaving a tag open. parseRichText and richTextPrefix both walk the raw text and ask
 * parseTag whether a bracketed run is a tag. richTextPrefix first measures the stripped text in
 * bytes, then spends that budget on the tagged text. The two walks must agree on which tags count
 * as text, or the cut lands in the wrong place.
 */
#include "platform/render/rich_text.h"

#include "platform/render/utf8.h"

#include <charconv>
#include <cmath>

namespace engine {
namespace {

struct NamedColor {
    std::string_view name;
    uint32_t rgb;
};

constexpr NamedColor kNames[] = {
    {"aqua", 0x00ffff},   {"black", 0x000000},  {"blue", 0x0000ff},     {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},   {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff}, {"green", 0x008000},
    {"grey", 0x808080},   {"gray", 0x808080},   {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"navy", 0x000080},     {"olive", 0x808000},
    {"orange", 0xffa500}, {"purple", 0x800080}, {"red", 0xff0000},      {"silver", 0xc0c0c0},
    {"teal", 0x008080},   {"white", 0xffffff},  {"yellow", 0xffff00},
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Strips one pair of matching quotes. The length test keeps a lone quote from counting as its own
// partner; mismatched quotes stay in the value.
std::string_view unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

enum class TagKind { Color, Size, Bold, Italic };

// An opening size tag sets either size or scale and leaves the other at its default: 20 gives size
// 20 and scale 1, 50% gives size 0 and scale 0.5. A closing tag carries no value.
struct Tag {
    TagKind kind;
    bool closing = false;
    std::optional<Color> color;
    float size = 0, scale = 1;
};

// Parses the inside of <...>; nothing when it is not a tag we know.
std::optional<Tag> parseTag(std::string_view body) {
    Tag t;
    if (!body.empty() && body.front() == '/') {
        t.closing = true;
        body.remove_prefix(1);
    }
    std::string_view name = body, value;
    if (auto eq = body.find('='); eq != std::string_view::npos) {
        name = body.substr(0, eq);
        value = unquote(body.substr(eq + 1));
    }
    if (name == "b" && value.empty()) return t.kind = TagKind::Bold, t;
    if (name == "i" && value.empty()) return t.kind = TagKind::Italic, t;
    if (name == "color") {
        t.kind = TagKind::Color;
        if (t.closing) return value.empty() ? std::optional<Tag>(t) : std::nullopt;
        t.color = parseColor(value);
        return t.color ? std::optional<Tag>(t) : std::nullopt;
    }
    if (name == "size") {
        t.kind = TagKind::Size;
        if (t.closing) return value.empty() ? std::optional<Tag>(t) : std::nullopt;
        bool percent = !value.empty() && value.back() == '%';
        if (percent) value.remove_suffix(1);
        float v = 0;
        auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        // The whole value has to be a number: 12px stops early at p and is refused, as are a lone
        // %, zero, negatives, infinity and NaN, which the negated comparison catches.
        if (ec != std::errc() || p != value.data() + value.size() || !(v > 0) || !std::isfinite(v)) return std::nullopt;
        if (percent)
            t.scale = v / 100.f;
        else
            t.size = v;
        return t;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Color> parseColor(std::string_view v) {
    v = unquote(v);
    if (!v.empty() && v.front() == '#') {
        v.remove_prefix(1);
        if (v.size() != 3 && v.size() != 4 && v.size() != 6 && v.size() != 8) return std::nullopt;
        int digits[8] = {};
        for (size_t i = 0; i < v.size(); ++i)
            if ((digits[i] = hexDigit(v[i])) < 0) return std::nullopt;
        // A short form repeats its digit, so f becomes 15 * 17 = 255 and 8 becomes 136; the long
        // form joins two, so 80 becomes 8 * 16 + 0 = 128.
        auto comp = [&](size_t i) {
            if (v.size() <= 4) return float(digits[i] * 17) / 255.f;
            return float(digits[2 * i] * 16 + digits[2 * i + 1]) / 255.f;
        };
        bool alpha = v.size() == 4 || v.size() == 8;
        return Color{comp(0), comp(1), comp(2), alpha ? comp(3) : 1.f};
    }
    for (const auto& n : kNames)
        if (n.name == v) return Color::hex(n.rgb);
    return std::nullopt;
}

std::vector<RichSpan> parseRichText(std::string_view text, bool rich) {
    std::vector<RichSpan> spans;
    RichSpan cur;
    if (!rich) {
        cur.text = std::string(text);
        if (!cur.text.empty()) spans.push_back(std::move(cur));
        return spans;
    }
    // Colours and sizes are stacks because closing one returns to the value around it; bold and
    // italic have no value, so a depth count is enough.
    std::vector<Color> colors;
    std::vector<std::pair<float, float>> sizes;
    int bold = 0, italic = 0;
    // Ends the pending span under its old style before loading the new one, so it has to run after
    // the stacks change and before more text is added. Empty text makes no span, and neighbouring
    // spans of equal style are not merged.
    auto restyle = [&] {
        if (!cur.text.empty()) spans.push_back(cur);
        cur.text.clear();
        cur.color = colors.empty() ? std::nullopt : std::optional<Color>(colors.back());
        cur.size = sizes.empty() ? 0 : sizes.back().first;
        cur.sizeScale = sizes.empty() ? 1 : sizes.back().second;
        cur.bold = bold > 0;
        cur.italic = italic > 0;
    };
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            size_t close = text.find('>', i + 1);
            size_t nextOpen = text.find('<', i + 1);
            // A bracket that meets another opening bracket before a closing one is plain text, so
            // a stray less-than sign does not swallow the real tag after it.
            if (close != std::string_view::npos && (nextOpen == std::string_view::npos || close < nextOpen)) {
                if (auto tag = parseTag(text.substr(i + 1, close - i - 1))) {
                    bool applied = true;
                    switch (tag->kind) {
                        case TagKind::Color:
                            if (tag->closing) {
                                if ((applied = !colors.empty())) colors.pop_back();
                            } else {
                                colors.push_back(*tag->color);
                            }
                            break;
                        case TagKind::Size:
                            if (tag->closing) {
                                if ((applied = !sizes.empty())) sizes.pop_back();
                            } else {
                                sizes.emplace_back(tag->size, tag->scale);
                            }
                            break;
                        case TagKind::Bold:
                            if (tag->closing) applied = bold > 0;
                            bold += tag->closing ? (applied ? -1 : 0) : 1;
                            break;
                        case TagKind::Italic:
                            if (tag->closing) applied = italic > 0;
                            italic += tag->closing ? (applied ? -1 : 0) : 1;
                            break;
                    }
                    if (applied) {
                        restyle();
                        i = close + 1;
                        continue;
                    }
                }
            }
        }
        // Copying byte by byte suits UTF-8, where no byte of a longer character equals an ASCII
        // bracket.
        cur.text.push_back(text[i]);
        ++i;
    }
    if (!cur.text.empty()) spans.push_back(std::move(cur));
    return spans;
}

std::string stripRichText(std::string_view text) {
    std::string out;
    for (const RichSpan& s : parseRichText(text)) out += s.text;
    return out;
}

std::string richTextPrefix(std::string_view text, size_t visible) {
    // Characters are counted in the text as shown, with the tags taken out: bytes on
    // both sides of a tag may join into one character there (or a broken sequence
    // may split), so counting them between the tags would disagree with what is drawn.
    const std::string shownText = stripRichText(text);
    size_t budget = 0;  // bytes of shown text that make up the first `visible` characters
    // Each step moves budget past one character, so for é followed by a, two visible characters
    // make three bytes. A count beyond the end stops at the full length.
    for (size_t n = 0; n < visible && budget < shownText.size(); ++n) utf8::next(shownText, budget);
    std::string out;
    std::vector<std::string> open;  // closing tags owed
    size_t shown = 0;               // bytes of shown text copied so far
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            size_t close = text.find('>', i + 1);
            size_t nextOpen = text.find('<', i + 1);
            if (close != std::string_view::npos && (nextOpen == std::string_view::npos || close < nextOpen)) {
                std::string_view body = text.substr(i + 1, close - i - 1);
                if (auto tag = parseTag(body)) {
                    std::string_view bare = tag->closing ? body.substr(1) : body;
                    std::string name(bare.substr(0, bare.find('=')));
                    bool applied = true;
                    if (tag->closing) {
                        // A closing tag with nothing of its kind open is shown as typed,
                        // as parseRichText shows it, so it counts as visible text.
                        applied = false;
                        // Searches from the newest entry, so a closing tag removes the latest of
                        // its own kind even when tags overlap, just as the separate stacks in
                        // parseRichText do.
                        for (size_t k = open.size(); k-- > 0;)
                            if (open[k] == name) {
                                open.erase(open.begin() + long(k));
                                applied = true;
                                break;
                            }
                    } else {
                        open.push_back(name);
                    }
                    if (applied) {
                        out.append(text.substr(i, close + 1 - i));
                        i = close + 1;
                        continue;
                    }
                }
            }
        }
        // Tested only when a shown byte is due, so tags right at the cut are still copied: with
        // two characters visible, a bold ab followed by c keeps its own closing tag.
        if (shown >= budget) break;
        out.push_back(text[i]);
        ++i;
        ++shown;
    }
    // Newest first, so that the added closing tags nest correctly.
    for (size_t k = open.size(); k-- > 0;) out += "</" + open[k] + ">";
    return out;
}

}  // namespace engine

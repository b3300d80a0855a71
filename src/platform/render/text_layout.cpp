/*
 * Turns styled text into positioned textures and draws them. Layout first flattens the rich spans
 * into one glyph list with a face, size, style and script each, then cuts that list into lines,
 * then splits each line into runs of like glyphs that are measured, rendered through the shared
 * cache and set on a common baseline. Horizontal alignment comes last, since it needs the width of
 * the widest line. Drawing only tints and transforms the finished runs, so a layout can be drawn
 * many times with different colours.
 */
#include "platform/render/text_layout.h"

#include "platform/render/rich_text.h"
#include "platform/render/utf8.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace engine {

namespace {

struct Glyph {
    char32_t cp;
    int span;
    int face;
    int px;
    int style;   // TTF_STYLE_*
    int script;  // 0 Latin/common, 1 Han, 2 kana, 3 Hangul
    std::optional<Color> color;
};

constexpr const char* kScriptTags[] = {"Latn", "Hani", "Kana", "Hang"};

// Gives neutral characters the script of the one before, so that they don't split a run: the
// digits in "abc123" stay 0, and after Han they stay 1. CJK punctuation and fullwidth forms do the
// same unless scriptOf() calls them Korean or Japanese.
int scriptCode(char32_t cp, int previous) {
    if (!isCjk(cp)) {
        bool letter = (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || cp >= 0xC0;
        return letter ? 0 : previous;  // spaces, digits, punctuation join their neighbour
    }
    switch (scriptOf(cp)) {
        case Script::Korean: return 3;
        case Script::Japanese: return 2;
        default: return (cp >= 0x3000 && cp <= 0x303F) || (cp >= 0xFF00 && cp <= 0xFFEF) ? previous : 1;
    }
}

bool isSpace(char32_t c) { return c == ' ' || c == 0x3000 || c == 0xA0; }

// Characters that must not start a line (closing marks) or end one (opening marks).
bool noLineStart(char32_t c) {
    static const std::u32string_view set = U"、。，．！？）」』】〕〉》〙〗ー…・：；,.!?)]}%’”ゃゅょっぁぃぅぇぉャュョッァィゥェォ";
    return set.find(c) != std::u32string_view::npos;
}
bool noLineEnd(char32_t c) {
    static const std::u32string_view set = U"（「『【〔〈《〘〖([{‘“";
    return set.find(c) != std::u32string_view::npos;
}

// Whether a line may break between a and b (b follows a).
bool breakBetween(char32_t a, char32_t b) {
    // Spaces stay with the word before them: in "a  b" the only break is right before b. This test
    // comes first, so a break after a space is allowed even before a closing mark.
    if (isSpace(a)) return !isSpace(b);
    if (noLineStart(b) || noLineEnd(a)) return false;
    // Han and kana break anywhere; Hangul, like Latin, between words only.
    auto loose = [](char32_t c) { return isCjk(c) && scriptOf(c) != Script::Korean; };
    return loose(a) || loose(b);
}

// Colour needs no test, because it comes from the span and equal spans have equal colours.
bool sameRun(const Glyph& a, const Glyph& b) {
    return a.span == b.span && a.face == b.face && a.px == b.px && a.style == b.style && a.script == b.script;
}

std::string textOf(const std::vector<Glyph>& g, size_t a, size_t b) {
    std::string s;
    for (size_t i = a; i < b; ++i) utf8::append(s, g[i].cp);
    return s;
}

// Measures with the same face, size, style and script tag that the run is later rendered with;
// otherwise the wrapping and the drawn widths would disagree. Gives 0 when the font can't be
// opened or the measuring fails.
int measure(const Glyph& g, const std::string& s) {
    TTF_Font* f = FontLibrary::get().open(g.face, g.px, g.style, 0);
    if (!f || s.empty()) return 0;
    TTF_SetFontScriptName(f, kScriptTags[g.script]);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Width of glyphs [a, b), run by run.
float measureRange(const std::vector<Glyph>& g, size_t a, size_t b) {
    float w = 0;
    for (size_t i = a; i < b;) {
        size_t j = i + 1;
        while (j < b && sameRun(g[i], g[j])) ++j;
        w += float(measure(g[i], textOf(g, i, j)));
        i = j;
    }
    return w;
}

struct Line {
    size_t begin, end;  // glyph range, trailing spaces excluded
};

}  // namespace

TextLayout layoutText(std::string_view text, const TextStyle& st) {
    TextLayout out;
    FontLibrary& lib = FontLibrary::get();
    const float base = std::max(1.f, st.pixelSize);
    auto spans = parseRichText(text, st.richText);

    // Characters with the face, size and style that draw them; '\n' kept as a marker.
    std::vector<Glyph> glyphs;
    int script = 0;
    for (size_t si = 0; si < spans.size(); ++si) {
        const RichSpan& sp = spans[si];
        // A size from the tag is in the text's own units, so 20 with a sizeUnit of 2 gives 40
        // pixels; otherwise the base size is scaled.
        float size = sp.size > 0 ? sp.size * st.sizeUnit : base * sp.sizeScale;
        int px = std::clamp(int(std::lround(size)), 1, 1024);
        bool bold = st.bold || sp.bold, italic = st.italic || sp.italic;
        for (size_t i = 0; i < sp.text.size();) {
            char32_t cp = utf8::next(sp.text, i);
            // Dropping '\r' makes "\r\n" a single line break. Zero-width characters and byte order
            // marks go too, so they are neither looked up in a font nor counted as missing.
            if (cp == '\r' || (cp < 0x20 && cp != '\n' && cp != '\t') || (cp >= 0x200B && cp <= 0x200F) || cp == 0xFEFF)
                continue;
            if (cp == '\t') cp = ' ';
            bool covered = true;
            int face = cp == '\n' ? -1 : lib.faceFor(st.font, cp, bold, covered);
            if (!covered && !isSpace(cp)) ++out.missingGlyphs;
            // SDL_ttf thickens the letters only when the chosen face needs it; a face that is bold
            // already would come out too heavy.
            int style = (italic ? TTF_STYLE_ITALIC : 0) | (bold && lib.needsSyntheticBold(face) ? TTF_STYLE_BOLD : 0);
            script = scriptCode(cp, script);
            glyphs.push_back({cp, int(si), face, px, style, script, sp.color});
        }
    }
    if (glyphs.empty()) return out;
    if (std::any_of(glyphs.begin(), glyphs.end(), [](const Glyph& g) { return g.cp != '\n' && g.face < 0; }))
        return out;  // no font installed at all

    // Greedy line filling over pieces that end at break opportunities.
    std::vector<Line> lines;
    const float wrap = st.wrapWidth > 0 ? st.wrapWidth : 0;
    size_t lineBegin = 0;
    float lineWidth = 0;
    // Adds the line from lineBegin to end without its trailing spaces, which would shift centred
    // and right-aligned text. It doesn't move lineBegin; the caller must do so before the next
    // line.
    auto endLine = [&](size_t end) {
        size_t e = end;
        while (e > lineBegin && isSpace(glyphs[e - 1].cp)) --e;
        lines.push_back({lineBegin, e});
    };
    for (size_t i = 0; i < glyphs.size();) {
        if (glyphs[i].cp == '\n') {
            // The '\n' itself belongs to no line. "a\n\nb" gives three lines with an empty one in
            // the middle.
            endLine(i);
            lineBegin = ++i;
            lineWidth = 0;
            continue;
        }
        size_t j = i + 1;
        while (j < glyphs.size() && glyphs[j].cp != '\n' && !breakBetween(glyphs[j - 1].cp, glyphs[j].cp)) ++j;
        // Without wrapping, only '\n' ends a line.
        if (wrap <= 0) {
            i = j;
            continue;
        }
        // Trailing spaces don't count against the limit: at wrap 100 with 60 used, a word of 38
        // plus a space of 5 still fits. The space counts in lineWidth afterwards, so the next word
        // sees 103 and wraps.
        size_t solid = j;
        while (solid > i && isSpace(glyphs[solid - 1].cp)) --solid;
        float solidWidth = measureRange(glyphs, i, solid);
        // The test for lineWidth > 0 avoids an empty line before a word that is too wide by
        // itself.
        if (lineWidth > 0 && lineWidth + solidWidth > wrap) {
            endLine(i);
            lineBegin = i;
            lineWidth = 0;
        }
        // Also reached right after the wrap above, which leaves lineWidth at 0. With wrap 100 and
        // characters 10 wide, a word of 25 becomes lines of 10 and 10; the last 5 then fit and
        // later words may follow them. A single character that is too wide is not cut but keeps a
        // line to itself.
        if (lineWidth == 0 && solidWidth > wrap && solid - i > 1) {
            // A word longer than the line: cut it where it overflows (at least one character).
            size_t k = i + 1;
            while (k < solid && measureRange(glyphs, i, k + 1) <= wrap) ++k;
            endLine(k);
            lineBegin = i = k;
            continue;
        }
        lineWidth += measureRange(glyphs, i, j);
        i = j;
    }
    // Closes the last line; after a final '\n' this is an empty one, which still adds height.
    endLine(glyphs.size());

    // Runs per line, placed on a common baseline.
    struct Placed {
        size_t line;
        TextRun run;
        float width;
    };
    // Runs wait here until every line is measured, because without wrapping the box is as wide as
    // the widest line.
    std::vector<Placed> placed;
    std::vector<float> widths;
    float y = 0, maxWidth = 0;
    const int outlinePx = std::clamp(int(std::lround(st.outline)), 0, 64);
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& ln = lines[li];
        float ascent = 0, skip = 0;
        struct Piece {
            size_t a, b;
            TTF_Font* font;
        };
        std::vector<Piece> pieces;
        for (size_t i = ln.begin; i < ln.end;) {
            size_t j = i + 1;
            while (j < ln.end && sameRun(glyphs[i], glyphs[j])) ++j;
            pieces.push_back({i, j, nullptr});
            i = j;
        }
        // Metrics of an empty line come from the base font.
        {
            const Glyph* g = ln.begin < ln.end ? &glyphs[ln.begin] : nullptr;
            bool covered = true;
            int face = g ? g->face : lib.faceFor(st.font, 'A', st.bold, covered);
            int px = g ? g->px : int(std::lround(base));
            if (TTF_Font* f = lib.open(face, px, 0, 0)) {
                ascent = float(TTF_FontAscent(f));
                skip = float(TTF_FontLineSkip(f));
            }
        }
        // The tallest ascent and line skip must be known before any run is placed, or runs of
        // mixed sizes would not share a baseline.
        for (auto& p : pieces) {
            const Glyph& g = glyphs[p.a];
            if (TTF_Font* f = lib.open(g.face, g.px, g.style, 0)) {
                ascent = std::max(ascent, float(TTF_FontAscent(f)));
                skip = std::max(skip, float(TTF_FontLineSkip(f)));
            }
        }
        float x = 0;
        for (auto& p : pieces) {
            const Glyph& g = glyphs[p.a];
            std::string s = textOf(glyphs, p.a, p.b);
            int w = measure(g, s);
            float runAscent = 0;
            if (TTF_Font* f = lib.open(g.face, g.px, g.style, 0)) runAscent = float(TTF_FontAscent(f));
            TextRun run;
            run.line = int(li);
            run.text = s;
            if (g.color) {
                run.color = *g.color;
                run.ownColor = true;
            }
            // Spaces need no texture but still move x forward below.
            bool blank = std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
            if (!blank) {
                run.texture = TextCache::get().render(g.face, g.px, g.style, 0, kScriptTags[g.script], s);
                // Lowers shorter runs onto the common baseline: with a line ascent of 30, a run
                // with an ascent of 20 starts 10 pixels further down.
                float top = y + (ascent - runAscent);
                run.rect = {x, top, float(run.texture.width()), float(run.texture.height())};
                if (outlinePx > 0) {
                    run.outline =
                        TextCache::get().render(g.face, g.px, g.style, outlinePx, kScriptTags[g.script], s);
                    // The outline texture extends outlinePx beyond the letters, so it starts that
                    // much further left and up.
                    run.outlineRect = {x - float(outlinePx), top - float(outlinePx), float(run.outline.width()),
                                       float(run.outline.height())};
                }
                if (run.texture.valid()) placed.push_back({li, run, float(w)});
            }
            x += float(w);
        }
        widths.push_back(x);
        maxWidth = std::max(maxWidth, x);
        y += skip * st.lineSpacing;
        // Gives the last line its full height, so that tight spacing doesn't cut off its
        // descenders: with skip 40 and spacing 0.8 it adds 32 and then 8.
        if (li + 1 == lines.size() && st.lineSpacing < 1) y += skip * (1 - st.lineSpacing);
    }
    float box = wrap > 0 ? wrap : maxWidth;
    float k = st.align == TextAlign::Left ? 0.f : st.align == TextAlign::Center ? 0.5f : 1.f;
    for (auto& p : placed) {
        // Rounded so that letters stay on whole pixels: a centred line of 151 in a box of 200
        // moves by 25, not 24.5.
        float shift = std::round((box - widths[p.line]) * k);
        p.run.rect.x += shift;
        p.run.outlineRect.x += shift;
        out.runs.push_back(std::move(p.run));
    }
    out.size = {box, y};
    out.lineCount = int(lines.size());
    return out;
}

}  // namespace engine

#include "platform/render/draw_list.h"

namespace engine {

void drawTextLayout(DrawList& list, const TextLayout& layout, const Affine2& m, Color tint, Color outlineColor) {
    SDL_Renderer* r = list.sdl();
    // Outlines first, so that no outline covers a neighbouring run's letters.
    for (const TextRun& run : layout.runs) {
        if (!run.outline.valid()) continue;
        const Rect& o = run.outlineRect;
        // The outline fades with its letters: a tagged run at alpha 0.5 under a tint at 0.5 draws
        // its outline at a quarter of outlineColor's alpha.
        float a = run.ownColor ? run.color.a * tint.a : tint.a;
        Color c = outlineColor.withAlpha(outlineColor.a * a);
        // The inner matrix stretches the unit square over the run's rectangle in layout pixels; m
        // then takes it to the output.
        list.addTexture(run.outline.sdl(r), nullptr, m * Affine2{o.w, 0, 0, o.h, o.x, o.y}, c);
    }
    for (const TextRun& run : layout.runs) {
        const Rect& q = run.rect;
        Color c = run.ownColor ? run.color.withAlpha(run.color.a * tint.a) : tint;
        list.addTexture(run.texture.sdl(r), nullptr, m * Affine2{q.w, 0, 0, q.h, q.x, q.y}, c);
    }
}

// Relies on the enum listing three columns per row, top row first: MiddleRight is 5, so column 2
// gives 1 and row 1 gives 0.5.
Vec2 anchorFractions(TextAnchor a) {
    int i = int(a);
    return {float(i % 3) * 0.5f, float(i / 3) * 0.5f};
}

TextAlign alignOf(TextAnchor a) {
    int col = int(a) % 3;
    return col == 0 ? TextAlign::Left : col == 1 ? TextAlign::Center : TextAlign::Right;
}

}  // namespace engine

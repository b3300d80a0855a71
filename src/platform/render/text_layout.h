// Laying out text: rich spans, the font chosen per character, line breaking,
// alignment and outlines, drawn from a cache of rendered line pieces.
//
// A layout is made of runs: stretches of one line that share span, face, size,
// style and script. Each run is one texture rendered white by SDL2_ttf (HarfBuzz
// shapes it) and tinted when drawn, so colour changes and fades cost nothing. Runs
// come from the shared TextCache.
#pragma once

#include "platform/render/font.h"
#include "platform/render/text_cache.h"
#include "platform/render/texture.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    Font font;
    float pixelSize = 32;  ///< em size in output pixels
    /// Pixels per unit of a <size=N> tag (the text's own unit: canvas or world).
    float sizeUnit = 1;
    bool bold = false, italic = false;
    TextAlign align = TextAlign::Left;
    float lineSpacing = 1;
    float wrapWidth = 0;   ///< pixels; 0 does not wrap
    bool richText = true;
    float outline = 0;     ///< pixels
    Color outlineColor = Color::black();
    bool operator==(const TextStyle&) const = default;
};

struct TextRun {
    Texture texture;
    Texture outline;   ///< empty without an outline
    Rect rect;         ///< pixels, y down from the top-left of the layout box
    Rect outlineRect;
    Color color = Color::white();  ///< the span's <color>, when it has one
    bool ownColor = false;         ///< set by a <color> tag; otherwise the text's tint applies
    int line = 0;                  ///< line number, from 0
    std::string text;              ///< the characters of the run
};

struct TextLayout {
    std::vector<TextRun> runs;
    Vec2 size;          ///< pixels: the wrap width (or the widest line) by the line heights
    int lineCount = 0;
    int missingGlyphs = 0;  ///< visible characters no installed font has
};

/// Lays out `text` (see the file comment). Renders the runs it does not find cached.
TextLayout layoutText(std::string_view text, const TextStyle& style);

}  // namespace engine

namespace engine {
class DrawList;
struct Affine2;

/// Draws the runs of `layout`; `layoutToPixels` maps layout pixels (y down) to output
/// pixels. Runs without a <color> tag take `tint`; tagged runs keep their colour with
/// its alpha multiplied by the tint's (so fades reach every run).
void drawTextLayout(DrawList& list, const TextLayout& layout, const Affine2& layoutToPixels, Color tint,
                    Color outlineColor = Color::black());

/// Where a text block sits against its anchor point or inside its rectangle.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                        LowerLeft, LowerCenter, LowerRight };
/// Horizontal (0 left … 1 right) and vertical (0 top … 1 bottom) fractions of an anchor.
Vec2 anchorFractions(TextAnchor anchor);
/// The horizontal alignment an anchor implies.
TextAlign alignOf(TextAnchor anchor);
}  // namespace engine

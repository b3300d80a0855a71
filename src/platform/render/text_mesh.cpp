#include "platform/render/text_mesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

int TextMesh::rasterSize(float px) {
    if (!(px > 0) || !std::isfinite(px)) return 0;
    if (px <= 16) return std::max(1, int(std::lround(px)));
    float steps = std::round(std::log2(px) * 8.f) / 8.f;
    return std::min(1024, int(std::lround(std::exp2(steps))));
}

Rect TextMesh::localBounds() const {
    if (laidOut_ && laidStyle_.pixelSize > 0) {
        float k = size / laidStyle_.pixelSize;  // local units per raster pixel
        Vec2 f = anchorFractions(anchor);
        Vec2 s = layout_.size * k;
        return {-f.x * s.x, -(1 - f.y) * s.y, s.x, s.y};
    }
    // Before the first layout: a generous guess so that the text is not culled.
    float w = float(text.size()) * size, h = size * 2;
    return {-w, -h, 2 * w, 2 * h};
}

void TextMesh::draw(DrawContext& ctx, const Affine2& m) {
    if (text.empty() || color.a <= 0 || !(size > 0)) return;
    const float pxPerUnit = m.uniformScale();
    const int raster = rasterSize(size * pxPerUnit);
    if (raster <= 0) return;
    TextStyle st;
    st.font = font;
    st.pixelSize = float(raster);
    st.sizeUnit = float(raster) / size;
    st.bold = bold, st.italic = italic;
    st.align = alignment;
    st.lineSpacing = lineSpacing;
    st.wrapWidth = wrapWidth > 0 ? wrapWidth * st.sizeUnit : 0;
    st.richText = richText;
    st.outline = outlineWidth * st.sizeUnit;
    st.outlineColor = outlineColor;
    // Colour is applied when drawing: a colour change keeps the layout.
    if (!laidOut_ || !(st == laidStyle_) || text != laidText_) {
        layout_ = layoutText(text, st);
        laidStyle_ = st;
        laidText_ = text;
        laidOut_ = true;
    }
    // Layout pixels (y down) to local units (y up) around the anchor.
    const float k = size / float(raster);
    Vec2 f = anchorFractions(anchor);
    Affine2 toLocal{k, 0, 0, -k, -f.x * layout_.size.x * k, f.y * layout_.size.y * k};
    drawTextLayout(ctx.list, layout_, m * toLocal, color, outlineColor);
}

}  // namespace engine

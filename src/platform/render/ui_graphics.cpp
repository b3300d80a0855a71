/*
 * Draws a canvas as a tree walk and answers pointer queries with the reverse walk. drawCanvas()
 * starts at the root with full opacity; each object draws its components and then its children,
 * handing down layout and accumulated alpha. uiHitTest() visits canvases, children and components
 * from front to back and returns the first match. The two walks must keep opposite orders, or
 * clicks would land on something other than what is seen on top.
 */
#include "platform/render/ui_graphics.h"

#include <algorithm>
#include <cmath>

namespace engine {

// A shape wins over a texture, and a texture over the plain box.
void UIImage::drawUI(UIDrawContext& ctx, const Rect& rect, const Affine2& toPixels) {
    Color c = color.withAlpha(color.a * ctx.alpha);
    // A transparent fill still draws if an outline can show, which allows frames without a
    // filling.
    if (c.a <= 0 && !(outlineWidth > 0 && outlineColor.a > 0)) return;
    // Meshes are placed around their own origin, so they get a transform moved to the rectangle's
    // centre; the texture path works from the rectangle's corner.
    Vec2 centre{rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f};
    Affine2 atCentre = toPixels * Affine2::translate(centre);
    if (shape) {
        ctx.list.addMesh(*cachedMesh(*shape, shapeLod(*shape, atCentre.uniformScale())), atCentre, c,
                         Color::white().withAlpha(ctx.alpha), blend);
        return;
    }
    if (texture.valid()) {
        Rect r = rect;
        if (preserveAspect && texture.width() > 0 && texture.height() > 0 && r.w > 0 && r.h > 0) {
            float ta = float(texture.width()) / float(texture.height());
            // Compares the aspects to find the side to shrink. A square texture in a 200 by 100
            // rectangle has 2 > 1, so the width becomes 100 and x moves by 50 to centre it.
            if (r.w / r.h > ta) {
                float w = r.h * ta;
                r.x += (r.w - w) * 0.5f, r.w = w;
            } else {
                float h = r.w / ta;
                r.y += (r.h - h) * 0.5f, r.h = h;
            }
        }
        // Unit square (u right, v down) onto the rectangle (y up).
        Affine2 unit{r.w, 0, 0, -r.h, r.x, r.y + r.h};
        ctx.list.addTexture(texture.sdl(ctx.list.sdl()), nullptr, toPixels * unit, c, blend);
        return;
    }
    if (rect.w <= 0 || rect.h <= 0) return;
    Shape box = RoundedRectShape{{rect.w, rect.h}, cornerRadius, outlineWidth, outlineColor};
    ctx.list.addMesh(*cachedMesh(box, shapeLod(box, atCentre.uniformScale())), atCentre, c,
                     Color::white().withAlpha(ctx.alpha), blend);
}

// Turns canvas units into raster pixels, with ppu as pixels per unit. A wrapPixels of 0 means no
// wrapping.
TextStyle UIText::styleFor(float ppu, float wrapPixels) const {
    TextStyle st;
    st.font = font;
    // Whole pixels, at least 1: a fontSize of 32 at ppu 1.52 is 48.64 and becomes 49.
    st.pixelSize = std::max(1.f, std::round(fontSize * ppu));
    st.sizeUnit = ppu;
    st.bold = bold, st.italic = italic;
    st.align = alignOf(alignment);
    st.lineSpacing = lineSpacing;
    st.wrapWidth = wrapPixels;
    st.richText = richText;
    st.outline = outlineWidth * ppu;
    st.outlineColor = outlineColor;
    return st;
}

Vec2 UIText::preferredSize() const {
    // With one pixel per unit, the layout's pixel size is already in canvas units.
    TextLayout l = layoutText(text, styleFor(1, 0));
    return l.size;
}

void UIText::drawUI(UIDrawContext& ctx, const Rect& rect, const Affine2& toPixels) {
    Color c = color.withAlpha(color.a * ctx.alpha);
    if (text.empty() || c.a <= 0) return;
    // Rasterise at the size the text has on the output: crisp at any pixel scale.
    const float ppu = toPixels.uniformScale();
    // Written as a negation so that NaN is turned away too; ppu is a divisor below.
    if (!(ppu > 0)) return;
    // The lower bound of 1 matters: a rectangle of width 0 would otherwise pass 0 and switch
    // wrapping off.
    TextStyle st = styleFor(ppu, wrap ? std::max(1.f, rect.w * ppu) : 0);
    // Lays out again only when text or style changed. The fill colour is not part of the style, so
    // fading reuses the layout, while a change of scale usually makes a new one.
    if (!laidOut_ || !(st == laidStyle_) || text != laidText_) {
        layout_ = layoutText(text, st);
        laidStyle_ = st;
        laidText_ = text;
        laidOut_ = true;
    }
    // The layout box (pixels, y down) placed in the rectangle by the alignment.
    Vec2 f = anchorFractions(alignment);
    // Back to canvas units, then the free space is shared out. A box 120 wide in a rectangle of
    // 200 with f.x 0.5 starts 40 from the left; f.y 0 puts it at the top edge and 1 at the bottom.
    float boxW = layout_.size.x / ppu, boxH = layout_.size.y / ppu;
    float left = rect.x + (rect.w - boxW) * f.x;
    float top = rect.y + rect.h - (rect.h - boxH) * f.y;
    // Whole output pixels for the text origin keep glyph edges sharp.
    Affine2 place = toPixels * Affine2{1 / ppu, 0, 0, -1 / ppu, left, top};
    // Snaps only when the axes are unrotated and unskewed; on turning text, rounding would show as
    // jitter.
    if (std::fabs(place.b) < 1e-4f && std::fabs(place.c) < 1e-4f) {
        place.tx = std::round(place.tx);
        place.ty = std::round(place.ty);
    }
    drawTextLayout(ctx.list, layout_, place, c, outlineColor);
}

namespace {

// ctx is taken by value, so a group's alpha reaches its own subtree and not its siblings. Nested
// groups multiply: 0.5 inside 0.5 draws at 0.25.
void drawTree(const GameObject& o, const UILayout& layout, UIDrawContext ctx) {
    if (!o.activeInHierarchy() || o.destroyed()) return;
    if (auto* g = o.getComponent<UIGroup>(); g && g->enabled) ctx.alpha *= std::clamp(g->alpha, 0.f, 1.f);
    // Alpha can only shrink further down, so the whole subtree is skipped.
    if (ctx.alpha <= 0) return;
    Affine2 toPixels = ctx.canvasToPixels * layout.toCanvas;
    for (auto& comp : o.components())
        if (auto* gfx = dynamic_cast<UIGraphic*>(comp.get()); gfx && gfx->enabled) gfx->drawUI(ctx, layout.rect, toPixels);
    for (const GameObject* child : o.children()) drawTree(*child, layoutChild(*child, layout), ctx);
}

UIGraphic* hitTree(const GameObject& o, const UILayout& layout, const Affine2& canvasToPixels, Vec2 pixel) {
    if (!o.activeInHierarchy() || o.destroyed()) return nullptr;
    // A group that is not interactable hides its own object and everything below it from the
    // pointer.
    if (auto* g = o.getComponent<UIGroup>(); g && g->enabled && !g->interactable) return nullptr;
    // Later children draw on top: ask them first.
    const auto& kids = o.children();
    // Children are asked before this object's rectangle is tested, so a child reaching outside its
    // parent can still be hit.
    for (size_t i = kids.size(); i-- > 0;)
        if (UIGraphic* hit = hitTree(*kids[i], layoutChild(*kids[i], layout), canvasToPixels, pixel)) return hit;
    Affine2 m = canvasToPixels * layout.toCanvas;
    // A canvas or element scaled to zero has no inverse and covers no area.
    if (m.determinant() == 0) return nullptr;
    Vec2 p = m.inverse().apply(pixel);
    const Rect& r = layout.rect;
    if (p.x < r.x || p.x > r.x + r.w || p.y < r.y || p.y > r.y + r.h) return nullptr;
    const auto& comps = o.components();
    // Components draw first to last, so the last one is on top.
    for (size_t i = comps.size(); i-- > 0;)
        if (auto* gfx = dynamic_cast<UIGraphic*>(comps[i].get()); gfx && gfx->enabled && gfx->raycastTarget) return gfx;
    return nullptr;
}

}  // namespace

void drawCanvas(const Canvas& canvas, DrawList& list) {
    const GameObject& root = canvas.gameObject();
    UILayout layout = layoutOf(root);
    UIDrawContext ctx{list, canvas.canvasToPixels(), 1};
    drawTree(root, layout, ctx);
}

UIGraphic* uiHitTest(Vec2 pixel) {
    std::vector<Canvas*> order;
    for (Canvas* c : Canvas::all())
        if (c->isActiveAndEnabled()) order.push_back(c);
    // Front to back: higher sort order first, and of equal ones the later drawn.
    std::reverse(order.begin(), order.end());
    // Stability keeps the reversed order among equals: A(0), B(1), C(0) reverse to C, B, A and
    // sort to B, C, A.
    std::stable_sort(order.begin(), order.end(), [](Canvas* a, Canvas* b) { return a->sortOrder > b->sortOrder; });
    for (Canvas* c : order) {
        const GameObject& root = c->gameObject();
        if (UIGraphic* hit = hitTree(root, layoutOf(root), c->canvasToPixels(), pixel)) return hit;
    }
    return nullptr;
}

}  // namespace engine

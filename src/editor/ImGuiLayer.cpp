/*
 * Carries one Dear ImGui context through each game frame. Text passed to want() collects as a set
 * of characters; beginFrame() turns that set into a font atlas and then a texture when either is
 * out of date, feeds input and opens the frame, and endFrame() closes it and leaves the draw data
 * for drawOverlay(). Two flags hold this together: atlasDirty_ for a changed character set or
 * scale, textureDirty_ for pixels not yet uploaded. The order inside beginFrame() matters, because
 * ImGui does not let fonts change between NewFrame() and Render().
 */
#include "editor/ImGuiLayer.h"

#include "platform/input.h"
#include "platform/log.h"
#include "platform/render/font.h"
#include "platform/render/utf8.h"
#include "text/StringTable.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace Vorlo {

namespace {

// The file of a font family; nothing when fontconfig offers another family.
std::optional<engine::FontFileMatch> findFont(const char* family, bool bold) {
    // The match may be a substitute family, which could lack the glyphs the caller counts on.
    // Dropping an inexact match lets buildAtlas() test one optional to choose between the file,
    // its fallback font and a warning.
    auto found = engine::matchFontFile(family, bold);
    if (found && !found->exact) found.reset();
    return found;
}

// Red is the top byte and alpha the lowest. 0xf2c14eff gives 242, 193, 78 and 255, each divided by
// 255, so about 0.95, 0.76, 0.31 and 1.
ImVec4 rgba(uint32_t hex) {
    return ImVec4(float((hex >> 24) & 0xff) / 255.f, float((hex >> 16) & 0xff) / 255.f, float((hex >> 8) & 0xff) / 255.f,
                  float(hex & 0xff) / 255.f);
}

constexpr int kKeyCount = ImGuiKey_COUNT;
// The SDL key behind each of ImGui's named keys (its KeysDown index is the ImGuiKey).
SDL_Keycode sdlKeyOf(int imguiKey) {
    switch (imguiKey) {
        case ImGuiKey_Tab: return SDLK_TAB;
        case ImGuiKey_LeftArrow: return SDLK_LEFT;
        case ImGuiKey_RightArrow: return SDLK_RIGHT;
        case ImGuiKey_UpArrow: return SDLK_UP;
        case ImGuiKey_DownArrow: return SDLK_DOWN;
        case ImGuiKey_PageUp: return SDLK_PAGEUP;
        case ImGuiKey_PageDown: return SDLK_PAGEDOWN;
        case ImGuiKey_Home: return SDLK_HOME;
        case ImGuiKey_End: return SDLK_END;
        case ImGuiKey_Insert: return SDLK_INSERT;
        case ImGuiKey_Delete: return SDLK_DELETE;
        case ImGuiKey_Backspace: return SDLK_BACKSPACE;
        case ImGuiKey_Space: return SDLK_SPACE;
        case ImGuiKey_Enter: return SDLK_RETURN;
        case ImGuiKey_Escape: return SDLK_ESCAPE;
        case ImGuiKey_KeyPadEnter: return SDLK_KP_ENTER;
        case ImGuiKey_A: return SDLK_a;
        case ImGuiKey_C: return SDLK_c;
        case ImGuiKey_V: return SDLK_v;
        case ImGuiKey_X: return SDLK_x;
        case ImGuiKey_Y: return SDLK_y;
        case ImGuiKey_Z: return SDLK_z;
        // Keys without a pair here read as SDLK_UNKNOWN, and feedInput() then reports them as up.
        // An ImGui shortcut on another key needs a case here first.
        default: return SDLK_UNKNOWN;
    }
}

}  // namespace

ImGuiLayer::ImGuiLayer() {
    IMGUI_CHECKVERSION();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // panel places are the editor's, never a file in the working folder
    io.LogFilename = nullptr;
    io.BackendPlatformName = "vorlo-engine-input";
    io.BackendRendererName = "vorlo-sdl-renderer";
    // Tells ImGui that it may emit commands with a non-zero VtxOffset, so that a list can outgrow
    // the range of 16-bit indices. render() has to add that offset to each index for as long as
    // this flag is set.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    // The map is the identity, so KeysDown is indexed by ImGuiKey itself and feedInput() can fill
    // it with the same loop counter.
    for (int k = 0; k < kKeyCount; ++k) io.KeyMap[k] = k;
    // The characters of every text the string table holds, in all languages.
    const StringTable& table = StringTable::shared();
    // Gathering all languages up front means that a switch of language needs no new atlas for the
    // table's own texts.
    for (const std::string& key : table.keys())
        for (int code = 0; code < StringTable::kCodeCount; ++code)
            want(table.textIn(key, StringTable::Code(code)));
    want("0123456789.,:;-+*/()[]<>!?%&'\"#=_@ ×…·—↶↷▶❚⏮");
    applyStyle();
    current_ = this;
}

// The overlay is taken off first, so that no renderer can call drawOverlay() on a layer that is
// half gone. Destroying the context also ends the life of the fonts behind regular(), bold() and
// large().
ImGuiLayer::~ImGuiLayer() {
    engine::Renderer::removeOverlayEverywhere(this);
    if (texture_) SDL_DestroyTexture(texture_);
    if (textInputOn_) SDL_StopTextInput();
    ImGui::DestroyContext(context_);
    // A newer layer may already have put itself in current_; only the layer still registered there
    // clears it.
    if (current_ == this) current_ = nullptr;
}

void ImGuiLayer::want(std::string_view utf8) {
    for (char32_t cp : engine::utf8::decode(utf8)) {
        // Control characters have no glyph to draw. A character beyond 0xFFFF, such as U+1F600,
        // would be cut to a different 16-bit code by the cast, so it is skipped.
        if (cp < 0x20 || cp > 0xFFFF) continue;  // ImWchar is 16 bits in this build
        // Only a character new to the set marks the atlas dirty, so panels can pass the same text
        // every frame at no cost beyond the lookup. On an empty set, "abca" inserts three
        // characters and the second "a" changes nothing.
        if (glyphs_.insert(ImWchar(cp)).second) atlasDirty_ = true;
    }
}

// Rebuilds everything from the character set, since the atlas cannot be extended in place. Clear()
// destroys the old ImFont objects, so pointers from regular(), bold() or large() must not be kept
// across a beginFrame(). Call this only outside an open ImGui frame.
void ImGuiLayer::buildAtlas() {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(io.Fonts->GetGlyphRangesDefault());
    for (ImWchar c : glyphs_) builder.AddChar(c);
    static ImVector<ImWchar> ranges;  // the atlas keeps a pointer to its ranges
    ranges.clear();
    builder.BuildRanges(&ranges);

    // Glyphs are rasterised at pixel size and shrunk back through FontGlobalScale below. At scale
    // 2 the 17-point font is built at 34 pixels and shown at 17 points, which render() turns into
    // 34 pixels again, so the text stays sharp.
    const float scale = atlasScale_ > 0 ? atlasScale_ : 1.f;
    const auto latin = findFont("Noto Sans", false);
    const auto latinBold = findFont("Noto Sans", true);
    const auto cjk = findFont("Noto Sans CJK JP", false);
    auto add = [&](const std::optional<engine::FontFileMatch>& main, float size) -> ImFont* {
        ImFontConfig cfg;
        cfg.OversampleH = 1;
        cfg.OversampleV = 1;
        cfg.PixelSnapH = true;
        cfg.RasterizerMultiply = 1.1f;
        ImFont* font = nullptr;
        if (main) {
            cfg.FontNo = main->index;
            font = io.Fonts->AddFontFromFileTTF(main->file.c_str(), size * scale, &cfg, ranges.Data);
        }
        // Reached when no file was matched and also when the matched file fails to load, so a base
        // font exists before the merge below.
        if (!font) {
            ImFontConfig def;
            def.SizePixels = size * scale;
            font = io.Fonts->AddFontDefault(&def);
        }
        if (cjk) {
            ImFontConfig merge;
            // Merge mode adds glyphs to the font added last, so this must directly follow the base
            // font. Where both hold a character, the base font's glyph stays and the CJK file
            // fills the gaps.
            merge.MergeMode = true;
            merge.FontNo = cjk->index;
            merge.OversampleH = 1;
            merge.OversampleV = 1;
            merge.PixelSnapH = true;
            io.Fonts->AddFontFromFileTTF(cjk->file.c_str(), size * scale, &merge, ranges.Data);
        }
        return font;
    };
    if (!latin) engine::log::warning("The editor found no Noto Sans font; it uses ImGui's built-in one");
    if (!cjk) engine::log::warning("The editor found no Noto Sans CJK font; Chinese, Japanese and Korean show as boxes");
    regular_ = add(latin, 17);
    // Without a bold file the regular one stands in, so a missing bold face changes the weight of
    // the text but not its glyph coverage.
    bold_ = add(latinBold ? latinBold : latin, 17);
    large_ = add(latinBold ? latinBold : latin, 24);
    // Built here and not left to the upload, because a run without a renderer never reaches
    // uploadAtlas() while NewFrame() still needs a finished atlas.
    io.Fonts->Build();
    io.FontGlobalScale = 1.f / scale;
    atlasDirty_ = false;
    textureDirty_ = true;
}

void ImGuiLayer::uploadAtlas(SDL_Renderer* renderer) {
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    if (texture_) SDL_DestroyTexture(texture_);
    // ImGui's pixels are the bytes R, G, B, A in memory, which on a little-endian machine is
    // ABGR8888. A row is w * 4 bytes.
    texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
    textureOwner_ = renderer;
    if (!texture_) {
        engine::log::warningf("The editor's font atlas ({}x{}) cannot be made: {}", w, h, SDL_GetError());
        // textureDirty_ stays set, so the next beginFrame() tries again; until then drawOverlay()
        // sees a null texture and draws nothing.
        return;
    }
    SDL_UpdateTexture(texture_, nullptr, pixels, w * 4);
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    // Draw commands pick up this ID while the frame is built, so the upload has to come before
    // NewFrame().
    io.Fonts->SetTexID(static_cast<ImTextureID>(texture_));
    textureDirty_ = false;
}

void ImGuiLayer::applyStyle() {
    // The pause menu's palette: deep blue panels, pale text, the gold of a selection.
    ImGuiStyle& s = ImGui::GetStyle();
    // Sizes here are in window points and are not multiplied by the display scale, as render()
    // scales the finished vertices.
    s.WindowRounding = 8;
    s.ChildRounding = 6;
    s.FrameRounding = 5;
    s.PopupRounding = 6;
    s.GrabRounding = 5;
    s.TabRounding = 5;
    s.ScrollbarRounding = 6;
    s.WindowBorderSize = 1;
    s.FrameBorderSize = 0;
    s.WindowPadding = ImVec2(12, 10);
    s.FramePadding = ImVec2(8, 5);
    s.ItemSpacing = ImVec2(8, 7);
    s.WindowTitleAlign = ImVec2(0.5f, 0.5f);
    ImVec4* c = s.Colors;
    c[ImGuiCol_Text] = rgba(0xdfe3ffff);
    c[ImGuiCol_TextDisabled] = rgba(0x8d93b8ff);
    c[ImGuiCol_WindowBg] = rgba(0x12142be6);
    c[ImGuiCol_ChildBg] = rgba(0x00000000);
    c[ImGuiCol_PopupBg] = rgba(0x181b36f5);
    c[ImGuiCol_Border] = rgba(0xffffff30);
    c[ImGuiCol_FrameBg] = rgba(0x20243fff);
    c[ImGuiCol_FrameBgHovered] = rgba(0x2c3158ff);
    c[ImGuiCol_FrameBgActive] = rgba(0x363c6bff);
    c[ImGuiCol_TitleBg] = rgba(0x1b1d33ff);
    c[ImGuiCol_TitleBgActive] = rgba(0x23264aff);
    c[ImGuiCol_Button] = rgba(0x20243fff);
    c[ImGuiCol_ButtonHovered] = rgba(0x3a4070ff);
    c[ImGuiCol_ButtonActive] = rgba(0xf2c14eff);
    c[ImGuiCol_Header] = rgba(0x2c3158ff);
    c[ImGuiCol_HeaderHovered] = rgba(0x3a4070ff);
    c[ImGuiCol_HeaderActive] = rgba(0x4a5290ff);
    c[ImGuiCol_Tab] = rgba(0x20243fff);
    c[ImGuiCol_TabHovered] = rgba(0x3a4070ff);
    c[ImGuiCol_TabActive] = rgba(0x6b5a2aff);
    c[ImGuiCol_CheckMark] = rgba(0xf2c14eff);
    c[ImGuiCol_SliderGrab] = rgba(0xf2c14eff);
    c[ImGuiCol_SliderGrabActive] = rgba(0xffd470ff);
    c[ImGuiCol_Separator] = rgba(0xffffff30);
    c[ImGuiCol_ModalWindowDimBg] = rgba(0x0c0e1e80);
    c[ImGuiCol_NavHighlight] = rgba(0xf2c14eff);
}

void ImGuiLayer::feedInput(const engine::Input& in) {
    ImGuiIO& io = ImGui::GetIO();
    const engine::Vec2 m = in.mousePosition();
    io.MousePos = ImVec2(m.x, m.y);
    // A click written as down and up in one frame still shows ImGui a press.
    constexpr int buttons[3] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
    for (int i = 0; i < 3; ++i)
        io.MouseDown[i] = in.getMouseButton(buttons[i]) || in.getMouseButtonDown(buttons[i]);
    io.MouseWheel = in.mouseWheel().y;
    io.MouseWheelH = in.mouseWheel().x;
    for (int k = 0; k < kKeyCount; ++k) {
        const SDL_Keycode key = sdlKeyOf(k);
        // As with the mouse buttons, a key pressed and released within one frame still counts as
        // down for that frame.
        io.KeysDown[k] = key != SDLK_UNKNOWN && (in.getKey(key) || in.getKeyDown(key));
    }
    const uint16_t mods = in.modifiers();
    io.KeyCtrl = (mods & KMOD_CTRL) != 0;
    io.KeyShift = (mods & KMOD_SHIFT) != 0;
    io.KeyAlt = (mods & KMOD_ALT) != 0;
    io.KeySuper = (mods & KMOD_GUI) != 0;
    if (!in.textInput().empty()) {
        // The atlas for this frame is already built when input is fed, so a character typed for
        // the first time gets its glyph in the next frame.
        want(in.textInput());
        io.AddInputCharactersUTF8(in.textInput().c_str());
    }
    composition_ = in.composition();
    if (!composition_.empty()) want(composition_);
}

void ImGuiLayer::beginFrame(const engine::Input& input, engine::Vec2 windowPoints, float pixelScale, double dt) {
    ImGui::SetCurrentContext(context_);
    // A frame left open is closed first, since ImGui needs each NewFrame() matched by a Render()
    // or EndFrame().
    if (inFrame_) endFrame();
    const float scale = std::max(1.f, pixelScale);
    // atlasScale_ starts at 0 and scale is at least 1, so the first frame always takes this
    // branch. Later, moving from a scale of 1 to 1.5 rebuilds the fonts.
    if (scale != atlasScale_) {
        atlasScale_ = scale;
        atlasDirty_ = true;
    }
    if (atlasDirty_) buildAtlas();
    if (!renderer_) {
        renderer_ = engine::Renderer::current();
        if (renderer_) renderer_->addOverlay(this);
    }
    // A texture belongs to the SDL renderer that made it, so a changed renderer needs a new upload
    // even when the atlas is the same.
    if (renderer_ && (textureDirty_ || textureOwner_ != renderer_->sdl())) uploadAtlas(renderer_->sdl());
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(std::max(1.f, windowPoints.x), std::max(1.f, windowPoints.y));
    io.DisplayFramebufferScale = ImVec2(pixelScale, pixelScale);
    // ImGui requires a positive time step, so 0 becomes 0.0001. A stall of 3 seconds counts as
    // 0.25, which keeps timed behaviour such as key repeat from jumping.
    io.DeltaTime = float(std::clamp(dt, 1e-4, 0.25));
    feedInput(input);
    ImGui::NewFrame();
    inFrame_ = true;
}

void ImGuiLayer::endFrame() {
    if (!inFrame_) return;
    ImGui::SetCurrentContext(context_);
    ImGui::Render();
    inFrame_ = false;
    // An input method needs to be told that a field wants text.
    const bool wantText = ImGui::GetIO().WantTextInput;
    // SDL is told only when the state changes, and textInputOn_ also lets the destructor switch
    // off text input that is still on.
    if (wantText != textInputOn_) {
        textInputOn_ = wantText;
        if (wantText) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
    if (wantText) {
        const ImVec2 p = ImGui::GetIO().MousePos;
        SDL_Rect r{int(p.x), int(p.y), 1, 20};
        SDL_SetTextInputRect(&r);
    }
}

bool ImGuiLayer::wantsPointer() const {
    // The answer is worked out by ImGui in NewFrame(), so it reflects the latest beginFrame().
    ImGui::SetCurrentContext(context_);
    return ImGui::GetIO().WantCaptureMouse;
}

bool ImGuiLayer::textFieldFocused() const {
    ImGui::SetCurrentContext(context_);
    return ImGui::GetIO().WantTextInput;
}

void ImGuiLayer::drawOverlay(engine::DrawList& list, engine::Vec2, float) {
    ImGui::SetCurrentContext(context_);
    ImDrawData* data = ImGui::GetDrawData();
    // Draw data is valid from Render() until the next NewFrame(), so a draw in the middle of an
    // interface frame is skipped. The texture is null in particular when no upload has succeeded.
    if (!data || !data->Valid || !texture_) return;
    // render() talks to SDL directly and bypasses the list, so what the list still holds goes out
    // first and stays beneath the panels.
    list.flush();
    render(list.sdl(), data, renderer_ && renderer_->software());
}

// Our SDL_Renderer backend. Vertices come in window points and are scaled to pixels.
// SDL's software renderer samples textured triangles inexactly, so there the glyph and
// rectangle quads ImGui emits (four vertices, two triangles, axis-aligned, one colour)
// are sent as texture copies, which it draws exactly; everything else is geometry.
void ImGuiLayer::render(SDL_Renderer* r, ImDrawData* data, bool software) {
    const float sx = data->FramebufferScale.x, sy = data->FramebufferScale.y;
    SDL_Rect oldClip;
    // Asked separately because the rectangle alone cannot tell a disabled clip from an empty one;
    // the end of the method restores whichever state was found.
    const bool hadClip = SDL_RenderIsClipEnabled(r);
    SDL_RenderGetClipRect(r, &oldClip);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    int texW = 1, texH = 1;
    SDL_QueryTexture(texture_, nullptr, nullptr, &texW, &texH);
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* cl = data->CmdLists[n];
        const ImDrawVert* vb = cl->VtxBuffer.Data;
        const ImDrawIdx* ib = cl->IdxBuffer.Data;
        for (const ImDrawCmd& cmd : cl->CmdBuffer) {
            if (cmd.UserCallback) {
                cmd.UserCallback(cl, &cmd);
                continue;
            }
            const ImVec2 off = data->DisplayPos;
            // Clip rectangles arrive as two corners in points and SDL wants an origin and a size
            // in pixels. With DisplayPos at 0 and scale 2, the corners (10, 20) and (110, 70)
            // become x 20, y 40, width 100 * 2 = 200 and height 50 * 2 = 100.
            SDL_Rect clip{int((cmd.ClipRect.x - off.x) * sx), int((cmd.ClipRect.y - off.y) * sy),
                          int((cmd.ClipRect.z - cmd.ClipRect.x) * sx), int((cmd.ClipRect.w - cmd.ClipRect.y) * sy)};
            if (clip.w <= 0 || clip.h <= 0) continue;
            SDL_RenderSetClipRect(r, &clip);
            SDL_Texture* tex = static_cast<SDL_Texture*>(cmd.GetTexID());
            verts.clear();
            indices.clear();
            // Sends the triangles gathered so far. Clearing the vertices restarts the numbering at
            // 0, which the loop below relies on when it uses verts.size() as the next index.
            auto flush = [&] {
                if (indices.empty()) return;
                SDL_RenderGeometry(r, tex, verts.data(), int(verts.size()), indices.data(), int(indices.size()));
                verts.clear();
                indices.clear();
            };
            auto vertex = [&](const ImDrawVert& v) {
                SDL_Vertex out;
                out.position = {(v.pos.x - off.x) * sx, (v.pos.y - off.y) * sy};
                out.color = {Uint8(v.col & 0xff), Uint8((v.col >> 8) & 0xff), Uint8((v.col >> 16) & 0xff),
                             Uint8((v.col >> 24) & 0xff)};
                out.tex_coord = {v.uv.x, v.uv.y};
                return out;
            };
            const unsigned base = cmd.VtxOffset;
            for (unsigned i = 0; i < cmd.ElemCount;) {
                const ImDrawIdx* t = ib + cmd.IdxOffset + i;
                // Looks for the index pattern 0 1 2 0 2 3 from the quad's first vertex. The bound
                // on i + 6 comes before the reads of t[3] to t[5], which could otherwise run past
                // this command's indices.
                if (software && tex && i + 6 <= cmd.ElemCount && t[1] == t[0] + 1 && t[2] == t[0] + 2 && t[3] == t[0] &&
                    t[4] == t[0] + 2 && t[5] == t[0] + 3) {
                    const ImDrawVert* q = vb + base + t[0];
                    // Corners must run top left, top right, bottom right, bottom left. The strict
                    // comparisons send mirrored and zero-size quads down the geometry path.
                    const bool aligned = q[0].pos.y == q[1].pos.y && q[1].pos.x == q[2].pos.x &&
                                         q[2].pos.y == q[3].pos.y && q[3].pos.x == q[0].pos.x &&
                                         q[1].pos.x > q[0].pos.x && q[3].pos.y > q[0].pos.y;
                    const bool oneColour = q[0].col == q[1].col && q[0].col == q[2].col && q[0].col == q[3].col;
                    if (aligned && oneColour) {
                        // Waiting triangles were emitted before this quad, so they are drawn first
                        // to keep the stacking order.
                        flush();
                        const float u0 = q[0].uv.x * float(texW), v0 = q[0].uv.y * float(texH);
                        const float u1 = q[2].uv.x * float(texW), v1 = q[2].uv.y * float(texH);
                        // A plain filled rectangle has the same texture coordinate at all four
                        // corners, so its size comes out as 0 and is raised to one texel. With a
                        // 512-wide atlas, u = 10.5 / 512 at both ends gives x 10 and width 1,
                        // while a glyph from 20 / 512 to 29 / 512 gives x 20 and width 9.
                        SDL_Rect src{int(std::floor(u0)), int(std::floor(v0)), std::max(1, int(std::lround(u1 - u0))),
                                     std::max(1, int(std::lround(v1 - v0)))};
                        SDL_FRect dst{(q[0].pos.x - off.x) * sx, (q[0].pos.y - off.y) * sy,
                                      (q[2].pos.x - q[0].pos.x) * sx, (q[2].pos.y - q[0].pos.y) * sy};
                        const ImU32 c = q[0].col;
                        // A texture copy has no vertex colours, so the quad's colour is applied as
                        // a modulation of the texture and set back to white after the copy, or it
                        // would tint later copies.
                        SDL_SetTextureColorMod(tex, Uint8(c & 0xff), Uint8((c >> 8) & 0xff), Uint8((c >> 16) & 0xff));
                        SDL_SetTextureAlphaMod(tex, Uint8((c >> 24) & 0xff));
                        SDL_RenderCopyF(r, tex, &src, &dst);
                        SDL_SetTextureColorMod(tex, 255, 255, 255);
                        SDL_SetTextureAlphaMod(tex, 255);
                        i += 6;
                        continue;
                    }
                }
                // Each corner gets its own vertex, even when triangles share it, so the batch
                // never depends on ImGui's numbering. Moving on by one triangle lets the quad test
                // try again at the next one.
                for (int k = 0; k < 3; ++k) {
                    indices.push_back(int(verts.size()));
                    verts.push_back(vertex(vb[base + t[k]]));
                }
                i += 3;
            }
            // Texture and clip rectangle belong to this command, so its batch must go out before
            // the next command changes them.
            flush();
        }
    }
    if (hadClip) SDL_RenderSetClipRect(r, &oldClip);
    else SDL_RenderSetClipRect(r, nullptr);
}

}  // namespace Vorlo

// The editor's interface toolkit: Dear ImGui fed from the engine's input and drawn
// on the SDL renderer by our own small backend.
//
// One interface frame per game frame: beginFrame() (early in the frame, from this
// frame's input) … panels … endFrame(). The layer is an overlay of the renderer, so
// the panels are drawn over the game's own view of the play area. Headless runs
// without pictures still build the frames (the panels take clicks and keys), they
// are just never drawn.
//
// Text: Noto Sans with Noto Sans CJK merged in. The atlas holds the characters of
// the string table and every text shown or typed since (want()): a character not yet
// in it is added and the atlas rebuilt before the next frame, so names in any
// language show and can be typed without a 20,000-glyph atlas.
#pragma once

#include "platform/math.h"
#include "platform/render/renderer.h"

#include <imgui.h>

#include <SDL.h>

#include <set>
#include <string>
#include <string_view>

namespace engine {
class Input;
}

namespace Vorlo {

class ImGuiLayer final : public engine::Overlay {
public:
    ImGuiLayer();
    ~ImGuiLayer() override;
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;

    /// Starts an interface frame: display size in window points, pixels per point,
    /// unscaled seconds since the last frame, and this frame's input.
    void beginFrame(const engine::Input& input, engine::Vec2 windowPoints, float pixelScale, double dt);
    /// Ends the frame (its draw data is what the overlay draws).
    void endFrame();
    bool inFrame() const { return inFrame_; }

    /// The pointer is over a panel, or a panel holds it (a drag that began on one).
    bool wantsPointer() const;
    /// A text field has the keyboard focus.
    bool textFieldFocused() const;

    /// Makes sure the atlas will hold the characters of `utf8` (from the next frame on).
    void want(std::string_view utf8);
    /// Text being composed by an input method, shown in the focused field.
    const std::string& composition() const { return composition_; }

    ImFont* regular() const { return regular_; }
    ImFont* bold() const { return bold_; }
    ImFont* large() const { return large_; }

    void drawOverlay(engine::DrawList& list, engine::Vec2 outputSize, float pixelScale) override;

    /// The layer of the running editor, or null.
    static ImGuiLayer* current() { return current_; }

private:
    void buildAtlas();
    void uploadAtlas(SDL_Renderer* renderer);
    void applyStyle();
    void feedInput(const engine::Input& input);
    void render(SDL_Renderer* renderer, ImDrawData* data, bool software);

    ImGuiContext* context_ = nullptr;
    ImFont* regular_ = nullptr;
    ImFont* bold_ = nullptr;
    ImFont* large_ = nullptr;
    std::set<ImWchar> glyphs_;
    bool atlasDirty_ = true;
    bool textureDirty_ = true;
    float atlasScale_ = 0;
    SDL_Texture* texture_ = nullptr;
    SDL_Renderer* textureOwner_ = nullptr;
    bool inFrame_ = false;
    bool textInputOn_ = false;
    std::string composition_;
    engine::Renderer* renderer_ = nullptr;
    static inline ImGuiLayer* current_ = nullptr;
};

}  // namespace Vorlo

/*
 * Polls two keys and moves a global hit margin, which Change clamps, stores and displays. The
 * label starts with zero alpha, and Change makes it visible by assigning a whole new colour.
 */
#include "menus/scrDifficultyText.h"

#include "base/GameConstants.h"
#include "core/HitWindow.h"
#include "menus/MenuArt.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render/ui_graphics.h"
#include "progress/Persistence.h"

#include <fmt/format.h>

void scrDifficultyText::awake() {
    if (!text) text = gameObject().getComponent<engine::UIText>();
    if (text) text->color.a = 0;
}

void scrDifficultyText::update() {
    const engine::Input* in = engine::Input::current();
    if (!in) return;
    if (in->getKeyDown(SDLK_i)) Change(-Step);
    if (in->getKeyDown(SDLK_o)) Change(Step);
}

void scrDifficultyText::Change(float degrees) {
    const float before = GCS::HITMARGIN_COUNTED;
    GCS::HITMARGIN_COUNTED = HitWindow::ClampCountedMargin(before + degrees);
    // Compared after clamping, so a press that cannot move the margin skips the save but still
    // refreshes the label below.
    if (GCS::HITMARGIN_COUNTED != before) Persistence::SaveDifficulty(GCS::HITMARGIN_COUNTED);
    const std::string shown = fmt::format("{}", GCS::HITMARGIN_COUNTED);
    engine::log::infof("Hit margin: {}", shown);
    if (text) {
        text->text = shown;
        text->color = MenuArt::kBlue;
    }
}

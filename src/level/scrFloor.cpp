/*
 * Keeps one floor's look in step with its state: portal, icon, lit colour, glow and beat-driven
 * changes. ResetPath returns the path state to its defaults, and activate then records the
 * starting sprite and scales that later calls restore from or scale by. LightUp marks the floor as
 * lit, after which each OnBeat recolours it through SetToRandomColor. Styling comes from the
 * scene's scrVfx, with the shared LevelHost and GCS modes deciding which branches apply.
 */
#include "level/scrFloor.h"

#include "base/scrMisc.h"
#include "level/scrLevelMaker.h"
#include "level/scrVfx.h"
#include "platform/scene.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

LevelHost& host() { return LevelHost::current(); }

template <class T> const T* pick(const std::vector<T>& list, int index) {
    // An index outside the list, or an empty list, gives null, and the callers then leave the
    // sprite alone. The pointer refers into the list and must not outlive a change to it.
    return index >= 0 && size_t(index) < list.size() ? &list[size_t(index)] : nullptr;
}

}  // namespace

std::string_view FloorIconName(FloorIcon icon) {
    // Indexed by the enum's integer value, so the order must follow FloorIcon, and the "FloorIcon"
    // entry in FindEnumType lists the same names.
    static constexpr std::array<std::string_view, 9> names{"None", "Snail", "DoubleSnail", "Rabbit", "DoubleRabbit",
                                                           "Swirl", "SwirlCW", "SameSpeed", "ForceNone"};
    auto i = static_cast<size_t>(icon);
    return i < names.size() ? names[i] : std::string_view{};
}

void scrFloor::awake() {
    handle("OnBeat", [this](const engine::Message&) { OnBeat(); });
}

scrVfx& scrFloor::vfx() {
    // Looked up on first use and cached, the fallback included, so later calls do not search the
    // scene again.
    if (!vfx_) {
        scrVfx* found = scrVfx::instance(gameObject().scene());
        vfx_ = found ? found : &scrVfx::fallback();
    }
    return *vfx_;
}

void scrFloor::activate() {
    glowalpha = 0.6f;
    // The tile under a portal's look stays the starting sprite: a floor that stops being
    // the end (the path grew past it) shows its tile again, not the portal.
    if (sprStartingSprite.empty() || floorsprite.sprite != kFloorIconSprites.sprPortal)
        sprStartingSprite = floorsprite.sprite;
    // Must follow the saving of the starting sprite, which it may overwrite with the portal, and
    // precede UpdateIconSprite, because for a floor that is no portal it clears the icon.
    CheckPortalSprite();
    // OnBeat multiplies these stored scales.
    oriScaleTile = floorsprite.scale.x;
    oriScaleTopGlow = topglow.scale.x;
    oriScaleBottomGlow = bottomglow.scale.x;
    TileFlashStyle style = vfx().tileFlashStyle;
    // AlwaysOn glows from the start; the other styles wait until the floor is lit, and AlwaysBlack
    // stays dark even then.
    bool glows = style == TileFlashStyle::AlwaysOn || (hasLit && style != TileFlashStyle::AlwaysBlack);
    topglow.visible = bottomglow.visible = glows;
    if (host().levelEditorMode) pickShape = PickShapeFor(entryangle, exitangle);
    UpdateIconSprite();
}

void scrFloor::ResetPath() {
    direction = u'S';
    tilecode.clear();
    entryangle = exitangle = angleLength = 0;
    entryTime = entryTimePitchAdj = 0;
    nextfloor = nullptr;
    speed = 1;
    isCCW = changeDir = false;
    isportal = false;
    levelnumber = 999;
    arguments.clear();
    ischeckpoint = false;
    rotatecamera = 0;
    isspecial = false;
    sfxnum = -1;
    isLandable = true;
    floorIcon = FloorIcon::None;
    iconsprite.sprite.clear();
    iconsprite.rotation = 0;
    hasLit = false;
    iconOrientEnabled = true;
    // A portal's look goes with the portal.
    if (!sprStartingSprite.empty()) floorsprite.sprite = sprStartingSprite;
}

// Names the collider for the smaller angle between entry and exit, each rounded to whole degrees.
// Entry 0 and exit 270 differ by 270, which folds to 360 - 270 = 90 and gives "Collider90".
std::string scrFloor::PickShapeFor(double entry, double exit) {
    auto degrees = [](double radians) {
        // Nearest integer, halves to even (the default rounding mode).
        int d = int(std::nearbyint(float(radians) * scrMisc::RAD2DEG));
        return scrMisc::ModInt(d, 360);
    };
    int e = degrees(entry), x = degrees(exit);
    int diff = scrMisc::ModInt(x - e, 360);
    int d = diff > 180 ? 360 - diff : diff;
    static constexpr int kShapes[] = {15, 30, 45, 60, 75, 90, 105, 120, 135, 165, 180};
    for (int s : kShapes)
        if (d == s) return "Collider" + std::to_string(s);
    return "Collider180";  // also 150 (no template) and 0 (a U-turn)
}

void scrFloor::SetToPortal(int level) {
    int m = GCS::maxlevel;
    // Each refusal returns before anything is written, so the floor keeps the portal state it had.
    if (level > m) return;
    // The fallback 0 means the calibration portal is also refused when no preference store is
    // connected.
    if (level == PortalDestination::CalibrationScene && host().preference("isBonusUnlocked", 0) != 1) return;
    if (level == PortalDestination::LastLevelPlayed && m <= 0) return;
    isportal = true;
    levelnumber = level;
}

void scrFloor::CheckPortalSprite() {
    if (isportal) {
        // With tiling the floor sprite carries the path's shape, so the portal is drawn as the
        // icon instead of replacing the tile.
        if (GCS::d_tiling) {
            iconsprite.sprite = kFloorIconSprites.sprPortal;
            iconsprite.rotation = 0.5f;
        } else {
            floorsprite.sprite = kFloorIconSprites.sprPortal;
        }
    } else {
        iconsprite.sprite.clear();
        // Relies on activate having saved the starting sprite; an empty one would leave the floor
        // with no sprite.
        floorsprite.sprite = sprStartingSprite;
    }
}

void scrFloor::UpdateIconSprite() {
    const FloorIconSprites& s = kFloorIconSprites;
    switch (floorIcon) {
        case FloorIcon::Rabbit: iconsprite.sprite = s.sprIconRabbit; break;
        case FloorIcon::DoubleRabbit: iconsprite.sprite = s.sprIconDoubleRabbit; break;
        case FloorIcon::Snail: iconsprite.sprite = s.sprIconSnail; break;
        case FloorIcon::DoubleSnail: iconsprite.sprite = s.sprIconDoubleSnail; break;
        case FloorIcon::Swirl: iconsprite.sprite = isCCW ? s.sprIconSwirlCW : s.sprIconSwirl; break;
        case FloorIcon::SameSpeed:
            // The same speed needs no mark in play.
            iconsprite.sprite.clear();
            break;
        // Without changeDir the icon is left untouched, so a portal icon set by CheckPortalSprite
        // survives.
        case FloorIcon::None:
            if (changeDir) iconsprite.sprite = s.sprIconSwirl;
            break;
        case FloorIcon::SwirlCW:
        case FloorIcon::ForceNone: break;  // keeps what it shows
    }
}

void scrFloor::LightUp(HitMargin hitmargin) {
    // Set before the frozen-look return, so even a floor with a fixed look counts as lit.
    hasLit = true;
    // Letters are spawned before that return as well, so typing mode works on frozen floors.
    // Without a letter source the callback still runs, with empty text.
    if (GCS::typingMode && host().spawnTypedLetters) {
        std::string letters = host().lettersTypedThisFrame ? host().lettersTypedThisFrame() : std::string{};
        for (char& c : letters) c = char(std::toupper(static_cast<unsigned char>(c)));
        host().spawnTypedLetters(*this, letters);
    }
    // A frozen look stays as it is; only the lit flag changes.
    if (dontChangeMySprite) return;
    // In perfect-only mode the colour shows the timing: red for late, white for exact, blue for
    // early. Other margins leave the tile's colour as it was.
    if (!GCS::perfectOnlyMode) {
        SetToRandomColor();
    } else if (hitmargin == HitMargin::LatePerfect) {
        SetTileColor({1, 0, 0, 1});
    } else if (hitmargin == HitMargin::Perfect) {
        SetTileColor(engine::Color::white());
    } else if (hitmargin == HitMargin::EarlyPerfect) {
        SetTileColor({0, 0, 1, 1});
    }
    if (vfx().tileFlashStyle != TileFlashStyle::AlwaysBlack) topglow.visible = bottomglow.visible = true;
}

// Works in layers, and the order matters: the flash style sets colours, the glow override replaces
// them, the override style picks an index, the sprites use that index, and the alpha limit comes
// last so that it covers whatever was set before.
void scrFloor::SetToRandomColor() {
    if (dontChangeMySprite) return;
    scrVfx& v = vfx();
    switch (v.tileFlashStyle) {
        case TileFlashStyle::Rando:
            if (!v.arrTileFlashColours.empty()) {
                engine::Color c = v.arrTileFlashColours[size_t(scrMisc::GetRandInt(int(v.arrTileFlashColours.size()) - 1))];
                // Keeps the tile's own alpha, so a partly faded floor does not turn opaque when
                // recoloured.
                floorsprite.color = c.withAlpha(floorsprite.color.a);
            }
            topglow.color.a = 0;
            bottomglow.color.a = 0;
            break;
        case TileFlashStyle::Christmas:
            // Beat 3 on floor 4 gives 7 mod 2 = 1; on beat 4 the same floor gives 0. Consecutive
            // floors therefore show opposite colours and swap on each beat.
            bottomglow.color = arrColorsBottomGlow[size_t(scrMisc::ModInt(host().currentBeat() + seqID, 2))];
            topglow.color.a = glowalpha;
            bottomglow.color.a = glowalpha;
            break;
        case TileFlashStyle::PureWhite:
            topglow.color = engine::Color::white();
            bottomglow.color = engine::Color::white();
            break;
        case TileFlashStyle::OnlyTopWhite:
            if (host().gameworld) {
                bottomglow.color.a = 0;
                topglow.color = engine::Color::white().withAlpha(0.8f);
                topglow.scale = {0.4f, 0.4f};
            }
            break;
        case TileFlashStyle::AlwaysOn:
        case TileFlashStyle::AlwaysBlack:
        case TileFlashStyle::RandomGlowSprites: break;
    }
    // Replaces the whole colour, alpha included, so it can bring back a glow that Rando has just
    // hidden.
    if (v.overrideGlowColours) {
        topglow.color = v.topGlowColour;
        bottomglow.color = v.bottomGlowColour;
    }
    switch (v.overrideStyle) {
        case TileOverrideStyle::RandomChoice:
            // The index is stored in a member because the tile sprite and, when the lists match in
            // length, the glow sprite both use it.
            randomNumberForLitAndGlow = v.arrLitTiles.empty() ? 0 : scrMisc::GetRandInt(int(v.arrLitTiles.size()) - 1);
            break;
        case TileOverrideStyle::Checkerboard: {
            engine::Vec2 p = gameObject().position();
            // A floor at (2, 1) on beat 0 sums to 3, which is odd, and takes index 0; on beat 1
            // the sum is 4 and it takes index 1.
            float s = std::nearbyint(p.x) + std::nearbyint(p.y) + float(host().currentBeat());
            randomNumberForLitAndGlow = std::fmod(s, 2.f) == 1.f ? 0 : 1;
            break;
        }
        case TileOverrideStyle::JustFirstOne: randomNumberForLitAndGlow = 0; break;
    }
    if (v.overrideTileSprites)
        if (const Sprite* s = pick(v.arrLitTiles, randomNumberForLitAndGlow)) floorsprite.sprite = *s;
    if (v.overrideGlowSprites && !v.arrTopGlowSprites.empty()) {
        // Lists of equal length are treated as pairs, so the glow follows the chosen lit tile;
        // otherwise it is drawn independently.
        int g = v.arrTopGlowSprites.size() == v.arrLitTiles.size()
                    ? randomNumberForLitAndGlow
                    : scrMisc::GetRandInt(int(v.arrTopGlowSprites.size()) - 1);
        if (const Sprite* s = pick(v.arrTopGlowSprites, g)) topglow.sprite = bottomglow.sprite = *s;
    }
    if (!host().inMobileMenuScene) {
        // A glow may not be more opaque than its tile, or it would remain visible while the tile
        // fades out.
        topglow.color.a = std::min(topglow.color.a, floorsprite.color.a);
        bottomglow.color.a = std::min(bottomglow.color.a, floorsprite.color.a);
    }
}

void scrFloor::OnBeat() {
    if (dontChangeMySprite) return;
    scrVfx& v = vfx();
    if (v.overrideTileSprites && !hasLit) floorsprite.sprite = v.unlitTile;
    // Lit floors are restyled on every beat, which is what makes beat-dependent styles alternate.
    if (hasLit) SetToRandomColor();
    if (v.overrideScale) {
        // Scales from the stored originals, not the current values, so the factor does not
        // compound from beat to beat.
        floorsprite.scale = {oriScaleTile * v.tileScale, oriScaleTile * v.tileScale};
        topglow.scale = {oriScaleTopGlow * v.topGlowScale, oriScaleTopGlow * v.topGlowScale};
        bottomglow.scale = {oriScaleBottomGlow * v.bottomGlowScale, oriScaleBottomGlow * v.bottomGlowScale};
    }
}

void scrFloor::SetSpriteFromChar(char16_t charafter) {
    if (!GCS::d_tiling) return;
    // The code is two characters, the floor's own direction and then the following one, both
    // narrowed to char.
    tilecode.clear();
    tilecode += char(direction);
    tilecode += char(charafter);
    float entry = float(entryangle), exit = float(exitangle);
    float diff = std::fabs(entry - exit);
    // Takes the shorter way round the circle: entry 10 and exit 340 degrees differ by 330, which
    // becomes 30 and selects arr30. Rounding to whole degrees makes the switch below possible
    // despite float error.
    int a = int(std::nearbyint(std::min(diff, scrMisc::TWO_PI - diff) * scrMisc::RAD2DEG));
    bool big = lm2 && lm2->BigTiles;
    const std::vector<Sprite>* list = nullptr;
    if (lm2) {
        switch (a) {
            case 15: list = &lm2->arr15; break;
            case 30: list = &lm2->arr30; break;
            case 45: list = &lm2->arr45; break;
            case 60: list = &lm2->arr60; break;
            case 75: list = &lm2->arr75; break;
            case 90: list = big ? &lm2->arr90 : &lm2->arrBend; break;
            case 105: list = &lm2->arr105; break;
            case 120: list = &lm2->arr120; break;
            case 135: list = &lm2->arr135; break;
            case 150: list = &lm2->arr150; break;
            case 165: list = &lm2->arr165; break;
            case 180: list = big ? &lm2->arr180 : &lm2->arrStraight; break;
            default: list = &lm2->arrStraight; break;
        }
    }
    // Without a level maker or with an empty list the sprite stays, but the rotation below is
    // still applied.
    if (list && !list->empty()) floorsprite.sprite = (*list)[size_t(scrMisc::GetRandInt(int(list->size()) - 1))];
    float c = scrMisc::mod(exit - entry, scrMisc::TWO_PI);
    float k = big ? -scrMisc::HALF_PI : scrMisc::HALF_PI;
    // Measures from whichever angle starts the turn of less than half a circle, so a bend and its
    // reverse share one orientation. Entry 0 and exit 90 degrees without big tiles give r = -90,
    // so the sprite is rotated by +90.
    float r = (c < scrMisc::PI ? entry : exit) - k;
    floorsprite.rotation = -r * scrMisc::RAD2DEG;
}

// Thin stand-in until the camera, flash overlay, background bars, judgment texts,
// failure bar and floor effects land: every call is accepted and shows nothing.
#include "core/PlayEffects.h"

void PlayEffects::FollowChosenPlanet(scrController&) {}
void PlayEffects::RotateCamera(scrController&, float) {}
void PlayEffects::FlashBackground(scrController&, engine::Color) {}
void PlayEffects::ViewChosenPlanetInstant(scrController&) {}
void PlayEffects::ZoomOut(scrController&) {}
void PlayEffects::CameraToWorldOrigin(scrController&) {}
void PlayEffects::CameraToWorldPortal(scrController&, bool) {}
void PlayEffects::SetGrayscale(scrController&, bool) {}
void PlayEffects::Flash(scrController&, engine::Color, float) {}
void PlayEffects::DamageFlash(scrController&) {}
void PlayEffects::BarsHit(scrController&) {}
void PlayEffects::BarsDamage(scrController&) {}
void PlayEffects::FailBarDamage(scrController&) {}
void PlayEffects::FailBarRewind(scrController&) {}
void PlayEffects::ShowHitText(scrController&, HitMargin, engine::Vec2, float) {}
void PlayEffects::ShowOverload(scrController&) {}
void PlayEffects::ShowPercent(scrController&) {}
void PlayEffects::RunFloorEffects(scrController&, scrFloor&, bool) {}
void PlayEffects::SetToBlack(scrController&) {}
void PlayEffects::FadeFromBlack(scrController&, float) {}
void PlayEffects::BuildLook(engine::Scene&, const LevelSceneData&) {}
std::string_view PlayEffects::Text(std::string_view key) { return key; }

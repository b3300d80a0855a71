/*
 * Gives a scene one object that plays short effects by index. AddTo puts a source on the object
 * before the player, and awake() takes that source, or adds one, and records its volume as the
 * base for Play.
 */
#include "audio/scrSfx.h"

#include "audio/AudioManager.h"
#include "platform/log.h"
#include "platform/scene.h"

scrSfx* scrSfx::instance = nullptr;

scrSfx& scrSfx::AddTo(engine::Scene& scene) {
    engine::GameObject& o = scene.createObject("Sfx");
    o.addComponent<KrAudioSource>();
    auto& sfx = o.addComponent<scrSfx>();
    sfx.LoadDefaultEffects();
    return sfx;
}

void scrSfx::awake() {
    instance = this;
    src = gameObject().getComponent<KrAudioSource>();
    if (!src) src = &gameObject().addComponent<KrAudioSource>();
    baseVolume = src->volume();
}

void scrSfx::onDestroy() {
    // A newer player may have taken over instance, and destroying an older one must not clear it.
    if (instance == this) instance = nullptr;
}

void scrSfx::LoadDefaultEffects() {
    AudioManager* manager = AudioManager::Instance();
    arrSfx.clear();
    // Without a manager, null entries still fill the list, so its size and indexes stay the same.
    for (std::string_view name : kDefaultEffects)
        arrSfx.push_back(manager ? manager->FindOrLoadAudioClip(std::string(name)) : nullptr);
}

void scrSfx::Play(int num, bool ignoreListenerPause, float volume) {
    if (num < 0 || size_t(num) >= arrSfx.size()) {
        engine::log::info("Index is out of the sfx array bounds: " + std::to_string(num));
        return;
    }
    src->setIgnoreListenerPause(ignoreListenerPause);
    // Scaled from baseVolume, not from the source's present volume, so two plays at 0.5 do not
    // shrink to 0.25.
    src->setVolume(baseVolume * volume);
    src->PlayOneShot(arrSfx[size_t(num)]);
}

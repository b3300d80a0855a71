// Background bars that jump with the song: the old style (scrBackgroundBars with its
// scrBgbar children, driven by the amplitude sampler and flashing on hits and
// misses) and the spectrum style (scrBarMaker lays out scrBgbarnew bars across the
// view, each following one bin). Their falls are by time, so they look the same at
// any frame rate. SongAmplitude is the sampler on the conductor's object.
#pragma once

#include "core/VorloBase.h"
#include "platform/audio/amplitude_sampler.h"
#include "platform/math.h"

#include <array>
#include <vector>

namespace engine {
class Sprite;
}

/// Per-band levels of the song, refreshed every frame from the conductor's spectrum.
class SongAmplitude : public VorloBase {
public:
    engine::AmplitudeSampler sampler;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    int updateOrder() const override { return PlayUpdateOrder::SongReaders; }
    void update() override;
    const std::vector<float>& sample() const { return sampler.sample(); }
    /// The scene's sampler; made on the conductor's object (or its own) when missing.
    static SongAmplitude& Ensure(engine::Scene& scene);
};

enum class BarStatus { idle = 0, hit = 1, miss = 2, special = 3 };

class scrBackgroundBars : public VorloBase {
public:
    float indexMultiplier = 1, heightMultiplier = 1000, failHeightMultiplier = 20, firstBarMultiplier = 1;
    std::vector<class scrBgbar*> arrBgbars;

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void start() override;
    void Flash(BarStatus status);
    void Damage() { Flash(BarStatus::miss); }
    /// The failure bar's value × 10 (0 without one).
    float GetFailMultiplier() const;
    /// The scene's bars, or null.
    static scrBackgroundBars* instance(engine::Scene& scene);
};

class scrBgbar : public VorloBase {
public:
    engine::Vec2 oriscale{1, 1};
    int index = 0;
    float heightMultiplier = 1000, failHeightMultiplier = 20;
    engine::Color colorStart = engine::Color::white(), colorEnd = engine::Color::clear();
    float colortimer = 0, colorduration = 0.4f;
    int freq = 0;
    /// Share of the height above rest kept per second of falling (0.9 per 1/60 s).
    static float FallPerSecond();

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void start() override;
    void update() override;

private:
    scrBackgroundBars* bars_ = nullptr;
    engine::Sprite* sprite_ = nullptr;
};

class scrBarMaker : public VorloBase {
public:
    engine::GameObject* objBar = nullptr;
    float barwidth = 1, barborder = 0.1f;
    int minfreq = 50, maxfreq = 1000;
    std::array<float, 1024> spectrum{};
    std::vector<class scrBgbarnew*> listBgbars;

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void start() override;
    void update() override;
    void Flash(BarStatus) {}
    void Damage() {}
    /// The bin bar `i` of `n` listens to, within the spectrum.
    int BinOf(int i, int n) const;
};

class scrBgbarnew : public VorloBase {
public:
    scrBarMaker* barmaker = nullptr;
    int freq = 0;
    engine::Vec2 oriscale{1, 1};
    float maxheight = 5, minheight = 2, runningmax = 0;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void start() override;
    void update() override;
};

// The beat-reactive decorations on a song clock driven by a virtual clock: bars
// follow a test tone's band and fall back alike at 30 and 240 fps, pulses land on
// beats, colour and opacity lists step as they should, trackers survive silence,
// and the jitter keeps its strongest shake.
#include "scenery_fixture.h"

#include "fx/scrBackgroundBars.h"
#include "fx/scrBeatDecorations.h"
#include "platform/audio/spectrum.h"
#include "platform/render/sprite.h"
#include "platform/render/ui_graphics.h"
#include "platform/time.h"

#include <cmath>

namespace {

// Places decorations from scene text, runs frames on the song clock and reads back the scale,
// colour, opacity and position they leave on their objects. Sound is never played: playTone and
// silence write the conductor's spectrum directly, and the frames run afterwards let the bars and
// trackers react to it, so the spectrum has to be set before those frames. The pulse test lets the
// clock bring the beats, while the list and image tests call OnBeat themselves to control exactly
// how many beats happen.
class Decorations : public SceneryFixture {
protected:
    // The conductor's spectrum holds a sine at `hz` (the song would put it there).
    void playTone(float hz, float amp) {
        // A transform over 2048 samples at 48000 Hz has bins 48000 / 2048 = 23.4 Hz apart, so a
        // 440 Hz tone peaks between bins 18 and 19.
        std::vector<float> samples(2048);
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = amp * std::sin(2 * engine::kPi * hz * float(i) / 48000);
        engine::SpectrumAnalyzer a;
        a.analyze(samples, cond->_spectrum, engine::SpectrumWindow::BlackmanHarris);
    }
    void silence() { cond->_spectrum.fill(0); }
};

}  // namespace

// Builds the same three objects once per frame rate, with the run number in their names so that
// each lookup finds the objects of its own run, and compares the heights left after an equal
// stretch of song time.
TEST_F(Decorations, OldStyleBarsFollowTheToneBandAndFallAlikeAtAnyFrameRate) {
    float fallen[2];
    const double rates[] = {30, 240};
    for (int r = 0; r < 2; ++r) {
        engine::AmplitudeSampler layout;
        // This band becomes the indexMultiplier, so a bar's index times it picks the band: 0 ×
        // band for Quiet, 1 × band for Loud. The order of the two children in the text therefore
        // matters.
        const int band = layout.bandOf(440);
        const std::string text = R"([{"name": "Bars)" + std::to_string(r) + R"(", "components": [{"kind": "scrBackgroundBars", "indexMultiplier": )" +
                                 std::to_string(band) + R"(, "heightMultiplier": 10}]},
            {"name": "Quiet)" + std::to_string(r) + R"(", "parent": "Bars)" + std::to_string(r) + R"(", "draw": {"shape": "rect"}, "components": [{"kind": "scrBgbar"}]},
            {"name": "Loud)" + std::to_string(r) + R"(", "parent": "Bars)" + std::to_string(r) + R"(", "draw": {"shape": "rect"}, "components": [{"kind": "scrBgbar"}]}])";
        ASSERT_TRUE(place(text).empty());
        engine::GameObject* quiet = scene->find("Quiet" + std::to_string(r));
        engine::GameObject* loud = scene->find("Loud" + std::to_string(r));
        playTone(440, 0.5f);
        runTo(songTime + 0.1, rates[r]);
        // Bar 0 listens to band 0, bar 1 to the tone's band.
        EXPECT_NEAR(quiet->localScale.y, 1, 0.05f) << "a band without sound stays at rest";
        EXPECT_GT(loud->localScale.y, 3) << "the tone's band jumps";
        silence();
        // The sampler is emptied along with the spectrum, so that nothing it still holds from the
        // tone can feed the bars while their fall is measured.
        scene->findComponent<SongAmplitude>()->sampler.clear();
        // No frame has run since the tone stopped, so this is still the height the tone gave.
        const float top = loud->localScale.y;
        runTo(songTime + 0.25, rates[r]);
        fallen[r] = loud->localScale.y;
        EXPECT_LT(fallen[r], top);
        EXPECT_GE(fallen[r], 1) << "never below rest";
        scene->destroy(*scene->find("Bars" + std::to_string(r)));
    }
    // The slack is relative: 5 % of the height reached at 240 fps.
    EXPECT_NEAR(fallen[0], fallen[1], 0.05f * fallen[1]) << "30 and 240 fps fall alike";
}

// The inactive Bar object is the pattern named by objBar; the maker fills listBgbars, which is why
// a frame runs before the list is read.
TEST_F(Decorations, SpectrumBarsVanishOnASilentBinAndScaleToTheirRunningMaximum) {
    ASSERT_TRUE(place(R"([{"name": "Bar", "active": false, "draw": {"shape": "rect"}},
                          {"name": "Maker", "components": [{"kind": "scrBarMaker", "objBar": "Bar", "barwidth": 2, "minfreq": 0, "maxfreq": 100}]}])")
                    .empty());
    step(1.0 / 60);
    scrBarMaker* maker = scene->findComponent<scrBarMaker>();
    ASSERT_NE(maker, nullptr);
    ASSERT_GT(maker->listBgbars.size(), 5u) << "bars across the view";
    for (scrBgbarnew* b : maker->listBgbars) EXPECT_LT(b->freq, 1024) << "every bin inside the spectrum";
    scrBgbarnew* bar = maker->listBgbars[0];
    silence();
    step(1.0 / 60);
    // Zero is a case of its own: the expected height is 0 itself, with no minheight added.
    EXPECT_EQ(bar->gameObject().localScale.y, 0) << "a bin of exactly 0 hides the bar";
    // Filling the whole spectrum reaches the bar's bin whatever its freq is. The level is then the
    // highest the bar has seen, where the full height is minheight + maxheight.
    cond->_spectrum.fill(0.5f);
    step(1.0 / 60);
    EXPECT_NEAR(bar->gameObject().localScale.y, bar->minheight + bar->maxheight, 1e-4f) << "at its running maximum: full height";
}

// Finds pulses from outside, by watching the drum's width from frame to frame. The 180 frames
// cover three seconds, about six beats at 120 bpm, of which at least five must show.
TEST_F(Decorations, PulsesLandOnBeatsWithinAFrame) {
    ASSERT_TRUE(place(R"([{"name": "Drum", "draw": {"shape": "circle"}, "components": [{"kind": "scrPulseOnBeat", "pulsewidth": 2, "time": 0.2}]}])").empty());
    engine::GameObject* drum = scene->find("Drum");
    int beatsSeen = 0;
    double lastBeat = -1;
    float previous = drum->localScale.x;
    for (int i = 0; i < 60 * 3; ++i) {
        step(1.0 / 60);
        // Only growth counts, so the shrinking back after a pulse is not taken for another one.
        const bool jumped = drum->localScale.x > previous + 0.05f;
        previous = drum->localScale.x;
        if (jumped) {
            // Beats at 120 bpm fall every half second of song.
            const double beat = std::round(songTime / 0.5) * 0.5;
            // The 1e-9 absorbs rounding in the summed song time.
            EXPECT_LE(songTime - beat, 1.0 / 60 + 1e-9) << "the pulse came more than a frame after its beat";
            // Rounding to the nearest beat makes an early pulse show as a negative difference: at
            // 0.98 s the beat is 1.0 and the result -0.02, whereas 1.01 s gives +0.01 and passes.
            EXPECT_GE(songTime - beat, 0) << "the pulse came before its beat";
            // Growth spread over several frames of one beat counts once; the starting value -1
            // matches no beat.
            if (beat != lastBeat) ++beatsSeen, lastBeat = beat;
        }
    }
    EXPECT_GE(beatsSeen, 5);
    EXPECT_TRUE(drum->hasTag("Beat"));
}

// Calls OnBeat directly and runs no frames between the calls, so each call is exactly one step of
// the list.
TEST_F(Decorations, ListsOnTheBeatStepAsTheyShould) {
    ASSERT_TRUE(place(R"([
      {"name": "Colours", "draw": {"shape": "circle"}, "components": [{"kind": "scrColorChangeOnBeat", "arrcolors": ["#ff0000", "#00ff00", "#0000ff"]}]},
      {"name": "Opacity", "draw": {"shape": "circle"}, "components": [{"kind": "scrOpacityChangeOnBeat", "arrOpacity": [0.1, 0.4, 0.7]}]},
      {"name": "Empty", "draw": {"shape": "circle", "colour": "#123456"}, "components": [{"kind": "scrColorChangeOnBeat"}]}])")
                    .empty());
    auto* colours = scene->find("Colours")->getComponent<scrColorChangeOnBeat>();
    auto* opacity = scene->find("Opacity")->getComponent<scrOpacityChangeOnBeat>();
    int last = -1;
    std::vector<float> alphas;
    for (int beat = 0; beat < 30; ++beat) {
        colours->OnBeat();
        // Only neighbouring picks are compared, so the order of the colours is left open; thirty
        // calls give a repeat plenty of chances to appear. The initial -1 is no list index.
        EXPECT_NE(colours->currcolor, last) << "never the same colour twice in a row";
        last = colours->currcolor;
        opacity->OnBeat();
        alphas.push_back(scene->find("Opacity")->getComponent<engine::Sprite>()->color.a);
    }
    // The index moves on before it is applied and wraps at the end, so the list 0.1, 0.4, 0.7
    // shows as 0.4, 0.7, 0.1.
    EXPECT_FLOAT_EQ(alphas[0], 0.4f) << "the first beat takes the second entry";
    EXPECT_FLOAT_EQ(alphas[1], 0.7f);
    EXPECT_FLOAT_EQ(alphas[2], 0.1f);
    scene->find("Empty")->getComponent<scrColorChangeOnBeat>()->OnBeat();
    EXPECT_EQ(scene->find("Empty")->getComponent<engine::Sprite>()->color, engine::Color::hex(0x123456))
        << "an empty list leaves the sprite alone";
}

// The object is built in code because the component has to find a UIImage here, where the other
// tests give it a Sprite.
TEST_F(Decorations, AnOnBeatColourLightsAUIImageAndFadesItOnUnscaledTime) {
    engine::GameObject& badge = scene->createObject("Badge");
    auto& image = badge.addComponent<engine::UIImage>();
    image.color = engine::Color::black();
    auto& onBeat = badge.addComponent<scrOnBeatColor>();
    onBeat.colorOn = engine::Color::white();
    onBeat.colorOff = engine::Color{0, 0, 1, 1};
    onBeat.transitionDuration = 0.4f;
    run(0.05);
    engine::Time::timeScale = 0;  // paused: the fade still runs
    onBeat.OnBeat();
    EXPECT_EQ(image.color, engine::Color::white()) << "the image takes the colour at once";
    // Half of the 0.4 s transition. Red goes from 1 to 0, so the wide bounds prove that the fade
    // is under way without fixing its curve.
    run(0.2);
    EXPECT_GT(image.color.r, 0.05f);
    EXPECT_LT(image.color.r, 0.95f);
    // Together with the 0.2 s before, this makes 0.45 s, just past the transition's end, so the
    // colour must equal colorOff exactly.
    run(0.25);
    EXPECT_EQ(image.color, onBeat.colorOff);
    // timeScale is global, so a value of 0 left behind would stop scaled time for whatever runs
    // next.
    engine::Time::timeScale = 1;
}

// The first half feeds silence to both trackers, the second drives one shake through a weaker and
// a stronger call.
TEST_F(Decorations, TrackersSurviveSilenceAndTheJitterKeepsItsStrongestShake) {
    ASSERT_TRUE(place(R"([
      {"name": "Scale", "scale": 2, "components": [{"kind": "scrVolumeTrackerScale", "freq": 1023}]},
      {"name": "Fade", "draw": {"shape": "circle"}, "components": [{"kind": "scrVolumeTrackerFade", "freq": 20}]},
      {"name": "Shaky", "position": [3, 4], "components": [{"kind": "scrThingShake"}]}])")
                    .empty());
    silence();
    run(0.2);
    EXPECT_EQ(scene->find("Scale")->localScale, (engine::Vec2{2, 2})) << "silence keeps the scale";
    float a = scene->find("Fade")->getComponent<engine::Sprite>()->color.a;
    EXPECT_TRUE(std::isfinite(a)) << "the log of silence is floored";

    auto* shake = scene->find("Shaky")->getComponent<scrThingShake>();
    // The arguments are the time in seconds, then the strength on x and on y. After the half
    // second below, 0.5 s of it is left.
    shake->activateThingJitter(1.0f, 0.5f, 0.5f);
    run(0.5);
    shake->activateThingJitter(0.1f, 0.2f, 0.2f);  // weaker: ignored
    EXPECT_NEAR(shake->thingJitterTime, 0.5f, 0.02f) << "a weaker jitter does not shorten the shake";
    EXPECT_FLOAT_EQ(shake->thingJitterAmountX, 0.5f);
    // One stronger axis is enough: x rises from 0.5 to 0.8 although y drops to 0.1, and the time
    // starts over at 2 s.
    shake->activateThingJitter(2.0f, 0.8f, 0.1f);  // stronger on x: restarts
    EXPECT_FLOAT_EQ(shake->thingJitterTime, 2.0f);
    run(0.5);
    engine::Vec2 p = scene->find("Shaky")->localPosition;
    // The shake stays within its strength around the resting x of 3, here between 2.2 and 3.8.
    EXPECT_LE(std::abs(p.x - 3), 0.8f + 1e-4f);
    run(2);
    // The comparison is exact, so a restart in mid-shake must not take the shaken position as the
    // new resting place.
    EXPECT_EQ(scene->find("Shaky")->localPosition, (engine::Vec2{3, 4})) << "back where it was";
}

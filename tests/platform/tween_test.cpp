// Eases and tweens: curves and names, reaching the target on time, scaled and
// unscaled clocks, loops, sequences, delayed calls, shakes, kills and owners.
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/tween.h"

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

using enginetest::kFrame;
using TweenTest = enginetest::EngineSceneTest;

// Keeps its colour in a public field, so a test can set and read it directly while the tweens go
// through the Colored interface.
struct Swatch : Component, Colored {
    Color c = Color::white();
    Color color() const override { return c; }
    void setColor(Color v) override { c = v; }
};

}  // namespace

// ---------------------------------------------------------------- Eases

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    // The cast from index to Ease relies on the enumerators running from 0 to kEaseCount - 1
    // without gaps, so a newly counted ease is tested here without an edit.
    for (int i = 0; i < kEaseCount; ++i) {
        Ease e = Ease(i);
        EXPECT_FLOAT_EQ(evaluate(e, 0), 0) << easeName(e);
        EXPECT_FLOAT_EQ(evaluate(e, 1), 1) << easeName(e);
        EXPECT_FLOAT_EQ(evaluate(e, -3), 0) << easeName(e) << " clamps below";
        EXPECT_FLOAT_EQ(evaluate(e, 7), 1) << easeName(e) << " clamps above";
        // NaN compares false with everything, so a clamp built only from less-than and
        // greater-than tests could let it through and put NaN into an object's position.
        EXPECT_FLOAT_EQ(evaluate(e, NAN), 0) << easeName(e) << " treats NaN as the start";
    }
}

// The expected numbers come from the usual formulas, worked by hand. InOutQuad at 0.25 is 2 *
// 0.25^2 = 0.125, OutExpo at 0.5 is 1 - 2^-5 = 0.96875, and InSine at 0.5 is 1 - cos(45 degrees) =
// 0.29289.
TEST(Ease, KnownValuesOfTheStandardCurves) {
    struct Case {
        Ease ease;
        float t, expected;
    } cases[] = {
        {Ease::Linear, 0.25f, 0.25f},         {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},         {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},     {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},       {Ease::InOutQuint, 0.5f, 0.5f},
        {Ease::InSine, 0.5f, 0.29289322f},    {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::OutExpo, 0.5f, 0.96875f},      {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutBounce, 0.5f, 0.765625f},   {Ease::InOutCirc, 0.5f, 0.5f},
    };
    for (auto& c : cases) EXPECT_NEAR(evaluate(c.ease, c.t), c.expected, 1e-5) << easeName(c.ease) << " at " << c.t;
    // Overshooting curves leave 0..1 on the side their name says.
    EXPECT_GT(evaluate(Ease::OutBack, 0.7f), 1.f);
    // An "in" curve overshoots near the beginning by backing away from the target, an "out" curve
    // by running past it, hence the opposite signs and the different sample times.
    EXPECT_LT(evaluate(Ease::InBack, 0.2f), 0.f);
    EXPECT_GT(evaluate(Ease::OutElastic, 0.1f), 1.f);
}

// Case, hyphens, underscores and spaces do not matter, and the long forms "quadratic" and
// "exponential" stand for Quad and Expo. The whole name must still match: "OutQuadX" is refused
// although it begins with a valid name.
TEST(Ease, NamesAreMatchedLooselyAndUnknownNamesAreRefused) {
    struct Case {
        const char* name;
        std::optional<Ease> ease;
    } cases[] = {
        {"OutQuad", Ease::OutQuad},        {"outquad", Ease::OutQuad},     {"out-quad", Ease::OutQuad},
        {"out-quadratic", Ease::OutQuad},  {"in-out quadratic", Ease::InOutQuad},
        {"out-exponential", Ease::OutExpo}, {"in-out-quint", Ease::InOutQuint},
        {"IN_OUT_SINE", Ease::InOutSine},  {"linear", Ease::Linear},        {"out-back", Ease::OutBack},
        {"", std::nullopt},                {"Sideways", std::nullopt},      {"OutQuadX", std::nullopt},
    };
    for (auto& c : cases) EXPECT_EQ(easeFromName(c.name), c.ease) << c.name;
    // Round trip: a curve whose printed name could not be parsed back, or that shared its name
    // with another, would fail here.
    for (int i = 0; i < kEaseCount; ++i) EXPECT_EQ(easeFromName(easeName(Ease(i))), Ease(i));
}

// ---------------------------------------------------------------- Tweens

TEST_F(TweenTest, MoveReachesTheTargetExactlyOnTimeAndStops) {
    GameObject& o = scene->createObject("o");
    o.localPosition = {0, 0};
    bool completed = false;
    // Half a second is 30 frames of 1/60 s, so after 15 frames a linear move from (0, 0) to (6,
    // -3) stands at (3, -1.5).
    Tween t = tween::move(o, {6, -3}, 0.5, "Linear").onComplete([&] { completed = true; });
    frames(15);  // a quarter second
    EXPECT_NEAR(o.position().x, 3, 1e-4);
    EXPECT_NEAR(o.position().y, -1.5, 1e-4);
    EXPECT_TRUE(t.isActive());
    frames(15);
    EXPECT_EQ(o.position(), (Vec2{6, -3})) << "the end value is set exactly";
    EXPECT_TRUE(completed);
    EXPECT_FALSE(t.isActive());
    // Moves the object off the target on purpose: a tween that was still writing would pull it
    // back to (6, -3).
    o.localPosition = {1, 1};
    frames(5);
    EXPECT_EQ(o.position(), (Vec2{1, 1})) << "an ended tween leaves the object alone";
}

TEST_F(TweenTest, StartValueIsReadWhenTheTweenStartsNotWhenItIsMade) {
    GameObject& o = scene->createObject("o");
    // The delay takes the first 30 frames and the move itself the next 60. Halfway through the
    // move x is 4 + (10 - 4) / 2 = 7, which only comes out if the start was read as 4, after the
    // delay.
    tween::moveX(o, 10, 1, "Linear").setDelay(0.5);
    o.localPosition = {4, 2};  // moved after the tween was made, before it starts
    frames(30);
    EXPECT_NEAR(o.position().x, 4, 1e-4) << "still waiting for its delay";
    frames(30);
    EXPECT_NEAR(o.position().x, 7, 1e-3);
    EXPECT_FLOAT_EQ(o.position().y, 2) << "moveX leaves y alone";
}

TEST_F(TweenTest, UnscaledTweenRunsWhileTimeScaleIsZeroAndScaledOneWaits) {
    GameObject& ui = scene->createObject("ui");
    GameObject& game = scene->createObject("game");
    // With a scale of zero the scaled clock stands still while frames go on, so only what was
    // marked setUnscaled() can advance. Delayed calls follow the same rule as tweens.
    Time::timeScale = 0;
    tween::scale(ui, 3.f, 0.5, "Linear").setUnscaled();
    tween::scale(game, 3.f, 0.5, "Linear");
    bool called = false;
    tween::delayedCall(0.25, [&] { called = true; }).setUnscaled();
    frames(30);
    EXPECT_EQ(ui.localScale, (Vec2{3, 3}));
    EXPECT_EQ(game.localScale, (Vec2{1, 1}));
    EXPECT_TRUE(called);
    // The waiting tween now needs its full 30 frames, which shows that the frozen time was neither
    // counted nor caught up.
    Time::timeScale = 1;
    frames(30);
    EXPECT_EQ(game.localScale, (Vec2{3, 3}));
}

TEST_F(TweenTest, TimeScaleSpeedsUpScaledTweens) {
    GameObject& o = scene->createObject("o");
    Time::timeScale = 2;
    tween::rotate(o, 90, 1, "Linear");
    // 15 frames are 0.25 s of real time but 0.5 s of scaled time, half of the one-second turn, so
    // 45 of the 90 degrees.
    frames(15);
    EXPECT_NEAR(o.rotation(), 45, 1e-3);
}

TEST_F(TweenTest, LoopsRestartYoyoAndIncrementalAndCountSteps) {
    // Incremental adds the whole change again on each loop: 1 + 0.5 = 1.5 halfway through loop
    // two, 3 after three loops. Yoyo ends at 1 because its third loop runs forward again. Halfway
    // through loop two Restart and Yoyo both read 0.5, so the separate check below is needed to
    // tell them apart.
    struct Case {
        LoopType type;
        float at15, at45, atEnd;  // after 0.25 s, 0.75 s, 1.5 s of a 3-loop 0.5 s tween 0 -> 1
    } cases[] = {
        {LoopType::Restart, 0.5f, 0.5f, 1.f},
        {LoopType::Yoyo, 0.5f, 0.5f, 1.f},
        {LoopType::Incremental, 0.5f, 1.5f, 3.f},
    };
    for (auto& c : cases) {
        float v = 0;
        int steps = 0;
        // The tween writes through a reference to v, a local of this loop body, so it has to be
        // over before the iteration ends. The 90 frames stepped below are exactly its three loops.
        tween::value(v, 1, 0.5, "Linear").setLoops(3, c.type).onStepComplete([&] { ++steps; });
        frames(15);
        EXPECT_NEAR(v, c.at15, 1e-4) << int(c.type);
        frames(15);
        // At the first loop boundary every kind has just reached the end of loop one.
        EXPECT_NEAR(v, 1.f, 1e-4) << int(c.type);
        frames(15);
        EXPECT_NEAR(v, c.at45, 1e-4) << int(c.type);
        frames(45);
        EXPECT_NEAR(v, c.atEnd, 1e-4) << int(c.type);
        // The last loop counts as a step too, so three loops give three calls, not two.
        EXPECT_EQ(steps, 3) << int(c.type);
        // A tween made by value() has the variable's address as its target, so it can be looked up
        // by that address without a handle.
        EXPECT_FALSE(tween::isTweening(&v));
    }
    // Yoyo goes back: a quarter into the second loop it is on the way down.
    float y = 0;
    tween::value(y, 1, 0.5, "Linear").setLoops(2, LoopType::Yoyo);
    frames(38);  // 0.6333 s
    // 38 frames are 0.1333 s into the second loop, 0.2667 of its length, so a value on its way
    // down is about 0.733. A restarted loop would read about 0.267 here.
    EXPECT_NEAR(y, 1 - (38.0 / 60 - 0.5) / 0.5, 1e-3);
    frames(30);
    EXPECT_NEAR(y, 0, 1e-5) << "an even yoyo ends where it started";
}

TEST_F(TweenTest, EndlessLoopsKeepGoingUntilKilled) {
    GameObject& o = scene->createObject("o");
    Tween t = tween::rotateLocal(o, 360, 1, "Linear").setLoops(-1, LoopType::Incremental);
    frames(600);
    // Ten loops of 360 degrees add up to 3600 because the angle is not wrapped. The tolerance is
    // wide for the rounding that 600 steps gather.
    EXPECT_NEAR(o.localRotation, 3600, 0.05);
    EXPECT_TRUE(t.isActive());
    // kill() with a target returns how many tweens it ended, here the single endless one. Without
    // a kill, a loop count of -1 has no end.
    EXPECT_EQ(tween::kill(&o), 1);
    float r = o.localRotation;
    frames(10);
    EXPECT_EQ(o.localRotation, r);
    EXPECT_FALSE(t.isActive());
}

// Both tweens are identical and stopped halfway, so the flag given to kill() is the only
// difference. Completing sets the end value and runs onComplete before the tween goes; a plain
// kill leaves x at 5. onKill runs either way, which makes one completion but two kills.
TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndKillWithoutLeavesTheValue) {
    GameObject& a = scene->createObject("a");
    GameObject& b = scene->createObject("b");
    int completions = 0, kills = 0;
    tween::moveX(a, 10, 1, "Linear").onComplete([&] { ++completions; }).onKill([&] { ++kills; });
    tween::moveX(b, 10, 1, "Linear").onComplete([&] { ++completions; }).onKill([&] { ++kills; });
    frames(30);
    EXPECT_EQ(tween::kill(&a, true), 1);
    EXPECT_EQ(tween::kill(&b, false), 1);
    EXPECT_FLOAT_EQ(a.position().x, 10);
    EXPECT_NEAR(b.position().x, 5, 1e-3);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(kills, 2);
    EXPECT_EQ(tween::kill(&a), 0) << "nothing left to kill";
}

TEST_F(TweenTest, FadeAndColourTweenAColouredComponentAndDieWithItsObject) {
    GameObject& o = scene->createObject("o");
    // Two components of the same type on one object show that each tween writes only to the
    // component it was given.
    auto& faded = o.addComponent<Swatch>();
    auto& tinted = o.addComponent<Swatch>();
    faded.c = tinted.c = Color(1, 0, 0, 1);
    tween::fade(faded, 0, 0.5, "Linear");
    tween::color(tinted, Color(0, 0, 1, 0), 1, "Linear");
    frames(15);
    EXPECT_NEAR(faded.c.a, 0.5f, 1e-3);
    EXPECT_EQ(faded.c.r, 1.f) << "fade keeps the colour";
    // At 0.25 s of one second a quarter of the way is done in each channel: red 1 to 0.75, blue 0
    // to 0.25, alpha 1 to 0.75. The fade lasts half as long, so its alpha is already at 0.5.
    EXPECT_NEAR(tinted.c.r, 0.75f, 1e-3);
    EXPECT_NEAR(tinted.c.b, 0.25f, 1e-3);
    EXPECT_NEAR(tinted.c.a, 0.75f, 1e-3);
    EXPECT_TRUE(tween::isTweening(&o)) << "the owning object counts as a target";
    EXPECT_TRUE(tween::isTweening(&faded));
    scene->destroy(o);
    frames(1);  // destroyed at the end of this frame; ASan catches any later touch
    EXPECT_FALSE(tween::isTweening(&o));
    // Both tweens had time left when the object went, so these frames would write into freed
    // components if either were still playing.
    frames(60);
    EXPECT_EQ(engine.tweens().activeCount(), 0);
}

TEST_F(TweenTest, TweenOfAValueDiesWithItsOwnerWithoutAnyCallback) {
    GameObject& owner = scene->createObject("owner");
    auto* box = new float(0);
    bool anything = false;
    // The getter and setter hold a bare pointer, so the tween cannot tell when box is gone.
    // Passing the owner is what ties its life to an object: once the owner is destroyed, neither
    // function may be called.
    tween::to([box] { return *box; }, [box](float v) { *box = v; }, 1, 1, "Linear", &owner)
        .onComplete([&] { anything = true; })
        .onKill([&] { anything = true; });
    frames(10);
    scene->destroy(owner);
    // Carries out the pending destruction now instead of at the end of a frame. It has to come
    // before the delete, or the tween could still read box.
    scene->flushDestroyed();
    delete box;  // the tween must never use it again
    frames(120);
    // Losing the owner is silent, unlike kill(), which runs onKill: a callback might use things
    // that died with the owner.
    EXPECT_FALSE(anything);
    EXPECT_EQ(engine.tweens().activeCount(), 0);
}

TEST_F(TweenTest, UnknownEaseNameWarnsAndStillPlays) {
    log::Capture capture;
    log::setQuiet(true);
    float v = 0;
    tween::value(v, 2, 0.5, "Wobbly");
    log::setQuiet(false);
    // Counted before any frame has run, so the name is looked up when the tween is made, not when
    // it starts. The capture sees the warning although printing was quiet.
    EXPECT_EQ(capture.count(LogLevel::Warning, "Wobbly"), 1);
    frames(15);
    EXPECT_NEAR(v, 1, 1e-4) << "falls back to linear";
}

TEST_F(TweenTest, BadDurationsPlayInstantlyInsteadOfHanging) {
    log::setQuiet(true);
    for (double d : {0.0, -1.0, double(NAN), double(INFINITY)}) {
        float v = 0;
        tween::value(v, 5, d, "Linear");
        // One frame must be enough, since v goes out of scope right after. With the duration used
        // as given, an infinite one would never progress and dividing by zero or NaN would give no
        // usable fraction.
        frames(1);
        EXPECT_FLOAT_EQ(v, 5) << d;
    }
    log::setQuiet(false);
    EXPECT_EQ(engine.tweens().activeCount(), 0);
}

TEST_F(TweenTest, SequencePlaysInOrderWithJoinsIntervalsAndCallbacks) {
    GameObject& o = scene->createObject("o");
    std::vector<std::string> events;
    auto seq = tween::sequence(&o);
    // The timeline is: move and scale from 0, "half" at 0.5 s, a gap until 0.75 s, the second move
    // until 1.25 s. join() starts beside the tween appended before it and insertCallback() takes a
    // time from the start of the sequence, so neither makes it longer.
    seq.append(tween::moveX(o, 1, 0.5, "Linear"))
        .join(tween::scale(o, 2.f, 0.25, "Linear"))
        .appendCallback([&] { events.push_back("half"); })
        .appendInterval(0.25)
        .append(tween::moveX(o, 0, 0.5, "Linear"))
        .insertCallback(0.1, [&] { events.push_back("early"); });
    seq.onComplete([&] { events.push_back("done"); });
    EXPECT_NEAR(seq.duration(), 1.25, 1e-9);
    frames(15);
    EXPECT_NEAR(o.position().x, 0.5, 1e-3);
    EXPECT_EQ(o.localScale, (Vec2{2, 2})) << "the joined tween ran beside the first";
    EXPECT_EQ(events, std::vector<std::string>{"early"});
    frames(30);  // 0.75 s: the interval just ended
    EXPECT_FLOAT_EQ(o.position().x, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"early", "half"}));
    frames(15);
    EXPECT_NEAR(o.position().x, 0.5, 1e-3) << "the second move starts from where the first ended";
    frames(15);
    EXPECT_FLOAT_EQ(o.position().x, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"early", "half", "done"}));
    EXPECT_EQ(engine.tweens().activeCount(), 0) << "the nested tweens ended with the sequence";
}

TEST_F(TweenTest, YoyoSequencePlaysBackAndRestartedSequenceStartsClean) {
    GameObject& o = scene->createObject("o");
    auto yoyo = tween::sequence(&o);
    yoyo.append(tween::moveX(o, 1, 0.5, "Linear")).append(tween::moveY(o, 1, 0.5, "Linear"));
    yoyo.setLoops(2, LoopType::Yoyo);
    // 1.5 s into a loop of one second each way. Played backwards, the y move is undone first and
    // the x move second, so y is back at 0 while x is still at 1.
    frames(90);  // half-way back: y is undone, x untouched yet
    EXPECT_NEAR(o.position().x, 1, 1e-3);
    EXPECT_NEAR(o.position().y, 0, 1e-3);
    frames(30);
    EXPECT_NEAR(o.position().x, 0, 1e-3);

    GameObject& p = scene->createObject("p");
    int calls = 0;
    auto again = tween::sequence(&p);
    again.appendCallback([&] { ++calls; }).append(tween::moveX(p, 2, 0.5, "Linear"));
    again.setLoops(3);
    // Each loop lasts 0.5 s. If the second loop read its start anew it would run from 2 to 2 and
    // show no movement; reading 1 here proves that it goes from 0 again.
    frames(45);  // 0.75 s: a quarter second into the second loop, half of the move
    EXPECT_NEAR(p.position().x, 1, 1e-3) << "the second loop starts from the original start";
    frames(60);
    EXPECT_FLOAT_EQ(p.position().x, 2);
    EXPECT_EQ(calls, 3) << "a callback at the start runs once per loop";
}

TEST_F(TweenTest, ShakeStaysWithinStrengthAndReturnsToTheStart) {
    GameObject& cam = scene->createObject("camera");
    cam.localPosition = {3, 4};
    tween::shakePosition(cam, 0.5, {0.4f, 0.2f});
    float maxDx = 0, maxDy = 0;
    bool moved = false;
    // Stops one frame before the 30-frame shake ends, so that the peaks are measured while it runs
    // and the exact return is checked separately on the last frame.
    for (int i = 0; i < 29; ++i) {
        frames(1);
        Vec2 d = cam.localPosition - Vec2{3, 4};
        maxDx = std::max(maxDx, std::fabs(d.x));
        maxDy = std::max(maxDy, std::fabs(d.y));
        // Without this a shake that did nothing would satisfy both upper limits.
        moved = moved || d.length() > 0.05f;
    }
    EXPECT_TRUE(moved);
    EXPECT_LE(maxDx, 0.4f + 1e-4);
    EXPECT_LE(maxDy, 0.2f + 1e-4);
    frames(1);
    EXPECT_EQ(cam.localPosition, (Vec2{3, 4}));

    float angle = 10;
    GameObject& r = scene->createObject("r");
    r.localRotation = angle;
    tween::shakeRotation(r, 0.3, 5);
    frames(10);
    EXPECT_LE(std::fabs(r.localRotation - angle), 5 + 1e-4);
    frames(10);
    EXPECT_FLOAT_EQ(r.localRotation, angle);
}

TEST_F(TweenTest, PausedTweenHoldsAndResumes) {
    float v = 0;
    Tween t = tween::value(v, 1, 1, "Linear");
    frames(30);
    t.pause();
    // The paused half second must not count: v stays at 0.5, and after play() another 30 frames
    // are needed to reach 1. A paused tween is still active, just not playing.
    frames(30);
    EXPECT_NEAR(v, 0.5, 1e-3);
    EXPECT_TRUE(t.isActive());
    EXPECT_FALSE(t.isPlaying());
    t.play();
    frames(30);
    EXPECT_FLOAT_EQ(v, 1);
}

TEST_F(TweenTest, CallbacksMayKillAndCreateTweens) {
    float a = 0, b = 0;
    // Declared before the tween is made because the callback refers to the handle by name and
    // kills the tween from inside its own update. That same callback also adds a tween while the
    // tweens are being stepped.
    Tween first;
    first = tween::value(a, 1, 0.1, "Linear").onUpdate([&] {
        if (a > 0.5f) {
            first.kill();
            tween::value(b, 1, 0.1, "Linear");
        }
    });
    frames(20);
    EXPECT_LT(a, 1);
    EXPECT_FLOAT_EQ(b, 1);
}

TEST_F(TweenTest, SceneLoadKillsTheTweensOfItsObjects) {
    engine.registerScene("next", [](Scene&) {});
    int i = 0;
    // One object in the current scene and one in the persistent scene. Their tweens last 10 s, so
    // within the two frames below only the scene load can end one.
    for (auto* s : {scene, &engine.persistentScene()}) {
        GameObject& o = s->createObject("o" + std::to_string(i++));
        tween::moveX(o, 100, 10, "Linear");
    }
    EXPECT_EQ(engine.tweens().activeCount(), 2);
    engine.loadScene("next");
    frames(2);
    EXPECT_EQ(engine.tweens().activeCount(), 1) << "only the persistent object's tween is left";
}
